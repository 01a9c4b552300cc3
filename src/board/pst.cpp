// Building the piece-square table from its profiles and weights.

#include "board/pst.h"

sint16 Pst[12][64][2];

int PstActivityWeight = 256;
int PstKingSafetyWeight = 256;
int PstPawnWeight = 256;

const pst_param_t PstParamDefault = {
#define VARN_PST_VALUE(name, value) value,
    VARN_PST_PARAMS(VARN_PST_VALUE)
#undef VARN_PST_VALUE
};

pst_param_t PstParam = PstParamDefault;

// Profiles by file a..h or rank 1..8, seen from White's side.
static const int PstCentreLine[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
static const int PstKnightLine[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
static const int PstKnightRank[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
static const int PstRookFile[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
static const int PstKingFile[8] = {3, 4, 2, 0, 0, 2, 4, 3};
static const int PstKingRank[8] = {1, 0, -2, -3, -4, -5, -6, -7};

// 64-indices used below.
static const int SqD3 = 19, SqE3 = 20, SqD4 = 27, SqE4 = 28, SqD5 = 35, SqE5 = 36;
static const int SqA8 = 56, SqH8 = 63;

// Bonus of a pawn by rank 1..8 (ranks 3 to 7 carry one), opening or endgame.
static int pawn_rank_bonus(const pst_param_t& p, int rank, int stage) {
    const int opening[8] = {0,
                            0,
                            p.pawn_rank3_opening,
                            p.pawn_rank4_opening,
                            p.pawn_rank5_opening,
                            p.pawn_rank6_opening,
                            p.pawn_rank7_opening,
                            0};
    const int endgame[8] = {0,
                            0,
                            p.pawn_rank3_endgame,
                            p.pawn_rank4_endgame,
                            p.pawn_rank5_endgame,
                            p.pawn_rank6_endgame,
                            p.pawn_rank7_endgame,
                            0};
    return stage == StageOpening ? opening[rank] : endgame[rank];
}

static void pst_add(int piece12, int square64, int stage, int delta) {
    Pst[piece12][square64][stage] = sint16(Pst[piece12][square64][stage] + delta);
}

// v * weight / 256, truncating toward zero (C++ division does).
static void pst_scale(int piece12, int stage, int weight) {
    for (int sq = 0; sq < 64; sq++) Pst[piece12][sq][stage] = sint16(Pst[piece12][sq][stage] * weight / 256);
}

static void pst_scale_both(int piece12, int weight) {
    pst_scale(piece12, StageOpening, weight);
    pst_scale(piece12, StageEndgame, weight);
}

void pst_build(int activity_weight, int king_safety_weight, int pawn_weight) {
    PstActivityWeight = activity_weight;
    PstKingSafetyWeight = king_safety_weight;
    PstPawnWeight = pawn_weight;

    for (int p = 0; p < 12; p++) {
        for (int sq = 0; sq < 64; sq++) Pst[p][sq][StageOpening] = Pst[p][sq][StageEndgame] = 0;
    }

    const pst_param_t& P = PstParam;

    // Pawns: central files, the classic centre squares in the opening, and the ranks.
    for (int sq = 0; sq < 64; sq++) {
        pst_add(0, sq, StageOpening, PstCentreLine[sq % 8] * P.pawn_file + pawn_rank_bonus(P, sq / 8, StageOpening));
        pst_add(0, sq, StageEndgame, pawn_rank_bonus(P, sq / 8, StageEndgame));
    }
    pst_add(0, SqD3, StageOpening, P.pawn_centre_third);
    pst_add(0, SqE3, StageOpening, P.pawn_centre_third);
    pst_add(0, SqD4, StageOpening, P.pawn_centre_fourth);
    pst_add(0, SqE4, StageOpening, P.pawn_centre_fourth);
    pst_add(0, SqD5, StageOpening, P.pawn_centre_fifth);
    pst_add(0, SqE5, StageOpening, P.pawn_centre_fifth);
    pst_scale_both(0, PstPawnWeight);

    // Knights: centralisation, forward ranks in the opening, and the trapped far corners.
    for (int sq = 0; sq < 64; sq++) {
        int file = sq % 8, rank = sq / 8;
        const int centre = PstKnightLine[file] + PstKnightLine[rank];
        pst_add(2, sq, StageOpening, centre * P.knight_centre_opening);
        pst_add(2, sq, StageEndgame, centre * P.knight_centre_endgame);
        pst_add(2, sq, StageOpening, PstKnightRank[rank] * P.knight_rank);
    }
    pst_add(2, SqA8, StageOpening, -P.knight_corner);
    pst_add(2, SqH8, StageOpening, -P.knight_corner);
    pst_scale_both(2, PstActivityWeight);

    // Bishops: centralisation, development off the back rank, the long diagonals.
    for (int sq = 0; sq < 64; sq++) {
        int file = sq % 8, rank = sq / 8;
        pst_add(4, sq, StageOpening, (PstCentreLine[file] + PstCentreLine[rank]) * P.bishop_centre_opening);
        pst_add(4, sq, StageEndgame, (PstCentreLine[file] + PstCentreLine[rank]) * P.bishop_centre_endgame);
        if (rank == 0) pst_add(4, sq, StageOpening, -P.bishop_back_rank);
        if (file == rank || file + rank == 7) pst_add(4, sq, StageOpening, P.bishop_diagonal);
    }
    pst_scale_both(4, PstActivityWeight);

    // Rooks: central files in the opening.
    for (int sq = 0; sq < 64; sq++) pst_add(6, sq, StageOpening, PstRookFile[sq % 8] * P.rook_file);
    pst_scale_both(6, PstActivityWeight);

    // Queens: centralisation in the endgame, leave the back rank in the opening.
    for (int sq = 0; sq < 64; sq++) {
        int file = sq % 8, rank = sq / 8;
        pst_add(8, sq, StageEndgame, (PstCentreLine[file] + PstCentreLine[rank]) * P.queen_centre_endgame);
        if (rank == 0) pst_add(8, sq, StageOpening, -P.queen_back_rank);
    }
    pst_scale_both(8, PstActivityWeight);

    // Kings: sheltered on the wings in the opening, central in the endgame.
    for (int sq = 0; sq < 64; sq++) {
        int file = sq % 8, rank = sq / 8;
        pst_add(10, sq, StageEndgame, (PstCentreLine[file] + PstCentreLine[rank]) * P.king_centre_endgame);
        pst_add(10, sq, StageOpening, PstKingFile[file] * P.king_file);
        pst_add(10, sq, StageOpening, PstKingRank[rank] * P.king_rank);
    }
    pst_scale(10, StageOpening, PstKingSafetyWeight);
    pst_scale(10, StageEndgame, PstActivityWeight);

    // Black: the negated white entry of the square mirrored across the middle rank.
    for (int p = 0; p < 12; p += 2) {
        for (int sq = 0; sq < 64; sq++) {
            for (int stage = 0; stage < 2; stage++) Pst[p + 1][sq][stage] = sint16(-Pst[p][sq ^ 56][stage]);
        }
    }
}
