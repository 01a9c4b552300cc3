// Piece-square tables: Pst[12-index][64-index][stage], stage 0 opening, 1 endgame,
// White-relative (a black entry is the negated white entry of the mirrored square).
// Built from small file/rank profiles, each scaled by a number of the profile table
// (the hand-set one or the one fitted to game results), then by three option weights
// (base 256). Written only between searches by pst_init; a board set up before a
// rebuild keeps its old running sums until it is set up again.
#pragma once

#include "system/param_list.h"
#include "system/util.h"

const int StageOpening = 0;
const int StageEndgame = 1;

extern sint16 Pst[12][64][2];

// The numbers the table is built from: (name, hand-set value), centipawns per profile
// step or per square bonus. One list, so that the record, the hand-set table and the
// tuner's names come from the same place. The fitted table is a list of (name, value)
// read by name, checked at compile time as the evaluation's is (eval/eval_param.h).
#define VARN_PST_PARAMS(X)      \
    X(pawn_file, 5)             \
    X(pawn_centre_third, 10)    \
    X(pawn_centre_fourth, 20)   \
    X(pawn_centre_fifth, 10)    \
    X(pawn_rank3_opening, 0)    \
    X(pawn_rank4_opening, 0)    \
    X(pawn_rank5_opening, 0)    \
    X(pawn_rank6_opening, 0)    \
    X(pawn_rank7_opening, 0)    \
    X(pawn_rank3_endgame, 0)    \
    X(pawn_rank4_endgame, 0)    \
    X(pawn_rank5_endgame, 0)    \
    X(pawn_rank6_endgame, 0)    \
    X(pawn_rank7_endgame, 0)    \
    X(knight_centre_opening, 5) \
    X(knight_centre_endgame, 5) \
    X(knight_rank, 5)           \
    X(knight_corner, 100)       \
    X(bishop_centre_opening, 2) \
    X(bishop_centre_endgame, 3) \
    X(bishop_back_rank, 10)     \
    X(bishop_diagonal, 4)       \
    X(rook_file, 3)             \
    X(queen_centre_endgame, 4)  \
    X(queen_back_rank, 5)       \
    X(king_centre_endgame, 12)  \
    X(king_file, 10)            \
    X(king_rank, 10)

struct pst_param_t {
#define VARN_PST_FIELD(name, value) int name;
    VARN_PST_PARAMS(VARN_PST_FIELD)
#undef VARN_PST_FIELD
};

// The record's terms by name, in its order (system/param_list.h).
inline constexpr param_term_t<pst_param_t> PstParamTerms[] = {
#define VARN_PST_TERM(name, value) {#name, &pst_param_t::name},
    VARN_PST_PARAMS(VARN_PST_TERM)
#undef VARN_PST_TERM
};

extern const pst_param_t PstParamDefault;  // the hand-set numbers
extern const pst_param_t PstParamTuned;    // fitted to game results (pst_tuned.cpp, written by varn-tune)
extern pst_param_t PstParam;               // the numbers pst_build uses

extern int PstActivityWeight;    // option "Piece Square Activity"
extern int PstKingSafetyWeight;  // option "King Safety"
extern int PstPawnWeight;        // option "Pawn Structure"

// Reads the three options and "Varn Tuned Evaluation" (which numbers) and rebuilds the
// whole table.
void pst_init();
// Recomputes the three weights from the options without rebuilding the table.
void pst_parameter();
// Rebuilds the table from PstParam and the given weights (what pst_init does after
// reading them).
void pst_build(int activity_weight, int king_safety_weight, int pawn_weight);
