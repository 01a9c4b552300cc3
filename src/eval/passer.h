// Passed pawns (step 8 of the evaluation): a rank bonus for the opening, and for the
// endgame a bonus that grows with the rank and with how free and how far from the
// enemy king the pawn's path is; a pawn the lone enemy king cannot catch counts as
// nearly a queen.
#pragma once

#include "board/board.h"
#include "eval/pawn.h"

const int UnstoppablePasserBase = 920;  // the hand-set table's passer_unstoppable

// The base value of colour's passed pawn on `square`: passer_unstoppable of the table in
// use (hand-set: UnstoppablePasserBase) when it queens by force against a lone king
// (rule of the square, or escorted by its king), else passer_free (180) when it can
// step forward safely, passer_blocked (120) when blocked or when the step loses.
int eval_passer_base(const board_t* board, int colour, int square);

// Unweighted passed-pawn terms per colour: po[c] opening, pe[c] endgame.
void eval_passers(const board_t* board, const pawn_info_t* pawn, int po[2], int pe[2]);
