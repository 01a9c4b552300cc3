// Position evaluation: whole values worked out by hand, the patterns, the lazy exit,
// the option weights and the clamp.

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "board/value.h"
#include "eval/eval.h"
#include "eval/eval_cache.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "support/eval_setup.h"
#include "system/thread_count.h"

namespace {

const char* const Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The start position without Black's queen: phase 43, opening 990 and endgame 977 for
// White to move before the activity terms (piece-square -5/-8, material 975, tempo).
const char* const QueenUp = "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

board_t Board;

int eval_window(const std::string& fen, int alpha, int beta, eval_breakdown_t* out = nullptr) {
    eval_load(&Board, fen);
    return eval_explain(&Board, alpha, beta, 0, out);
}

class Eval : public testing::Test {
protected:
    void SetUp() override { eval_reset_options(); }
};

TEST_F(Eval, StartPositionIsTheTempoForEitherSide) {
    EXPECT_EQ(eval_fen(Start), 20);
    EXPECT_EQ(eval_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 20);
    board_t board;
    eval_load(&board, Start);
    EXPECT_EQ(eval(&board, -ValueCheckmate, ValueCheckmate, 0), 20);  // the plain entry point
}

TEST_F(Eval, RookAgainstRookIsZeroWherever) {
    const char* fens[] = {
        "r3k3/8/8/8/8/8/8/4K2R w - - 0 1",
        "4k3/8/3r4/8/8/2R5/8/4K3 b - - 0 1",
        "7k/R7/8/8/8/8/1r6/K7 w - - 0 1",
    };
    for (const char* fen : fens) {
        eval_breakdown_t out;
        EXPECT_EQ(eval_fen(fen, &out), 0) << fen;
        EXPECT_TRUE(out.early_draw) << fen;
    }
}

// King and rook against king, every term by hand:
//   piece-square: rook a1 -6/0, kings e1 +10/-24 and e8 -10/+24 -> -6/0;
//   material 500/500, phase 235 (22 units), tempo +20/+10;
//   rook a1: mobility 7 + 3 - 7 = 3 -> 6/12, open file +10/+10 -> 16/22.
//   White to move: 530/532 -> (21 * 530 + 235 * 532) / 256 = 531.
//   Black to move: 490/512 -> (21 * 490 + 235 * 512) / 256 = 510, negated.
TEST_F(Eval, RookEndingByHand) {
    eval_breakdown_t out;
    EXPECT_EQ(eval_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", &out), 531);
    EXPECT_EQ(out.pst.opening, -6);
    EXPECT_EQ(out.pst.endgame, 0);
    EXPECT_EQ(out.material.opening, 500);
    EXPECT_EQ(out.phase, 235);
    EXPECT_EQ(out.activity.opening, 16);
    EXPECT_EQ(out.activity.endgame, 22);
    EXPECT_EQ(out.king_safety.opening, 0);
    EXPECT_EQ(out.passed.endgame, 0);
    EXPECT_EQ(out.total.opening, 530);
    EXPECT_EQ(out.total.endgame, 532);
    EXPECT_EQ(out.scale[White], 16);
    EXPECT_EQ(out.scale[Black], 2);
    EXPECT_EQ(eval_fen("4k3/8/8/8/8/8/8/R3K3 b - - 0 1"), -510);
}

TEST_F(Eval, Patterns) {
    struct {
        const char* fen;
        int opening;
        int endgame;
    } cases[] = {
        {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", -100, -100},      // bishop a7 cut off by b6
        {"1B2k3/2p5/8/8/8/8/8/4K3 w - - 0 1", -100, -100},     // bishop b8 and c7
        {"1B2k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", -100, -100},  // both pairs count once
        {"4k3/7B/6p1/8/8/8/8/4K3 w - - 0 1", -100, -100},      // h7 and g6
        {"4k1B1/5p2/8/8/8/8/8/4K3 w - - 0 1", -100, -100},     // g8 and f7
        {"4k3/8/B7/1p6/8/8/8/4K3 w - - 0 1", -50, -50},        // a6 and b5
        {"4k3/8/7B/6p1/8/8/8/4K3 w - - 0 1", -50, -50},        // h6 and g5
        {"4k3/8/8/8/8/3N4/3P4/2B1K3 w - - 0 1", -50, 0},       // d2 blocked, bishop c1
        {"4k3/8/8/8/8/8/3P4/2B1K3 w - - 0 1", 0, 0},           // d3 empty: no pattern
        {"4k3/8/8/8/8/4N3/4P3/4KB2 w - - 0 1", -50, 0},        // e2 blocked, bishop f1
        {"4k3/8/8/8/8/8/8/R1K5 w - - 0 1", -50, 0},            // king c1, rook a1
        {"4k3/8/8/8/8/8/R7/1K6 w - - 0 1", -50, 0},            // king b1, rook a2
        {"4k3/8/8/8/8/8/8/5KR1 w - - 0 1", -50, 0},            // king f1, rook g1
        {"4k3/8/8/8/8/8/7R/6K1 w - - 0 1", -50, 0},            // king g1, rook h2
        {"4k3/8/8/8/8/1P6/b7/4K3 w - - 0 1", 100, 100},        // Black's bishop a2 and b3
        {"4k3/8/8/8/8/6P1/7b/4K3 w - - 0 1", 100, 100},        // Black's bishop h2 and g3
        {"4k3/8/8/8/6P1/7b/8/4K3 w - - 0 1", 50, 50},          // Black's bishop h3 and g4
        {"2b1k3/3p4/3n4/8/8/8/8/4K3 w - - 0 1", 50, 0},        // d7 blocked, bishop c8
        {"r1k5/8/8/8/8/8/8/4K3 w - - 0 1", 50, 0},             // king c8, rook a8
        {"4k3/B7/1p6/8/8/8/8/R1K5 w - - 0 1", -150, -100},     // two White patterns add up
    };
    for (const auto& c : cases) {
        eval_breakdown_t out;
        eval_fen(c.fen, &out);
        EXPECT_EQ(out.patterns.opening, c.opening) << c.fen;
        EXPECT_EQ(out.patterns.endgame, c.endgame) << c.fen;
    }
}

TEST_F(Eval, LazyExitFiresOutsideTheWindowOnly) {
    eval_breakdown_t out;
    // (213 * 990 + 43 * 977) / 256 = 987, far above the window.
    EXPECT_EQ(eval_window(QueenUp, -10, 10, &out), 987);
    EXPECT_TRUE(out.lazy_exit);
    EXPECT_EQ(out.total.opening, 990);
    EXPECT_EQ(out.total.endgame, 977);
    // Black to move: 950 / 957 -> 951 for White, -951 for the side to move, below alpha.
    EXPECT_EQ(eval_window("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", -10, 10, &out), -951);
    EXPECT_TRUE(out.lazy_exit);

    // The window's edges: s - 200 >= beta fires, one more does not.
    EXPECT_EQ(eval_window(QueenUp, -ValueCheckmate, 787, &out), 987);
    EXPECT_TRUE(out.lazy_exit);
    const int full = eval_window(QueenUp, -ValueCheckmate, 788, &out);
    EXPECT_FALSE(out.lazy_exit);
    EXPECT_EQ(full, eval_fen(QueenUp));
    // A window around the estimate, and the full window, never fire.
    eval_window(QueenUp, 700, 1000, &out);
    EXPECT_FALSE(out.lazy_exit);
    eval_window(QueenUp, -ValueCheckmate, ValueCheckmate, &out);
    EXPECT_FALSE(out.lazy_exit);

    // Margin 0: s <= alpha fires exactly at alpha = s.
    eval_set_option("Varn Lazy Eval Margin", "0");
    eval_window(QueenUp, 986, 988, &out);
    EXPECT_FALSE(out.lazy_exit);
    EXPECT_EQ(eval_window(QueenUp, 987, 988, &out), 987);
    EXPECT_TRUE(out.lazy_exit);

    // Switched off: never.
    eval_reset_options();
    eval_set_option("Varn Lazy Eval", "false");
    EXPECT_EQ(eval_window(QueenUp, -10, 10, &out), full);
    EXPECT_FALSE(out.lazy_exit);
}

TEST_F(Eval, LazyExitNeedsThreePiecesBesidesEachKing) {
    eval_breakdown_t out;
    // Black has king, rook, knight, bishop: four entries, so the exit may fire.
    eval_window("rnb1k3/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", -10, 10, &out);
    EXPECT_TRUE(out.lazy_exit);
    // Three entries: never.
    eval_window("rn2k3/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", -10, 10, &out);
    EXPECT_FALSE(out.lazy_exit);
}

TEST_F(Eval, PieceActivityWeightLeavesThePatterns) {
    // Bishop a7: mobility b8 + b6 (enemy pawn) - 6 = -4 -> -20/-20; enemy half +2.
    const char* fen = "4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1";
    struct {
        const char* percent;
        int opening;
        int endgame;
    } cases[] = {{"100", -18, -20}, {"0", 0, 0}, {"400", -72, -80}, {"50", -9, -10}};
    for (const auto& c : cases) {
        eval_set_option("Piece Activity", c.percent);
        eval_breakdown_t out;
        eval_fen(fen, &out);
        EXPECT_EQ(out.activity.opening, c.opening) << c.percent;
        EXPECT_EQ(out.activity.endgame, c.endgame) << c.percent;
        EXPECT_EQ(out.patterns.opening, -100) << c.percent;
    }
}

TEST_F(Eval, MaterialWeightZeroRemovesTheBalance) {
    eval_set_option("Material", "0");
    eval_breakdown_t out;
    eval_fen(QueenUp, &out);
    EXPECT_EQ(out.material.opening, 0);
    EXPECT_EQ(out.material.endgame, 0);
    eval_set_option("Material", "400");
    eval_fen(QueenUp, &out);
    EXPECT_EQ(out.material.opening, 3900);
    EXPECT_EQ(out.material.endgame, 3900);
}

TEST_F(Eval, ScoresAreClampedToTheEvaluationLimit) {
    eval_set_option("Material", "400");
    const char* queens = "k7/8/8/8/8/8/1QQQQQ2/2QQKQQ1 w - - 0 1";
    EXPECT_EQ(eval_fen(queens), ValueEvalLimit);
    EXPECT_EQ(eval_fen("K7/8/8/8/8/8/1qqqqq2/2qqkqq1 w - - 0 1"), -ValueEvalLimit);
    EXPECT_EQ(eval_fen("K7/8/8/8/8/8/1qqqqq2/2qqkqq1 b - - 0 1"), ValueEvalLimit);
}

TEST_F(Eval, OptionsAreReadIntoTheWeights) {
    eval_set_option("Piece Activity", "50");
    eval_set_option("King Safety", "400");
    eval_set_option("Passed Pawns", "0");
    eval_set_option("Varn Lazy Eval", "false");
    eval_set_option("Varn Lazy Eval Margin", "900");
    eval_set_option("Varn King Safety", "true");
    eval_set_option("Varn King Safety Margin", "500");
    EXPECT_EQ(PieceActivityWeight, 128);
    EXPECT_EQ(KingSafetyWeight, 1024);
    EXPECT_EQ(PassedPawnWeight, 0);
    EXPECT_FALSE(LazyEvalOn);
    EXPECT_EQ(LazyEvalMargin, 900);
    EXPECT_TRUE(KingShieldRuleOn);
    EXPECT_EQ(KingSafetyMargin, 500);
}

}  // namespace

namespace {

// An emptied slot knows nothing, also for the key 0 its zero bytes spell: the evaluation
// and king-cover entries say so by their own field, not by the key.
TEST(EvalCaches, AnEmptiedSlotKnowsNothingEvenForKeyZero) {
    eval_reset_options();
    eval_cache_entry_t* value = thread_cache_slot(&EvalCache, 0, 0);
    king_cover_entry_t* cover = thread_cache_slot(&KingCoverCache, 0, 0);
    eval_cache_store(value, 0, EvalCacheValue, 25, 0);
    king_cover_store(cover, 0, 7);
    EXPECT_EQ(eval_cache_known(value, 0), EvalCacheValue);
    EXPECT_TRUE(king_cover_known(cover, 0));
    EXPECT_EQ(cover->penalty, 7);
    eval_cache_clear_all();
    EXPECT_EQ(eval_cache_known(value, 0), 0);
    EXPECT_FALSE(king_cover_known(cover, 0));
}

// One call empties all four per-thread caches of the evaluation and resets the counts.
TEST(EvalCaches, ClearAllEmptiesEveryCache) {
    eval_reset_options();
    board_t board;
    eval_load(&board, "4k3/pp6/8/8/8/8/1PP5/R3K3 w Q - 0 1");
    eval(&board, -ValueCheckmate, ValueCheckmate, 0);
    material_info_t mat;
    pawn_info_t pawn;
    material_get_info(&mat, &board, 0);
    pawn_get_info(&pawn, &board, 0);
    uint64 probes, hits;
    material_stats(0, &probes, &hits);
    EXPECT_EQ(hits, 1u);
    pawn_stats(0, &probes, &hits);
    EXPECT_EQ(hits, 1u);
    EXPECT_NE(eval_cache_known(thread_cache_slot(&EvalCache, board.position_key, 0), board.position_key), 0);
    eval_cache_clear_all();
    EXPECT_EQ(eval_cache_known(thread_cache_slot(&EvalCache, board.position_key, 0), board.position_key), 0);
    material_stats(0, &probes, &hits);
    EXPECT_EQ(probes, 0u);
    material_get_info(&mat, &board, 0);
    material_stats(0, &probes, &hits);
    EXPECT_EQ(hits, 0u);
    pawn_get_info(&pawn, &board, 0);
    pawn_stats(0, &probes, &hits);
    EXPECT_EQ(hits, 0u);
}

// "Number of Threads" has no lower bound in the option reader, so the thread count can
// be 0; the main thread (0) still evaluates and must keep its caches.
TEST(EvalCaches, ThreadCountBelowOneKeepsTheMainThreadsCaches) {
    eval_reset_options();
    eval_cache_free_all();
    NumberThreads = 0;
    eval_cache_alloc_all();
    EXPECT_EQ(eval_fen(Start), 20);
    EXPECT_EQ(eval_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1"), 531);
    eval_cache_free_all();
    NumberThreads = 1;
    eval_cache_alloc_all();
    EXPECT_EQ(eval_fen(Start), 20);
}

}  // namespace

namespace {

// Positions for the cache of evaluations: a middlegame where the lazy exit can fire, one
// with a king attack and passed pawns, an endgame below the lazy exit's piece counts, and
// a dead draw.
const char* const CacheFens[] = {
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
    "r4rk1/1pp2ppp/p1n5/3Pq3/2P1n3/P3B3/1P2QPPP/R4RK1 b - - 0 16",
    "8/5k2/8/3P4/8/2K5/6p1/8 w - - 0 50",
    "8/8/4k3/8/8/3BK3/8/8 w - - 0 1",
};

// Windows around the full value v, in an order that makes the cache answer from each of
// its states: the lazy exit's estimate alone, then the value, then both.
struct cache_window_t {
    int alpha_offset;
    int beta_offset;
};
const cache_window_t CacheWindows[] = {
    {600, 601}, {-1, 1}, {-700, -699}, {250, 251}, {-ValueCheckmate, ValueCheckmate}, {900, 901}, {0, 1},
};

// Through the cache, every window gets exactly what the evaluation itself returns.
TEST(EvalCache, AnswersAsTheEvaluationForEveryWindow) {
    eval_reset_options();
    for (const char* fen : CacheFens) {
        board_t board;
        eval_load(&board, fen);
        const int v = eval_explain(&board, -ValueCheckmate, ValueCheckmate, 0, nullptr);
        for (int pass = 0; pass < 2; pass++) {
            for (const cache_window_t& w : CacheWindows) {
                const int alpha = w.alpha_offset == -ValueCheckmate ? -ValueCheckmate : v + w.alpha_offset;
                const int beta = w.beta_offset == ValueCheckmate ? ValueCheckmate : v + w.beta_offset;
                EXPECT_EQ(eval(&board, alpha, beta, 0), eval_explain(&board, alpha, beta, 0, nullptr))
                    << fen << " window " << alpha << " " << beta << " pass " << pass;
            }
        }
    }
}

// A setoption line that changes what the evaluation reads leaves no cached value behind.
TEST(EvalCache, ForgetsEveryValueWhenAnOptionChanges) {
    struct change_t {
        const char* name;
        const char* value;
        int alpha, beta;  // relative to the value before the change
        const char* fen = CacheFens[1];
    };
    const change_t changes[] = {
        {"Piece Activity", "300", -ValueCheckmate, ValueCheckmate},
        {"King Safety", "0", -ValueCheckmate, ValueCheckmate},
        {"Varn Tuned Evaluation", "true", -ValueCheckmate, ValueCheckmate},
        {"Varn Lazy Eval Margin", "900", 300, 301},  // the estimate no longer exits
        {"Varn Lazy Eval", "false", 300, 301},
        // The king cover cache: Black's intact castled shield stops counting as a cover.
        {"Varn King Safety", "true", -ValueCheckmate, ValueCheckmate,
         "r4rk1/ppp2ppp/2nq1n2/3p4/3P2P1/2NQ1P2/PPP4P/2KR3R w - - 0 1"},
    };
    for (const change_t& c : changes) {
        eval_reset_options();
        board_t board;
        eval_load(&board, c.fen);
        const int v = eval(&board, -ValueCheckmate, ValueCheckmate, 0);
        const int alpha = c.alpha == -ValueCheckmate ? c.alpha : v + c.alpha;
        const int beta = c.beta == ValueCheckmate ? c.beta : v + c.beta;
        const int before = eval(&board, alpha, beta, 0);
        eval_set_option(c.name, c.value);
        board_t reloaded;  // the piece-square sums of the new table
        eval_load(&reloaded, c.fen);
        const int after = eval(&reloaded, alpha, beta, 0);
        EXPECT_EQ(after, eval_explain(&reloaded, alpha, beta, 0, nullptr)) << c.name;
        EXPECT_NE(after, before) << c.name << ": the change must show in this position";
    }
    eval_reset_options();
}

}  // namespace

namespace {

// Positions with one pawn structure (White's queen side intact, its king side pushed), so
// that each differs from the one before only in what the king cover cache keys besides the
// pawns: castling rights, the king's square, the side.
const char* const CoverFens[] = {
    "r3k2r/ppp2ppp/2nq1n2/3p4/3P2P1/2NQ1P2/PPP4P/R3K2R w KQkq - 0 1",
    "r3k2r/ppp2ppp/2nq1n2/3p4/3P2P1/2NQ1P2/PPP4P/R3K2R w Kkq - 0 1",  // White's long right gone
    "r3k2r/ppp2ppp/2nq1n2/3p4/3P2P1/2NQ1P2/PPP4P/R4K1R w kq - 0 1",   // the king on f1
    "r3k2r/ppp2ppp/2nq1n2/3p4/3P2P1/2NQ1P2/PPP4P/R4RK1 w kq - 0 1",   // castled short
    "r3k2r/ppp2ppp/2nq1n2/3p4/3P2P1/2NQ1P2/PPP4P/2KR3R w kq - 0 1",   // castled long
    "r3k2r/ppp2ppp/2nq1n2/3p4/3P2P1/2NQ1P2/PPP4P/2KR3R w k - 0 1",    // Black's long right gone
    "r4rk1/ppp2ppp/2nq1n2/3p4/3P2P1/2NQ1P2/PPP4P/2KR3R w - - 0 1",    // Black castled short
};

// Through the king cover cache, warm from the positions before, every king safety term is
// the one worked out with the cache empty; the second pass finds every entry.
TEST(KingCoverCache, AnswersAsTheCoverItself) {
    eval_reset_options();
    int cold[std::size(CoverFens)];
    for (size_t i = 0; i < std::size(CoverFens); i++) {
        board_t board;
        eval_load(&board, CoverFens[i]);
        eval_breakdown_t out;
        eval_cache_clear_all();
        eval_explain(&board, -ValueCheckmate, ValueCheckmate, 0, &out);
        cold[i] = out.king_safety.opening;
        if (i > 0) {
            EXPECT_NE(cold[i], cold[i - 1]) << CoverFens[i] << ": must differ from the position before";
        }
    }
    eval_cache_clear_all();
    for (int pass = 0; pass < 2; pass++) {
        for (size_t i = 0; i < std::size(CoverFens); i++) {
            board_t board;
            eval_load(&board, CoverFens[i]);
            eval_breakdown_t out;
            eval_explain(&board, -ValueCheckmate, ValueCheckmate, 0, &out);
            EXPECT_EQ(out.king_safety.opening, cold[i]) << CoverFens[i] << " pass " << pass;
        }
    }
}

}  // namespace
