// Standard algebraic notation (SAN) of a legal move, for the PGN output.
#pragma once

#include <string>

#include "rules.h"

// SAN of a legal move word in the current position ("Nbd7", "exd5", "e8=Q+", "O-O", "Qh4#").
std::string san_move(referee_position_t* position, int move);
