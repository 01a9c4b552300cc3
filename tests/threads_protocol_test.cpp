// "Number of Threads" through the real engine binary over pipes: searches on 1 to 16
// threads answer a legal best move with sound reports, the thread count changes between
// searches (and odd values run one thread), "stop" and "quit" end a 16-thread search at
// once, lines sent during a search are obeyed or ignored as they should be, and hundreds
// of short searches in a row on 8 threads are each answered once.
// The child is the build's own binary, so in the thread-sanitizer build it checks its own
// races: every test ends with "quit", exit status 0 and nothing on standard error.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "support/board_tables.h"
#include "support/engine_process.h"
#include "support/move_texts.h"
#include "support/pacing.h"

namespace {

// Short searches of the endurance run.
constexpr int ShortSearchCount = Sanitized ? 20 : 200;
// Depths of the searches that check the reports (lower where the sanitizers slow the engine).
constexpr int DeepDepth = Sanitized ? 6 : 8;
constexpr int ShortDepth = Sanitized ? 5 : 7;
// Middlegames searched by every thread count.
constexpr int MiddlegameCount = Sanitized ? 1 : 4;
// Iteration whose start shows that every thread is well into a search.
const char* const SearchUnderWay = Sanitized ? "info depth 3" : "info depth 6";

const char* const StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Middlegame positions searched by every thread count.
const char* const Middlegames[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
    "2r2rk1/pp1bqppp/2n1p3/3pP3/3P4/P1NB1N2/1P3PPP/2RQR1K1 b - - 0 17",
};

// The endurance run's positions: the middlegames, the start, an ending, a king with one
// legal move, and a side already mated (answered "bestmove 0000").
const char* const EndurancePositions[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "2r2rk1/pp1bqppp/2n1p3/3pP3/3P4/P1NB1N2/1P3PPP/2RQR1K1 b - - 0 17",
    "k7/8/8/8/8/8/1q6/K7 w - - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
};

// Monotonic seconds, for the promptness checks.
double seconds_now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The blank-separated words of a line.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// True when the text is a whole number (an optional minus sign, then digits).
bool is_number(const std::string& text) {
    size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); i++) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// True when the moves are legal one after the other from the position; why names the first that is not.
bool moves_are_legal(const std::string& fen, const std::vector<std::string>& moves, std::string* why) {
    board_tables_init();
    board_t board[1];
    board_from_fen(board, fen.c_str());
    for (const std::string& text : moves) {
        const int move = legal_move(board, text);
        if (move == NoMove) {
            *why = "illegal move " + text;
            return false;
        }
        undo_t undo;
        move_do(board, move, &undo);
    }
    return true;
}

// The number of legal moves in the position.
int legal_move_count(const std::string& fen) {
    board_tables_init();
    board_t board[1];
    board_from_fen(board, fen.c_str());
    list_t list;
    gen_legal_moves(&list, board);
    return list.count;
}

// What one "go" drew from the engine.
struct search_answer_t {
    bool answered = false;           // a bestmove line arrived within the time-out
    std::vector<std::string> lines;  // the lines before it
    std::string bestmove;            // the bestmove line itself
    double seconds = 0.0;            // from the "go" to the bestmove
};

// Reads lines until the bestmove line or the time-out.
void read_answer(engine_process_t* engine, search_answer_t* answer, double start, double timeout) {
    std::string line;
    while (process_read_line(engine, &line, start + timeout - seconds_now())) {
        if (line.rfind("bestmove", 0) == 0) {
            answer->answered = true;
            answer->bestmove = line;
            answer->seconds = seconds_now() - start;
            return;
        }
        answer->lines.push_back(line);
    }
    answer->seconds = seconds_now() - start;
}

// Sends the position and the go line (and any lines after it at once), then waits for the bestmove.
search_answer_t run_search(engine_process_t* engine, const std::string& fen, const std::string& go_lines,
                           double timeout = AnswerTimeout) {
    search_answer_t answer;
    EXPECT_TRUE(process_send(engine, "position fen " + fen));
    const double start = seconds_now();
    EXPECT_TRUE(process_write(engine, go_lines + "\n"));
    read_answer(engine, &answer, start, timeout);
    return answer;
}

// Checks the bestmove line: a legal move with a legal ponder move after it, or 0000
// exactly when the position has no legal move.
void expect_legal_bestmove(const std::string& fen, const search_answer_t& answer) {
    ASSERT_TRUE(answer.answered) << "no bestmove within " << answer.seconds << " s for " << fen;
    const std::vector<std::string> words = split_words(answer.bestmove);
    ASSERT_TRUE(words.size() == 2 || (words.size() == 4 && words[2] == "ponder")) << answer.bestmove;
    ASSERT_EQ(words[0], "bestmove");
    if (words[1] == "0000") {
        EXPECT_EQ(legal_move_count(fen), 0) << "null move in a position with moves: " << fen;
        return;
    }
    std::vector<std::string> moves = {words[1]};
    if (words.size() == 4) moves.push_back(words[3]);
    std::string why;
    EXPECT_TRUE(moves_are_legal(fen, moves, &why)) << why << " in " << answer.bestmove << " for " << fen;
}

// Checks the reports of a finished search: "info depth D" iteration lines, best lines
// "info multipv 1 depth D ... pv ..." with legal lines and no falling depth (at least
// min_depth at the end), then last "info time T nodes N nps X cpuload C" and
// "info hashfull H". The nodes of every line count all threads together, so they never
// fall from one line to the next, up to the closing total (a line that showed one
// thread's count, or the main thread's count times the threads, would break that).
void expect_sound_report(const std::string& fen, const search_answer_t& answer, int min_depth) {
    expect_legal_bestmove(fen, answer);
    const std::vector<std::string>& lines = answer.lines;
    int iteration_lines = 0;
    int best_lines = 0;
    int best_depth = 0;
    for (const std::string& line : lines) {
        const std::vector<std::string> words = split_words(line);
        if (words.size() == 3 && words[0] == "info" && words[1] == "depth") {
            EXPECT_TRUE(is_number(words[2])) << line;
            iteration_lines++;
        }
        if (words.size() < 2 || words[0] != "info" || words[1] != "multipv") continue;
        // info multipv 1 depth D seldepth S score cp|mate V [bound] time T nodes N pv M...
        ASSERT_GE(words.size(), 15u) << line;
        EXPECT_EQ(words[2], "1") << line;
        EXPECT_EQ(words[3], "depth") << line;
        const int depth = atoi(words[4].c_str());
        EXPECT_GE(depth, 1) << line;
        EXPECT_GE(depth, best_depth) << "best line shallower than the one before: " << line;
        best_depth = depth;
        EXPECT_EQ(words[5], "seldepth") << line;
        EXPECT_EQ(words[7], "score") << line;
        EXPECT_TRUE(words[8] == "cp" || words[8] == "mate") << line;
        EXPECT_TRUE(is_number(words[9])) << line;
        size_t pv = 0;
        for (size_t i = 10; i < words.size(); i++) {
            if (words[i] == "pv") {
                pv = i;
                break;
            }
        }
        ASSERT_GT(pv, 0u) << line;
        ASSERT_LT(pv + 1, words.size()) << "empty pv: " << line;
        const std::vector<std::string> moves(words.begin() + long(pv) + 1, words.end());
        std::string why;
        EXPECT_TRUE(moves_are_legal(fen, moves, &why)) << why << " in " << line << " for " << fen;
        best_lines++;
    }
    EXPECT_GE(iteration_lines, 1) << "no \"info depth\" line for " << fen;
    EXPECT_GE(best_lines, 1) << "no best line for " << fen;
    EXPECT_GE(best_depth, min_depth) << fen;
    long long nodes_before = 0;
    std::string line_before = "(none)";
    for (const std::string& line : lines) {
        const std::vector<std::string> words = split_words(line);
        for (size_t i = 1; i + 1 < words.size(); i++) {
            if (words[i] != "nodes") continue;
            const long long nodes = atoll(words[i + 1].c_str());
            EXPECT_GE(nodes, nodes_before) << "fewer nodes than the line before (" << line_before << "): " << line;
            nodes_before = nodes;
            line_before = line;
            break;
        }
    }
    // The move played need not be the one of the last line printed: when two threads
    // finish the same depth with the same score, only the first of them is printed (a line
    // must improve on what was shown), and the best move comes from the lower-numbered
    // thread. Both are equally deep and equally good; one thread never disagrees (checked
    // in the single-thread protocol tests).

    ASSERT_GE(lines.size(), 2u);
    const std::vector<std::string> stats = split_words(lines[lines.size() - 2]);
    ASSERT_EQ(stats.size(), 9u) << lines[lines.size() - 2];
    EXPECT_EQ(stats[0], "info");
    EXPECT_EQ(stats[1], "time");
    EXPECT_EQ(stats[3], "nodes");
    EXPECT_EQ(stats[5], "nps");
    EXPECT_EQ(stats[7], "cpuload");
    for (int i : {2, 4, 6, 8}) EXPECT_TRUE(is_number(stats[i]) && stats[i][0] != '-') << lines[lines.size() - 2];
    EXPECT_GT(atoll(stats[4].c_str()), 0) << lines[lines.size() - 2];
    const std::vector<std::string> hash = split_words(lines.back());
    ASSERT_EQ(hash.size(), 3u) << lines.back();
    EXPECT_EQ(hash[0], "info");
    EXPECT_EQ(hash[1], "hashfull");
    ASSERT_TRUE(is_number(hash[2])) << lines.back();
    EXPECT_GE(atoi(hash[2].c_str()), 0) << lines.back();
    EXPECT_LE(atoi(hash[2].c_str()), 1000) << lines.back();
}

// "isready" is answered with nothing before "readyok" but what is allowed (no second
// bestmove of a search that was already answered).
void expect_ready_without_bestmove(engine_process_t* engine, const std::string& context) {
    ASSERT_TRUE(process_send(engine, "isready"));
    std::vector<std::string> before;
    ASSERT_TRUE(process_read_until(engine, "readyok", &before, AnswerTimeout)) << "no readyok " << context;
    for (const std::string& line : before) {
        EXPECT_NE(line.rfind("bestmove", 0), 0u) << "a second bestmove " << context << ": " << line;
    }
}

// Waits until the engine runs exactly this many threads: the command-loop thread and
// threads - 1 workers (a sanitizer's runtime may add one helper of its own).
void expect_threads_running(engine_process_t* engine, int threads) {
    const double deadline = seconds_now() + (Sanitized ? 10.0 : 3.0);
    int count = -1;
    for (;;) {
        count = process_thread_count(engine);
        if (count == threads || (Sanitized && count == threads + 1)) return;
        if (seconds_now() > deadline) break;
        usleep(5000);
    }
    ADD_FAILURE() << "the engine runs " << count << " threads, expected " << threads;
}

// Starts the engine with the book off and the thread count given, initialised by "isready";
// with late_moves, the late-move scheme of "Varn Extended History Pruning" on, with the
// bits of "Varn Switch Steps" given.
void start_engine(engine_process_t* engine, const std::string& threads, bool late_moves = false, int steps = 0) {
    ASSERT_TRUE(engine_start(engine));
    ASSERT_TRUE(process_send(engine, "uci"));
    ASSERT_TRUE(process_read_until(engine, "uciok", nullptr, AnswerTimeout));
    ASSERT_TRUE(process_send(engine, "setoption name OwnBook value false"));
    if (late_moves) {
        ASSERT_TRUE(process_send(engine, "setoption name Varn Extended History Pruning value true"));
        ASSERT_TRUE(process_send(engine, "setoption name Varn Switch Steps value " + std::to_string(steps)));
    }
    ASSERT_TRUE(process_send(engine, "setoption name Number of Threads value " + threads));
    ASSERT_TRUE(process_send(engine, "isready"));
    ASSERT_TRUE(process_read_until(engine, "readyok", nullptr, AnswerTimeout));
}

// Sends "quit" and expects a clean end: status 0 and an empty standard error (where the
// sanitizers write their reports).
void expect_clean_quit(engine_process_t* engine) {
    ASSERT_TRUE(process_send(engine, "quit"));
    EXPECT_EQ(process_wait(engine, AnswerTimeout), 0) << "the engine did not end with status 0";
    EXPECT_EQ(process_read_stderr(engine, 5.0), "");
}

// One engine per test, killed at the end whatever happened.
class ThreadsProtocol : public testing::Test {
protected:
    engine_process_t engine;
    void TearDown() override { process_stop(&engine); }
};

// The thread counts every search is tried with, whether the late-move scheme is on, and
// the bits of its steps.
class ThreadsProtocolCount : public ThreadsProtocol, public testing::WithParamInterface<std::tuple<int, bool, int>> {};

}  // namespace

// A depth-limited and a timed search on each thread count answer legally with sound reports.
TEST_P(ThreadsProtocolCount, ShortSearchesAnswerLegallyWithSoundReports) {
    const int threads = std::get<0>(GetParam());
    ASSERT_NO_FATAL_FAILURE(
        start_engine(&engine, std::to_string(threads), std::get<1>(GetParam()), std::get<2>(GetParam())));
    expect_threads_running(&engine, threads);

    const search_answer_t from_start = run_search(&engine, StartPosition, "go depth " + std::to_string(DeepDepth));
    expect_sound_report(StartPosition, from_start, DeepDepth);
    expect_ready_without_bestmove(&engine, "after go depth");
    for (int m = 0; m < MiddlegameCount; m++) {
        const char* fen = Middlegames[m];
        SCOPED_TRACE(fen);
        const search_answer_t by_depth = run_search(&engine, fen, "go depth " + std::to_string(ShortDepth));
        expect_sound_report(fen, by_depth, ShortDepth);
        const search_answer_t by_time = run_search(&engine, fen, "go movetime 300");
        expect_sound_report(fen, by_time, 1);
        if (!Sanitized) {
            EXPECT_LT(by_time.seconds, 1.0) << "go movetime 300 took " << by_time.seconds << " s";
        }
    }
    expect_ready_without_bestmove(&engine, "after go movetime 300");
    expect_clean_quit(&engine);
}

// Steps 896: the continuation histories, the reductions by history and the gravity
// history (bits 7, 8 and 9), whose tables each thread keeps for itself.
INSTANTIATE_TEST_SUITE_P(Threads, ThreadsProtocolCount,
                         testing::Values(std::make_tuple(1, false, 0), std::make_tuple(2, false, 0),
                                         std::make_tuple(4, false, 0), std::make_tuple(8, false, 0),
                                         std::make_tuple(16, false, 0), std::make_tuple(4, true, 0),
                                         std::make_tuple(16, true, 0), std::make_tuple(4, true, 896)));

// Four threads, then two, then four again: each change ends the workers and starts the
// new number, and the search after it answers legally.
TEST_F(ThreadsProtocol, ThreadCountChangesBetweenSearches) {
    ASSERT_NO_FATAL_FAILURE(start_engine(&engine, "1"));
    expect_threads_running(&engine, 1);
    int index = 0;
    for (int threads : {4, 2, 4, 1, 8, 4}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        ASSERT_TRUE(process_send(&engine, "setoption name Number of Threads value " + std::to_string(threads)));
        expect_ready_without_bestmove(&engine, "after the change");
        expect_threads_running(&engine, threads);
        const char* fen = Middlegames[index++ % 4];
        const search_answer_t answer = run_search(&engine, fen, "go depth " + std::to_string(ShortDepth));
        expect_sound_report(fen, answer, ShortDepth);
    }
    expect_clean_quit(&engine);
}

// 0, -1 and text run one thread (set before and after the initialisation), above 16 runs
// 16, and none of them crashes a search.
TEST_F(ThreadsProtocol, OddThreadCountsRunOneThreadOrSixteen) {
    ASSERT_NO_FATAL_FAILURE(start_engine(&engine, "0"));
    expect_threads_running(&engine, 1);
    const search_answer_t first = run_search(&engine, Middlegames[0], "go depth " + std::to_string(ShortDepth - 1));
    expect_sound_report(Middlegames[0], first, ShortDepth - 1);

    const struct {
        const char* value;
        int threads;
    } steps[] = {{"4", 4}, {"0", 1}, {"4", 4}, {"-1", 1}, {"4", 4}, {"abc", 1}, {"", 1}, {"40", 16}, {"-7", 1}};
    int index = 1;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string("Number of Threads value \"") + step.value + "\"");
        ASSERT_TRUE(process_send(&engine, std::string("setoption name Number of Threads value ") + step.value));
        expect_ready_without_bestmove(&engine, "after the change");
        expect_threads_running(&engine, step.threads);
        const char* fen = Middlegames[index++ % 4];
        const search_answer_t answer = run_search(&engine, fen, "go depth " + std::to_string(ShortDepth - 1));
        expect_sound_report(fen, answer, ShortDepth - 1);
    }
    expect_clean_quit(&engine);

    // Text before the first search, as a GUI might send it.
    process_stop(&engine);
    ASSERT_NO_FATAL_FAILURE(start_engine(&engine, "abc"));
    expect_threads_running(&engine, 1);
    const search_answer_t answer = run_search(&engine, StartPosition, "go depth " + std::to_string(ShortDepth - 1));
    expect_sound_report(StartPosition, answer, ShortDepth - 1);
    expect_clean_quit(&engine);
}

// "stop" during a 16-thread infinite search: one bestmove, promptly, and the engine goes on.
TEST_F(ThreadsProtocol, StopEndsSixteenThreadInfiniteSearchOnce) {
    ASSERT_NO_FATAL_FAILURE(start_engine(&engine, "16"));
    const char* const fens[] = {Middlegames[0], StartPosition, Middlegames[3]};
    for (int f = 0; f < (Sanitized ? 2 : 3); f++) {
        const char* fen = fens[f];
        SCOPED_TRACE(fen);
        ASSERT_TRUE(process_send(&engine, std::string("position fen ") + fen));
        ASSERT_TRUE(process_send(&engine, "go infinite"));
        // Let every thread get well into its iterations.
        std::vector<std::string> before;
        ASSERT_TRUE(process_read_until(&engine, SearchUnderWay, &before, AnswerTimeout));
        usleep(300000);
        search_answer_t answer;
        const double start = seconds_now();
        ASSERT_TRUE(process_send(&engine, "stop"));
        read_answer(&engine, &answer, start, AnswerTimeout);
        expect_legal_bestmove(fen, answer);
        EXPECT_LT(answer.seconds, PromptSeconds) << "bestmove " << answer.seconds << " s after stop";
        for (const std::string& line : before) EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
        expect_ready_without_bestmove(&engine, "after stop");
        // A second "stop" with no search running is ignored.
        ASSERT_TRUE(process_send(&engine, "stop"));
        expect_ready_without_bestmove(&engine, "after a second stop");
    }
    const search_answer_t after = run_search(&engine, Middlegames[1], "go depth " + std::to_string(ShortDepth - 1));
    expect_sound_report(Middlegames[1], after, ShortDepth - 1);
    expect_clean_quit(&engine);
}

// "quit" during a 16-thread search (infinite, timed, and at its very start) ends the
// process promptly with status 0 and no bestmove.
TEST_F(ThreadsProtocol, QuitEndsSixteenThreadSearchAtOnce) {
    const struct {
        const char* go;
        const char* wait_for;  // the line to see before "quit"; empty: quit right after "go"
    } cases[] = {
        {"go infinite", SearchUnderWay},
        {"go movetime 20000", "info depth 3"},
        {"go depth 40", "info depth 2"},
        {"go infinite", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.go) + " then quit after \"" + c.wait_for + "\"");
        process_stop(&engine);  // the engine of the case before, if any
        ASSERT_NO_FATAL_FAILURE(start_engine(&engine, "16"));
        ASSERT_TRUE(process_send(&engine, std::string("position fen ") + Middlegames[1]));
        ASSERT_TRUE(process_send(&engine, c.go));
        std::vector<std::string> before;
        if (c.wait_for[0] != '\0') {
            ASSERT_TRUE(process_read_until(&engine, c.wait_for, &before, AnswerTimeout));
            usleep(200000);
        }
        const double start = seconds_now();
        ASSERT_TRUE(process_send(&engine, "quit"));
        const int status = process_wait(&engine, AnswerTimeout);
        const double seconds = seconds_now() - start;
        EXPECT_EQ(status, 0);
        EXPECT_LT(seconds, PromptSeconds) << "the engine took " << seconds << " s to quit";
        const std::string rest = process_read_all(&engine, 5.0);
        for (const std::string& line : before) EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
        EXPECT_EQ(rest.find("bestmove"), std::string::npos) << rest;
        EXPECT_EQ(process_read_stderr(&engine, 5.0), "");
        process_stop(&engine);
    }
}

// Lines during an 8-thread search: "isready" is answered at once, "setoption", "position"
// and "go" are ignored (the thread count stays), and "stop" answers for the position searched;
// between searches "ponderhit", "Hash" and "ucinewgame" leave the threads working.
TEST_F(ThreadsProtocol, CommandsDuringAndBetweenEightThreadSearches) {
    ASSERT_NO_FATAL_FAILURE(start_engine(&engine, "8"));
    const char* fen = Middlegames[2];
    ASSERT_TRUE(process_send(&engine, std::string("position fen ") + fen));
    ASSERT_TRUE(process_send(&engine, "go infinite"));
    ASSERT_TRUE(process_read_until(&engine, SearchUnderWay, nullptr, AnswerTimeout));
    double start = seconds_now();
    ASSERT_TRUE(process_send(&engine, "isready"));
    std::vector<std::string> before;
    ASSERT_TRUE(process_read_until(&engine, "readyok", &before, AnswerTimeout));
    EXPECT_LT(seconds_now() - start, PromptSeconds) << "readyok during the search came late";
    for (const std::string& line : before) EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
    ASSERT_TRUE(process_send(&engine, "setoption name Number of Threads value 2"));
    ASSERT_TRUE(process_send(&engine, std::string("position fen ") + Middlegames[0]));
    ASSERT_TRUE(process_send(&engine, "go depth 1"));
    ASSERT_TRUE(process_send(&engine, "isready"));
    ASSERT_TRUE(process_read_until(&engine, "readyok", &before, AnswerTimeout));
    expect_threads_running(&engine, 8);
    search_answer_t stopped;
    start = seconds_now();
    ASSERT_TRUE(process_send(&engine, "stop"));
    read_answer(&engine, &stopped, start, AnswerTimeout);
    expect_legal_bestmove(fen, stopped);
    EXPECT_LT(stopped.seconds, PromptSeconds);
    expect_ready_without_bestmove(&engine, "after stop");
    expect_threads_running(&engine, 8);

    // Pondering: "ponderhit" hands the search to the clock, which ends it.
    const search_answer_t pondered = run_search(&engine, Middlegames[1], "go ponder wtime 3000 btime 3000\nponderhit");
    expect_sound_report(Middlegames[1], pondered, 1);
    const search_answer_t ponder_stopped = run_search(&engine, Middlegames[3], "go ponder\nstop");
    expect_legal_bestmove(Middlegames[3], ponder_stopped);
    expect_ready_without_bestmove(&engine, "after ponder");

    // A new table and a new game between searches.
    ASSERT_TRUE(process_send(&engine, "setoption name Hash value 32"));
    ASSERT_TRUE(process_send(&engine, "ucinewgame"));
    expect_ready_without_bestmove(&engine, "after Hash and ucinewgame");
    const search_answer_t after = run_search(&engine, Middlegames[0], "go depth " + std::to_string(ShortDepth));
    expect_sound_report(Middlegames[0], after, ShortDepth);
    expect_threads_running(&engine, 8);
    expect_clean_quit(&engine);
}

// Hundreds of short searches in a row on 8 threads (by depth, by time, infinite stopped at
// once), each answered by exactly one legal bestmove without a hang.
TEST_F(ThreadsProtocol, HundredsOfShortSearchesOnEightThreads) {
    ASSERT_NO_FATAL_FAILURE(start_engine(&engine, "8"));
    const char* const kinds[] = {"go depth 3", "go movetime 20", "go infinite\nstop"};
    const int positions = int(sizeof(EndurancePositions) / sizeof(EndurancePositions[0]));
    double slowest = 0.0;
    int answered = 0;
    for (int i = 0; i < ShortSearchCount; i++) {
        const char* fen = EndurancePositions[i % positions];
        const char* kind = kinds[(i / positions + i) % 3];
        SCOPED_TRACE("search " + std::to_string(i) + ": " + kind + " on " + fen);
        const search_answer_t answer = run_search(&engine, fen, kind, Sanitized ? 30.0 : 5.0);
        expect_legal_bestmove(fen, answer);
        if (!answer.answered) break;  // the engine hangs: the rest would only time out
        answered++;
        if (answer.seconds > slowest) slowest = answer.seconds;
        expect_ready_without_bestmove(&engine, "after one bestmove");
        if (HasFatalFailure()) break;
    }
    EXPECT_EQ(answered, ShortSearchCount);
    RecordProperty("slowest_answer_ms", int(slowest * 1000.0));
    expect_clean_quit(&engine);
}

// With several threads and lines, the best move is still the first move of the last line
// printed as "multipv 1" (and the ponder move its second): a helper's deeper line 0 and the
// main thread's lines share the ranking, and the answer follows what was shown first.
TEST_F(ThreadsProtocol, BestMoveIsTheMoveOfTheLastLineShownFirst) {
    const long long nodes = Sanitized ? 60000 : 600000;
    // The defaults, and the switch with its aspiration windows: every thread's line 0
    // reports its bounds (the time step's bit is set too; a node limit leaves it alone).
    for (const char* threads : {"2", "4", "4 steps"}) {
        const bool steps = std::string(threads).find("steps") != std::string::npos;
        ASSERT_NO_FATAL_FAILURE(start_engine(&engine, std::string(threads).substr(0, 1), steps));
        if (steps) {
            ASSERT_TRUE(process_send(&engine, "setoption name Varn Switch Steps value 96"));
        }
        for (const char* multipv : {"1", "3"}) {
            ASSERT_TRUE(process_send(&engine, std::string("setoption name MultiPV value ") + multipv));
            for (const char* fen : {StartPosition, Middlegames[0], Middlegames[1], Middlegames[3]}) {
                SCOPED_TRACE(std::string(threads) + " threads, MultiPV " + multipv + ", " + fen);
                ASSERT_TRUE(process_send(&engine, "ucinewgame"));
                const search_answer_t answer = run_search(&engine, fen, "go nodes " + std::to_string(nodes));
                expect_legal_bestmove(fen, answer);
                std::vector<std::string> top;
                for (const std::string& line : answer.lines) {
                    const std::vector<std::string> words = split_words(line);
                    if (words.size() > 3 && words[1] == "multipv" && words[2] == "1") {
                        const auto pv = std::find(words.begin(), words.end(), "pv");
                        top.assign(pv == words.end() ? pv : pv + 1, words.end());
                    }
                }
                ASSERT_FALSE(top.empty()) << "no line was shown first";
                const std::vector<std::string> best = split_words(answer.bestmove);
                ASSERT_GE(best.size(), 2u);
                EXPECT_EQ(best[1], top[0]) << answer.bestmove;
                if (top.size() >= 2) {
                    ASSERT_EQ(best.size(), 4u) << answer.bestmove;
                    EXPECT_EQ(best[3], top[1]) << answer.bestmove;
                }
            }
        }
        expect_clean_quit(&engine);
        process_stop(&engine);
    }
}
