// The activity, king-safety and passed-pawn terms, each worked out by hand.

#include <gtest/gtest.h>

#include <string>

#include "board/piece.h"
#include "eval/activity.h"
#include "eval/eval.h"
#include "eval/king.h"
#include "eval/passer.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "support/eval_setup.h"
#include "support/suite.h"

namespace {

board_t Board;

eval_breakdown_t breakdown_of(const std::string& fen) {
    eval_breakdown_t out;
    eval_fen(fen, &out);
    return out;
}

class Terms : public testing::Test {
protected:
    void SetUp() override { eval_reset_options(); }
};

// Mobility from the occupied sets counts what a walk over the squares counts: each
// square a knight jumps to, or a slider reaches up to and including the first man, that
// is empty or holds an enemy man. Every knight, bishop, rook and queen of every
// position of the perft suites.
TEST_F(Terms, MobilityMatchesTheSquareWalk) {
    int pieces = 0;
    auto check_board = [&](const std::string& fen) {
        for (int c = 0; c < 2; c++) {
            for (const int* p = &Board.piece_list[c][1]; *p != 0; p++) {
                const int from = *p;
                const int piece = Board.squares[from];
                auto counts = [&](int sq) {
                    return Board.squares[sq] == Empty ||
                           (Board.squares[sq] != OffBoard && piece_colour(Board.squares[sq]) != c);
                };
                int walk = 0;
                for (const int* inc = PieceInc[piece]; *inc != 0; inc++) {
                    int sq = from + *inc;
                    if (piece_is_slider(piece)) {
                        while (Board.squares[sq] == Empty) {
                            walk++;
                            sq += *inc;
                        }
                    }
                    if (counts(sq)) walk++;
                }
                EXPECT_EQ(piece_mobility(&Board, from), walk) << fen << " square " << from;
                pieces++;
            }
        }
    };
    // Each position and every position one legal move on (moves kept up to date).
    for (const std::string& fen : suite_fens()) {
        eval_load(&Board, fen);
        check_board(fen);
        list_t list;
        gen_legal_moves(&list, &Board);
        for (int i = 0; i < list.count; i++) {
            undo_t undo;
            move_do(&Board, list.moves[i], &undo);
            check_board(fen + " then move " + std::to_string(list.moves[i]));
            move_undo(&Board, list.moves[i], &undo);
        }
    }
    EXPECT_GT(pieces, 4000);
}

TEST_F(Terms, Activity) {
    struct {
        const char* fen;
        int opening;
        int endgame;
    } cases[] = {
        // Knight d5: 8 free targets -> 16/16; c4 and e4 each give the outpost 10; enemy half +2.
        {"4k3/8/8/3N4/2P1P3/8/8/4K3 w - - 0 1", 38, 16},
        // One supporting pawn: one outpost bonus.
        {"4k3/8/8/3N4/2P5/8/8/4K3 w - - 0 1", 28, 16},
        // Black's knight d4 supported from c5 and e5 (its mirror): -38/-16.
        {"4k3/8/8/2p1p3/3n4/8/8/4K3 w - - 0 1", -38, -16},
        // Rook a1 on an open file: mobility 3 -> 6/12, open +10/+10.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 16, 22},
        // Half-open (an enemy pawn on a7): mobility 2 -> 4/8, no file bonus.
        {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", 4, 8},
        // Behind its own pawn: mobility -4 -> -8/-16, -10/-10.
        {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", -18, -26},
        // Open file next to the king in danger (queen and rook): rook f1 8/16 + 10/10 + 10;
        // queen a1 is 7 + 6 from g8: -3/-3.
        {"6k1/8/8/8/8/8/8/Q4RK1 w - - 0 1", 25, 23},
        // On the king's own file: rook g1 10/20 + 10/10 + 20; queen -3/-3.
        {"6k1/8/8/8/8/8/8/Q5RK b - - 0 1", 37, 27},
        // Rook on the seventh with a black pawn on its second rank: 14/28, open 10/10,
        // seventh 20/40, enemy half 2 * 2.
        {"4k3/pR6/8/8/8/8/8/4K3 w - - 0 1", 48, 78},
        // The same with the black king shut in on the eighth rank instead.
        {"4k3/1R6/8/8/8/8/8/4K3 w - - 0 1", 48, 78},
        // Neither: no seventh-rank bonus.
        {"8/1R6/3k4/8/8/8/8/4K3 w - - 0 1", 28, 38},
        // Queen b7, king e8 four steps away: 6/6, seventh 10/20, enemy half 4 * 2.
        {"4k3/1Q6/8/8/8/8/8/4K3 w - - 0 1", 24, 26},
        // Bishop a7: b8 free, b6 an enemy pawn: -4 -> -20/-20, enemy half 2.
        {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", -18, -20},
        // Two pieces in the enemy half: (1 + 1) * 5 = 10 on top of the two knights'
        // mobility (8 and 5 targets: 16 + 4) and d5's outpost from e4 (10).
        {"4k3/8/8/3N2N1/4P3/8/8/4K3 w - - 0 1", 40, 20},
    };
    for (const auto& c : cases) {
        const eval_breakdown_t out = breakdown_of(c.fen);
        EXPECT_EQ(out.activity.opening, c.opening) << c.fen;
        EXPECT_EQ(out.activity.endgame, c.endgame) << c.fen;
    }
}

TEST_F(Terms, KingCover) {
    struct {
        const char* fen;
        int square;
        int colour;
        int cover;
    } cases[] = {
        {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", G1, White, 11},    // perfect shelter still costs 11
        {"6k1/8/8/8/8/8/PPP5/6K1 w - - 0 1", G1, White, 144},   // no pawns: 2 * 36 + 36 + 36
        {"6k1/8/8/8/7P/6P1/5P2/6K1 w - - 0 1", G1, White, 42},  // g3 11 (twice), h4 20, f2 0
        {"6k1/8/8/8/8/6p1/5PPP/6K1 w - - 0 1", G1, White, 41},  // 11 + storm of g3 30
        {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", B1, White, 144},   // the other wing is bare
        {"6k1/5ppp/8/8/8/8/8/6K1 w - - 0 1", G8, Black, 11},    // Black's mirror
        {"6k1/8/8/8/8/5PPP/8/6K1 w - - 0 1", G1, White, 44},    // third rank: 2 * 11 + 11 + 11
        {"6k1/8/8/6pp/8/8/5PPP/6K1 w - - 0 1", G1, White, 31},  // g5, h5: Black's fourth rank, 10 each
        {"6k1/8/8/8/6pp/8/5PPP/6K1 w - - 0 1", G1, White, 51},  // g4, h4: Black's fifth rank, 20 each
    };
    for (const auto& c : cases) {
        eval_load(&Board, c.fen);
        EXPECT_EQ(eval_king_cover(&Board, c.square, c.colour), c.cover) << c.fen;
    }
}

TEST_F(Terms, KingSafety) {
    struct {
        const char* fen;
        const char* shield_rule;
        int opening;
    } cases[] = {
        // Black king g8 behind f7 g7 h7 (cover 11); queen d5 and rook h1 bear on its area:
        // n = 2, u = 6: 6 * 128 * 20 / 256 = 60. Black's safety -71, the term +71.
        {"6k1/5ppp/8/3Q4/8/8/8/K6R w - - 0 1", "false", 71},
        // The shield rule: cover 0 behind the intact shield, the attackers still count.
        {"6k1/5ppp/8/3Q4/8/8/8/K6R w - - 0 1", "true", 60},
        // A white pawn on g6 storms the shelter: cover 11 + 30, then the storm again: 71 + 60.
        {"6k1/5ppp/6P1/3Q4/8/8/8/K6R w - - 0 1", "false", 131},
        // With the shield rule only the storm and the attackers remain: 30 + 60.
        {"6k1/5ppp/6P1/3Q4/8/8/8/K6R w - - 0 1", "true", 90},
        // White king e1 may castle long: (cover e1 108 + cover b1 11) / 2 = 59. The queen
        // alone bears on it: one attacker counts nothing.
        {"3qk2r/8/8/8/8/8/PPP2PPP/R3K3 w Q - 0 1", "false", -59},
        // Without the right: (108 + 108) / 2.
        {"3qk2r/8/8/8/8/8/PPP2PPP/R3K3 w - - 0 1", "false", -108},
        // No queen on the other side: no king safety at all.
        {"3rk2r/8/8/8/8/8/8/R3K3 w - - 0 1", "false", 0},
    };
    for (const auto& c : cases) {
        eval_set_option("Varn King Safety", c.shield_rule);
        const eval_breakdown_t out = breakdown_of(c.fen);
        EXPECT_EQ(out.king_safety.opening, c.opening) << c.fen << " shield rule " << c.shield_rule;
        EXPECT_EQ(out.king_safety.endgame, 0) << c.fen;
    }
}

TEST_F(Terms, KingSafetyWeight) {
    const char* fen = "6k1/5ppp/8/3Q4/8/8/8/K6R w - - 0 1";
    eval_set_option("King Safety", "0");
    EXPECT_EQ(breakdown_of(fen).king_safety.opening, 0);
    eval_set_option("King Safety", "400");
    EXPECT_EQ(breakdown_of(fen).king_safety.opening, 284);
}

TEST_F(Terms, PassedPawnBase) {
    struct {
        const char* fen;
        int square;
        int colour;
        int base;
    } cases[] = {
        // a2 against a lone king on h1, Black to move: from a3 (double step), race 5 + 1 = 6,
        // the king is 7 from a8.
        {"8/8/8/8/8/8/P7/4K2k b - - 0 1", A2, White, 920},
        // The king on g2, 6 from a8: 6 is not more than 6, and the step is safe.
        {"8/8/8/8/8/8/P5k1/4K3 b - - 0 1", A2, White, 180},
        // The same with White to move wins the race again.
        {"8/8/8/8/8/8/P5k1/4K3 w - - 0 1", A2, White, 920},
        // Race lost, but the own king escorts it (b7 next to a6 and a8).
        {"8/1K1k4/P7/8/8/8/8/8 b - - 0 1", A6, White, 920},
        // A king in front of its rook pawn does not escort it; the pawn is blocked.
        {"8/K7/P7/8/8/8/8/2k5 b - - 0 1", A6, White, 120},
        // A piece besides the king: blocked 120, free 180.
        {"7k/8/n7/P7/8/8/8/4K3 w - - 0 1", A5, White, 120},
        {"7k/8/7n/P7/8/8/8/4K3 w - - 0 1", A5, White, 180},
        // Black's pawn against a lone White king far away.
        {"4k3/8/8/8/p7/8/8/7K w - - 0 1", A4, Black, 920},
    };
    for (const auto& c : cases) {
        eval_load(&Board, c.fen);
        EXPECT_EQ(eval_passer_base(&Board, c.colour, c.square), c.base) << c.fen;
    }
}

TEST_F(Terms, PassedPawnTerm) {
    struct {
        const char* fen;
        int opening;
        int endgame;
    } cases[] = {
        // a4 unstoppable: 16 and 20 + quad(0, 920 + 20 * 7 - 5 * 4, a4) = 20 + 106.
        {"8/8/8/8/P6k/8/8/4K3 b - - 0 1", 16, 126},
        // Race lost: base 180, 180 + 40 - 20 = 200 -> 20.
        {"8/8/2k5/8/P7/8/8/4K3 b - - 0 1", 16, 40},
        // Escorted on a6: 46 and 20 + quad(0, 920 + 60 - 5, a6) = 20 + 587.
        {"8/1K1k4/P7/8/8/8/8/8 b - - 0 1", 46, 607},
        // Blocked by a knight: 28 and 20 + quad(0, 120 + 140 - 25, a5) = 20 + 71.
        {"7k/8/n7/P7/8/8/8/4K3 w - - 0 1", 28, 91},
        // Black's blocked pawn, the mirror: negative for White.
        {"4k3/8/8/8/p7/N7/8/7K b - - 0 1", -28, -91},
        // The opening part depends only on the rank: a pawn on the second rank is worth
        // 10 / 20 whatever the kings do (quad of the endgame bonus is 0 there).
        {"8/8/8/8/8/8/P7/4K2k b - - 0 1", 10, 20},
    };
    for (const auto& c : cases) {
        const eval_breakdown_t out = breakdown_of(c.fen);
        EXPECT_EQ(out.passed.opening, c.opening) << c.fen;
        EXPECT_EQ(out.passed.endgame, c.endgame) << c.fen;
    }
}

TEST_F(Terms, PassedPawnAdvanceThatLosesTheExchange) {
    // The knight guards the square in front: the step loses the pawn, so the base is 120
    // as if blocked. The exchange is judged for the pawn's side whoever is to move.
    // Endgame: 20 + quad(0, 120 + 20 * 7 - 5 * 5, fifth rank) = 20 + (235 * 77 + 128) / 256
    // = 20 + 71 = 91, White minus Black.
    struct {
        const char* fen;
        int colour;
        int square;
        int endgame;
    } cases[] = {
        {"1n5k/8/8/P7/8/8/8/4K3 w - - 0 1", White, A5, 91},   // b8 guards a6, White to move
        {"1n5k/8/8/P7/8/8/8/4K3 b - - 0 1", White, A5, 91},   // the same with Black to move
        {"4k3/8/8/8/p7/8/8/1N5K b - - 0 1", Black, A4, -91},  // the mirror: b1 guards a3
        {"4k3/8/8/8/p7/8/8/1N5K w - - 0 1", Black, A4, -91},
    };
    for (const auto& c : cases) {
        eval_load(&Board, c.fen);
        EXPECT_EQ(eval_passer_base(&Board, c.colour, c.square), 120) << c.fen;
        EXPECT_EQ(breakdown_of(c.fen).passed.endgame, c.endgame) << c.fen;
    }
}

// The pawn cache tells entries apart by 32 bits of the pawn key, so a long search can be
// handed the entry of another structure. A passed file without a pawn of that colour on
// the board then scores nothing, and no square of the missing pawn is read (before, the
// exchange test of its step forward was asked about an empty square and read outside its
// attacker lists).
TEST_F(Terms, PassersOfAnotherPawnStructureScoreNothing) {
    board_t passer_board;
    eval_load(&passer_board, "4k3/8/8/4P3/8/8/8/4K3 w - - 0 1");
    pawn_info_t passer_entry;
    pawn_comp_info(&passer_entry, &passer_board);
    ASSERT_NE(passer_entry.passed_files[White], 0);
    int po[2], pe[2];
    eval_passers(&passer_board, &passer_entry, po, pe);
    EXPECT_GT(pe[White], 0);  // the entry's own board scores its passer

    for (const char* fen : {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "r3k3/8/8/8/8/8/P7/4K3 w - - 0 1",
                            "4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", "4k2n/8/8/8/8/8/8/4K3 b - - 0 1"}) {
        eval_load(&Board, fen);
        eval_passers(&Board, &passer_entry, po, pe);
        EXPECT_EQ(po[White], 0) << fen;
        EXPECT_EQ(pe[White], 0) << fen;
    }
}

TEST_F(Terms, PassedPawnWeight) {
    const char* fen = "8/8/8/8/P6k/8/8/4K3 b - - 0 1";
    eval_set_option("Passed Pawns", "0");
    eval_breakdown_t out = breakdown_of(fen);
    EXPECT_EQ(out.passed.opening, 0);
    EXPECT_EQ(out.passed.endgame, 0);
    eval_set_option("Passed Pawns", "400");
    out = breakdown_of(fen);
    EXPECT_EQ(out.passed.opening, 64);
    EXPECT_EQ(out.passed.endgame, 504);
}

}  // namespace
