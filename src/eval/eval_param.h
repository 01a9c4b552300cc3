// The evaluation's numbers in one record: material, endgame draw scales, tempo, pawn
// structure, trapped pieces, piece activity, king safety and passed pawns (the
// piece-square numbers live with their table, board/pst.h). Two tables exist: the
// hand-set one and one fitted to game results; "Varn Tuned Evaluation" picks which one
// the evaluation reads, and the percentage options weight its terms either way.
//
// Invariants and hazards:
// - EvalParam is written between searches only (eval_parameter, or a tuner between
//   its passes, which must then empty every cache of the evaluation (eval_cache.h) it
//   evaluates with).
// - The hand-set table gives exactly the evaluation the engine had before the table
//   existed: each number stands where its literal stood, and the multipliers given in
//   sixteenths are 16, which multiply and divide back exactly.
// - The fitted table names its terms: it is a list of (name, value) read by name
//   (param_record_from_list with EvalParamTerms), and a list that misses a term, names
//   one twice or names one that does not exist fails to compile (param_list_ok). The
//   hand-set table comes from the list below itself, name and value on one line.
#pragma once

#include "system/param_list.h"

// (name, hand-set value). Opening/endgame pairs are named by their stage.
#define VARN_EVAL_PARAMS(X)         \
    X(material_pawn_opening, 70)    \
    X(material_pawn_endgame, 90)    \
    X(material_knight_opening, 325) \
    X(material_knight_endgame, 315) \
    X(material_bishop_opening, 325) \
    X(material_bishop_endgame, 315) \
    X(material_rook_opening, 500)   \
    X(material_rook_endgame, 500)   \
    X(material_queen_opening, 975)  \
    X(material_queen_endgame, 975)  \
    X(bishop_pair_opening, 50)      \
    X(bishop_pair_endgame, 70)      \
    X(scale_pawnless_small_edge, 2) \
    X(scale_bishop_pair_knight, 8)  \
    X(scale_one_pawn_lone_piece, 4) \
    X(scale_one_pawn_small_edge, 8) \
    X(scale_opposite_bishops, 8)    \
    X(tempo_opening, 20)            \
    X(tempo_endgame, 10)            \
    X(doubled_opening, 10)          \
    X(doubled_endgame, 20)          \
    X(isolated_opening, 10)         \
    X(isolated_open_opening, 20)    \
    X(isolated_endgame, 20)         \
    X(backward_opening, 8)          \
    X(backward_open_opening, 16)    \
    X(backward_endgame, 10)         \
    X(candidate_opening_min, 5)     \
    X(candidate_opening_max, 55)    \
    X(candidate_endgame_min, 10)    \
    X(candidate_endgame_max, 110)   \
    X(trapped_bishop, 100)          \
    X(trapped_bishop_sixth, 50)     \
    X(blocked_bishop, 50)           \
    X(blocked_rook, 50)             \
    X(knight_mobility_opening, 4)   \
    X(knight_mobility_endgame, 4)   \
    X(bishop_mobility_opening, 5)   \
    X(bishop_mobility_endgame, 5)   \
    X(rook_mobility_opening, 2)     \
    X(rook_mobility_endgame, 4)     \
    X(knight_outpost, 16)           \
    X(rook_own_pawn_opening, 10)    \
    X(rook_own_pawn_endgame, 10)    \
    X(rook_open_file_opening, 10)   \
    X(rook_open_file_endgame, 10)   \
    X(rook_king_file, 20)           \
    X(rook_king_adjacent_file, 10)  \
    X(rook_seventh_opening, 20)     \
    X(rook_seventh_endgame, 40)     \
    X(queen_seventh_opening, 10)    \
    X(queen_seventh_endgame, 20)    \
    X(queen_tropism_opening, 16)    \
    X(queen_tropism_endgame, 16)    \
    X(enemy_half, 16)               \
    X(king_cover, 16)               \
    X(storm_sixth, 30)              \
    X(storm_fifth, 20)              \
    X(storm_fourth, 10)             \
    X(king_attack, 20)              \
    X(passer_opening_min, 10)       \
    X(passer_opening_max, 70)       \
    X(passer_endgame, 20)           \
    X(passer_unstoppable, 920)      \
    X(passer_blocked, 120)          \
    X(passer_free, 180)             \
    X(passer_enemy_king, 20)        \
    X(passer_own_king, 5)

struct eval_param_t {
#define VARN_EVAL_FIELD(name, value) int name;
    VARN_EVAL_PARAMS(VARN_EVAL_FIELD)
#undef VARN_EVAL_FIELD
};

// The record's terms by name, in its order (system/param_list.h).
inline constexpr param_term_t<eval_param_t> EvalParamTerms[] = {
#define VARN_EVAL_TERM(name, value) {#name, &eval_param_t::name},
    VARN_EVAL_PARAMS(VARN_EVAL_TERM)
#undef VARN_EVAL_TERM
};

extern const eval_param_t EvalParamDefault;  // the hand-set numbers
extern const eval_param_t EvalParamTuned;    // fitted to game results (eval_tuned.cpp, written by varn-tune)
extern eval_param_t EvalParam;               // the numbers the evaluation reads
