// The 781 Zobrist numbers of the position keys, equal to the Polyglot table so that
// position keys are book keys. Sections: 64 * kind + square64 for a piece on a square
// (kind = 12-index ^ 1), RandomCastle + flag bit, RandomEnPassant + file (0 = a),
// RandomTurn for White to move.
#pragma once

#include "system/util.h"

const int RandomNb = 781;
const int RandomPiece = 0;
const int RandomCastle = 768;
const int RandomEnPassant = 772;
const int RandomTurn = 780;

extern const uint64 Random64[RandomNb];

// Start-up hook; the table is a compiled constant.
void random_init();
