// Static exchange evaluation on a table of positions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "moves/see.h"
#include "support/board_tables.h"
#include "support/suite.h"

class See : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
};

TEST_F(See, MoveTable) {
    struct {
        const char* fen;
        const char* move;
        int value;
    } cases[] = {
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100},      // undefended pawn
        {"4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", "d1d5", 1000},      // undefended queen
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -900},    // queen takes a defended pawn
        {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 225},    // pawn takes a pawn-defended knight
        {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},    // the rook battery wins the pawn
        {"3rk3/8/8/3p4/8/8/3R4/4K3 w - - 0 1", "d2d5", -400},    // a lone rook loses itself
        {"4k3/8/4p3/3p4/2P5/1B6/8/4K3 w - - 0 1", "c4d5", 100},  // the bishop behind the pawn joins
        {"4k3/8/4p3/3p4/2P5/8/8/4K3 w - - 0 1", "c4d5", 0},
        {"4k3/2p5/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 100},  // en passant, rook behind the taken pawn
        {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
        {"4k3/8/2p5/8/8/2N5/8/4K3 w - - 0 1", "c3d5", -325},  // quiet move onto a pawn-guarded square
        {"4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", "c3d5", 0},
        {"4k3/8/8/8/8/2p5/3p4/4K3 w - - 0 1", "e1d2", 100 - 10000},  // the king takes a defended pawn
        {"4Nr1k/3P4/8/8/8/8/8/4K3 b - - 0 1", "f8e8", 325 - 1400},   // the pawn recaptures and promotes
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 500 + 900},    // capture-promotion, undefended
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 900 - 1000},   // the rook takes the new queen
        {"4k3/8/8/3r4/8/8/8/3Q3K b - - 0 1", "d5d1", 1000},          // Black's point of view
        {"4k3/8/8/3r4/8/8/8/3QK3 b - - 0 1", "d5d1", 500},           // the king recaptures
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "d5e4", 100},          // a move of the side not to move
        {"4k3/8/8/3p4/4P3/8/8/4K2Q w - - 0 1", "d5e4", 0},           // ... recaptured by the queen
        // The black bishop on a2 stands behind the white bishop and joins once it
        // leaves: 100 won, then the bishop lost, 100 - 325.
        {"4k3/8/8/3p4/8/1B6/b7/4K3 w - - 0 1", "b3d5", -225},
        // The king recaptures (100 - 500) unless a second rook stands behind: a king
        // never captures into an attack, so the exchange stops at the pawn.
        {"8/8/4k3/3p4/8/8/3R4/4K3 w - - 0 1", "d2d5", -400},
        {"8/8/4k3/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},
        // Black takes en passant; the white rook recaptures and the black rook behind
        // the taken pawn retakes: the pawn gained is kept, 100.
        {"4r2k/8/8/8/3pP3/8/4R3/K7 b - e3 0 1", "d4e3", 100},
        // With the king behind instead of a rook nothing joins: 100 - 100.
        {"4k3/8/8/8/3pP3/8/4R3/K7 b - e3 0 1", "d4e3", 0},
    };
    for (const auto& c : cases) {
        board_t board;
        board_from_fen(&board, c.fen);
        int move = move_from_string(c.move, &board);
        ASSERT_NE(move, NoMove) << c.move;
        EXPECT_EQ(see_move(move, &board), c.value) << c.fen << " " << c.move;
    }
}

TEST_F(See, SquareTable) {
    struct {
        const char* fen;
        int square, colour, value;
    } cases[] = {
        {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", D5, White, 225},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", E4, Black, 100},  // Black's pawn takes for free
        {"4k3/8/8/3n4/8/8/8/4K3 w - - 0 1", D5, White, 0},      // no attacker
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", D5, White, 0},   // starting would lose
        {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", D5, White, 100},
        // The knight (code 17) goes before the rook (65): Nxd5 500, exd5 325, Rxd5 100,
        // so 500 - (325 - 100) = 275; rook first would give 500 - (500 - 100) = 100.
        {"4k3/8/4p3/3r4/8/2N5/8/3RK3 w - - 0 1", D5, White, 275},
        // A lone queen would be lost to exd5: 500 - (1000 - 0) < 0, so White does not start.
        {"4k3/8/4p3/3r4/8/8/8/3QK3 w - - 0 1", D5, White, 0},
    };
    for (const auto& c : cases) {
        board_t board;
        board_from_fen(&board, c.fen);
        EXPECT_EQ(see_square(&board, c.square, c.colour), c.value) << c.fen;
    }
}

// The bounded test answers as the comparison of the full exchange, for every legal move
// (quiet ones, captures, promotions, en passant, castling) of the perft suite's positions
// and of the positions one and two plies on, at thresholds around every piece value. The
// promotion cases of the move table are added: there a promoting pawn of the mover's side
// may win back more than the first recapturer is worth.
TEST_F(See, AtLeastAnswersAsTheExchangeComparedWithItsThreshold) {
    const int thresholds[] = {-10000, -1000, -901, -500, -325, -226, -100, -1, 0, 1, 99, 100, 225, 325, 500, 900, 1400};
    std::vector<std::string> fens = suite_fens();
    fens.insert(fens.end(), {"4Nr1k/3P4/8/8/8/8/8/4K3 b - - 0 1", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1",
                             "1r1nk3/P1P5/8/8/8/8/8/R3K3 w - - 0 1", "r3k3/1P6/8/8/8/8/1p6/R3K2R b - - 0 1"});
    long checked = 0, decided_below = 0;
    auto check_all = [&](board_t* board) {
        list_t moves;
        gen_legal_moves(&moves, board);
        for (int i = 0; i < moves.count; i++) {
            const int move = moves.moves[i];
            const int value = see_move(move, board);
            for (int t : thresholds) {
                if (see_at_least(move, board, t) != (value >= t)) {
                    char fen[FenSize], text[8];
                    board_to_fen(board, fen, FenSize);
                    move_to_string(move, text, sizeof(text));
                    FAIL() << fen << " " << text << ": exchange " << value << ", threshold " << t;
                }
                checked++;
                decided_below += value < t;
            }
        }
    };
    for (const std::string& fen : fens) {
        board_t board;
        board_from_fen(&board, fen.c_str());
        check_all(&board);
        list_t first;
        gen_legal_moves(&first, &board);
        for (int i = 0; i < first.count; i++) {
            undo_t undo;
            move_do(&board, first.moves[i], &undo);
            check_all(&board);
            list_t second;
            gen_legal_moves(&second, &board);
            for (int j = 0; j < second.count; j += 3) {  // every third reply keeps the test quick
                undo_t undo2;
                move_do(&board, second.moves[j], &undo2);
                check_all(&board);
                move_undo(&board, second.moves[j], &undo2);
            }
            move_undo(&board, first.moves[i], &undo);
        }
    }
    EXPECT_GT(checked, 1000000);
    EXPECT_GT(decided_below, checked / 10);
}
