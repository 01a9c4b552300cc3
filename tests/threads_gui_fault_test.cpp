// The engine under a GUI that misbehaves, through the real binary over pipes: the GUI
// closes the engine's input in the middle of a search, dies with both pipes (or stops
// reading first), floods it with ten thousand "go depth 1" and "stop" lines in one write,
// and starts a new game before every move of a game. Several of them search on four
// threads, so the thread-sanitizer build runs this program too.
//
// What a user expects when the GUI goes: the engine ends promptly and leaves no process
// behind. A GUI that dies closes both pipes; the engine then either reads the end of its
// input (exit status 0) or writes a line to the pipe nobody reads and is ended by SIGPIPE,
// the ordinary end of a pipe writer whose reader has gone. Both are accepted when the
// engine runs with SIGPIPE's default action; when the GUI started it with SIGPIPE ignored
// (the child inherits that), a failed write must neither hang nor end the engine, which
// goes on obeying its input and ends with status 0 at its end or at "quit".

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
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

// "go depth 1" / "stop" pairs of the flood on one thread, and on four (the sanitizer
// builds look for memory and thread faults, which fewer searches show as well).
constexpr int FloodPairs = Sanitized ? 2000 : 10000;
constexpr int FloodPairsThreaded = Sanitized ? 20 : 100;
// The iteration whose start shows that every thread is well into a search.
const char* const SearchUnderWay = Sanitized ? "info depth 4" : "info depth 7";
// Plies of the game with a new game before every move, and the depth of every other
// answer (the others are by time).
constexpr int GamePlies = Sanitized ? 30 : 60;
constexpr int GameDepth = Sanitized ? 3 : 4;

const char* const Middlegame = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

double seconds_now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

bool starts_with(const std::string& line, const std::string& start) { return line.rfind(start, 0) == 0; }

// The blank-separated words of a line.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// A game as the test keeps it: the board after the moves played so far.
struct game_t {
    board_t board;
    std::vector<std::string> moves;
};

void game_start(game_t* game, const char* fen) {
    board_tables_init();
    board_from_fen(&game->board, fen);
    game->moves.clear();
}

int game_legal_count(game_t* game) {
    list_t list;
    gen_legal_moves(&list, &game->board);
    return list.count;
}

// Plays the move when it is legal; false (and nothing played) when it is not.
bool game_play(game_t* game, const std::string& text) {
    const int move = legal_move(&game->board, text);
    if (move == NoMove) return false;
    undo_t undo;
    move_do(&game->board, move, &undo);
    game->moves.push_back(text);
    return true;
}

// Checks a "bestmove M [ponder P]" line against the game's position: M is legal (or the
// null move exactly when there is none) and P is legal after it. The game is left as it was.
void expect_legal_bestmove(const game_t& game, const std::string& line) {
    const std::vector<std::string> words = split_words(line);
    ASSERT_TRUE(words.size() == 2 || (words.size() == 4 && words[2] == "ponder")) << line;
    ASSERT_EQ(words[0], "bestmove") << line;
    game_t after = game;
    if (words[1] == "0000") {
        EXPECT_EQ(game_legal_count(&after), 0) << "null move where there are moves: " << line;
        EXPECT_EQ(words.size(), 2u) << line;
        return;
    }
    ASSERT_TRUE(game_play(&after, words[1])) << "illegal best move: " << line;
    if (words.size() == 4) {
        EXPECT_TRUE(game_play(&after, words[3])) << "illegal ponder move: " << line;
    }
}

// True while the kernel still lists the process (running, or dead but not reaped).
bool process_listed(int pid) {
    struct stat info;
    return stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0;
}

// What ended the engine: an exit status, or the signal that killed it.
std::string describe_status(int wait_status) {
    if (WIFEXITED(wait_status)) return "exit status " + std::to_string(WEXITSTATUS(wait_status));
    if (WIFSIGNALED(wait_status)) return std::string("signal ") + strsignal(WTERMSIG(wait_status));
    return "wait status " + std::to_string(wait_status);
}

// One engine per test, killed at the end whatever happened.
class GuiFault : public testing::Test {
protected:
    engine_process_t engine;
    int pid = -1;  // the engine's process id, kept after it has been reaped

    void TearDown() override { process_stop(&engine); }

    void send(const std::string& line) { ASSERT_TRUE(process_send(&engine, line)) << line; }

    // A started engine with the book off, past "isready"; options are "setoption" lines.
    void start(const std::vector<std::string>& options, bool default_sigpipe = false) {
        ASSERT_TRUE(process_start(&engine, VARN_ENGINE_BINARY, {}, default_sigpipe));
        pid = engine.pid;
        send("setoption name OwnBook value false");
        for (const std::string& option : options) send(option);
        send("isready");
        ASSERT_TRUE(process_read_until(&engine, "readyok", nullptr, AnswerTimeout));
    }

    // Starts an infinite search and reads until it is well under way: the iteration of
    // SearchUnderWay has begun, and with several lines to report the engine writes best
    // lines at a high rate.
    void search_under_way() {
        send(std::string("position fen ") + Middlegame);
        send("go infinite");
        std::string line;
        const double deadline = seconds_now() + AnswerTimeout;
        while (process_read_line(&engine, &line, deadline - seconds_now())) {
            if (line == SearchUnderWay) return;
        }
        FAIL() << "no \"" << SearchUnderWay << "\" within " << AnswerTimeout << " s";
    }

    // Waits for the engine's end (within the prompt limit of the moment given), reaps it
    // and checks that no process is left; returns waitpid's status word.
    int expect_ended_by(double since, const std::string& context) {
        int status = 0;
        const bool ended = process_wait_status(&engine, since + PromptSeconds - seconds_now(), &status);
        EXPECT_TRUE(ended) << "the engine still runs " << PromptSeconds << " s after " << context;
        if (!ended) return -1;
        EXPECT_FALSE(process_listed(pid)) << "process " << pid << " is left behind after " << context;
        return status;
    }
};

// Thread counts and MultiPV values of the cases that take the GUI away during a search.
struct search_setting_t {
    int threads;
    int multipv;
};

std::vector<std::string> setting_options(const search_setting_t& setting) {
    return {"setoption name Number of Threads value " + std::to_string(setting.threads),
            "setoption name MultiPV value " + std::to_string(setting.multipv)};
}

}  // namespace

// The GUI closes the engine's input during a search (on one thread and on four, the
// second time with ten lines to report): the engine ends at once with status 0,
// without a best move and with nothing on standard error.
TEST_F(GuiFault, EndOfInputDuringASearchEndsTheEngine) {
    const search_setting_t settings[] = {{1, 1}, {4, 1}, {4, 10}};
    for (const search_setting_t& setting : settings) {
        SCOPED_TRACE(std::to_string(setting.threads) + " threads, MultiPV " + std::to_string(setting.multipv));
        process_stop(&engine);
        ASSERT_NO_FATAL_FAILURE(start(setting_options(setting)));
        ASSERT_NO_FATAL_FAILURE(search_under_way());
        process_close_input(&engine);
        const int status = expect_ended_by(seconds_now(), "the end of its input");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe_status(status);
        const std::string rest = process_read_all(&engine, 2.0);
        EXPECT_EQ(rest.find("bestmove"), std::string::npos) << rest;
        EXPECT_EQ(process_read_stderr(&engine, 2.0), "");
    }
}

// The GUI dies during a four-thread search with ten lines to report: both pipes close
// (the reading end first, so the engine may meet a closed pipe on its next line). With
// SIGPIPE's default action the engine ends by that signal or by the end of its input;
// with SIGPIPE ignored its failed writes pass and the end of its input ends it, status 0.
// Either way at once, and no process is left behind.
TEST_F(GuiFault, GuiDyingDuringASearchLeavesNoProcessBehind) {
    for (const bool default_sigpipe : {true, false}) {
        SCOPED_TRACE(default_sigpipe ? "SIGPIPE default" : "SIGPIPE ignored");
        process_stop(&engine);
        ASSERT_NO_FATAL_FAILURE(start(setting_options({4, 10}), default_sigpipe));
        ASSERT_NO_FATAL_FAILURE(search_under_way());
        close(engine.from_child);
        engine.from_child = -1;
        process_close_input(&engine);
        const int status = expect_ended_by(seconds_now(), "both pipes closed");
        const bool clean_exit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const bool broken_pipe = WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE;
        if (default_sigpipe) {
            EXPECT_TRUE(clean_exit || broken_pipe) << describe_status(status);
        } else {
            EXPECT_TRUE(clean_exit) << describe_status(status);
        }
        EXPECT_EQ(process_read_stderr(&engine, 2.0), "");
    }
}

// The GUI stops reading the engine's output but keeps its input open. With SIGPIPE's
// default action the next line the engine writes (a best line, a root move, or the
// status line at least once a second) ends it by SIGPIPE. With SIGPIPE ignored the
// engine searches on, its lines lost, and still obeys "stop" (whose best move has nowhere
// to go) and "quit".
TEST_F(GuiFault, OutputClosedDuringASearch) {
    // SIGPIPE's default action: the engine ends by it without the end of its input.
    ASSERT_NO_FATAL_FAILURE(start(setting_options({4, 10}), true));
    ASSERT_NO_FATAL_FAILURE(search_under_way());
    close(engine.from_child);
    engine.from_child = -1;
    int status = expect_ended_by(seconds_now(), "its output closed");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << describe_status(status);
    EXPECT_EQ(process_read_stderr(&engine, 2.0), "");

    // SIGPIPE ignored: the search goes on, then "stop" and "quit" are obeyed.
    process_stop(&engine);
    ASSERT_NO_FATAL_FAILURE(start(setting_options({4, 10}), false));
    ASSERT_NO_FATAL_FAILURE(search_under_way());
    close(engine.from_child);
    engine.from_child = -1;
    usleep(1200000);  // best lines, root moves and a status line written in vain
    int running_status = 0;
    EXPECT_FALSE(process_wait_status(&engine, 0.0, &running_status))
        << "a failed write ended the engine: " << describe_status(running_status);
    send("stop");
    send("isready");
    send("quit");
    status = expect_ended_by(seconds_now(), "\"quit\"");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe_status(status);
    EXPECT_EQ(process_read_stderr(&engine, 2.0), "");
}

// Ten thousand (2000 in the sanitizer builds) "go depth 1" and "stop" lines alternating,
// in one write: every "go" is answered by exactly one legal best move (a "stop" after a
// search that has ended finds nothing to stop), then "isready" is answered and "quit"
// ends with status 0. Once on one thread, and a shorter burst on four, where every search
// also wakes and stops the workers (each runs on to its next poll, some milliseconds).
TEST_F(GuiFault, GoAndStopLinesInOneBurst) {
    const struct {
        int threads;
        int pairs;
    } cases[] = {{1, FloodPairs}, {4, FloodPairsThreaded}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pairs) + " pairs on " + std::to_string(c.threads) + " threads");
        process_stop(&engine);
        ASSERT_NO_FATAL_FAILURE(start({"setoption name Number of Threads value " + std::to_string(c.threads)}));
        // The start position: a search to depth 1 there takes a few dozen nodes, so ten
        // thousand of them stay within seconds.
        game_t game;
        game_start(&game, StartFen);
        send("position startpos");

        std::string burst;
        for (int i = 0; i < c.pairs; i++) burst += "go depth 1\nstop\n";
        burst += "isready\n";
        // The burst is larger than a pipe holds, and the engine answers while it reads: the
        // lines are written from a thread of their own while this one reads the answers.
        bool written = false;
        std::thread writer([&] { written = process_write(&engine, burst); });

        int bestmoves = 0, searches = 0;
        bool readyok = false;
        std::string line;
        const double start_time = seconds_now();
        while (!readyok && process_read_line(&engine, &line, start_time + 10 * AnswerTimeout - seconds_now())) {
            if (starts_with(line, "bestmove")) {
                bestmoves++;
                if (bestmoves != searches) {
                    ADD_FAILURE() << "best move " << bestmoves << " after " << searches << " searches: " << line;
                    break;
                }
                expect_legal_bestmove(game, line);
                if (HasFailure()) break;
            } else if (line == "info depth 1") {
                searches++;  // the first line of every search
            } else if (line == "readyok") {
                readyok = true;
            }
        }
        const double seconds = seconds_now() - start_time;
        writer.join();
        EXPECT_TRUE(written);
        EXPECT_TRUE(readyok) << "no readyok after " << bestmoves << " best moves";
        EXPECT_EQ(bestmoves, c.pairs);
        EXPECT_EQ(searches, c.pairs);
        RecordProperty("flood_ms_threads_" + std::to_string(c.threads), int(seconds * 1000));
        send("quit");
        EXPECT_EQ(process_wait(&engine, AnswerTimeout), 0);
        EXPECT_EQ(process_read_stderr(&engine, 2.0), "");
    }
}

// "ucinewgame" before every move of a game on two threads: for each ply the GUI sends
// ucinewgame, isready, the game so far from the start position and a short "go" (by
// depth and by time in turn). Every answer is legal and is played, up to sixty plies (30
// in the sanitizer builds) or the end of the game, where the answer must be the null move.
TEST_F(GuiFault, NewGameBeforeEveryMoveOfAGame) {
    ASSERT_NO_FATAL_FAILURE(start({"setoption name Number of Threads value 2"}));
    game_t game;
    game_start(&game, StartFen);
    for (int ply = 0; ply < GamePlies; ply++) {
        SCOPED_TRACE("ply " + std::to_string(ply));
        send("ucinewgame");
        send("isready");
        std::vector<std::string> before;
        ASSERT_TRUE(process_read_until(&engine, "readyok", &before, AnswerTimeout));
        EXPECT_TRUE(before.empty()) << "lines before readyok: " << before.front();
        std::string position = "position startpos";
        if (!game.moves.empty()) position += " moves";
        for (const std::string& move : game.moves) position += " " + move;
        send(position);
        send(ply % 2 == 0 ? "go depth " + std::to_string(GameDepth) : "go movetime 30");
        std::string line;
        bool answered = false;
        while (process_read_line(&engine, &line, AnswerTimeout)) {
            if ((answered = starts_with(line, "bestmove"))) break;
        }
        ASSERT_TRUE(answered) << "no best move within " << AnswerTimeout << " s";
        ASSERT_NO_FATAL_FAILURE(expect_legal_bestmove(game, line));
        const std::string move = split_words(line)[1];
        if (move == "0000") break;  // mate or stalemate: the game is over
        ASSERT_TRUE(game_play(&game, move));
    }
    EXPECT_GT(game.moves.size(), 10u);
    send("quit");
    EXPECT_EQ(process_wait(&engine, AnswerTimeout), 0);
    EXPECT_EQ(process_read_stderr(&engine, 2.0), "");
}
