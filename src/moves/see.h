// Static exchange evaluation: the material result of the capture sequence on one
// square when both sides recapture with their cheapest attacker (x-ray attackers
// join as the men in front of them leave) and either side may stop. Works on two
// small local attacker lists; the board is only read and nothing is allocated.
#pragma once

#include "board/board.h"

// Gain in centipawns for the side making the move (not necessarily a capture);
// negative when it loses material. The side is the moving man's colour, so the
// evaluation may also score a move of the side not to move. A castle is worth 0.
int see_move(int move, const board_t* board);
// see_move(move, board) >= threshold, found with less work when the first recapture
// already decides it.
bool see_at_least(int move, const board_t* board, int threshold);
// Gain (>= 0) for the colour if it starts capturing on the square.
int see_square(const board_t* board, int square, int colour);
