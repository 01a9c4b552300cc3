// Piece-square tables: Pst[12-index][64-index][stage], stage 0 opening, 1 endgame,
// White-relative (a black entry is the negated white entry of the mirrored square).
// Built from small file/rank profiles scaled by three option weights (base 256).
// Written only between searches by pst_init; a board set up before a rebuild keeps
// its old running sums until it is set up again.
#pragma once

#include "system/util.h"

const int StageOpening = 0;
const int StageEndgame = 1;

extern sint16 Pst[12][64][2];

extern int PstActivityWeight;    // option "Piece Square Activity"
extern int PstKingSafetyWeight;  // option "King Safety"
extern int PstPawnWeight;        // option "Pawn Structure"

// Reads the three options and rebuilds the whole table.
void pst_init();
// Recomputes the three weights from the options without rebuilding the table.
void pst_parameter();
// Rebuilds the table from the given weights (what pst_init does after reading them).
void pst_build(int activity_weight, int king_safety_weight, int pawn_weight);
