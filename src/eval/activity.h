// Piece activity (step 6 of the evaluation): mobility, knight outposts, rooks on
// open and half-open files, rooks and queens on the seventh rank, queen proximity to
// the enemy king, and pieces in the enemy half.
#pragma once

#include "board/board.h"
#include "eval/king.h"
#include "eval/material.h"
#include "eval/pawn.h"

extern const int EnemyHalfWeight[16];  // by number of pieces in the enemy half
extern const int OutpostBonus[2][64];  // [colour][64-index of the knight]

// Start-up: asks the processor whether it counts bits itself, and picks the activity's
// copy that uses the instruction when it does. Before it runs (and on a processor without
// the instruction) the portable count is used; both give the same numbers.
void activity_init();

// The squares the knight, bishop, rook or queen on from reaches that are empty or hold an
// enemy man (its mobility before the per-kind offset; the queen's is not scored).
int piece_mobility(const board_t* board, int from);

// Unweighted activity per colour: op[c], eg[c] (opening and endgame). On the way, with
// the reach the mobility needs, attackers[c]: the pieces bearing on the area around colour
// c's king (king.h), counted for a king with KingDangerFlag and 0 for the other.
void eval_activity(const board_t* board, const material_info_t* mat, const pawn_info_t* pawn, int op[2], int eg[2],
                   king_attackers_t attackers[2]);
