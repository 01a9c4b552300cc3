// Score scale and piece-square tables.

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/pst.h"
#include "board/value.h"
#include "support/board_tables.h"
#include "system/option.h"

// Checks the score scale and the piece-square table against fixed numbers: piece values, mate and
// range tests, the shift of scores on their way to and from the hash table, and table entries
// under different option weights. Options, weights and Pst are global, so a changed option reaches
// the table only through pst_init, and the teardown puts the three options back to 100 and
// rebuilds, which keeps one test's weights out of the next.
class ValuePst : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
    void TearDown() override {
        option_set("Piece Square Activity", "100");
        option_set("King Safety", "100");
        option_set("Pawn Structure", "100");
        pst_init();
    }
};

// The square constants are board squares, while Pst is indexed 0 to 63, hence the conversion;
// loops that already count 0 to 63 index Pst directly.
static int pst(int piece12, int square, int stage) { return Pst[piece12][square_to_64(square)][stage]; }

TEST_F(ValuePst, PieceValues) {
    EXPECT_EQ(ValuePiece[Empty], 0);
    EXPECT_EQ(ValuePiece[OffBoard], 0);
    EXPECT_EQ(ValuePiece[WhitePawn], 100);
    EXPECT_EQ(ValuePiece[BlackKnight], 325);
    EXPECT_EQ(ValuePiece[WhiteBishop], 325);
    EXPECT_EQ(ValuePiece[BlackRook], 500);
    EXPECT_EQ(ValuePiece[WhiteQueen], 1000);
    EXPECT_EQ(ValuePiece[BlackKing], 10000);
    // Codes that stand for no piece hold -1, which tells them apart from Empty and OffBoard at 0.
    for (int code : {1, 2, 3, 4, 6, 96, 131, 255}) EXPECT_EQ(ValuePiece[code], -1) << code;
}

TEST_F(ValuePst, MateScores) {
    EXPECT_FALSE(value_is_mate(29744));
    EXPECT_FALSE(value_is_mate(-29744));
    EXPECT_TRUE(value_is_mate(29745));
    EXPECT_TRUE(value_is_mate(-29745));
    // A range needs its lower bound strictly below the upper one, and both within -30000 to 30000.
    EXPECT_FALSE(range_is_ok(5, 5));
    EXPECT_TRUE(range_is_ok(-30000, 30000));
    EXPECT_FALSE(range_is_ok(-30001, 0));
    EXPECT_TRUE(value_is_ok(-30000));
    EXPECT_FALSE(value_is_ok(30001));
    struct {
        int value, moves;
    } cases[] = {
        {29999, 1}, {29998, 1}, {30000 - 3, 2}, {-29999, 0}, {-29998, -1}, {-30000, 0}, {-29996, -2}, {100, 0},
    };
    // Plies become moves, rounded up for the winner and down for the loser: 29997 is 3 plies, so 2
    // moves, while -29999 is 1 ply, so 0.
    for (auto c : cases) EXPECT_EQ(value_to_mate(c.value), c.moves) << c.value;
}

// Mate scores move away from zero by 1 per ply of height, scores between 3000 and the mate range
// by 40 per ply (20000 at height 3 is stored as 20120), and the rest stay put.
TEST_F(ValuePst, TransConversionRanges) {
    struct {
        int value, height, stored;
    } cases[] = {
        {29990, 5, 29995}, {-29990, 5, -29995}, {29744, 7, 29744}, {-29744, 7, -29744}, {3000, 9, 3000},
        {-3000, 9, -3000}, {3001, 2, 3081},     {-3001, 2, -3081}, {20000, 3, 20120},   {0, 100, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(value_to_trans(c.value, c.height), c.stored) << c.value;
        EXPECT_EQ(value_from_trans(c.stored, c.height), c.value) << c.value;
    }
    for (int h = 0; h < 60; h += 7) {
        for (int v : {-29999, -29745, -20000, -3001, -50, 0, 2999, 3001, 15000, 29745, 29999}) {
            EXPECT_EQ(value_from_trans(value_to_trans(v, h), h), v) << v << " at " << h;
        }
    }
}

TEST_F(ValuePst, DefaultEntries) {
    struct {
        int piece12, square, stage, value;
    } cases[] = {
        {0, E4, 0, 25},   {0, A2, 0, -15}, {0, E4, 1, 0},   {2, A8, 0, -135}, {2, D5, 0, 20},  {2, D5, 1, 10},
        {4, C1, 0, -16},  {4, C1, 1, -9},  {6, D1, 0, 3},   {8, A1, 0, -5},   {8, A1, 1, -24}, {10, G1, 0, 50},
        {10, G1, 1, -48}, {10, E4, 1, 24}, {1, E5, 0, -25}, {11, G8, 0, -50}, {3, A1, 0, 135},
    };
    for (auto c : cases) EXPECT_EQ(pst(c.piece12, c.square, c.stage), c.value) << c.piece12 << " " << c.square;
    for (int p = 0; p < 12; p += 2) {
        for (int sq = 0; sq < 64; sq++) {
            // Xor with 56 flips the rank and keeps the file, so Black's E5 entry is the negated
            // White E4 one. This symmetry is why the start position sums to 0.
            for (int stage = 0; stage < 2; stage++) EXPECT_EQ(Pst[p + 1][sq][stage], -Pst[p][sq ^ 56][stage]);
        }
    }
    board_t board;
    board_from_fen(&board, StartFen);
    EXPECT_EQ(board.pst_opening, 0);
    EXPECT_EQ(board.pst_endgame, 0);
}

TEST_F(ValuePst, WeightsFromOptions) {
    option_set("Piece Square Activity", "0");
    pst_init();
    EXPECT_EQ(PstActivityWeight, 0);
    // Codes 2 to 9 leave out pawns (0, 1) and kings (10, 11), which answer to other options.
    for (int p = 2; p <= 9; p++) {
        for (int sq = 0; sq < 64; sq++) {
            EXPECT_EQ(Pst[p][sq][0], 0);
            EXPECT_EQ(Pst[p][sq][1], 0);
        }
    }
    // The king is split: its endgame entries follow this option, its opening entries King Safety.
    EXPECT_EQ(pst(10, G1, 1), 0);
    EXPECT_EQ(pst(10, G1, 0), 50);
    EXPECT_EQ(pst(0, E4, 0), 25);

    option_set("Piece Square Activity", "100");
    option_set("King Safety", "0");
    pst_init();
    EXPECT_EQ(pst(10, G1, 0), 0);
    EXPECT_EQ(pst(10, G1, 1), -48);
    EXPECT_EQ(pst(2, D5, 0), 20);

    option_set("King Safety", "100");
    option_set("Pawn Structure", "1");
    pst_init();
    // 1 percent of 256 is 2.56, rounded to 3; at that weight 25 * 3 / 256 and -15 * 3 / 256 both
    // come to 0.
    EXPECT_EQ(PstPawnWeight, 3);
    EXPECT_EQ(pst(0, E4, 0), 0);
    EXPECT_EQ(pst(0, A2, 0), 0);

    option_set("Pawn Structure", "50");
    option_set("Piece Square Activity", "400");
    pst_parameter();
    EXPECT_EQ(PstPawnWeight, 128);
    EXPECT_EQ(PstActivityWeight, 1024);
    EXPECT_EQ(pst(0, E4, 0), 0);  // pst_parameter leaves the table alone
    pst_init();
    // 25 * 128 / 256 is 12.5, stored as 12; the knight's -135 at four times the weight gives -540.
    EXPECT_EQ(pst(0, E4, 0), 12);
    EXPECT_EQ(pst(2, A8, 0), -540);
}
