// The UCI command loop: start-up of the protocol state and the line executor (also run
// nested inside a search through protocol_poll()). Lines are written with send (system layer).
#pragma once

void protocol_loop();  // the command loop; never returns
void protocol_poll();  // called by the search's poll: executes the input lines waiting
