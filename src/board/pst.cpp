// Building the piece-square table from its profiles and weights.

#include "board/pst.h"

sint16 Pst[12][64][2];

int PstActivityWeight = 256;
int PstKingSafetyWeight = 256;
int PstPawnWeight = 256;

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

    // Pawns: central files, and the classic centre squares in the opening.
    for (int sq = 0; sq < 64; sq++) pst_add(0, sq, StageOpening, PstCentreLine[sq % 8] * 5);
    pst_add(0, SqD3, StageOpening, 10);
    pst_add(0, SqE3, StageOpening, 10);
    pst_add(0, SqD4, StageOpening, 20);
    pst_add(0, SqE4, StageOpening, 20);
    pst_add(0, SqD5, StageOpening, 10);
    pst_add(0, SqE5, StageOpening, 10);
    pst_scale_both(0, PstPawnWeight);

    // Knights: centralisation, forward ranks in the opening, and the trapped far corners.
    for (int sq = 0; sq < 64; sq++) {
        int file = sq % 8, rank = sq / 8;
        int centre = PstKnightLine[file] * 5 + PstKnightLine[rank] * 5;
        pst_add(2, sq, StageOpening, centre);
        pst_add(2, sq, StageEndgame, centre);
        pst_add(2, sq, StageOpening, PstKnightRank[rank] * 5);
    }
    pst_add(2, SqA8, StageOpening, -100);
    pst_add(2, SqH8, StageOpening, -100);
    pst_scale_both(2, PstActivityWeight);

    // Bishops: centralisation, development off the back rank, the long diagonals.
    for (int sq = 0; sq < 64; sq++) {
        int file = sq % 8, rank = sq / 8;
        pst_add(4, sq, StageOpening, PstCentreLine[file] * 2 + PstCentreLine[rank] * 2);
        pst_add(4, sq, StageEndgame, PstCentreLine[file] * 3 + PstCentreLine[rank] * 3);
        if (rank == 0) pst_add(4, sq, StageOpening, -10);
        if (file == rank || file + rank == 7) pst_add(4, sq, StageOpening, 4);
    }
    pst_scale_both(4, PstActivityWeight);

    // Rooks: central files in the opening.
    for (int sq = 0; sq < 64; sq++) pst_add(6, sq, StageOpening, PstRookFile[sq % 8] * 3);
    pst_scale_both(6, PstActivityWeight);

    // Queens: centralisation in the endgame, leave the back rank in the opening.
    for (int sq = 0; sq < 64; sq++) {
        int file = sq % 8, rank = sq / 8;
        pst_add(8, sq, StageEndgame, PstCentreLine[file] * 4 + PstCentreLine[rank] * 4);
        if (rank == 0) pst_add(8, sq, StageOpening, -5);
    }
    pst_scale_both(8, PstActivityWeight);

    // Kings: sheltered on the wings in the opening, central in the endgame.
    for (int sq = 0; sq < 64; sq++) {
        int file = sq % 8, rank = sq / 8;
        pst_add(10, sq, StageEndgame, PstCentreLine[file] * 12 + PstCentreLine[rank] * 12);
        pst_add(10, sq, StageOpening, PstKingFile[file] * 10);
        pst_add(10, sq, StageOpening, PstKingRank[rank] * 10);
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
