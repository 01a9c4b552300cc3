// Varn under xboard: Debian's polyglot adapter started with the shipped adapter file
// (tools/xboard/varn.ini), its engine command pointed at this build's engine and nothing
// else changed, spoken to over pipes the way xboard speaks to it. The engine's replies
// must come back as legal moves of the game ("move b8c6"), checked with the engine's own
// legal-move generator, and "quit" must end the adapter with status 0 and take the
// engine with it. Skipped when polyglot is not installed.

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
#include "system/version.h"

namespace {

const char* const PolyglotCandidates[] = {VARN_POLYGLOT, "/usr/games/polyglot", "/usr/bin/polyglot"};

std::string polyglot_binary() {
    for (const char* path : PolyglotCandidates) {
        if (path[0] != '\0' && access(path, X_OK) == 0) return path;
    }
    return "";
}

// Reads lines until one starts with `prefix`; the others go to `seen`.
bool read_until_prefix(engine_process_t* process, const std::string& prefix, std::string* found,
                       std::vector<std::string>* seen, double timeout_seconds) {
    std::string line;
    while (process_read_line(process, &line, timeout_seconds)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            *found = line;
            return true;
        }
        seen->push_back(line);
    }
    return false;
}

// The text of /proc/PID/stat from just after the command name (which is in parentheses
// and may itself hold blanks): " S PPID ...", the state letter first. Empty when the
// process is gone.
std::string proc_stat_tail(int pid) {
    FILE* stat = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (stat == nullptr) return "";
    char text[1024] = {0};
    size_t n = fread(text, 1, sizeof text - 1, stat);
    fclose(stat);
    text[n] = '\0';
    const char* end = strrchr(text, ')');
    return end == nullptr ? "" : end + 1;
}

// The pids of the running processes whose parent is `parent`.
std::vector<int> children_of(int parent) {
    std::vector<int> children;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return children;
    while (dirent* entry = readdir(proc)) {
        int pid = atoi(entry->d_name);
        if (pid <= 0) continue;
        char state = 0;
        int ppid = 0;
        if (sscanf(proc_stat_tail(pid).c_str(), " %c %d", &state, &ppid) == 2 && ppid == parent) {
            children.push_back(pid);
        }
    }
    closedir(proc);
    return children;
}

// True once the process is gone (or only a zombie, whose reaping is its new parent's
// business): its engine no longer runs.
bool process_has_ended(int pid, double timeout_seconds) {
    for (double waited = 0; waited < timeout_seconds; waited += 0.05) {
        char state = 0;
        if (sscanf(proc_stat_tail(pid).c_str(), " %c", &state) != 1) return true;
        if (state == 'Z' || state == 'X') return true;
        usleep(50000);
    }
    return false;
}

std::string executable_of(int pid) {
    char path[4096];
    ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    return path;
}

bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& line : lines) {
        if (line == wanted) return true;
    }
    return false;
}

class XboardAdapter : public testing::Test {
protected:
    void SetUp() override {
        board_tables_init();
        board_from_fen(&board, StartFen);
        polyglot = polyglot_binary();
        if (polyglot.empty()) GTEST_SKIP() << "polyglot is not installed";
    }
    void TearDown() override { process_stop(&adapter); }

    void send(const std::string& line) { ASSERT_TRUE(process_send(&adapter, line)) << line; }

    // Starts the adapter with the shipped file, the command line's engine in place of the
    // packaged one, and opens the xboard dialogue: the feature lines up to "feature done=1"
    // go to `features`.
    void start_adapter(std::vector<std::string>* features) {
        ASSERT_TRUE(process_start(&adapter, polyglot, {VARN_XBOARD_INI, "-ec", VARN_ENGINE_BINARY}));
        send("xboard");
        send("protover 2");
        std::string done;
        ASSERT_TRUE(read_until_prefix(&adapter, "feature done=1", &done, features, 20.0))
            << "the adapter never finished its feature list";
    }

    // Plays a move of the game on the test's own board; it must be legal there.
    void play(const std::string& text) {
        int move = legal_move(&board, text);
        ASSERT_NE(move, NoMove) << text << " is not legal in " << fen();
        undo_t undo;
        move_do(&board, move, &undo);
    }

    // The clocks, as xboard sends them before every move it lets the engine think on:
    // ten seconds each (in centiseconds), so that the engine moves within a second.
    void send_clocks() {
        send("time 1000");
        send("otim 1000");
    }

    // Waits for the engine's move, which must be legal in the game's position.
    void expect_engine_move() {
        std::string reply;
        std::vector<std::string> seen;
        ASSERT_TRUE(read_until_prefix(&adapter, "move ", &reply, &seen, 30.0))
            << "no move from the adapter in " << fen();
        ASSERT_NO_FATAL_FAILURE(play(reply.substr(5)));
        moves_played++;
    }

    std::string fen() {
        char text[FenSize + 64];
        board_to_fen(&board, text, sizeof text);
        return text;
    }

    std::string polyglot;  // the adapter's binary (the test is skipped without one)
    board_t board;
    engine_process_t adapter;
    int moves_played = 0;
};

TEST_F(XboardAdapter, PlaysLegalMovesAndEndsCleanly) {
    std::vector<std::string> features;
    ASSERT_NO_FATAL_FAILURE(start_adapter(&features));
    // The adapter reached the engine and shows the shipped file's engine settings.
    EXPECT_TRUE(contains(features, "feature myname=\"Varn " VARN_VERSION "SE\"")) << "the engine's own name";
    EXPECT_TRUE(contains(features, "feature option=\"OwnBook -check 0\""));
    EXPECT_TRUE(contains(features, "feature option=\"Bitbases Path -path /usr/lib/varn/\""));

    // A new game; the user enters three moves, then the engine is asked to play Black.
    send("new");
    send("level 0 1 0");
    send("post");
    send("easy");
    send("force");
    for (const char* move : {"e2e4", "e7e5", "g1f3"}) {
        send(std::string("usermove ") + move);
        ASSERT_NO_FATAL_FAILURE(play(move));
    }
    send_clocks();
    send("go");
    ASSERT_NO_FATAL_FAILURE(expect_engine_move());
    ASSERT_EQ(moves_played, 1);

    // The user answers with the first legal move; the engine, still playing Black,
    // replies on its own.
    list_t legal;
    gen_legal_moves(&legal, &board);
    ASSERT_GT(legal.count, 0);
    const std::string answer = move_texts(&legal)[0];
    send_clocks();
    send("usermove " + answer);
    ASSERT_NO_FATAL_FAILURE(play(answer));
    ASSERT_NO_FATAL_FAILURE(expect_engine_move());
    ASSERT_EQ(moves_played, 2);

    // The adapter's one child is this build's engine.
    const std::vector<int> children = children_of(adapter.pid);
    ASSERT_EQ(children.size(), 1u);
    const int engine = children[0];
    char real_engine[4096];
    ASSERT_NE(realpath(VARN_ENGINE_BINARY, real_engine), nullptr);
    EXPECT_EQ(executable_of(engine), real_engine);

    send("force");
    send("quit");
    EXPECT_EQ(process_wait(&adapter, 10.0), 0);
    EXPECT_TRUE(process_has_ended(engine, 10.0)) << "the engine (pid " << engine << ") outlived the adapter";
}

// Chess960 through the adapter: it offers the variant because the engine has
// "UCI_Chess960", and passes the engine's castling on in the xboard form: a mate by
// castling with the king on f1 and the rook on h1 (the king steps to g1, the rook to f1).
TEST_F(XboardAdapter, PlaysChess960) {
    std::vector<std::string> features;
    ASSERT_NO_FATAL_FAILURE(start_adapter(&features));
    EXPECT_TRUE(contains(features, "feature variants=\"normal,fischerandom\""));

    send("new");
    send("variant fischerandom");
    send("force");
    send("setboard 4rkr1/4p1p1/8/8/8/8/8/5K1R w H - 0 1");
    send("level 0 1 0");
    send_clocks();
    send("go");
    std::string reply;
    std::vector<std::string> seen;
    ASSERT_TRUE(read_until_prefix(&adapter, "move ", &reply, &seen, 30.0));
    EXPECT_EQ(reply, "move O-O#");
    send("quit");
    EXPECT_EQ(process_wait(&adapter, 10.0), 0);
}

}  // namespace
