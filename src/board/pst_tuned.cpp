// The piece-square numbers fitted to game results by varn-tune (tools/tune/README.md).
// varn-tune fit --threads 4 --rounds 5 --iterations 300 --only NAMES --write DIR train.txt, NAMES every
// parameter but the ten material_* values (these stay hand-set); 237907 positions, K 0.9991,
// error 0.0987454 -> 0.0958593 (held-out positions: 0.0984771 -> 0.0954259)
// clang-format off

#include "board/pst.h"

const pst_param_t PstParamTuned = {
    /* pawn_file */ 9,
    /* pawn_centre_third */ 17,
    /* pawn_centre_fourth */ 0,
    /* pawn_centre_fifth */ 0,
    /* pawn_rank3_opening */ -5,
    /* pawn_rank4_opening */ 2,
    /* pawn_rank5_opening */ -20,
    /* pawn_rank6_opening */ -9,
    /* pawn_rank7_opening */ -19,
    /* pawn_rank3_endgame */ -11,
    /* pawn_rank4_endgame */ -2,
    /* pawn_rank5_endgame */ -4,
    /* pawn_rank6_endgame */ 3,
    /* pawn_rank7_endgame */ 5,
    /* knight_centre_opening */ 7,
    /* knight_centre_endgame */ 12,
    /* knight_rank */ 13,
    /* knight_corner */ 77,
    /* bishop_centre_opening */ 5,
    /* bishop_centre_endgame */ 1,
    /* bishop_back_rank */ 0,
    /* bishop_diagonal */ 0,
    /* rook_file */ 0,
    /* queen_centre_endgame */ 18,
    /* queen_back_rank */ 25,
    /* king_centre_endgame */ 13,
    /* king_file */ 17,
    /* king_rank */ 20,
};
