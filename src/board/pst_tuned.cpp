// The piece-square numbers fitted to game results by varn-tune (tools/tune/README.md).
// varn-tune fit --threads 4 --rounds 6 --iterations 400 --write src /work/tune-data/train.txt; 237907 positions, K
// 0.9991, error 0.0949788 after round 6
// clang-format off

#include "board/pst.h"

const pst_param_t PstParamTuned = {
    /* pawn_file */ 8,
    /* pawn_centre_third */ 10,
    /* pawn_centre_fourth */ 0,
    /* pawn_centre_fifth */ 2,
    /* pawn_rank3_opening */ -7,
    /* pawn_rank4_opening */ 1,
    /* pawn_rank5_opening */ -24,
    /* pawn_rank6_opening */ -13,
    /* pawn_rank7_opening */ -16,
    /* pawn_rank3_endgame */ -17,
    /* pawn_rank4_endgame */ -8,
    /* pawn_rank5_endgame */ -8,
    /* pawn_rank6_endgame */ 5,
    /* pawn_rank7_endgame */ 12,
    /* knight_centre_opening */ 3,
    /* knight_centre_endgame */ 6,
    /* knight_rank */ 12,
    /* knight_corner */ 82,
    /* bishop_centre_opening */ 5,
    /* bishop_centre_endgame */ 2,
    /* bishop_back_rank */ 0,
    /* bishop_diagonal */ 0,
    /* rook_file */ 0,
    /* queen_centre_endgame */ 10,
    /* queen_back_rank */ 25,
    /* king_centre_endgame */ 13,
    /* king_file */ 14,
    /* king_rank */ 16,
};
