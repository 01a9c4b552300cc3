// Search records and the poll: the reset before a request, the timing refresh,
// the status line, the hand-over of waiting input to the command executor, the
// limits and the non-local exit to a thread's abort point.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <string>

#include "interface/protocol.h"
#include "moves/move.h"
#include "search/search.h"
#include "search/search_full.h"
#include "search/trans.h"
#include "support/fd_capture.h"
#include "system/option.h"
#include "system/util.h"
#include "system/version.h"

namespace {

// A clock that reports the given elapsed time without running.
void clock_set(my_timer_t* clock, double seconds, double cpu_seconds) {
    my_timer_reset(clock);
    clock->real_total = seconds;
    clock->cpu_total = cpu_seconds;
}

// Runs search_check(thread) at an abort point; true when it left by the non-local exit.
bool check_aborts(int thread) {
    if (setjmp(SearchInfo[thread].abort_point) != 0) return true;
    search_check(thread);
    return false;
}

class SearchRecords : public ::testing::Test {
protected:
    void SetUp() override {
        util_init();
        option_init();
        trans_init(Trans);
        option_set("Hash", "4");
        trans_alloc(Trans);
        NumberThreads = 2;
        SearchInputHook = protocol_poll;  // the poll runs the command loop's executor, as in the engine
        for (int t = 0; t < ThreadMax; t++) SearchCurrent[t].line_index = 0;
        search_clear();
        for (int t = 0; t < 2; t++) clock_set(&SearchCurrent[t].clock, 0.0, 0.0);
        // The poll reads waiting input, and at the end of its input the engine exits with
        // status 0: on the test runner's standard input (at its end, or a terminal) a
        // test would end there as a pass without checking anything. An open pipe with
        // nothing in it is a GUI that says nothing.
        ASSERT_TRUE(fd_capture_begin(&silent_input, 0));
        clearerr(stdin);
        ASSERT_TRUE(fd_capture_begin(&output, 1));
    }
    void TearDown() override {
        fd_capture_end(&output);
        fd_capture_end(&silent_input);
        trans_free(Trans);
        NumberThreads = 1;
        SearchInputHook = nullptr;
    }
    fd_capture_t silent_input;  // standard input: an open pipe that stays empty
    fd_capture_t output;
};

TEST(SearchValidity, DepthAndHeight) {
    const struct {
        int n;
        bool depth_ok, height_ok;
    } cases[] = {{-128, false, false}, {-127, true, false}, {-1, true, false},  {0, true, true},
                 {63, true, true},     {64, false, true},   {255, false, true}, {256, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(depth_is_ok(c.n), c.depth_ok) << c.n;
        EXPECT_EQ(height_is_ok(c.n), c.height_ok) << c.n;
    }
}

TEST_F(SearchRecords, ClearResetsLimitsAndEveryThreadBelowTheCount) {
    SearchInput.until_stop = SearchInput.depth_cap_on = SearchInput.time_cap_on = true;
    SearchInput.depth_cap = 7;
    SearchInput.soft_time = 3.0;
    SearchInput.hard_time = 9.0;
    for (int t = 0; t < 3; t++) {
        SearchInfo[t].abort_armed = true;
        search_flag_set(&SearchInfo[t].stop_request, true);
        search_flag_set(&SearchInfo[t].search_done, true);
        search_flag_set(&SearchInfo[t].thread_exited, true);
        SearchInfo[t].poll_countdown = 3;
        SearchInfo[t].poll_period = 5;
        SearchInfo[t].last_status_time = 4.0;
        SearchCurrent[t].line_index = 2;
        for (int line : {0, 2}) {
            SearchBest[t][line] = {0x0123, 55, BoundExact, 6, {0x0123, 0x0456, 0}};
        }
        SearchBest[t][1] = {0x0777, 44, BoundLower, 5, {0x0777, 0}};
        SearchRoot[t].depth = SearchRoot[t].move = SearchRoot[t].move_index = SearchRoot[t].move_total = 3;
        SearchRoot[t].last_value = 80;
        SearchRoot[t].value_falling = SearchRoot[t].value_fell = SearchRoot[t].best_changed = true;
        SearchRoot[t].obvious_move = SearchRoot[t].limit_reached = true;
        SearchCurrent[t].max_height = 20;
        SearchCurrent[t].nodes = 12345;
        SearchCurrent[t].elapsed = SearchCurrent[t].speed = SearchCurrent[t].cpu_usage = 1.5;
    }
    search_clear();  // NumberThreads is 2: thread 2 keeps its state

    EXPECT_FALSE(SearchInput.until_stop);
    EXPECT_FALSE(SearchInput.depth_cap_on);
    EXPECT_FALSE(SearchInput.time_cap_on);
    EXPECT_EQ(SearchInput.depth_cap, 0);
    EXPECT_EQ(SearchInput.soft_time, 0.0);
    EXPECT_EQ(SearchInput.hard_time, 0.0);
    for (int t = 0; t < 2; t++) {
        EXPECT_FALSE(SearchInfo[t].abort_armed);
        EXPECT_FALSE(search_flag_get(&SearchInfo[t].stop_request));
        EXPECT_FALSE(search_flag_get(&SearchInfo[t].search_done));
        EXPECT_FALSE(search_flag_get(&SearchInfo[t].thread_exited));
        const int period = t == 0 ? 10000 : WorkerPollPeriod;
        EXPECT_EQ(SearchInfo[t].poll_countdown, period);
        EXPECT_EQ(SearchInfo[t].poll_period, period);
        EXPECT_EQ(SearchInfo[t].last_status_time, 0.0);
        for (int line : {0, 2}) {
            EXPECT_EQ(SearchBest[t][line].move, NoMove);
            EXPECT_EQ(SearchBest[t][line].value, 0);
            EXPECT_EQ(SearchBest[t][line].bound, 0);
            EXPECT_EQ(SearchBest[t][line].depth, 0);
            EXPECT_EQ(SearchBest[t][line].pv[0], NoMove);
        }
        EXPECT_EQ(SearchBest[t][1].move, 0x0777);  // only line 0 and the current line are reset
        EXPECT_EQ(SearchRoot[t].depth + SearchRoot[t].move + SearchRoot[t].move_index + SearchRoot[t].move_total, 0);
        EXPECT_EQ(SearchRoot[t].last_value, 0);
        EXPECT_FALSE(SearchRoot[t].value_falling || SearchRoot[t].value_fell || SearchRoot[t].best_changed ||
                     SearchRoot[t].obvious_move || SearchRoot[t].limit_reached);
        EXPECT_EQ(SearchCurrent[t].max_height, 0);
        EXPECT_EQ(SearchCurrent[t].nodes, 0);
        EXPECT_EQ(SearchCurrent[t].elapsed + SearchCurrent[t].speed + SearchCurrent[t].cpu_usage, 0.0);
    }
    EXPECT_TRUE(search_flag_get(&SearchInfo[2].stop_request));
    EXPECT_EQ(SearchCurrent[2].nodes, 12345);
    EXPECT_EQ(SearchBest[2][0].move, 0x0123);
}

// "Number of Threads" has no lower clamp; the main thread's records are reset anyway.
TEST_F(SearchRecords, ClearAlwaysResetsTheMainThread) {
    NumberThreads = 0;
    search_flag_set(&SearchInfo[0].stop_request, true);
    SearchCurrent[0].nodes = 99;
    search_flag_set(&SearchInfo[1].stop_request, true);
    search_clear();
    EXPECT_FALSE(search_flag_get(&SearchInfo[0].stop_request));
    EXPECT_EQ(SearchCurrent[0].nodes, 0);
    EXPECT_TRUE(search_flag_get(&SearchInfo[1].stop_request));
    search_flag_set(&SearchInfo[1].stop_request, false);
}

TEST_F(SearchRecords, UpdateCurrentRefreshesTiming) {
    SearchCurrent[1].nodes = 3000;
    clock_set(&SearchCurrent[1].clock, 0.5, 0.25);
    search_update_current(1);
    EXPECT_DOUBLE_EQ(SearchCurrent[1].elapsed, 0.5);
    EXPECT_EQ(SearchCurrent[1].speed, 0.0);  // below one second no speed is computed
    EXPECT_DOUBLE_EQ(SearchCurrent[1].cpu_usage, 0.5);

    clock_set(&SearchCurrent[1].clock, 2.0, 3.0);
    search_update_current(1);
    EXPECT_DOUBLE_EQ(SearchCurrent[1].elapsed, 2.0);
    EXPECT_DOUBLE_EQ(SearchCurrent[1].speed, 1500.0);
    EXPECT_DOUBLE_EQ(SearchCurrent[1].cpu_usage, 1.0);  // processor time of all threads, capped
}

TEST_F(SearchRecords, WorkerPollOnlyTestsItsStopFlag) {
    SearchRoot[0].limit_reached = true;
    SearchInfo[1].abort_armed = true;
    EXPECT_FALSE(check_aborts(1));
    search_flag_set(&SearchInfo[1].stop_request, true);
    EXPECT_TRUE(check_aborts(1));
    EXPECT_EQ(fd_capture_drain(&output), "");  // a worker never writes
}

// Counts nodes on the thread until its poll leaves by the non-local exit.
long nodes_until_abort(int thread, long most) {
    volatile long nodes = 0;  // changed after setjmp and read after longjmp
    if (setjmp(SearchInfo[thread].abort_point) != 0) return nodes;
    while (nodes < most) {
        nodes = nodes + 1;
        search_full_count_node(1, thread);
    }
    return -1;
}

// The main thread waits for every worker at the end of a search, so a worker must see
// its stop flag within a few hundred nodes: 10000 nodes on each of four workers cost
// more than a 10 ms increment, and games at 1 s + 0.01 s were lost on time.
TEST_F(SearchRecords, WorkerStopsWithinAFewHundredNodes) {
    ASSERT_LE(WorkerPollPeriod, 256);
    search_flag_set(&SearchInfo[1].stop_request, true);
    const long nodes = nodes_until_abort(1, 100000);
    EXPECT_GE(nodes, 1);
    EXPECT_LE(nodes, WorkerPollPeriod);
    search_flag_set(&SearchInfo[1].stop_request, false);
    EXPECT_EQ(nodes_until_abort(1, 3 * WorkerPollPeriod), -1);  // no stop, no exit
}

TEST_F(SearchRecords, StatusLineAtMostOnceASecond) {
    SearchCurrent[0].nodes = 50000;
    clock_set(&SearchCurrent[0].clock, 0.6, 0.3);
    EXPECT_FALSE(check_aborts(0));
    EXPECT_EQ(fd_capture_drain(&output), "");  // less than a second since the start

    // The worker's poll publishes its count; the status line shows the nodes of both
    // threads and the nps from them over the main thread's time.
    SearchCurrent[1].nodes = 30000;
    EXPECT_FALSE(check_aborts(1));
    clock_set(&SearchCurrent[0].clock, 2.0, 1.0);
    EXPECT_FALSE(check_aborts(0));
    EXPECT_EQ(fd_capture_drain(&output), "info time 2000 nodes 80000 nps 40000 cpuload 500\ninfo hashfull 0\n");
    EXPECT_DOUBLE_EQ(SearchInfo[0].last_status_time, 2.0);

    clock_set(&SearchCurrent[0].clock, 2.9, 1.0);
    EXPECT_FALSE(check_aborts(0));
    EXPECT_EQ(fd_capture_drain(&output), "");
    clock_set(&SearchCurrent[0].clock, 3.0, 1.0);
    EXPECT_FALSE(check_aborts(0));
    EXPECT_NE(fd_capture_drain(&output).find("info time 3000 "), std::string::npos);
}

// The limits of the main thread's poll, as a table: the state before the poll,
// whether limit_reached is set afterwards and whether the poll leaves the search.
TEST_F(SearchRecords, LimitsAndAbort) {
    struct limit_case_t {
        const char* what;
        bool depth_cap_on;
        int depth_cap, root_depth;
        bool time_cap_on;
        double soft, hard, elapsed;
        bool falling, fell;
        int move_index;
        bool armed, until_stop;
        bool limit, aborts;
    } cases[] = {
        {"no limits", false, 0, 9, false, 0, 0, 5.0, false, false, 0, true, false, false, false},
        {"depth at the cap", true, 5, 5, false, 0, 0, 0.1, false, false, 0, true, false, false, false},
        {"depth above the cap", true, 5, 6, false, 0, 0, 0.1, false, false, 0, true, false, true, true},
        {"depth above the cap, not armed", true, 5, 6, false, 0, 0, 0.1, false, false, 0, false, false, true, false},
        {"depth above the cap, infinite", true, 5, 6, false, 0, 0, 0.1, false, false, 0, true, true, true, false},
        {"before the soft time", false, 0, 3, true, 1.0, 5.0, 0.5, false, false, 0, true, false, false, false},
        {"soft time, first move", false, 0, 3, true, 1.0, 5.0, 1.0, false, false, 0, true, false, true, true},
        {"soft time, second move", false, 0, 3, true, 1.0, 5.0, 1.5, false, false, 1, true, false, false, false},
        {"soft time, value falling", false, 0, 3, true, 1.0, 5.0, 1.5, true, false, 0, true, false, false, false},
        {"soft time, value fell", false, 0, 3, true, 1.0, 5.0, 1.5, false, true, 0, true, false, false, false},
        {"hard time, whatever else", false, 0, 3, true, 1.0, 5.0, 5.0, true, true, 4, true, false, true, true},
        {"hard time, pondering", false, 0, 3, true, 1.0, 5.0, 6.0, false, false, 0, true, true, true, false},
    };
    for (const limit_case_t& c : cases) {
        search_clear();
        clock_set(&SearchCurrent[0].clock, c.elapsed, 0.0);
        SearchInfo[0].last_status_time = 1e9;  // no status line in this test
        SearchInput.depth_cap_on = c.depth_cap_on;
        SearchInput.depth_cap = c.depth_cap;
        SearchInput.time_cap_on = c.time_cap_on;
        SearchInput.soft_time = c.soft;
        SearchInput.hard_time = c.hard;
        SearchInput.until_stop = c.until_stop;
        SearchRoot[0].depth = c.root_depth;
        SearchRoot[0].value_falling = c.falling;
        SearchRoot[0].value_fell = c.fell;
        SearchRoot[0].move_index = c.move_index;
        SearchInfo[0].abort_armed = c.armed;
        EXPECT_EQ(check_aborts(0), c.aborts) << c.what;
        EXPECT_EQ(SearchRoot[0].limit_reached, c.limit) << c.what;
    }
}

TEST_F(SearchRecords, StopRequestAbortsOnlyOnceArmed) {
    SearchInfo[0].last_status_time = 1e9;
    search_flag_set(&SearchInfo[0].stop_request, true);
    EXPECT_FALSE(check_aborts(0));  // line 0 of depth 1 not complete yet
    SearchInfo[0].abort_armed = true;
    EXPECT_TRUE(check_aborts(0));
    SearchInput.until_stop = true;  // "stop" also ends an infinite search
    EXPECT_TRUE(check_aborts(0));
}

// Waiting input lines are executed by the poll through protocol_poll(), without blocking;
// once a stop has been requested, input waits for the search to end.
TEST_F(SearchRecords, PollHandsWaitingInputToTheCommandLoop) {
    fd_capture_t input;
    ASSERT_TRUE(fd_capture_begin(&input, 0));
    clearerr(stdin);
    SearchInfo[0].last_status_time = 1e9;

    EXPECT_FALSE(check_aborts(0));  // nothing waiting: returns at once
    EXPECT_EQ(fd_capture_drain(&output), "");

    // Two lines arrive together; both are executed by one poll. ("uci" is used
    // because it answers without touching the engine's tables.)
    ASSERT_TRUE(fd_capture_feed(&input, "uci\nuci\n"));
    EXPECT_FALSE(check_aborts(0));
    std::string text = fd_capture_drain(&output);
    EXPECT_EQ(text.find("id name Varn " VARN_VERSION "SE\n"), 0u);
    size_t first = text.find("uciok\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("uciok\n", first + 1), std::string::npos);
    EXPECT_FALSE(input_available());

    search_flag_set(&SearchInfo[0].stop_request, true);
    ASSERT_TRUE(fd_capture_feed(&input, "uci\n"));
    EXPECT_FALSE(check_aborts(0));  // not armed: returns, and leaves the line unread
    EXPECT_EQ(fd_capture_drain(&output), "");
    EXPECT_TRUE(input_available());
    search_flag_set(&SearchInfo[0].stop_request, false);
    EXPECT_FALSE(check_aborts(0));
    text = fd_capture_drain(&output);
    EXPECT_EQ(text.substr(text.size() - 6), "uciok\n");
    fd_capture_end(&input);
}

TEST_F(SearchRecords, QuitDuringThePollEndsTheProcess) {
    EXPECT_EXIT(
        {
            fd_capture_t input;
            fd_capture_begin(&input, 0);
            clearerr(stdin);
            fd_capture_feed(&input, "quit\n");
            SearchInfo[0].abort_armed = true;
            search_check(0);
            fprintf(stderr, "poll returned\n");
            exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
