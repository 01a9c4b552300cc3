// Win, draw and loss chances of a score for "UCI_ShowWDL", per mille: the model of
// search/wdl_model.h, fitted to the results of Varn's own games.
//
// Invariants: the three numbers are 0 .. 1000 and sum to exactly 1000; the win is
// non-decreasing and the loss non-increasing in the score; the other side's view is the
// same numbers reversed (wdl_of(-s) is wdl_of(s) with win and loss exchanged); a mate for
// the side to move is 1000 0 0, being mated 0 0 1000.
#pragma once

#include "board/board.h"

struct wdl_t {
    int win, draw, loss;  // per mille
};

// The material count of the model: pawn 1, knight and bishop 3, rook 5, queen 9, of both
// sides (78 in the start position).
int wdl_material(const board_t* board);
// The chances of a score (centipawns or a mate score, the side to move's view) with that
// much material on the board.
wdl_t wdl_of(int value, int material);
