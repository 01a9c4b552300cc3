// The piece-square numbers fitted to game results by varn-tune (tools/tune/README.md).
// varn-tune fit --threads 4 --rounds 4 --lambda 0.0003 --only (86 names) --holdout hold-a.txt
// --holdout-stop --write f3 train.txt; 526964 positions, K 1.2051, error 0.0876062 after round 2
// clang-format off

#include "board/pst.h"

// Each number under the name of its term, read by name: the order does not matter.
constexpr param_named_t Tuned[] = {
    {"pawn_file", 5},
    {"pawn_centre_third", 9},
    {"pawn_centre_fourth", 20},
    {"pawn_centre_fifth", 10},
    {"pawn_rank3_opening", 1},
    {"pawn_rank4_opening", 0},
    {"pawn_rank5_opening", 0},
    {"pawn_rank6_opening", 0},
    {"pawn_rank7_opening", 0},
    {"pawn_rank3_endgame", 0},
    {"pawn_rank4_endgame", 0},
    {"pawn_rank5_endgame", 0},
    {"pawn_rank6_endgame", 0},
    {"pawn_rank7_endgame", 0},
    {"knight_centre_opening", 4},
    {"knight_centre_endgame", 5},
    {"knight_rank", 4},
    {"knight_corner", 104},
    {"bishop_centre_opening", 2},
    {"bishop_centre_endgame", 3},
    {"bishop_back_rank", 10},
    {"bishop_diagonal", 5},
    {"rook_file", 3},
    {"queen_centre_endgame", 4},
    {"queen_back_rank", 5},
    {"king_centre_endgame", 11},
    {"king_file", 11},
    {"king_rank", 10},
};
static_assert(param_list_ok(PstParamTerms, Tuned), "the list names every term once and nothing else");
constexpr pst_param_t PstParamTuned = param_record_from_list(PstParamTerms, Tuned);
