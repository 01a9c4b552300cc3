// The UCI command loop: start-up of the protocol state and the line executor (also run
// nested inside a search through event()). Lines are written with send (system layer).
#pragma once

void loop();   // never returns
void event();  // called by the search's poll: executes waiting input lines
