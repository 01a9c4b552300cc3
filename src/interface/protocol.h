// The UCI command loop: start-up of the protocol state, the line executor (also run
// nested inside a search through event()) and send(), the one way to write a line.
#pragma once

void loop();    // never returns
void event();   // called by the search's poll: executes waiting input lines
void send(const char format[], ...) __attribute__((format(printf, 1, 2)));
