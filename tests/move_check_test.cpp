// Quiet checking moves and the gives-check test.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/board_check.h"
#include "board/fen.h"
#include "moves/move.h"
#include "moves/move_check.h"
#include "moves/move_do.h"
#include "moves/move_gen.h"
#include "moves/move_legal.h"
#include "support/board_tables.h"
#include "support/move_texts.h"
#include "support/suite.h"

typedef std::vector<std::string> texts_t;

class MoveCheck : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
    board_t board;
    void load(const char fen[]) { board_from_fen(&board, fen); }
    texts_t checks() {
        list_t list;
        gen_quiet_checks(&list, &board);
        return move_texts(&list);
    }
    // Whether the move checks, found by playing it.
    bool plays_check(int move) {
        undo_t undo;
        int me = board.side_to_move;
        move_do(&board, move, &undo);
        bool check = is_attacked(&board, king_square(&board, colour_opp(me)), me);
        move_undo(&board, move, &undo);
        return check;
    }
};

static bool contains(const texts_t& texts, const std::string& move) {
    return std::find(texts.begin(), texts.end(), move) != texts.end();
}

TEST_F(MoveCheck, DiscoveredChecksComeFirst) {
    load("4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1");
    EXPECT_EQ(checks(), (texts_t{"e4d2", "e4f2", "e4c3", "e4g3", "e4c5", "e4g5", "e4d6", "e4f6"}));
    load("4k3/8/8/8/4N1B1/8/8/K3R3 w - - 0 1");  // direct checks by the bishop come after them
    texts_t list = checks();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(texts_t(list.begin() + 8, list.end()), (texts_t{"g4d7", "g4h5"}));
}

TEST_F(MoveCheck, RookDirectChecks) {
    load("7k/8/8/8/8/2K5/8/R7 w - - 0 1");
    EXPECT_EQ(checks(), (texts_t{"a1h1", "a1a8"}));
}

TEST_F(MoveCheck, PawnPushes) {
    load("8/7k/8/6P1/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(checks(), (texts_t{"g5g6"}));
    load("8/8/8/7k/8/8/6P1/K7 w - - 0 1");
    EXPECT_EQ(checks(), (texts_t{"g2g4"}));
    load("4k3/2P5/8/8/8/8/8/K7 w - - 0 1");  // a push from the seventh rank promotes: never listed
    EXPECT_EQ(checks(), texts_t());
    load("8/8/8/8/8/3p4/8/2K4k b - - 0 1");  // Black's pawn pushes downwards: d3d2 checks c1
    EXPECT_EQ(checks(), (texts_t{"d3d2"}));
}

TEST_F(MoveCheck, DiscoveredPawnPush) {
    load("7k/8/8/8/8/2P5/1B6/K7 w - - 0 1");  // the pawn on c3 shields h8 from the bishop
    EXPECT_EQ(checks(), (texts_t{"c3c4"}));
}

TEST_F(MoveCheck, CastlingChecks) {
    load("5k2/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_TRUE(contains(checks(), "e1g1"));
    load("5k2/8/8/8/8/7b/8/4K2R w K - 0 1");  // f1 attacked
    EXPECT_FALSE(contains(checks(), "e1g1"));
    load("3k4/8/8/8/8/8/8/R3K3 w Q - 0 1");
    EXPECT_TRUE(contains(checks(), "e1c1"));
    load("8/8/8/8/8/8/8/r3k1K1 b q - 0 1");
    EXPECT_FALSE(contains(checks(), "e8c8"));
    board_t before;
    load("5k2/8/8/8/8/8/8/4K2R w K - 0 1");
    board_copy(&before, &board);
    checks();
    EXPECT_TRUE(board_equal(&board, &before));
}

TEST_F(MoveCheck, MoveIsCheckExamples) {
    load("8/6k1/8/8/3P4/8/1B6/K7 w - - 0 1");
    EXPECT_TRUE(move_is_check(move_make(D4, D5), &board));  // discovered by the bishop
    load("8/6k1/8/8/8/8/8/K1B5 w - - 0 1");
    EXPECT_TRUE(move_is_check(move_make(C1, H6), &board));  // direct, from next to the king
    EXPECT_FALSE(move_is_check(move_make(C1, D2), &board));
    EXPECT_TRUE(move_is_check(move_make(C1, E5), &board));  // along the long diagonal
    load("4k3/2P5/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(move_is_check(move_make_flags(C7, C8, MovePromoteQueen), &board));
    EXPECT_FALSE(move_is_check(move_make_flags(C7, C8, MovePromoteKnight), &board));
    load("5k2/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_TRUE(move_is_check(move_make_flags(E1, G1, MoveCastle), &board));
    load("8/8/8/K2pP2k/8/8/8/8 w - d6 0 1");
    EXPECT_FALSE(move_is_check(move_make_flags(E5, D6, MoveEnPassant), &board));
    load("8/8/8/KR1pP2k/8/8/8/8 w - d6 0 1");
    EXPECT_TRUE(move_is_check(move_make_flags(E5, D6, MoveEnPassant), &board));  // the rank opens
}

TEST_F(MoveCheck, CastlesCheckExactlyWhenPlayedOut) {
    // Standard castles are judged by the rook on its new square, without playing them:
    // checks along the file and along the first rank (through the square the king left),
    // a blocked file, and castles that check nothing, for both colours and both sides.
    struct castle_case_t {
        const char* fen;
        const char* move;
        bool check;
    };
    const castle_case_t cases[] = {
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},     // the f-file
        {"5k2/5p2/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},  // the f-file blocked
        {"k7/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},     // a king on neither line
        {"8/8/8/8/8/8/8/k3K2R w K - 0 1", "e1g1", true},      // along the rank, past e1
        {"8/8/8/8/8/8/8/R3K2k w Q - 0 1", "e1c1", true},      // along the rank, past e1
        {"3k4/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},   // the d-file
        {"3k4/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", false},  //
        {"4k2r/8/8/8/8/8/8/5K2 b k - 0 1", "e8g8", true},     // black: the f-file
        {"K3k2r/8/8/8/8/8/8/8 b k - 0 1", "e8g8", true},      // black: along the rank
        {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8c8", true},     // black: the d-file
        {"r3k3/8/8/8/8/8/3p4/3K4 b q - 0 1", "e8c8", false},  // black: the d-file blocked
        {"r3k3/8/8/8/8/8/8/7K b q - 0 1", "e8c8", false},     // black: nothing
    };
    for (const castle_case_t& c : cases) {
        load(c.fen);
        const int move = move_from_string(c.move, &board);
        ASSERT_TRUE(move_is_castle(move)) << c.fen;
        EXPECT_EQ(plays_check(move), c.check) << c.fen;
        EXPECT_EQ(move_is_check(move, &board), c.check) << c.fen << " " << c.move;
        EXPECT_EQ(contains(checks(), c.move), c.check) << c.fen << " " << c.move;
    }
}

TEST_F(MoveCheck, AgreesWithPlayingTheMoves) {
    // Over the suite positions and their children: move_is_check equals playing the
    // move, and gen_quiet_checks lists exactly the legal quiet non-promoting checks.
    int positions = 0;
    for (const std::string& fen : suite_fens()) {
        load(fen.c_str());
        list_t root;
        gen_legal_moves(&root, &board);
        for (int r = -1; r < root.count; r++) {
            undo_t root_undo;
            if (r >= 0) move_do(&board, root.moves[r], &root_undo);
            if (!board_is_check(&board)) {
                positions++;
                list_t all;
                gen_moves(&all, &board);
                texts_t expected;
                for (int i = 0; i < all.count; i++) {
                    int move = all.moves[i];
                    bool check = plays_check(move);
                    EXPECT_EQ(move_is_check(move, &board), check) << fen;
                    if (check && !move_is_tactical(move, &board) && pseudo_is_legal(move, &board)) {
                        expected.push_back(move_texts(&all)[i]);
                    }
                }
                // Compared on the legal moves: a king stepping next to the other king
                // "attacks" it when played, but is no move at all.
                list_t quiet_checks;
                gen_quiet_checks(&quiet_checks, &board);
                list_filter(&quiet_checks, &board, &pseudo_is_legal, true);
                texts_t got = move_texts(&quiet_checks);
                std::sort(expected.begin(), expected.end());
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, expected) << fen;
            }
            if (r >= 0) move_undo(&board, root.moves[r], &root_undo);
        }
    }
    EXPECT_GT(positions, 1000);
}
