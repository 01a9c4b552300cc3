// The node and quiescence searches called directly on small positions: the depth rules
// (extensions), the passed-pawn test, stand pat, the lone-king corner, mate scores and
// mate-distance pruning, stalemate, repetition, delta pruning, and scores through the
// transposition table.
//
// The searches poll every 10000 nodes, and the poll hands waiting input to the command
// loop: standard input is a pipe with nothing in it for the whole test, so the poll
// never reads. abort_armed stays false, so the poll never leaves the search.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "board/value.h"
#include "eval/eval.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "moves/pv.h"
#include "search/search.h"
#include "search/search_full.h"
#include "search/sort.h"
#include "search/trans.h"
#include "support/eval_setup.h"
#include "support/fd_capture.h"
#include "support/move_texts.h"
#include "system/option.h"
#include "system/thread_count.h"
#include "system/util.h"

namespace {

constexpr int Inf = ValueCheckmate;  // 30000
// The check limit of the quiescence searches the tests start: no quiet checks.
constexpr int NoQsChecks = 100;

// Black to move is mated on the back rank.
const char* const MatedFen = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
// White to move mates with Ra8.
const char* const MateInOneFen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";

class SearchFull : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        util_init();
        eval_setup();
        // The static evaluation does not depend on the window: expected scores are exact.
        eval_set_option("Varn Lazy Eval", "false");
        trans_init(Trans);
        option_set("Hash", "4");
        trans_alloc(Trans);
    }
    static void TearDownTestSuite() { trans_free(Trans); }

    void SetUp() override {
        ASSERT_TRUE(fd_capture_begin(&input, 0));
        clearerr(stdin);
        NumberThreads = 1;
        option_set("Delta Pruning", "true");
        option_set("Delta Margin", "50");
        option_set("NullMove Pruning", "Always");
        search_clear();
        my_timer_reset(&SearchCurrent[0].clock);  // never a status line from the poll
        sort_clear(0);
        search_full_settings();
        trans_clear(Trans);
    }
    void TearDown() override {
        fd_capture_end(&input);
        clearerr(stdin);
    }

    void load(const char* fen) { board_from_fen(&board, fen); }
    int static_eval() { return eval(&board, -Inf, Inf, 0); }
    int word(const char* text) {
        const int move = move_from_string(text, &board);
        EXPECT_NE(move, NoMove) << text;
        return move;
    }
    // Runs a search and returns the nodes it counted.
    sint64 nodes_of(int* value, int alpha, int beta, int depth, int height, int node_type, bool qs) {
        const sint64 before = SearchCurrent[0].nodes;
        uint16 pv[PvSize];
        *value = qs ? search_full_qs(&board, alpha, beta, 0, height, pv, NoQsChecks, 0)
                    : search_full_node(&board, alpha, beta, depth, height, pv, node_type, false, 0);
        return SearchCurrent[0].nodes - before;
    }
    int qs(int alpha, int beta, int height = 0) {
        uint16 pv[PvSize];
        return search_full_qs(&board, alpha, beta, 0, height, pv, NoQsChecks, 0);
    }
    int node(int alpha, int beta, int depth, int height, int node_type) {
        uint16 pv[PvSize];
        return search_full_node(&board, alpha, beta, depth, height, pv, node_type, false, 0);
    }
    bool stored(uint64 key) {
        entry_t* entry;
        int move = 0, depth = 0, bound = 0, value = 0;
        return trans_retrieve(Trans, &entry, key, &move, &depth, &bound, &value);
    }

    fd_capture_t input;
    board_t board;
};

// ---------------------------------------------------------------------------------------
// Depth of the child

TEST_F(SearchFull, NewDepthRules) {
    const struct {
        const char* what;
        const char* fen;
        const char* move;
        bool single_reply, in_pv, capture_extended;
        int depth;  // of the child, from 5
        bool extended_capture;
    } cases[] = {
        // 1. In the PV, taking a piece into a bare ending: 1 + 2 pieces (kings included).
        {"1+2, king takes rook, PV", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2", false, true, false, 5, false},
        {"1+2, after an extended capture", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2", false, true, true, 5, false},
        {"1+2, outside the PV", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2", false, false, false, 4, false},
        {"3+2", "4k3/8/8/8/8/8/3r4/R3K1N1 w - - 0 1", "e1d2", false, true, false, 5, false},
        {"2+3", "4k3/8/8/n7/8/8/3r4/R3K3 w - - 0 1", "a1a5", false, true, false, 5, false},
        // Pawns are not counted: 1 + 2 pieces although White has two pawns. (The black pawn
        // on c6 keeps bxc3 from being a passer push.)
        {"pawns not counted", "4k3/8/2p5/8/8/2r5/1P1P4/4K3 w - - 0 1", "b2c3", false, true, false, 5, false},
        // 3 + 3 pieces: an ordinary capture, extended once.
        {"3+3 capture", "4k2n/8/8/8/8/8/3r4/R3K1N1 w - - 0 1", "e1d2", false, true, false, 5, true},
        {"3+3 after an extended capture", "4k2n/8/8/8/8/8/3r4/R3K1N1 w - - 0 1", "e1d2", false, true, true, 4, false},
        // 1 + 2, but the victim is a pawn: only the capture rule.
        {"pawn victim", "r3k3/8/8/8/8/3p4/3K4/8 w - - 0 1", "d2d3", false, true, false, 5, true},
        // 2. The only reply.
        {"single reply", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2", true, false, false, 5, false},
        // 3. Checks.
        {"safe check outside the PV", "4k3/4p3/8/8/4N3/8/8/R3K3 w - - 0 1", "a1a8", false, false, false, 5, false},
        {"check losing the knight, outside the PV", "4k3/4p3/8/8/4N3/8/8/R3K3 w - - 0 1", "e4d6", false, false, false,
         4, false},
        {"check losing the knight, PV", "4k3/4p3/8/8/4N3/8/8/R3K3 w - - 0 1", "e4d6", false, true, false, 5, false},
        // Rxd8+ gives 325 for 500 (see -175): not extended outside the PV; in the PV it is
        // extended as a check, not as a capture.
        {"checking capture, see -175, outside", "3nk2b/4p3/8/8/8/8/8/R2RK3 w - - 0 1", "d1d8", false, false, false, 4,
         false},
        {"checking capture, see -175, PV", "3nk2b/4p3/8/8/8/8/8/R2RK3 w - - 0 1", "d1d8", false, true, false, 5, false},
        // 4. Outside the PV nothing else.
        {"winning capture outside the PV", "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", false, false, false, 4, false},
        {"passer push outside the PV", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", false, false, false, 4, false},
        // 5. Passer push in the PV.
        {"passer push, PV", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", false, true, false, 5, false},
        {"push, not passed, PV", "4k3/3p4/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", false, true, false, 4, false},
        // 6. Captures in the PV.
        {"capture, PV", "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", false, true, false, 5, true},
        {"capture after an extended capture", "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", false, true, true, 4, false},
        {"losing capture, PV", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", false, true, false, 4, false},
        {"en passant, PV", "4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", false, true, false, 4, false},
        {"pawn capture on the same square, PV", "4k3/2p5/3p4/4P3/8/8/8/4K3 w - - 0 1", "e5d6", false, true, false, 5,
         true},
        // 7. The rest.
        {"quiet move, PV", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2", false, true, false, 4, false},
    };
    for (const auto& c : cases) {
        load(c.fen);
        bool out = !c.extended_capture;  // must be written whatever it held
        const int depth =
            search_full_new_depth(5, word(c.move), &board, c.single_reply, c.in_pv, c.capture_extended, &out);
        EXPECT_EQ(depth, c.depth) << c.what;
        EXPECT_EQ(out, c.extended_capture) << c.what;
    }
}

TEST_F(SearchFull, PasserPush) {
    const struct {
        const char* fen;
        const char* move;
        bool passer;
    } cases[] = {
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", true},
        {"4k3/4p3/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", false},  // enemy pawn ahead on the file
        {"4k3/8/4P3/8/4P3/8/8/4K3 w - - 0 1", "e4e5", false},  // own pawn ahead on the file
        {"4k3/3p4/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", false},  // enemy pawn ahead on the d-file
        {"4k3/5p2/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", false},  // ... on the f-file
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4e5", true},   // level with the destination
        {"4k3/8/8/8/3pP3/8/8/4K3 w - - 0 1", "e4e5", true},    // behind
        {"4k3/8/3P4/8/4P3/8/8/4K3 w - - 0 1", "e4e5", true},   // own pawn on the next file
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", true},     // double step
        {"4k3/8/8/5p2/8/8/4P3/4K3 w - - 0 1", "e2e4", false},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", true},  // a capture onto a free file
        {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", false},
        {"4k3/8/4p3/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", false},
        {"4k3/1p6/8/8/P7/8/8/4K3 w - - 0 1", "a4a5", false},  // edge files
        {"4k3/8/8/8/7P/8/8/4K3 w - - 0 1", "h4h5", true},
        {"4k3/6p1/8/8/7P/8/8/4K3 w - - 0 1", "h4h5", false},
        {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", true},
        {"4k3/8/8/3p4/8/8/8/4K3 b - - 0 1", "d5d4", true},  // Black: ahead means down the board
        {"4k3/8/8/3p4/8/4P3/8/4K3 b - - 0 1", "d5d4", false},
        {"4k3/8/8/3pP3/8/8/8/4K3 b - - 0 1", "d5d4", true},
        {"4k3/8/8/3p4/8/8/3P4/4K3 b - - 0 1", "d5d4", false},
        {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4d6", false},  // not a pawn
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", false},
    };
    for (const auto& c : cases) {
        load(c.fen);
        EXPECT_EQ(search_full_is_passer_push(word(c.move), &board), c.passer) << c.fen << " " << c.move;
    }
}

// ---------------------------------------------------------------------------------------
// Quiescence

TEST_F(SearchFull, QuiescenceStandsPat) {
    const char* const fens[] = {
        StartFen,                                    // no capture at all
        "r3k3/pp6/8/3q4/4P3/8/PP6/R3K3 w - - 0 1",   // exd5 wins the queen
        "r3k3/pp6/2p5/3p4/8/8/PP6/R2QK3 w - - 0 1",  // Qxd5 would lose
        "4k3/pp3ppp/8/8/8/8/PP3PPP/R3K3 b - - 0 1",
    };
    for (const char* fen : fens) {
        load(fen);
        const int e = static_eval();
        int value;
        sint64 nodes = nodes_of(&value, -Inf, Inf, 0, 0, 0, true);
        EXPECT_GE(value, e) << fen;
        if (fen == fens[0]) {
            EXPECT_EQ(value, e);
        }
        // The window just below, and just at, the evaluation: the stand pat cuts at once.
        nodes = nodes_of(&value, e - 50, e, 0, 0, 0, true);
        EXPECT_EQ(value, e) << fen;
        EXPECT_EQ(nodes, 1) << fen;
        nodes = nodes_of(&value, e - 300, e - 299, 0, 0, 0, true);
        EXPECT_EQ(value, e) << fen;
        EXPECT_EQ(nodes, 1) << fen;
        // A window around it: never below the stand pat.
        EXPECT_GE(qs(e - 1, e + 1), e) << fen;
    }
    load("r3k3/pp6/8/3q4/4P3/8/PP6/R3K3 w - - 0 1");
    EXPECT_GT(qs(-Inf, Inf), static_eval() + 500);  // the capture counts
}

TEST_F(SearchFull, LoneKingStalematedInACornerScoresZero) {
    const char* const fens[] = {
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",  // h8
        "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1",  // a8
        "8/8/8/8/8/1K6/2Q5/k7 b - - 0 1",  // a1
        "8/8/8/8/8/6K1/5Q2/7k b - - 0 1",  // h1
        "K7/2q5/1k6/8/8/8/8/8 w - - 0 1",  // White's king on a8
    };
    for (const char* fen : fens) {
        load(fen);
        ASSERT_TRUE(board_is_stalemate(&board)) << fen;
        EXPECT_LE(static_eval(), -500) << fen;  // the evaluation sees a lost ending
        EXPECT_EQ(qs(-Inf, Inf), 0) << fen;
        EXPECT_EQ(qs(-Inf, Inf, 9), 0) << fen;
        EXPECT_EQ(qs(-1, 0), 0) << fen;
    }
    // With a free square the king is not stuck: the stand pat stays.
    load("k7/8/8/8/8/8/7Q/4K3 b - - 0 1");
    EXPECT_EQ(qs(-Inf, Inf), static_eval());
    EXPECT_NE(static_eval(), 0);
}

TEST_F(SearchFull, QuiescenceMatedInCheck) {
    load(MatedFen);
    ASSERT_TRUE(board_is_mate(&board));
    for (int height : {0, 1, 7, 120, 254}) {
        const struct {
            int alpha, beta;
        } windows[] = {
            {-Inf, Inf}, {0, 100}, {-1, 0}, {-Inf, -29000}, {std::max(-Inf, height - Inf - 5), height - Inf + 5}};
        for (const auto& w : windows) {
            EXPECT_EQ(qs(w.alpha, w.beta, height), height - Inf) << height << " " << w.alpha << " " << w.beta;
        }
    }
}

// Delta pruning: in a null window out of check, a capture whose stand pat + margin +
// victim (a pawn for en passant) does not reach above alpha is not searched, unless it
// checks, is a pawn move to the seventh or eighth rank, takes a queen or takes a pawn
// on the mover's first two ranks.
TEST_F(SearchFull, DeltaPruning) {
    const struct {
        const char* what;
        const char* fen;
        int alpha_over_eval;  // alpha = stand pat + this
        int window;           // beta - alpha
        int margin;           // "Delta Margin"
        bool pruned;
    } cases[] = {
        {"Rxd5 reaching alpha exactly", "4k3/pp6/8/3p4/8/8/PP6/3RK3 w - - 0 1", 150, 1, 50, true},
        {"Rxd5 far below alpha", "4k3/pp6/8/3p4/8/8/PP6/3RK3 w - - 0 1", 400, 1, 50, true},
        {"Rxd5 one above alpha", "4k3/pp6/8/3p4/8/8/PP6/3RK3 w - - 0 1", 149, 1, 50, false},
        {"Rxd5, open window", "4k3/pp6/8/3p4/8/8/PP6/3RK3 w - - 0 1", 400, 100, 50, false},
        {"Rxd5, margin 200", "4k3/pp6/8/3p4/8/8/PP6/3RK3 w - - 0 1", 299, 1, 200, false},
        {"Rxd5, margin 200, reaching alpha", "4k3/pp6/8/3p4/8/8/PP6/3RK3 w - - 0 1", 300, 1, 200, true},
        {"Black's Rxd4", "3rk3/6pp/8/8/3P4/8/6PP/4K3 b - - 0 1", 150, 1, 50, true},
        {"Black's Rxd4 one above", "3rk3/6pp/8/8/3P4/8/6PP/4K3 b - - 0 1", 149, 1, 50, false},
        {"en passant counts a pawn", "4k3/pp6/8/3pP3/8/8/P7/4K3 w - d6 0 1", 150, 1, 50, true},
        {"en passant one above", "4k3/pp6/8/3pP3/8/8/P7/4K3 w - d6 0 1", 149, 1, 50, false},
        {"a checking capture", "3k4/pp6/8/3p4/8/8/PP6/3RK3 w - - 0 1", 400, 1, 50, false},
        {"a pawn capture onto the seventh", "7k/pp1p4/4P3/8/8/8/PP6/4K3 w - - 0 1", 400, 1, 50, false},
        {"a queen capture", "4k3/pp6/8/3q4/8/8/PP6/3RK3 w - - 0 1", 1200, 1, 50, false},
        {"a pawn on the mover's second rank", "4k3/pp6/8/8/8/8/PPp5/2R1K3 w - - 0 1", 400, 1, 50, false},
        {"Black takes on its second rank", "2r1k3/ppP5/8/8/8/8/PP6/4K3 b - - 0 1", 400, 1, 50, false},
    };
    for (const auto& c : cases) {
        option_set("Delta Margin", std::to_string(c.margin).c_str());
        load(c.fen);
        const int e = static_eval();
        const int alpha = e + c.alpha_over_eval;
        int value;
        option_set("Delta Pruning", "true");
        search_full_settings();
        const sint64 with = nodes_of(&value, alpha, alpha + c.window, 0, 0, 0, true);
        option_set("Delta Pruning", "false");
        search_full_settings();
        const sint64 without = nodes_of(&value, alpha, alpha + c.window, 0, 0, 0, true);
        EXPECT_GE(without, 2) << c.what;  // there is a capture to try
        if (c.pruned) {
            EXPECT_EQ(with, 1) << c.what;
        } else {
            EXPECT_EQ(with, without) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Mate scores, mate-distance pruning, stalemate

TEST_F(SearchFull, MatedNodeScoresTheHeight) {
    load(MatedFen);
    const struct {
        int height, depth, node_type, alpha, beta;
    } cases[] = {
        {10, 3, NodePV, -Inf, Inf},       {10, 1, NodePV, -Inf, Inf},
        {10, 3, NodeAll, -29995, -29994},  // alpha below 10 - 30000
        {10, 1, NodeCut, -29995, -29994}, {10, 2, NodeCut, -Inf, -Inf + 1},
        {1, 4, NodePV, -Inf, 0},          {200, 2, NodePV, -Inf, Inf},
    };
    for (const auto& c : cases) {
        trans_clear(Trans);
        EXPECT_EQ(node(c.alpha, c.beta, c.depth, c.height, c.node_type), c.height - Inf)
            << "height " << c.height << " depth " << c.depth << " window " << c.alpha << " " << c.beta;
    }
}

TEST_F(SearchFull, MateInOneScoresTheNextHeight) {
    load(MateInOneFen);
    for (int height : {0, 6, 100}) {
        for (int depth : {1, 2, 3}) {
            trans_clear(Trans);
            sort_clear(0);
            EXPECT_EQ(node(-Inf, Inf, depth, height, NodePV), Inf - 1 - height) << height << " " << depth;
        }
    }
}

// No score above 29999 - h nor below h - 30000 at height h, whatever the window.
TEST_F(SearchFull, MateDistanceBounds) {
    const char* const fens[] = {MateInOneFen, MatedFen, StartFen};
    for (const char* fen : fens) {
        load(fen);
        for (int height : {1, 5, 40}) {
            const int top = Inf - 1 - height;
            const int bottom = height - Inf;
            const struct {
                int alpha, beta, node_type;
            } windows[] = {
                {top, Inf, NodePV},     {top, top + 1, NodeCut},    {top - 1, top, NodeAll},
                {-Inf, bottom, NodePV}, {-Inf, bottom + 1, NodePV}, {bottom + 1, bottom + 2, NodeCut},
                {-Inf, Inf, NodePV},
            };
            for (const auto& w : windows) {
                trans_clear(Trans);
                const int value = node(w.alpha, w.beta, 2, height, w.node_type);
                EXPECT_LE(value, top) << fen << " h " << height << " window " << w.alpha << " " << w.beta;
                EXPECT_GE(value, bottom) << fen << " h " << height << " window " << w.alpha << " " << w.beta;
                if (w.alpha >= top) {
                    EXPECT_EQ(value, top) << fen;  // nothing can beat a mate at the next ply
                }
            }
        }
    }
}

// A stalemate node scores 0 and leaves no entry for its position.
TEST_F(SearchFull, StalemateScoresZeroAndStoresNothing) {
    const char* const fens[] = {
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",    // lone king in the corner
        "4k3/4P3/4K3/8/8/8/8/R7 b - - 0 1",  // on the edge, White far ahead
        "r7/8/8/8/8/1k6/1p6/1K6 w - - 0 1",  // White stalemated by a pawn
    };
    for (const char* fen : fens) {
        load(fen);
        ASSERT_TRUE(board_is_stalemate(&board)) << fen;
        const struct {
            int depth, node_type, alpha, beta;
        } cases[] = {
            {1, NodePV, -Inf, Inf}, {2, NodePV, -100, 100}, {3, NodePV, -Inf, Inf},   {5, NodePV, 50, 60},
            {2, NodeAll, -1, 0},    {3, NodeCut, 49, 50},   {4, NodeAll, -501, -500},
        };
        for (const auto& c : cases) {
            trans_clear(Trans);
            sort_clear(0);
            EXPECT_EQ(node(c.alpha, c.beta, c.depth, 3, c.node_type), 0)
                << fen << " depth " << c.depth << " window " << c.alpha << " " << c.beta;
            EXPECT_FALSE(stored(board.position_key)) << fen << " depth " << c.depth;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Repetition

TEST_F(SearchFull, RepetitionScoresZeroBeforeTheTable) {
    load(StartFen);
    const uint64 key = board.position_key;
    // An exact entry that would answer this position at once.
    trans_store(Trans, key, NoMove, 30, BoundExact, 777);
    int value;
    EXPECT_EQ(nodes_of(&value, 776, 777, 4, 4, NodeCut, false), 1);
    EXPECT_EQ(value, 777);  // not repeated: the table answers

    for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
        undo_t undo;
        const int move = legal_move(&board, text);
        ASSERT_NE(move, NoMove) << text;
        move_do(&board, move, &undo);
    }
    ASSERT_EQ(board.position_key, key);
    ASSERT_TRUE(board_is_repetition(&board));

    const uint64 reads = trans_counts(Trans).read_count;
    EXPECT_EQ(node(776, 777, 4, 4, NodeCut), 0);
    EXPECT_EQ(node(-Inf, Inf, 4, 4, NodePV), 0);
    EXPECT_EQ(node(500, 501, 1, 4, NodeAll), 0);
    EXPECT_EQ(qs(-Inf, Inf, 4), 0);
    EXPECT_EQ(trans_counts(Trans).read_count, reads);  // no probe was made
}

TEST_F(SearchFull, FiftyMoveRuleScoresZero) {
    load("4k3/8/8/8/8/8/4P3/R3K3 w - - 100 80");
    trans_store(Trans, board.position_key, NoMove, 30, BoundExact, 777);
    EXPECT_EQ(node(776, 777, 4, 0, NodeCut), 0);
    EXPECT_EQ(node(-Inf, Inf, 3, 0, NodePV), 0);
}

// ---------------------------------------------------------------------------------------
// Scores in the table

TEST_F(SearchFull, WonAndLostScoresStayInTheirBand) {
    for (int height = 0; height < HeightMax; height++) {
        for (int value : {3001, 3500, 10000, 20000, 29000, 29742, 29743}) {
            const int won = value_to_trans(value, height);
            EXPECT_GE(won, 3001) << value << " at " << height;
            EXPECT_LE(won, 29743) << value << " at " << height;
            const int lost = value_to_trans(-value, height);
            EXPECT_LE(lost, -3001) << -value << " at " << height;
            EXPECT_GE(lost, -29743) << -value << " at " << height;
        }
    }
    EXPECT_EQ(value_to_trans(29000, 200), 29743);
    EXPECT_EQ(value_to_trans(-29000, 200), -29743);
    EXPECT_EQ(value_to_trans(3100, 2), 3180);
}

TEST_F(SearchFull, ScoresThroughTheTableNeverWrap) {
    const struct {
        int value, store_height, read_height;
        int sign;  // the sign the score must keep
    } cases[] = {
        {29000, 200, 200, +1},
        {-29000, 200, 200, -1},
        {29990, 2, 250, +1},
        {-29990, 2, 250, -1},
        {29990, 2, 2, +1},
        {29743, 255, 255, +1},
        {-29743, 255, 255, -1},
        // A won score stored near the root and read back far from it stays a win.
        {5000, 2, 250, +1},
        {-5000, 2, 250, -1},
        {3001, 0, 255, +1},
        {-3001, 0, 255, -1},
    };
    uint64 key = 0x0123456789ABCDEFull;
    for (const auto& c : cases) {
        key += 0x9E3779B97F4A7C15ull;
        const int stored_value = value_to_trans(c.value, c.store_height);
        ASSERT_GE(stored_value, -32768) << c.value;
        ASSERT_LE(stored_value, 32767) << c.value;
        trans_store(Trans, key, NoMove, 10, BoundExact, stored_value);
        entry_t* entry;
        int move = -1, depth = 0, bound = 0, value = 0;
        ASSERT_TRUE(trans_retrieve(Trans, &entry, key, &move, &depth, &bound, &value));
        EXPECT_EQ(value, stored_value) << c.value << " at " << c.store_height;
        const int back = value_from_trans(value, c.read_height);
        EXPECT_GE(back, -Inf) << c.value;
        EXPECT_LE(back, Inf) << c.value;
        EXPECT_GT(back * c.sign, ValueBitbaseLimit) << c.value << " read at " << c.read_height;  // still a win/loss
        if (value_is_mate(c.value) && c.store_height == c.read_height) {
            EXPECT_EQ(back, c.value);
        }
    }
    // A mate found near the root reads back exactly at the same height.
    trans_store(Trans, key + 1, NoMove, 10, BoundExact, value_to_trans(29990, 2));
    entry_t* entry;
    int move, depth, bound, value;
    ASSERT_TRUE(trans_retrieve(Trans, &entry, key + 1, &move, &depth, &bound, &value));
    EXPECT_EQ(value_from_trans(value, 2), 29990);
}

}  // namespace
