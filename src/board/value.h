// The score scale: centipawn ints, root-relative mate scores (mated at height h
// scores h - 30000), and the piece values used by the board's material sums, SEE,
// capture ordering and delta pruning. Static evaluations stay within
// +-ValueEvalLimit, so any score beyond it is a mate score.
#pragma once

#include "board/piece.h"

const int ValueUnknown = -32767;
const int ValueDrawn = 0;
const int ValueCheckmate = 30000;
const int ValueEvalLimit = ValueCheckmate - 256;  // 29744
const int ValueBitbaseLimit = 3000;
const int BitbaseHeightStep = 40;

const int ValuePawn = 100;
const int ValueKnight = 325;
const int ValueBishop = 325;
const int ValueRook = 500;
const int ValueQueen = 1000;
const int ValueKing = 10000;

extern int ValuePiece[PieceNb];  // by whole piece code; 0 for Empty and OffBoard, -1 for non-pieces

void value_init();

bool value_is_ok(int value);
bool range_is_ok(int min, int max);
bool value_is_mate(int value);

// Root-relative score at a height <-> node-relative form of the transposition table
// (and of bitbase results). Mates shift by one per ply, won/lost endgame scores
// (3001 .. 29743 in magnitude) by BitbaseHeightStep per ply.
int value_to_trans(int value, int height);
int value_from_trans(int value, int height);

// Moves to mate for "score mate": positive when the side to move mates, 0 for no mate.
int value_to_mate(int value);
