// Square, piece, distance and rank-set tables.

#include <gtest/gtest.h>

#include "board/pawn_bit.h"
#include "board/piece.h"
#include "board/square.h"
#include "board/vector.h"
#include "support/board_tables.h"

// Checks the lookup tables and small conversion functions for squares, pieces, distances and rank
// sets against worked values. Squares sit in a 16-wide, 256-entry array as 16 * rank + file, with
// ranks and files running from 4 to 11, so a border surrounds the 64 playing squares. The fixture
// fills the tables before each test body, which the lookups depend on.
class Geometry : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
};

TEST_F(Geometry, SquareNumberingAndText) {
    EXPECT_EQ(A1, 68);
    EXPECT_EQ(H8, 187);
    // Rank 4 is stored as 7 and file e as 8, giving 120.
    EXPECT_EQ(square_from_string("e4"), 16 * 7 + 8);
    char text[3];
    ASSERT_TRUE(square_to_string(120, text, 3));
    EXPECT_STREQ(text, "e4");
    // Two letters and the terminator need three bytes; with two, the call must fail and leave the
    // first byte alone.
    char small[2] = {'x', 'y'};
    EXPECT_FALSE(square_to_string(120, small, 2));
    EXPECT_EQ(small[0], 'x');
    for (const char* bad : {"i1", "a9", "a0", "e44", "", "E4", "e"}) {
        EXPECT_EQ(square_from_string(bad), NoSquare) << bad;
    }
    EXPECT_EQ(file_from_char('a'), FileA);
    EXPECT_EQ(rank_from_char('1'), Rank1);
    EXPECT_EQ(file_to_char(FileH), 'h');
    EXPECT_EQ(rank_to_char(Rank8), '8');
}

TEST_F(Geometry, SquareTables) {
    EXPECT_EQ(square_to_64(68), 0);
    EXPECT_EQ(square_to_64(187), 63);
    EXPECT_EQ(square_to_64(67), -1);
    EXPECT_EQ(square_to_64(188), -1);
    for (int i = 0; i < 64; i++) EXPECT_EQ(square_to_64(SquareFrom64[i]), i);
    int playing = 0, promote = 0;
    for (int sq = 0; sq < 256; sq++) {
        playing += square_is_ok(sq);
        promote += SquareIsPromote[sq];
        if (SquareIsPromote[sq]) {
            EXPECT_TRUE(square_rank(sq) == Rank1 || square_rank(sq) == Rank8);
        }
    }
    EXPECT_EQ(playing, 64);
    EXPECT_EQ(promote, 16);
    // OR can join rank and file because the rank fills the high four bits and the file the low
    // four: 176 | 8 = 184, which is e8.
    EXPECT_EQ(PromoteRank[White] | FileE, E8);
    EXPECT_EQ(PromoteRank[Black] | FileA, A1);
    EXPECT_EQ(square_rank_rel(E7, Black), Rank2);
}

TEST_F(Geometry, PieceTables) {
    EXPECT_EQ(piece_from_char('k'), BlackKing);
    EXPECT_EQ(piece_from_char('x'), Empty);
    EXPECT_EQ(piece_from_char('\0'), Empty);
    // Colours alternate, so the index splits into kind and colour: 11 is 'k', kind 5, colour 1.
    const char letters[] = "PpNnBbRrQqKk";
    for (int i = 0; i < 12; i++) {
        int piece = piece_from_12(i);
        EXPECT_EQ(PieceTo12[piece], i);
        EXPECT_EQ(PieceOrder[piece], i / 2);
        EXPECT_EQ(piece_to_char(piece), letters[i]);
        EXPECT_EQ(piece_from_char(letters[i]), piece);
        EXPECT_TRUE(piece_is_ok(piece));
        EXPECT_TRUE(piece_is_colour(piece, i % 2));
        EXPECT_FALSE(piece_is_colour(piece, 1 - i % 2));
    }
    // -1 and 256 lie outside a 256-entry table, so they must be refused too.
    for (int value : {Empty, OffBoard, 1, 96, 255, -1, 256}) EXPECT_FALSE(piece_is_ok(value)) << value;
    EXPECT_EQ(PieceTo12[Empty], -1);
    EXPECT_EQ(PieceTo12[OffBoard], -1);
    EXPECT_EQ(PieceInc[WhitePawn], nullptr);
    EXPECT_EQ(PieceInc[BlackKnight], KnightInc);
    EXPECT_EQ(PieceInc[WhiteQueen], QueenInc);
    EXPECT_EQ(PieceInc[BlackKing], KingInc);
    EXPECT_FALSE(piece_is_colour(OffBoard, White));
    EXPECT_FALSE(piece_is_colour(OffBoard, Black));
}

TEST_F(Geometry, EveryStepStaysInsideTheArray) {
    for (int i = 0; i < 64; i++) {
        int from = SquareFrom64[i];
        for (const int* list : {KnightInc, BishopInc, RookInc, QueenInc, KingInc}) {
            for (const int* inc = list; *inc != 0; inc++) {
                // The border absorbs even knight steps: 68 - 33 = 35 from a1 and 187 + 33 = 220
                // from h8.
                EXPECT_GE(from + *inc, 0);
                EXPECT_LT(from + *inc, 256);
            }
        }
    }
}

TEST_F(Geometry, DistanceAndDeltas) {
    // Deltas run from -119 to 119; adding 119 makes them indexes 0 to 238.
    EXPECT_EQ(Distance[187 - 68 + 119], 7);
    EXPECT_EQ(distance(E4, F6), 2);
    EXPECT_EQ(distance(E4, E4), 0);
    // No two playing squares differ by 8, since files are at most 7 apart; -1 marks such deltas.
    EXPECT_EQ(Distance[8 + 119], -1);
    EXPECT_FALSE(delta_is_ok(8));
    EXPECT_FALSE(delta_is_ok(-8));
    EXPECT_FALSE(delta_is_ok(120));
    EXPECT_TRUE(delta_is_ok(119));
    EXPECT_TRUE(delta_is_ok(-119));
    for (int d = -119; d <= 119; d++) EXPECT_EQ(delta_is_ok(d), Distance[d + 119] >= 0) << d;
    EXPECT_TRUE(inc_is_ok(-17));
    EXPECT_TRUE(inc_is_ok(16));
    EXPECT_FALSE(inc_is_ok(0));
    EXPECT_FALSE(inc_is_ok(33));
}

TEST_F(Geometry, RankSets) {
    // The empty set gives first 11 and last 4, the opposite ends of the range.
    EXPECT_EQ(BitFirst[0], 11);
    EXPECT_EQ(BitLast[0], 4);
    EXPECT_EQ(BitRev[1], 128);
    EXPECT_EQ(BitRev[0x0F], 0xF0);
    EXPECT_EQ(BitGT[11], 0);
    EXPECT_EQ(BitLT[4], 0);
    EXPECT_EQ(BitEQ[7], 8);
    EXPECT_EQ(BitLT[7], 7);
    EXPECT_EQ(BitLE[7], 15);
    EXPECT_EQ(BitGT[7], 0xF0);
    EXPECT_EQ(BitGE[7], 0xF8);
    EXPECT_EQ(BitEQ[3], 0);
    EXPECT_EQ(BitEQ[12], 0);
    // Bit n stands for rank n + 4, so 0x28, with bits 3 and 5, holds ranks 7 and 9.
    EXPECT_EQ(BitFirst[0x28], 7);
    EXPECT_EQ(BitLast[0x28], 9);
    EXPECT_EQ(BitCount[0xFF], 8);
    EXPECT_EQ(BitCount[0x29], 3);
    EXPECT_EQ(BitAhead1[5], BitEQ[6]);
    EXPECT_EQ(BitAhead2[5], BitEQ[6] | BitEQ[7]);
    EXPECT_EQ(BitAhead3[5], BitEQ[6] | BitEQ[7] | BitEQ[8]);
    EXPECT_EQ(BitAhead1[11], 0);
    // Ranks past 11 drop out of the set.
    EXPECT_EQ(BitAhead3[10], BitEQ[11]);
}

// Every playing square, numbered rank by rank from a1: the bit order of the 64-square sets.
TEST_F(Geometry, TheSquareIndexNumbersThePlayingSquaresRankByRank) {
    int playing = 0;
    for (int sq = 0; sq < SquareNb; sq++) {
        if (!square_is_ok(sq)) continue;
        playing++;
        // For e4, 120, this is 8 * (7 - 4) + 8 - 4 = 28.
        EXPECT_EQ(square_to_64(sq), 8 * (square_rank(sq) - Rank1) + square_file(sq) - FileA) << sq;
    }
    EXPECT_EQ(playing, 64);
}
