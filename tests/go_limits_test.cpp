// The "go" line: its words, the time and depth limits it sets for the side to move,
// the fatal missing argument, and the searches that stop on their depth cap.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "board/colour.h"
#include "board/fen.h"
#include "interface/go.h"
#include "moves/list.h"
#include "moves/move.h"
#include "search/search.h"
#include "search/search_driver.h"
#include "search/trans.h"
#include "support/eval_setup.h"
#include "support/fd_capture.h"
#include "system/option.h"
#include "system/thread_count.h"
#include "system/util.h"

namespace {

constexpr double Off = -1.0;  // the limit is not on

struct limits_case_t {
    const char* line;
    int side;
    const char* ponder;        // option "Ponder"
    const char* search_time;   // option "Search Time"
    const char* search_depth;  // option "Search Depth"
    double soft, hard;         // seconds; Off when there is no time limit
    int depth_cap;             // -1 when there is no depth cap
    bool until_stop;
};

// The options beyond those of the case, set after them (name, value).
using option_list_t = std::vector<std::pair<const char*, const char*>>;

void run_limits(const limits_case_t& c, const option_list_t& options = {}) {
    option_init();
    option_set("Ponder", c.ponder);
    option_set("Search Time", c.search_time);
    option_set("Search Depth", c.search_depth);
    std::string with;
    for (const auto& option : options) {
        option_set(option.first, option.second);
        with += std::string(" ") + option.first + "=" + option.second;
    }
    NumberThreads = 1;
    search_clear();
    go_request_t request;
    go_request_parse(c.line, &request);
    go_limits(&request, c.side);

    const std::string what = std::string(c.line) + (c.side == White ? " (White)" : " (Black)") + " Ponder " + c.ponder +
                             " Search Time " + c.search_time + " Search Depth " + c.search_depth + with;
    EXPECT_EQ(SearchInput.time_cap_on, c.soft != Off) << what;
    if (c.soft != Off) {
        EXPECT_NEAR(SearchInput.soft_time, c.soft, 1e-9) << what;
        EXPECT_NEAR(SearchInput.hard_time, c.hard, 1e-9) << what;
    }
    EXPECT_EQ(SearchInput.depth_cap_on, c.depth_cap >= 0) << what;
    if (c.depth_cap >= 0) {
        EXPECT_EQ(SearchInput.depth_cap, c.depth_cap) << what;
    }
    EXPECT_EQ(SearchInput.until_stop, c.until_stop) << what;
}

// A 60 s clock keeps 0.95 * 60 - 1 = 56 s; spread over 30 moves that is 1.8666... s a
// move (2.3333... s when pondering), and half of it, 28 s, may go into one move.
TEST(GoLimits, Clock) {
    const limits_case_t cases[] = {
        {"go movetime 2000", White, "false", "0", "0", 10.0, 2.0, -1, false},
        // 56 + 9 * 1 = 65 s over 10 moves: 6.5 s; half of the 65 s: 32.5 s.
        {"go wtime 60000 winc 1000 movestogo 10", White, "false", "0", "0", 6.5, 32.5, -1, false},
        {"go wtime 60000 winc 1000 movestogo 10", White, "true", "0", "0", 6.5 * 1.25, 32.5, -1, false},
        {"go wtime 60000", White, "true", "0", "0", 56.0 / 30.0 * 1.25, 28.0, -1, false},
        {"go wtime 60000", White, "false", "0", "0", 56.0 / 30.0, 28.0, -1, false},
        {"go wtime 60000 movestogo 45", White, "false", "0", "0", 56.0 / 30.0, 28.0, -1, false},
        {"go wtime 60000 movestogo 0", White, "false", "0", "0", 56.0 / 30.0, 28.0, -1, false},
        {"go wtime 60000 movestogo 30", White, "false", "0", "0", 56.0 / 30.0, 28.0, -1, false},
        {"go wtime 60000 movestogo 1", White, "false", "0", "0", 56.0, 56.0, -1, false},
        // Less than about a second: nothing left to spend, but the time limit is on.
        {"go wtime 500", White, "false", "0", "0", 0.0, 0.0, -1, false},
        {"go wtime 1000 winc 5000", White, "false", "0", "0", 0.0, 0.0, -1, false},
        // The increment can make the share larger than the clock: both are held to it.
        {"go wtime 2000 winc 10000", White, "false", "0", "0", 0.9, 0.9, -1, false},
        // 8.5 s kept, 8.5 + 29 * 5 = 153.5 s over 30 moves; half of it exceeds the clock.
        {"go wtime 10000 winc 5000", White, "false", "0", "0", 153.5 / 30.0, 8.5, -1, false},
        // Black reads its own clock.
        {"go wtime 1000 btime 60000 winc 9000 binc 1000 movestogo 10", Black, "false", "0", "0", 6.5, 32.5, -1, false},
        {"go wtime 60000 btime 1000 winc 1000 binc 9000 movestogo 10", White, "false", "0", "0", 6.5, 32.5, -1, false},
        // A clock that has run out (negative) leaves nothing to spend: answer at once.
        {"go wtime -500", White, "false", "0", "0", 0.0, 0.0, -1, false},
        {"go movetime -200", White, "false", "0", "0", 0.0, 0.0, -1, false},
        // No clock of our own: no time limit.
        {"go btime 60000 binc 1000", White, "false", "0", "0", Off, Off, -1, false},
        {"go wtime 60000 winc 1000", Black, "false", "0", "0", Off, Off, -1, false},
        {"go infinite", White, "false", "0", "0", Off, Off, -1, true},
        {"go ponder wtime 60000", White, "false", "0", "0", 56.0 / 30.0, 28.0, -1, true},
        {"go wtime 60000 ponder", White, "true", "0", "0", 56.0 / 30.0 * 1.25, 28.0, -1, true},
        // Words that are not numbers read as 0.
        {"go wtime xyz", White, "false", "0", "0", 0.0, 0.0, -1, false},
        {"go movetime soon", White, "false", "0", "0", 0.0, 0.0, -1, false},
        {"go wtime 60000 winc fast movestogo 10", White, "false", "0", "0", 5.6, 28.0, -1, false},
    };
    for (const auto& c : cases) run_limits(c);
}

// The switch's time step on a clock: "Move Overhead" (1 s by default) kept back, the rest
// over 25 moves (or the moves to go, at most 50) plus three quarters of the increment;
// the hard limit four soft limits, never more than half the clock after the overhead
// (nor is the soft limit). A move time keeps its meaning.
TEST(GoLimits, ClockWithTheTimeStep) {
    const option_list_t step = {{"Varn Extended History Pruning", "true"}, {"Varn Switch Steps", "64"}};
    const limits_case_t cases[] = {
        // 59 s over 25 moves and 0.75 s of the increment: 3.11 s; four times that, 12.44 s.
        {"go wtime 60000 winc 1000", White, "false", "0", "0", 3.11, 12.44, -1, false},
        {"go wtime 60000", White, "false", "0", "0", 2.36, 9.44, -1, false},
        {"go wtime 60000", White, "true", "0", "0", 2.36 * 1.25, 9.44 * 1.25, -1, false},
        {"go wtime 60000 winc 1000 movestogo 10", White, "false", "0", "0", 6.65, 26.6, -1, false},
        {"go wtime 60000 movestogo 80", White, "false", "0", "0", 59.0 / 50.0, 4.0 * 59.0 / 50.0, -1, false},
        // The last move before the time control may still take no more than half the clock.
        {"go wtime 60000 movestogo 1", White, "false", "0", "0", 29.5, 29.5, -1, false},
        {"go wtime 60000 movestogo 2", White, "false", "0", "0", 29.5, 29.5, -1, false},
        // An increment larger than the clock is not spent before it comes.
        {"go wtime 2000 winc 10000", White, "false", "0", "0", 0.5, 0.5, -1, false},
        {"go wtime 1000 winc 5000", White, "false", "0", "0", 0.0, 0.0, -1, false},
        {"go wtime 500", White, "false", "0", "0", 0.0, 0.0, -1, false},
        {"go wtime -500", White, "false", "0", "0", 0.0, 0.0, -1, false},
        // Black reads its own clock; no clock of our own is no time limit.
        {"go wtime 1000 btime 60000 winc 9000 binc 1000", Black, "false", "0", "0", 3.11, 12.44, -1, false},
        {"go btime 60000 binc 1000", White, "false", "0", "0", Off, Off, -1, false},
        {"go movetime 2000", White, "false", "0", "0", 10.0, 2.0, -1, false},
        {"go wtime 60000 btime 60000", White, "false", "5", "0", 25.0, 5.0, -1, false},
        {"go ponder wtime 60000", White, "true", "0", "0", 2.36 * 1.25, 9.44 * 1.25, -1, true},
    };
    for (const auto& c : cases) run_limits(c, step);

    // With "Move Overhead" 50 ms: 950 ms over 25 moves and 7.5 ms of the increment.
    option_list_t small_overhead = step;
    small_overhead.push_back({"Move Overhead", "50"});
    const limits_case_t fast[] = {
        {"go wtime 1000 btime 1000 winc 10 binc 10", White, "false", "0", "0", 0.0455, 0.182, -1, false},
        {"go wtime 300 btime 300", Black, "false", "0", "0", 0.01, 0.04, -1, false},
        {"go wtime 100 btime 60", Black, "false", "0", "0", 0.0004, 0.0016, -1, false},
    };
    for (const auto& c : fast) run_limits(c, small_overhead);

    // The bit without the switch, or the switch without the bit, keeps the clock of the defaults.
    const limits_case_t defaults = {"go wtime 60000", White, "false", "0", "0", 56.0 / 30.0, 28.0, -1, false};
    run_limits(defaults, {{"Varn Switch Steps", "64"}});
    run_limits(defaults, {{"Varn Extended History Pruning", "true"}, {"Varn Switch Steps", "32"}});
}

TEST(GoLimits, OptionsOverrideTheLine) {
    const limits_case_t cases[] = {
        {"go wtime 60000 btime 60000", White, "false", "5", "0", 25.0, 5.0, -1, false},
        {"go wtime 60000 btime 60000", Black, "true", "5", "0", 25.0, 5.0, -1, false},
        {"go wtime 500 winc 100 movestogo 3", White, "false", "5", "0", 25.0, 5.0, -1, false},
        {"go movetime 100", White, "false", "5", "0", 25.0, 5.0, -1, false},
        {"go depth 12", White, "false", "0", "8", Off, Off, 8, false},
        {"go depth 3", White, "false", "0", "8", Off, Off, 8, false},
        {"go depth 12 wtime 60000", White, "false", "0", "8", 56.0 / 30.0, 28.0, 8, false},
    };
    for (const auto& c : cases) run_limits(c);
}

TEST(GoLimits, DepthAndMate) {
    const limits_case_t cases[] = {
        {"go depth 7", White, "false", "0", "0", Off, Off, 7, false},
        {"go depth 0", White, "false", "0", "0", Off, Off, 0, false},
        {"go depth abc", White, "false", "0", "0", Off, Off, 0, false},
        {"go mate 3", White, "false", "0", "0", Off, Off, 5, false},
        {"go mate 1", Black, "false", "0", "0", Off, Off, 1, false},
        {"go searchmoves e2e4 d2d4 depth 4", White, "false", "0", "0", Off, Off, 4, false},
        {"go depth 5 movetime 3000", White, "false", "0", "0", 15.0, 3.0, 5, false},
        {"go   depth\t6", White, "false", "0", "0", Off, Off, 6, false},
        {"go", White, "false", "0", "0", Off, Off, -1, false},
    };
    for (const auto& c : cases) run_limits(c);
}

TEST(GoLimits, ParseReadsEveryValue) {
    go_request_t r;
    go_request_parse("go wtime 61000 btime 62000 winc 1500 binc 2500 movestogo 17 movetime 800 depth 9 mate 4", &r);
    EXPECT_DOUBLE_EQ(r.wtime, 61.0);
    EXPECT_DOUBLE_EQ(r.btime, 62.0);
    EXPECT_DOUBLE_EQ(r.winc, 1.5);
    EXPECT_DOUBLE_EQ(r.binc, 2.5);
    EXPECT_DOUBLE_EQ(r.movetime, 0.8);
    EXPECT_EQ(r.movestogo, 17);
    EXPECT_EQ(r.depth, 9);
    EXPECT_EQ(r.mate, 4);
    EXPECT_FALSE(r.infinite);
    EXPECT_FALSE(r.ponder);

    go_request_parse("go infinite", &r);  // everything else back to "not given"
    EXPECT_TRUE(r.infinite);
    EXPECT_EQ(r.wtime, -1.0);
    EXPECT_EQ(r.depth, -1);
    EXPECT_EQ(r.movestogo, -1);
}

// "Move Overhead" is the reserve of the clock formula, time_max = max(0, 0.95 * time -
// overhead); its default of a second gives the limits above, and a fixed move time
// ignores it. Values outside 0 .. 5000 ms are held to that range.
TEST(GoLimits, MoveOverheadIsTheClocksReserve) {
    const struct {
        const char* overhead;
        const char* line;
        double soft, hard;
    } cases[] = {
        {"1000", "go wtime 60000 winc 1000 movestogo 10", 6.5, 32.5},
        // 57 - 0.05 = 56.95 s, + 9 s of increments = 65.95 s over 10 moves.
        {"50", "go wtime 60000 winc 1000 movestogo 10", 6.595, 32.975},
        {"0", "go wtime 60000 winc 1000 movestogo 10", 6.6, 33.0},
        {"5000", "go wtime 60000 winc 1000 movestogo 10", 6.1, 30.5},
        {"-300", "go wtime 60000 winc 1000 movestogo 10", 6.6, 33.0},
        {"99999", "go wtime 60000 winc 1000 movestogo 10", 6.1, 30.5},
        {"50", "go wtime 60000", 56.95 / 30.0, 28.475},
        // 1 s + 0.01 s: a second's reserve leaves nothing, 50 ms leaves 0.9 s.
        {"1000", "go wtime 1000 winc 10", 0.0, 0.0},
        {"50", "go wtime 1000 winc 10", 1.19 / 30.0, 0.595},
        {"50", "go wtime 500", 0.425 / 30.0, 0.2125},
        {"5000", "go wtime 4000 winc 100", 0.0, 0.0},
        {"50", "go movetime 2000", 10.0, 2.0},
    };
    for (const auto& c : cases) {
        option_init();
        option_set("Move Overhead", c.overhead);
        NumberThreads = 1;
        search_clear();
        go_request_t request;
        go_request_parse(c.line, &request);
        go_limits(&request, White);
        const std::string what = std::string(c.line) + " with Move Overhead " + c.overhead;
        EXPECT_TRUE(SearchInput.time_cap_on) << what;
        EXPECT_NEAR(SearchInput.soft_time, c.soft, 1e-9) << what;
        EXPECT_NEAR(SearchInput.hard_time, c.hard, 1e-9) << what;
    }
    option_init();
}

// "nodes" becomes the node limit: zero, negative and text the smallest search (1), a count
// too large to matter no limit. "searchmoves" keeps the legal moves it names, each once,
// until the next keyword.
TEST(GoLimits, NodesAndSearchmovesAreRead) {
    eval_setup();
    board_t board;
    board_from_fen(&board, StartFen);
    const struct {
        const char* line;
        sint64 nodes;  // 0: no node limit
        std::vector<std::string> searchmoves;
        int depth_cap;  // -1: none
    } cases[] = {
        {"go nodes 1000", 1000, {}, -1},
        {"go nodes 1", 1, {}, -1},
        {"go nodes 0", 1, {}, -1},
        {"go nodes -5", 1, {}, -1},
        {"go nodes abc", 1, {}, -1},
        {"go nodes 4611686018427387903", 4611686018427387903ll, {}, -1},
        {"go nodes 4611686018427387904", 0, {}, -1},
        {"go nodes 99999999999999999999999 depth 3", 0, {}, 3},
        {"go nodes -99999999999999999999999", 1, {}, -1},
        {"go searchmoves e2e4 d2d4 depth 4", 0, {"e2e4", "d2d4"}, 4},
        {"go searchmoves e2e5 xyz e2e4 e2e4 g1f3", 0, {"e2e4", "g1f3"}, -1},
        {"go searchmoves e7e5 e1g1 a1a9 e2e4q", 0, {}, -1},  // none legal here
        {"go searchmoves e2e4 nodes 500 d2d4", 500, {"e2e4"}, -1},
        {"go depth 2 searchmoves", 0, {}, 2},
        {"go searchmoves searchmoves b1c3", 0, {"b1c3"}, -1},
    };
    for (const auto& c : cases) {
        option_init();
        NumberThreads = 1;
        search_clear();
        go_request_t request;
        go_request_parse(c.line, &request, &board);
        go_limits(&request, White);
        EXPECT_EQ(SearchInput.node_cap_on, c.nodes > 0) << c.line;
        if (c.nodes > 0) {
            EXPECT_EQ(SearchInput.node_cap, c.nodes) << c.line;
        }
        std::vector<std::string> moves;
        for (int i = 0; i < SearchInput.searchmoves.count; i++) {
            char text[MoveStringSize];
            move_to_string(SearchInput.searchmoves.moves[i], text, sizeof(text));
            moves.push_back(text);
        }
        EXPECT_EQ(moves, c.searchmoves) << c.line;
        EXPECT_EQ(SearchInput.depth_cap_on, c.depth_cap >= 0) << c.line;
        if (c.depth_cap >= 0) {
            EXPECT_EQ(SearchInput.depth_cap, c.depth_cap) << c.line;
        }
    }
    search_clear();
}

TEST(GoLimitsDeathTest, KeywordWithoutItsNumberIsFatal) {
    for (const char* line : {"go depth", "go wtime", "go btime", "go winc", "go binc", "go movestogo", "go movetime",
                             "go mate", "go nodes", "go infinite depth", "go wtime 1000 btime", "go depth "}) {
        EXPECT_EXIT(
            {
                go_request_t request;
                go_request_parse(line, &request);
                exit(7);
            },
            ::testing::ExitedWithCode(1), "parse_go\\(\\): missing argument")
            << line;
    }
}

// ---------------------------------------------------------------------------------------
// Whole searches that end on the depth cap (or at once on a zero clock). Standard input
// is an empty pipe kept open, so the poll finds nothing to read; standard output is
// captured and checked once the search is over.

class GoLimitsSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        util_init();
        eval_setup();
        trans_init(Trans);
        option_set("Hash", "4");
        trans_alloc(Trans);
    }
    static void TearDownTestSuite() { trans_free(Trans); }

    void SetUp() override {
        NumberThreads = 1;
        option_set("OwnBook", "false");
        option_set("MultiPV", "1");
        option_set("Varn Extended History Pruning", "false");
        option_set("Varn Switch Steps", "0");
        option_set("Search Depth", "0");
        option_set("Search Time", "0");
        option_set("Ponder", "false");
        trans_clear(Trans);
    }

    // Searches the position under the go line; returns what the search printed.
    std::string run(const char* fen, const char* line) {
        board_from_fen(&SearchInput.position, fen);
        search_clear();
        go_request_t request;
        go_request_parse(line, &request, &SearchInput.position);
        go_limits(&request, SearchInput.position.side_to_move);

        fd_capture_t input, output;
        EXPECT_TRUE(fd_capture_begin(&input, 0));
        clearerr(stdin);
        EXPECT_TRUE(fd_capture_begin(&output, 1));
        search();
        const std::string text = fd_capture_drain(&output);
        fd_capture_end(&output);
        fd_capture_end(&input);
        clearerr(stdin);
        return text;
    }
    static bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }
    static std::string text_of_best() {
        char text[MoveStringSize];
        if (!move_to_string(SearchBest[0][0].move, text, sizeof(text))) return "";
        return text;
    }
};

TEST_F(GoLimitsSearch, DepthCapEndsAfterThatIteration) {
    for (int depth : {1, 3}) {
        const std::string line = "go depth " + std::to_string(depth);
        const std::string text = run(StartFen, line.c_str());
        EXPECT_EQ(SearchBest[0][0].depth, depth) << line;
        EXPECT_NE(SearchBest[0][0].move, NoMove) << line;
        EXPECT_TRUE(has(text, "info depth " + std::to_string(depth) + "\n")) << text;
        EXPECT_FALSE(has(text, "info depth " + std::to_string(depth + 1) + "\n")) << text;
    }
}

TEST_F(GoLimitsSearch, SearchDepthOptionCapsTheSearch) {
    option_set("Search Depth", "2");
    const std::string text = run(StartFen, "go depth 9");
    EXPECT_EQ(SearchBest[0][0].depth, 2);
    EXPECT_FALSE(has(text, "info depth 3\n")) << text;
}

// The defaults, and the switch with its aspiration and time steps: the limits mean the same.
const char* const StepSettings[] = {nullptr, "96"};

void steps_set(const char* steps) {
    option_set("Varn Extended History Pruning", steps != nullptr ? "true" : "false");
    option_set("Varn Switch Steps", steps != nullptr ? steps : "0");
}

TEST_F(GoLimitsSearch, MateInTwoSearchesThreePlies) {
    // Ra8 mates at once; "mate 2" still searches its 2 * 2 - 1 plies, and no more; "mate 4"
    // its 7 plies, past the depth where line 0 would get aspiration windows.
    for (const char* steps : StepSettings) {
        SCOPED_TRACE(steps != nullptr ? steps : "defaults");
        steps_set(steps);
        std::string text = run("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go mate 2");
        EXPECT_EQ(SearchBest[0][0].depth, 3);
        EXPECT_TRUE(has(text, "info depth 3\n")) << text;
        EXPECT_FALSE(has(text, "info depth 4\n")) << text;
        EXPECT_EQ(text_of_best(), "a1a8");
        text = run("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go mate 4");
        EXPECT_EQ(SearchBest[0][0].depth, 7);
        EXPECT_FALSE(has(text, "info depth 8\n")) << text;
        EXPECT_EQ(text_of_best(), "a1a8");
    }
}

TEST_F(GoLimitsSearch, SingleLegalMoveStopsAtDepthFour) {
    // Kxb2 is White's only move.
    const std::string text = run("k7/8/8/8/8/8/1q6/K7 w - - 0 1", "go wtime 100000 btime 100000");
    EXPECT_EQ(SearchBest[0][0].depth, 4);
    EXPECT_EQ(text_of_best(), "a1b2");
    EXPECT_TRUE(has(text, "info depth 4\n")) << text;
    EXPECT_FALSE(has(text, "info depth 5\n")) << text;
}

TEST_F(GoLimitsSearch, EveryLineOfTheLastIterationIsSearched) {
    option_set("MultiPV", "2");
    const std::string text = run(StartFen, "go depth 2");
    EXPECT_EQ(SearchBest[0][0].depth, 2);
    EXPECT_EQ(SearchBest[0][1].depth, 2);
    EXPECT_NE(SearchBest[0][0].move, SearchBest[0][1].move);
    EXPECT_TRUE(has(text, "info multipv 2 depth 2 ")) << text;
    EXPECT_FALSE(has(text, "info depth 3\n")) << text;
}

// With nothing left on the clock the soft limit is 0: the search ends after the first
// iteration, still with a move.
TEST_F(GoLimitsSearch, EmptyClockStopsAfterTheFirstIteration) {
    const std::string text = run(StartFen, "go wtime 500 btime 500");
    EXPECT_EQ(SearchBest[0][0].depth, 1);
    EXPECT_NE(SearchBest[0][0].move, NoMove);
    EXPECT_FALSE(has(text, "info depth 2\n")) << text;
}

// A node limit alone ends the search within 1% or 1000 nodes of it (on one thread it is
// exact), at any size, also inside the first iteration; the answer is a legal move.
TEST_F(GoLimitsSearch, NodeLimitEndsTheSearchAtItsCount) {
    const char* const fens[] = {StartFen, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"};
    for (const char* steps : StepSettings) {
        SCOPED_TRACE(steps != nullptr ? steps : "defaults");
        steps_set(steps);
        for (const char* fen : fens) {
            for (sint64 limit : {1ll, 777ll, 10000ll, 54321ll, 250000ll}) {
                const std::string line = "go nodes " + std::to_string(limit);
                run(fen, line.c_str());
                const sint64 nodes = SearchCurrent[0].nodes;
                const sint64 allowed = limit / 100 > 1000 ? limit / 100 : 1000;
                EXPECT_LE(nodes, limit + allowed) << fen << " " << line;
                if (limit > 1000) {
                    EXPECT_GE(nodes, limit) << fen << " " << line << ": the search ended before its limit";
                }
                EXPECT_TRUE(list_contain(&SearchInput.root_moves, SearchBest[0][0].move)) << fen << " " << line;
            }
        }
    }
    steps_set(nullptr);
}

// Only the moves "searchmoves" names are searched, in every iteration and line.
TEST_F(GoLimitsSearch, SearchmovesRestrictsTheRootMoves) {
    option_set("MultiPV", "3");
    const std::string text = run(StartFen, "go depth 3 searchmoves a2a3 h2h3");
    EXPECT_EQ(SearchInput.root_moves.count, 2);
    EXPECT_EQ(SearchInput.extra_lines, 1) << "MultiPV is held to the moves named";
    const std::string best = text_of_best();
    EXPECT_TRUE(best == "a2a3" || best == "h2h3") << best;
    EXPECT_FALSE(has(text, "multipv 3")) << text;
    EXPECT_TRUE(has(text, "info multipv 2 depth 3 ")) << text;
}

}  // namespace
