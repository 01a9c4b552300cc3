// The piece-square numbers fitted to game results by varn-tune (tools/tune/README.md).
// varn-tune fit --threads 4 --rounds 1 --iterations 300 --region 0.0625 --only NAMES --write DIR
// train.txt, NAMES every parameter but the ten material_* values (these stay hand-set): one
// round, each number moved at most a sixteenth of its size (at least 1); 237907 positions,
// K 0.9991, error 0.0987454 -> 0.0979197
// clang-format off

#include "board/pst.h"

const pst_param_t PstParamTuned = {
    /* pawn_file */ 4,
    /* pawn_centre_third */ 11,
    /* pawn_centre_fourth */ 19,
    /* pawn_centre_fifth */ 9,
    /* pawn_rank3_opening */ -1,
    /* pawn_rank4_opening */ 1,
    /* pawn_rank5_opening */ -1,
    /* pawn_rank6_opening */ 1,
    /* pawn_rank7_opening */ 1,
    /* pawn_rank3_endgame */ -1,
    /* pawn_rank4_endgame */ 1,
    /* pawn_rank5_endgame */ -1,
    /* pawn_rank6_endgame */ 1,
    /* pawn_rank7_endgame */ 1,
    /* knight_centre_opening */ 6,
    /* knight_centre_endgame */ 6,
    /* knight_rank */ 6,
    /* knight_corner */ 106,
    /* bishop_centre_opening */ 3,
    /* bishop_centre_endgame */ 4,
    /* bishop_back_rank */ 11,
    /* bishop_diagonal */ 3,
    /* rook_file */ 4,
    /* queen_centre_endgame */ 5,
    /* queen_back_rank */ 6,
    /* king_centre_endgame */ 11,
    /* king_file */ 11,
    /* king_rank */ 11,
};
