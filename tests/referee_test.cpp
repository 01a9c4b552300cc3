// varn-referee: its rules, notation and statistics modules directly, and whole matches
// of the real binary between fake engines (tests/data/referee/fake_engine.sh) that play
// fixed games or fail on purpose, so that results and faults can be checked exactly.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "board/fen.h"
#include "clock.h"
#include "moves/move.h"
#include "openings.h"
#include "rules.h"
#include "san.h"
#include "sprt.h"
#include "stats.h"
#include "support/engine_process.h"
#include "uci.h"
#include "walk.h"

#ifndef VARN_REFEREE_BINARY
#error "VARN_REFEREE_BINARY comes from the varn-referee block of the top-level CMakeLists.txt"
#endif
#ifndef VARN_OPENINGS_BINARY
#error "VARN_OPENINGS_BINARY comes from the varn-referee block of the top-level CMakeLists.txt"
#endif

namespace {

const char FakeEngine[] = VARN_TEST_DATA "/referee/fake_engine.sh";
const char FoolsMate[] = "f2f3 e7e5 g2g4 d8h4";
const char KnightShuffle[] = "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8";

// The command line of a fake engine: mode, the game's moves, an optional argument.
std::string fake(const std::string& mode, const std::string& moves = "", const std::string& arg = "") {
    return std::string("/bin/sh ") + FakeEngine + " " + mode + " '" + moves + "' '" + arg + "'";
}

// The directories the tests made, emptied and removed when the program ends.
struct temp_dirs_t {
    std::vector<std::string> dirs;
    ~temp_dirs_t() {
        for (const std::string& dir : dirs) {
            if (DIR* handle = opendir(dir.c_str())) {
                while (dirent* entry = readdir(handle)) {
                    std::string name = entry->d_name;
                    if (name != "." && name != "..") unlink((dir + "/" + name).c_str());
                }
                closedir(handle);
            }
            rmdir(dir.c_str());
        }
    }
};
temp_dirs_t TempDirs;

// A directory of its own for the files one test writes.
std::string temp_dir() {
    char pattern[] = "/tmp/varn-referee-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) return "/tmp";
    TempDirs.dirs.push_back(dir);
    return dir;
}

// Writes text to a new file in the directory and returns its path.
std::string write_file(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    FILE* file = fopen(path.c_str(), "w");
    if (file != nullptr) {
        fputs(text.c_str(), file);
        fclose(file);
    }
    return path;
}

// Reads a whole file ("" when missing).
std::string read_file(const std::string& path) {
    std::string text;
    FILE* file = fopen(path.c_str(), "r");
    if (file == nullptr) return text;
    int c;
    while ((c = fgetc(file)) != EOF) text += char(c);
    fclose(file);
    return text;
}

// The output lines that start with the prefix.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

// Runs the referee between engines "one" and "two" on a one-line openings file.
process_result_t match(const std::string& engine1, const std::string& engine2, const std::string& opening,
                       const std::vector<std::string>& extra) {
    std::string dir = temp_dir();
    std::string openings = write_file(dir, "openings.txt", "# test opening\n\n" + opening + "\n");
    std::vector<std::string> args = {"--engine1", engine1,   "--engine2", engine2,      "--name1",
                                     "one",       "--name2", "two",       "--openings", openings};
    args.insert(args.end(), extra.begin(), extra.end());
    return process_run(VARN_REFEREE_BINARY, args, "", 30.0);
}

// Seconds of the monotonic clock.
double monotonic_seconds_for_test() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace

// Every kind of game end and every kind of fault, each on the side that caused it; the
// second game of a pair swaps the colours, so engine 1 ("one") is Black in it.
TEST(RefereeMatch, ResultsAndFaultsLandOnTheRightSide) {
    struct {
        const char* what;
        std::string engine1, engine2, opening;
        std::vector<std::string> extra;
        std::vector<std::string> games;  // the expected game lines
        std::string record;              // engine 1's wins, draws and losses
        std::string faults1, faults2;    // the expected fault counts
    } cases[] = {
        {"checkmate",
         fake("play", FoolsMate),
         fake("play", FoolsMate),
         "startpos",
         {"--games", "2", "--tc", "5+0"},
         {"game 1: one vs two: 0-1 {Black mates} 4 plies", "game 2: two vs one: 0-1 {Black mates} 4 plies"},
         "1 wins, 0 draws, 1 losses",
         "illegal 0, crash 0, hang 0, time 0",
         "illegal 0, crash 0, hang 0, time 0"},
        {"illegal move, then 0000",
         fake("play", "e2e4 e7e5 e1e3"),
         fake("play", "e2e4 e7e5 g1f3"),
         "e2e4 e7e5",
         {"--games", "2", "--tc", "5+0"},
         {"game 1: one vs two: 0-1 {White makes an illegal move (e1e3)} 2 plies",
          "game 2: two vs one: 1-0 {Black makes an illegal move (0000)} 3 plies"},
         "0 wins, 0 draws, 2 losses",
         "illegal 2, crash 0, hang 0, time 0",
         "illegal 0, crash 0, hang 0, time 0"},
        {"crash after go",
         fake("play", "e2e4 e7e5 g1f3"),
         fake("crash"),
         "startpos",
         {"--games", "2", "--tc", "5+0"},
         {"game 1: one vs two: 1-0 {Black crashed} 1 plies", "game 2: two vs one: 0-1 {White crashed} 0 plies"},
         "2 wins, 0 draws, 0 losses",
         "illegal 0, crash 0, hang 0, time 0",
         "illegal 0, crash 2, hang 0, time 0"},
        {"time loss",
         fake("slow", "e2e4 e7e5", "0.5"),
         fake("play", "e2e4 e7e5"),
         "startpos",
         {"--games", "1", "--tc", "0.2+0", "--grace", "5"},
         {"game 1: one vs two: 0-1 {White loses on time} 0 plies"},
         "0 wins, 0 draws, 1 losses",
         "illegal 0, crash 0, hang 0, time 1",
         "illegal 0, crash 0, hang 0, time 0"},
        {"slow but in time",
         fake("slow", KnightShuffle, "0.05"),
         fake("play", KnightShuffle),
         "startpos",
         {"--games", "1", "--tc", "1+0.1"},
         {"game 1: one vs two: 1/2-1/2 {threefold repetition} 8 plies"},
         "0 wins, 1 draws, 0 losses",
         "illegal 0, crash 0, hang 0, time 0",
         "illegal 0, crash 0, hang 0, time 0"},
        {"no uciok",
         fake("play", "e2e4"),
         fake("silent"),
         "startpos",
         {"--games", "1", "--start-timeout", "0.3"},
         {"game 1: one vs two: 1-0 {Black did not answer at start-up} 0 plies"},
         "1 wins, 0 draws, 0 losses",
         "illegal 0, crash 0, hang 0, time 0",
         "illegal 0, crash 0, hang 1, time 0"},
        {"dead at start",
         fake("dead"),
         fake("play", "e2e4"),
         "startpos",
         {"--games", "1"},
         {"game 1: one vs two: 0-1 {White crashed at start-up} 0 plies"},
         "0 wins, 0 draws, 1 losses",
         "illegal 0, crash 1, hang 0, time 0",
         "illegal 0, crash 0, hang 0, time 0"},
        {"threefold, not twofold",
         fake("play", KnightShuffle),
         fake("play", KnightShuffle),
         "startpos",
         {"--games", "1"},
         {"game 1: one vs two: 1/2-1/2 {threefold repetition} 8 plies"},
         "0 wins, 1 draws, 0 losses",
         "illegal 0, crash 0, hang 0, time 0",
         "illegal 0, crash 0, hang 0, time 0"},
        {"maximum length",
         fake("play", KnightShuffle),
         fake("play", KnightShuffle),
         "startpos",
         {"--games", "1", "--max-plies", "6"},
         {"game 1: one vs two: 1/2-1/2 {maximum game length} 6 plies"},
         "0 wins, 1 draws, 0 losses",
         "illegal 0, crash 0, hang 0, time 0",
         "illegal 0, crash 0, hang 0, time 0"},
        {"insufficient material",
         fake("play", "e1d2"),
         fake("play", "e1d2"),
         "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1",
         {"--games", "2"},
         {"game 1: one vs two: 1/2-1/2 {insufficient material} 1 plies",
          "game 2: two vs one: 1/2-1/2 {insufficient material} 1 plies"},
         "0 wins, 2 draws, 0 losses",
         "illegal 0, crash 0, hang 0, time 0",
         "illegal 0, crash 0, hang 0, time 0"},
        {"stalemate",
         fake("play", "h1g2"),
         fake("play", "h1g2"),
         "k7/8/1Q6/8/8/8/8/7K w - - 0 1",
         {"--games", "1"},
         {"game 1: one vs two: 1/2-1/2 {stalemate} 1 plies"},
         "0 wins, 1 draws, 0 losses",
         "illegal 0, crash 0, hang 0, time 0",
         "illegal 0, crash 0, hang 0, time 0"},
        {"fifty-move rule",
         fake("play", "a1a2"),
         fake("play", "a1a2"),
         "4k3/8/8/8/8/8/8/R3K3 w - - 99 70",
         {"--games", "1"},
         {"game 1: one vs two: 1/2-1/2 {fifty-move rule} 1 plies"},
         "0 wins, 1 draws, 0 losses",
         "illegal 0, crash 0, hang 0, time 0",
         "illegal 0, crash 0, hang 0, time 0"},
        {"resign adjudication",
         fake("play", "e2e4 e7e5 g1f3 b8c6 f1c4", "-500"),
         fake("play", "e2e4 e7e5 g1f3 b8c6"),
         "startpos",
         {"--games", "1", "--resign", "2", "400"},
         {"game 1: one vs two: 0-1 {White resigns (adjudication)} 3 plies"},
         "0 wins, 0 draws, 1 losses",
         "illegal 0, crash 0, hang 0, time 0",
         "illegal 0, crash 0, hang 0, time 0"},
    };
    for (const auto& c : cases) {
        process_result_t result = match(c.engine1, c.engine2, c.opening, c.extra);
        EXPECT_EQ(result.status, 0) << c.what << "\n" << result.err;
        EXPECT_EQ(lines_starting(result.out, "game "), c.games) << c.what << "\n" << result.out;
        std::vector<std::string> record = lines_starting(result.out, "one: ");
        ASSERT_EQ(record.size(), 1u) << c.what << "\n" << result.out;
        EXPECT_EQ(record[0].substr(0, 5 + c.record.size()), "one: " + c.record) << c.what;
        EXPECT_EQ(lines_starting(result.out, "faults of one: "),
                  std::vector<std::string>{"faults of one: " + c.faults1})
            << c.what;
        EXPECT_EQ(lines_starting(result.out, "faults of two: "),
                  std::vector<std::string>{"faults of two: " + c.faults2})
            << c.what;
    }
}

// A hung engine loses, is killed although it ignores SIGTERM and end of input, and the
// game ends within its clock plus the grace period.
TEST(RefereeMatch, HungEngineLosesAndIsKilled) {
    std::string dir = temp_dir();
    std::string pid_file = dir + "/hang.pid";
    double start = monotonic_seconds_for_test();
    process_result_t result = match(fake("play", "e2e4 e7e5"), fake("hang", "", pid_file), "startpos",
                                    {"--games", "1", "--tc", "0.3+0", "--grace", "0.3"});
    double elapsed = monotonic_seconds_for_test() - start;
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(lines_starting(result.out, "game "),
              std::vector<std::string>{"game 1: one vs two: 1-0 {Black hung (no bestmove)} 1 plies"});
    EXPECT_EQ(lines_starting(result.out, "faults of two: "),
              std::vector<std::string>{"faults of two: illegal 0, crash 0, hang 1, time 0"});
    EXPECT_LT(elapsed, 5.0);
    int pid = atoi(read_file(pid_file).c_str());
    ASSERT_GT(pid, 0) << "the hanging engine never got its go";
    errno = 0;
    EXPECT_EQ(kill(pid, 0), -1) << "process " << pid << " outlived the referee";
    EXPECT_EQ(errno, ESRCH);
}

// A fixed depth or node count is what each move is asked for, and the clocks stand
// still: a mover that takes longer than its whole clock still plays its game to the mate.
TEST(RefereeMatch, FixedDepthAndNodesAskForThemAndLeaveTheClocksAlone) {
    const struct {
        std::vector<std::string> flags;
        const char* go;
    } Cases[] = {
        {{"--depth", "3"}, "< go depth 3"},
        {{"--nodes", "1234"}, "< go nodes 1234"},
    };
    for (const auto& c : Cases) {
        std::vector<std::string> extra = {"--games", "1", "--tc", "0.1+0", "--log"};
        extra.insert(extra.end(), c.flags.begin(), c.flags.end());
        process_result_t result = match(fake("slow", FoolsMate, "0.25"), fake("play", FoolsMate), "startpos", extra);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(lines_starting(result.out, "game "),
                  std::vector<std::string>{"game 1: one vs two: 0-1 {Black mates} 4 plies"})
            << c.go;
        EXPECT_NE(result.err.find(c.go), std::string::npos) << c.go;
        EXPECT_EQ(result.err.find(" go wtime"), std::string::npos) << c.go;
    }
}

// Games played four at a time: every game reported once, the totals add up, and the
// PGN holds the games in order with SAN moves and the headers.
TEST(RefereeMatch, ConcurrentGamesAndPgn) {
    std::string dir = temp_dir();
    std::string pgn = dir + "/games.pgn";
    process_result_t result = match(fake("play", FoolsMate), fake("play", FoolsMate), "startpos",
                                    {"--games", "8", "--concurrency", "4", "--tc", "3+0.5", "--pgn", pgn});
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> games = lines_starting(result.out, "game ");
    ASSERT_EQ(games.size(), 8u) << result.out;
    std::vector<std::string> sorted(8);
    for (const std::string& line : games) {
        int number = atoi(line.c_str() + 5);
        ASSERT_TRUE(number >= 1 && number <= 8) << line;
        sorted[size_t(number - 1)] = line;
    }
    for (int i = 0; i < 8; i++) {
        std::string pair = i % 2 == 0 ? "one vs two" : "two vs one";
        EXPECT_EQ(sorted[size_t(i)], "game " + std::to_string(i + 1) + ": " + pair + ": 0-1 {Black mates} 4 plies");
    }
    EXPECT_EQ(lines_starting(result.out, "summary: "), std::vector<std::string>{"summary: 8 games, one vs two"});
    EXPECT_EQ(lines_starting(result.out, "one: "),
              std::vector<std::string>{"one: 4 wins, 0 draws, 4 losses, score 50.0%"});
    EXPECT_EQ(lines_starting(result.out, "elo difference of one: "),
              std::vector<std::string>{"elo difference of one: +0.0 +/- 296.6 (95%)"});

    std::string text = read_file(pgn);
    std::vector<std::string> rounds = lines_starting(text, "[Round ");
    ASSERT_EQ(rounds.size(), 8u);
    for (int i = 0; i < 8; i++) EXPECT_EQ(rounds[size_t(i)], "[Round \"" + std::to_string(i + 1) + "\"]");
    EXPECT_EQ(lines_starting(text, "[White ").front(), "[White \"one\"]");
    EXPECT_EQ(lines_starting(text, "[Black ").front(), "[Black \"two\"]");
    EXPECT_EQ(lines_starting(text, "[Result ").front(), "[Result \"0-1\"]");
    EXPECT_EQ(lines_starting(text, "[TimeControl ").front(), "[TimeControl \"3+0.5\"]");
    EXPECT_EQ(lines_starting(text, "[Termination ").front(), "[Termination \"normal\"]");
    EXPECT_TRUE(lines_starting(text, "[FEN ").empty());
    EXPECT_EQ(lines_starting(text, "1. ").front(), "1. f3 e5 2. g4 Qh4# {Black mates} 0-1");
}

// A game from a FEN carries FEN and SetUp; a forfeit names its termination.
TEST(RefereeMatch, PgnOfASetUpPositionAndOfAForfeit) {
    struct {
        std::string opening, engine1, engine2;
        std::vector<std::string> headers;  // expected among the header lines
        std::string moves;                 // the movetext line
    } cases[] = {
        {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1",
         fake("play", "e1d2"),
         fake("play", "e1d2"),
         {"[FEN \"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1\"]", "[SetUp \"1\"]", "[Result \"1/2-1/2\"]",
          "[Termination \"normal\"]"},
         "1. Kxd2 {insufficient material} 1/2-1/2"},
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1",
         fake("play", "e8d7 a1a7"),
         fake("play", "e8d7 a1a7"),
         {"[FEN \"4k3/8/8/8/8/8/8/R3K3 b - - 0 1\"]", "[Result \"1-0\"]"},
         "1... Kd7 2. Ra7+ {Black makes an illegal move (0000)} 1-0"},
        {"e2e4 c7c5",
         fake("play", "e2e4 c7c5 e1e3"),
         fake("play", "e2e4 c7c5"),
         {"[Result \"0-1\"]", "[Termination \"rules infraction\"]"},
         "1. e4 c5 {opening} {White makes an illegal move (e1e3)} 0-1"},
        {"startpos",
         fake("play", "e2e4"),
         fake("crash"),
         {"[Result \"1-0\"]", "[Termination \"abandoned\"]"},
         "1. e4 {Black crashed} 1-0"},
    };
    for (const auto& c : cases) {
        std::string pgn = temp_dir() + "/game.pgn";
        process_result_t result = match(c.engine1, c.engine2, c.opening, {"--games", "1", "--pgn", pgn});
        EXPECT_EQ(result.status, 0) << result.err;
        std::string text = read_file(pgn);
        for (const std::string& header : c.headers) {
            EXPECT_NE(text.find("\n" + header + "\n"), std::string::npos) << header << "\n" << text;
        }
        EXPECT_NE(text.find("\n\n" + c.moves), std::string::npos) << c.moves << "\n" << text;
    }
}

// Chess960: castling is sent and checked as the king taking its own rook, the PGN names
// the variant and its FEN carries the rooks' files; without --chess960 such a FEN is refused.
TEST(RefereeMatch, Chess960Game) {
    const std::string opening = "r3k2r/8/8/8/8/8/8/RK5R w HAha - 0 1";
    const std::string moves = "b1h1 e8a8 g1g2";
    std::string pgn = temp_dir() + "/game.pgn";
    process_result_t result =
        match(fake("play", moves), fake("play", moves), opening, {"--games", "1", "--pgn", pgn, "--chess960"});
    EXPECT_EQ(result.status, 0) << result.err;
    std::string text = read_file(pgn);
    for (const std::string& header :
         std::vector<std::string>{"[Variant \"Chess960\"]", "[FEN \"" + opening + "\"]", "[Result \"1-0\"]"}) {
        EXPECT_NE(text.find("\n" + header + "\n"), std::string::npos) << header << "\n" << text;
    }
    EXPECT_NE(text.find("\n\n1. O-O O-O-O 2. Kg2 {Black makes an illegal move (0000)} 1-0"), std::string::npos) << text;

    // The king's two-file step is no Chess960 castling text.
    result = match(fake("play", "b1g1"), fake("play", "b1g1"), opening, {"--games", "1", "--chess960"});
    EXPECT_EQ(lines_starting(result.out, "game 1: "),
              std::vector<std::string>{"game 1: one vs two: 0-1 {White makes an illegal move (b1g1)} 0 plies"});

    result = match(fake("play", moves), fake("play", moves), opening, {"--games", "1"});
    EXPECT_EQ(result.status, 2);
}

// The shipped Chess960 start positions: all 960, each once, every one a legal start.
TEST(RefereeOpenings, ShippedChess960FileHoldsEveryStartPosition) {
    rules_init();
    rules_set_chess960(true);
    std::vector<opening_t> openings;
    std::string error;
    bool ok = openings_read(VARN_REFEREE_OPENINGS960, &openings, &error);
    rules_set_chess960(false);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(openings.size(), 960u);
    std::vector<std::string> fens;
    for (const opening_t& opening : openings) {
        EXPECT_TRUE(opening.moves.empty());
        EXPECT_FALSE(opening.from_startpos);
        EXPECT_NE(opening.fen.find("/pppppppp/8/8/8/8/PPPPPPPP/"), std::string::npos) << opening.fen;
        fens.push_back(opening.fen);
    }
    std::sort(fens.begin(), fens.end());
    EXPECT_EQ(std::unique(fens.begin(), fens.end()), fens.end());
}

// Bad arguments and bad openings end with status 2 and a message before any game.
TEST(RefereeArguments, BadInputIsRefusedWithStatus2) {
    std::string dir = temp_dir();
    std::string engine = fake("play", "e2e4");
    struct {
        std::string openings;  // "" to leave the flag out
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"startpos\n", {"--engine1", engine}, "missing --engine2"},
        {"startpos\n", {"--engine1", engine, "--engine2", engine, "--bogus"}, "unknown argument \"--bogus\""},
        {"startpos\n", {"--engine1", engine, "--engine2", engine, "--tc", "fast"}, "bad value for --tc"},
        {"startpos\n", {"--engine1", engine, "--engine2", engine, "--games", "0"}, "bad value for --games"},
        {"startpos\n",
         {"--engine1", engine, "--engine2", engine, "--concurrency"},
         "missing value after --concurrency"},
        {"startpos\n", {"--engine1", "/nonexistent/engine", "--engine2", engine}, "cannot run engine 1"},
        {"# one good line, then a bad one\ne2e4 e7e5\ne2e4 e2e5\n",
         {"--engine1", engine, "--engine2", engine},
         ":3: illegal move \"e2e5\" at ply 2"},
        {"e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1 f7f6 e1g1\n",
         {"--engine1", engine, "--engine2", engine},
         ":1: illegal move \"e1g1\" at ply 11"},
        {"e2e4 e7e5 g1\n", {"--engine1", engine, "--engine2", engine}, ":1: not a coordinate move: \"g1\""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1\n",
         {"--engine1", engine, "--engine2", engine},
         ":1: bad FEN"},
        {"f2f3 e7e5 g2g4 d8h4\n", {"--engine1", engine, "--engine2", engine}, ":1: the game is already over"},
        {"# nothing\n\n", {"--engine1", engine, "--engine2", engine}, ": no openings"},
        {"startpos\n", {"--engine1", engine, "--engine2", engine, "--sprt", "5"}, "missing value after --sprt"},
        {"startpos\n", {"--engine1", engine, "--engine2", engine, "--sprt", "20", "0"}, "bad value for --sprt"},
        {"startpos\n", {"--engine1", engine, "--engine2", engine, "--sprt", "0", "x"}, "bad value for --sprt"},
        {"startpos\n",
         {"--engine1", engine, "--engine2", engine, "--sprt", "0", "20", "0.5", "0.05"},
         "bad value for --sprt"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--openings", write_file(dir, "openings.txt", c.openings)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        process_result_t result = process_run(VARN_REFEREE_BINARY, args, "", 30.0);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.message << "\n" << result.err;
        EXPECT_TRUE(lines_starting(result.out, "game ").empty()) << c.message;
    }
}

// The shipped openings file: at least 60 openings, every one of them legal (the
// referee's own check), and no two the same.
TEST(RefereeOpenings, ShippedFileIsLegalAndVaried) {
    rules_init();
    std::vector<opening_t> openings;
    std::string error;
    ASSERT_TRUE(openings_read(VARN_REFEREE_OPENINGS, &openings, &error)) << error;
    EXPECT_GE(openings.size(), 60u);
    std::vector<std::string> seen;
    for (const opening_t& opening : openings) {
        std::string text = opening.fen;
        for (const std::string& move : opening.moves) text += " " + move;
        for (const std::string& other : seen) EXPECT_NE(text, other) << "line " << opening.line;
        seen.push_back(text);
        if (opening.from_startpos) {
            EXPECT_GE(opening.moves.size(), 4u) << "line " << opening.line;
            EXPECT_LE(opening.moves.size(), 8u) << "line " << opening.line;
        }
    }
}

// SAN of the library's legal moves: disambiguation, captures, castling, promotion,
// en passant, check and mate.
TEST(RefereeRules, StandardAlgebraicNotation) {
    rules_init();
    struct {
        const char* fen;
        const char* move;
        const char* san;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5", "exd5"},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2", "d8h4", "Qh4#"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "a1d1", "Rd1"},  // the h1 rook is stopped by the king
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "a1d1", "Rad1"},
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "h1f1", "Rhf1"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
        {"4k3/8/8/8/8/2N1N3/8/2N1K3 w - - 0 1", "e3d5", "Ned5"},
        {"4k3/8/8/8/8/2N1N3/8/2N1K3 w - - 0 1", "c3d5", "Ncd5"},
        {"4k3/8/8/8/8/2N1N3/8/2N1K3 w - - 0 1", "c1d3", "Nd3"},
        {"7k/2N5/8/8/8/2N1N3/8/4K3 w - - 0 1", "c3d5", "Nc3d5"},
        {"7k/2N5/8/8/8/2N1N3/8/4K3 w - - 0 1", "c7d5", "N7d5"},
        {"7k/2N5/8/8/8/2N1N3/8/4K3 w - - 0 1", "e3d5", "Ned5"},
        {"3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7d8q", "cxd8=Q+"},
        {"3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7c8n", "c8=N"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8#"},
    };
    for (const auto& c : cases) {
        referee_position_t position;
        rules_set_fen(&position, c.fen);
        int move = rules_find_move(&position, c.move);
        ASSERT_NE(move, NoMove) << c.fen << " " << c.move;
        std::string before = rules_fen(&position);
        EXPECT_EQ(san_move(&position, move), c.san) << c.fen << " " << c.move;
        EXPECT_EQ(rules_fen(&position), before) << "san_move must leave the board as it was";
    }
}

// Move texts: only exact legal coordinate texts are found.
TEST(RefereeRules, OnlyExactLegalTextsAreMoves) {
    rules_init();
    referee_position_t position;
    rules_set_fen(&position, "4k3/2P5/8/8/8/8/8/R3K2R w K - 0 1");
    for (const char* text : {"c7c8q", "c7c8n", "e1g1", "a1a8", "e1d1"}) {
        EXPECT_NE(rules_find_move(&position, text), NoMove) << text;
    }
    for (const char* text :
         {"c7c8", "c7c8k", "e1c1", "0000", "(none)", "", "a1a9", "e2e4", "E1D1", "c7c8q ", "e1g1x"}) {
        EXPECT_EQ(rules_find_move(&position, text), NoMove) << text;
    }
    EXPECT_EQ(rules_legal_moves(&position).size(), 29u);  // as "varn-tool divide 1" counts them
}

// Dead positions: lone kings, a single minor, bishops all on one colour; not with
// a pawn, a rook, two knights or bishops on both colours.
TEST(RefereeRules, InsufficientMaterial) {
    rules_init();
    struct {
        const char* fen;
        bool dead;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/4KB2 b - - 0 1", true},
        {"2b1k3/8/8/8/8/8/8/4KB2 w - - 0 1", true},  // c8 and f1: both light squares
        {"3bk3/8/8/8/8/8/8/4KB2 w - - 0 1", false},  // d8 dark, f1 light
        {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false},
        {"4kn2/8/8/8/8/8/8/4KB2 w - - 0 1", false},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        referee_position_t position;
        rules_set_fen(&position, c.fen);
        EXPECT_EQ(rules_insufficient_material(position.board.get()), c.dead) << c.fen;
        EXPECT_EQ(rules_game_end(&position) == EndInsufficient, c.dead) << c.fen;
    }
}

// Elo and its 95% margin from the trinomial per-game variance (values worked out by hand
// from the formula in stats.cpp).
TEST(RefereeStats, EloAndMargin) {
    struct {
        int wins, draws, losses;
        double score, elo, margin;
        const char* text;
    } cases[] = {
        {60, 20, 20, 0.70, 147.1907, 66.0134, "+147.2 +/- 66.0"},
        {10, 80, 10, 0.50, 0.0, 30.5319, "+0.0 +/- 30.5"},
        {45, 30, 25, 0.60, 70.4365, 58.2311, "+70.4 +/- 58.2"},
        {25, 30, 45, 0.40, -70.4365, 58.2311, "-70.4 +/- 58.2"},
        {0, 10, 0, 0.50, 0.0, 0.0, "+0.0 +/- 0.0"},
    };
    for (const auto& c : cases) {
        elo_estimate_t estimate = elo_estimate(c.wins, c.draws, c.losses);
        EXPECT_EQ(estimate.games, c.wins + c.draws + c.losses);
        EXPECT_NEAR(estimate.score, c.score, 1e-12);
        EXPECT_NEAR(estimate.elo, c.elo, 1e-3);
        EXPECT_NEAR(estimate.margin, c.margin, 1e-3);
        EXPECT_EQ(elo_text(estimate), c.text);
    }
    EXPECT_EQ(elo_text(elo_estimate(3, 1, 0)), "+338.0 +/- inf");
    EXPECT_EQ(elo_text(elo_estimate(4, 0, 0)), "+inf +/- inf");
    EXPECT_EQ(elo_text(elo_estimate(0, 0, 2)), "-inf +/- inf");
    EXPECT_EQ(elo_text(elo_estimate(0, 0, 0)), "n/a");
}

// The sequential test's arithmetic, worked out by hand from
//     LLR = N (s1 - s0) (2 m - s0 - s1) / (2 v),  s(e) = 1 / (1 + 10^(-e/400)).
// For the 60 pairs [3 10 25 15 7]: m = 33.25 / 60 = 0.554167, v = 0.0647743, and with
// elo0 0, elo1 20: s0 = 0.5, s1 = 0.528751, so LLR = 60 * 0.028751 * 0.079583 / 0.129549.
TEST(RefereeSprt, LikelihoodRatioAndBounds) {
    EXPECT_NEAR(sprt_score_of_elo(0.0), 0.5, 1e-12);
    EXPECT_NEAR(sprt_score_of_elo(20.0), 0.5287506, 1e-7);
    EXPECT_NEAR(sprt_score_of_elo(-100.0), 0.3599350, 1e-7);

    struct {
        int pairs[5];
        double elo0, elo1, llr;
    } pair_cases[] = {
        {{3, 10, 25, 15, 7}, 0.0, 20.0, 1.0597024},  {{3, 10, 25, 15, 7}, -5.0, 5.0, 0.7220152},
        {{7, 15, 25, 10, 3}, 0.0, 20.0, -1.8253716},  // the mirror: 0.445833 per game
        {{0, 0, 1, 0, 1}, 0.0, 100.0, 0.8066287},     // one even pair and one won pair
        {{0, 0, 5, 0, 0}, 0.0, 20.0, 0.0},            // no variance: no evidence either way
        {{0, 0, 0, 0, 0}, 0.0, 20.0, 0.0},
    };
    for (const auto& c : pair_cases) {
        EXPECT_NEAR(sprt_llr_pairs(c.pairs, c.elo0, c.elo1), c.llr, 1e-6)
            << c.pairs[0] << " " << c.pairs[1] << " " << c.pairs[2] << " " << c.pairs[3] << " " << c.pairs[4];
    }
    // 90 games, 30 wins, 40 draws, 20 losses: m = 0.555556, v = 0.135802.
    EXPECT_NEAR(sprt_llr_games(30, 40, 20, 0.0, 20.0), 0.7846400, 1e-6);
    EXPECT_NEAR(sprt_llr_games(20, 40, 30, 0.0, 20.0), -1.3324470, 1e-6);

    double lower, upper;
    sprt_bounds(0.05, 0.05, &lower, &upper);
    EXPECT_NEAR(lower, -2.9444390, 1e-6);
    EXPECT_NEAR(upper, 2.9444390, 1e-6);
    sprt_bounds(0.1, 0.2, &lower, &upper);
    EXPECT_NEAR(lower, -1.5040774, 1e-6);
    EXPECT_NEAR(upper, 2.0794415, 1e-6);
    EXPECT_EQ(sprt_decide(2.0795, lower, upper), SprtAcceptH1);
    EXPECT_EQ(sprt_decide(2.07, lower, upper), SprtContinue);
    EXPECT_EQ(sprt_decide(-1.5041, lower, upper), SprtAcceptH0);
    EXPECT_EQ(sprt_decide(-1.50, lower, upper), SprtContinue);
}

// A match under --sprt stops at the first pair whose ratio crosses a bound. The openings
// alternate a position where Black mates at once (each engine mates as Black: the pair
// is even) with one where White mates at once, which only the "strong" fake knows (the
// other plays 0000 and loses both games). With elo0 0 and elo1 100 the ratio after each
// pair is, by the formula above:
//   strong engine 1: 0, 0.807, 0.731, 1.613, 1.517, 2.420, 2.310, 3.227 -> H1 after 16 games
//   weak engine 1:   0, -1.434, -1.790, -2.869, -3.152                  -> H0 after 10 games
// and with alpha = beta = 0.2 (bounds +-1.386) after 8 and 4 games.
TEST(RefereeSprt, MatchStopsWhenABoundIsCrossed) {
    const std::string strong = fake("play", "f2f3 e7e5 g2g4 d8h4 - - h5f7");
    const std::string weak = fake("play", "f2f3 e7e5 g2g4 d8h4");
    const std::string openings = "f2f3 e7e5 g2g4\ne2e4 e7e5 f1c4 b8c6 d1h5 g8f6";
    struct {
        std::string engine1, engine2;
        std::vector<std::string> sprt;
        int games;
        std::string last_line;
    } cases[] = {
        {strong,
         weak,
         {"0", "100"},
         16,
         "sprt: 16 games, 8 pairs [0 0 4 0 4]: LLR 3.23 (-2.94, 2.94) elo0 0 elo1 100: H1 accepted"},
        {weak,
         strong,
         {"0", "100"},
         10,
         "sprt: 10 games, 5 pairs [2 0 3 0 0]: LLR -3.15 (-2.94, 2.94) elo0 0 elo1 100: H0 accepted"},
        {strong,
         weak,
         {"0", "100", "0.2", "0.2"},
         8,
         "sprt: 8 games, 4 pairs [0 0 2 0 2]: LLR 1.61 (-1.39, 1.39) elo0 0 elo1 100: H1 accepted"},
        {weak,
         strong,
         {"0", "100", "0.2", "0.2"},
         4,
         "sprt: 4 games, 2 pairs [1 0 1 0 0]: LLR -1.43 (-1.39, 1.39) elo0 0 elo1 100: H0 accepted"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> extra = {"--games", "40", "--tc", "5+0", "--sprt"};
        extra.insert(extra.end(), c.sprt.begin(), c.sprt.end());
        process_result_t result = match(c.engine1, c.engine2, openings, extra);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(lines_starting(result.out, "game ").size(), size_t(c.games)) << result.out;
        EXPECT_EQ(lines_starting(result.out, "summary: "),
                  std::vector<std::string>{"summary: " + std::to_string(c.games) + " games, one vs two"});
        std::vector<std::string> sprt = lines_starting(result.out, "sprt: ");
        ASSERT_FALSE(sprt.empty()) << result.out;
        EXPECT_EQ(sprt.back(), c.last_line) << result.out;
        EXPECT_EQ(lines_starting(result.out, "sprt decided after "),
                  std::vector<std::string>{"sprt decided after " + std::to_string(c.games) + " games"});
        // A progress line after every tenth game and the decision: games 10 (when the
        // match gets that far), the decision, and the summary's copy of it.
        const size_t expected = c.games > 10 ? 3 : 2;
        EXPECT_EQ(sprt.size(), expected) << result.out;
    }

    // Without a decision the match plays its --games and says it goes on.
    process_result_t result = match(fake("play", "f2f3 e7e5 g2g4 d8h4"), fake("play", "f2f3 e7e5 g2g4 d8h4"),
                                    "f2f3 e7e5 g2g4", {"--games", "20", "--tc", "5+0", "--sprt", "0", "20"});
    EXPECT_EQ(lines_starting(result.out, "game ").size(), 20u) << result.out;
    EXPECT_EQ(lines_starting(result.out, "sprt: "),
              (std::vector<std::string>{
                  "sprt: 10 games, 5 pairs [0 0 5 0 0]: LLR 0.00 (-2.94, 2.94) elo0 0 elo1 20: continue",
                  "sprt: 20 games, 10 pairs [0 0 10 0 0]: LLR 0.00 (-2.94, 2.94) elo0 0 elo1 20: continue",
                  "sprt: 20 games, 10 pairs [0 0 10 0 0]: LLR 0.00 (-2.94, 2.94) elo0 0 elo1 20: continue"}));
    EXPECT_TRUE(lines_starting(result.out, "sprt decided").empty());
}

// Time controls and the go line.
TEST(RefereeClock, TimeControlAndGoLine) {
    struct {
        const char* text;
        bool ok;
        double base_ms, inc_ms;
        const char* pgn;
    } cases[] = {
        {"10+0.1", true, 10000, 100, "10+0.1"},
        {"60", true, 60000, 0, "60+0"},
        {"1:30+1", true, 90000, 1000, "90+1"},
        {"0.5+0.05", true, 500, 50, "0.5+0.05"},
        {"0+1", false, 0, 0, ""},
        {"ten", false, 0, 0, ""},
        {"10+", false, 0, 0, ""},
        {"-5+1", false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        time_control_t tc;
        EXPECT_EQ(tc_parse(c.text, &tc), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_DOUBLE_EQ(tc.base_ms, c.base_ms) << c.text;
        EXPECT_DOUBLE_EQ(tc.inc_ms, c.inc_ms) << c.text;
        EXPECT_EQ(tc_pgn(tc), c.pgn);
    }
    time_control_t tc;
    ASSERT_TRUE(tc_parse("10+0.1", &tc));
    EXPECT_EQ(tc_go_line(tc, 9876.9, -3.0), "go wtime 9876 btime 0 winc 100 binc 100");
}

// The process ids a hanging fake engine wrote, one a line.
std::vector<int> pids_in(const std::string& path) {
    std::vector<int> pids;
    const std::string text = read_file(path);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        int pid = atoi(text.substr(pos, end - pos).c_str());
        if (pid > 0) pids.push_back(pid);
        pos = end + 1;
    }
    return pids;
}

// Stopped by SIGTERM or SIGINT, the referee starts no more games, ends the engines of the
// games under way (even one that ignores SIGTERM itself), reports those games as
// unfinished (no result, no fault, not counted; "*" in the PGN), prints the summary of the
// finished ones and exits at once with 128 + the signal's number. The finished games are in
// the PGN and the positions file, the unfinished ones only in the PGN. In the first case
// game 1 is played out (the "later" fake plays the first time it is started) and game 2
// hangs; in the others, three (two) games at once all hang.
TEST(RefereeMatch, StopSignalEndsTheMatchCleanly) {
    struct {
        int sig;
        const char* name;
        int concurrency;
        int hung;  // engines hanging in games under way when the signal comes
        std::vector<std::string> games, tail;
    } cases[] = {
        {SIGTERM,
         "SIGTERM",
         1,
         1,
         {"game 1: one vs two: 0-1 {Black mates} 4 plies",
          "game 2: two vs one: * {unfinished: the referee was stopped by SIGTERM} 0 plies"},
         {"summary: 1 games, one vs two", "one: 0 wins, 0 draws, 1 losses, score 0.0%",
          "elo difference of one: -inf +/- inf (95%)", "faults of one: illegal 0, crash 0, hang 0, time 0",
          "faults of two: illegal 0, crash 0, hang 0, time 0",
          "sprt: 1 games, 0 pairs [0 0 0 0 0]: LLR 0.00 (-2.94, 2.94) elo0 0 elo1 50: continue",
          "stopped by SIGTERM: 1 unfinished game not counted"}},
        {SIGINT,
         "SIGINT",
         3,
         3,
         {"game 1: one vs two: * {unfinished: the referee was stopped by SIGINT} 1 plies",
          "game 2: two vs one: * {unfinished: the referee was stopped by SIGINT} 0 plies",
          "game 3: one vs two: * {unfinished: the referee was stopped by SIGINT} 1 plies"},
         {"summary: 0 games, one vs two", "one: 0 wins, 0 draws, 0 losses, score 0.0%",
          "elo difference of one: n/a (95%)", "faults of one: illegal 0, crash 0, hang 0, time 0",
          "faults of two: illegal 0, crash 0, hang 0, time 0",
          "sprt: 0 games, 0 pairs [0 0 0 0 0]: LLR 0.00 (-2.94, 2.94) elo0 0 elo1 50: continue",
          "stopped by SIGINT: 3 unfinished games not counted"}},
        {SIGHUP,
         "SIGHUP",
         2,
         2,
         {"game 1: one vs two: * {unfinished: the referee was stopped by SIGHUP} 1 plies",
          "game 2: two vs one: * {unfinished: the referee was stopped by SIGHUP} 0 plies"},
         {"summary: 0 games, one vs two", "one: 0 wins, 0 draws, 0 losses, score 0.0%",
          "elo difference of one: n/a (95%)", "faults of one: illegal 0, crash 0, hang 0, time 0",
          "faults of two: illegal 0, crash 0, hang 0, time 0",
          "sprt: 0 games, 0 pairs [0 0 0 0 0]: LLR 0.00 (-2.94, 2.94) elo0 0 elo1 50: continue",
          "stopped by SIGHUP: 2 unfinished games not counted"}},
    };
    for (const auto& c : cases) {
        std::string dir = temp_dir();
        std::string marker = dir + "/played";
        std::string pid_file = marker + ".pids";
        // The second case's engine finds its marker already there and hangs in every game.
        if (c.sig != SIGTERM) write_file(dir, "played", "");
        std::string openings = write_file(dir, "openings.txt", "startpos\n");
        std::string pgn = dir + "/games.pgn";
        std::string positions = dir + "/games.positions";
        engine_process_t referee;
        ASSERT_TRUE(process_start(&referee, VARN_REFEREE_BINARY,
                                  {"--engine1",
                                   fake("play", FoolsMate),
                                   "--engine2",
                                   fake("later", FoolsMate, marker),
                                   "--name1",
                                   "one",
                                   "--name2",
                                   "two",
                                   "--openings",
                                   openings,
                                   "--games",
                                   "8",
                                   "--concurrency",
                                   std::to_string(c.concurrency),
                                   "--tc",
                                   "100+0",
                                   "--pgn",
                                   pgn,
                                   "--positions",
                                   positions,
                                   "--sprt",
                                   "0",
                                   "50"}));
        std::vector<int> pids;
        for (int wait = 0; wait < 500 && int(pids.size()) < c.hung; wait++) {
            usleep(10000);
            pids = pids_in(pid_file);
        }
        ASSERT_EQ(int(pids.size()), c.hung) << c.name << ": the hanging engines never got their go";
        usleep(100000);  // let them become processes that ignore SIGTERM
        for (int pid : pids) EXPECT_EQ(kill(pid, 0), 0) << c.name << ": an engine should still run before the signal";
        const double start = monotonic_seconds_for_test();
        kill(referee.pid, c.sig);
        const std::string out = process_read_all(&referee, 10.0);
        int wait_status = 0;
        ASSERT_TRUE(process_wait_status(&referee, 10.0, &wait_status)) << c.name << ": the referee did not end";
        const double elapsed = monotonic_seconds_for_test() - start;
        process_stop(&referee);
        EXPECT_LT(elapsed, 3.0) << c.name;
        ASSERT_TRUE(WIFEXITED(wait_status)) << c.name << ": the referee died of a signal";
        EXPECT_EQ(WEXITSTATUS(wait_status), 128 + c.sig) << c.name;

        std::vector<std::string> games = lines_starting(out, "game ");
        std::sort(games.begin(), games.end());  // the games under way end in any order
        EXPECT_EQ(games, c.games) << c.name << "\n" << out;
        const size_t summary = out.find("summary: ");
        ASSERT_NE(summary, std::string::npos) << out;
        std::vector<std::string> tail = lines_starting(out.substr(summary), "");
        EXPECT_EQ(tail, c.tail) << c.name << "\n" << out;

        // Every game reported is in the PGN, in order, the unfinished ones without a result.
        const std::string text = read_file(pgn);
        EXPECT_EQ(lines_starting(text, "[Round ").size(), c.games.size()) << text;
        EXPECT_EQ(lines_starting(text, "[Result \"*\"]").size(), size_t(c.hung)) << text;
        EXPECT_EQ(lines_starting(text, "[Termination \"unterminated\"]").size(), size_t(c.hung)) << text;
        // The positions of the fool's mate (after each of its four plies), when it was played.
        const std::string fens = read_file(positions);
        EXPECT_EQ(lines_starting(fens, "").size(), c.sig == SIGTERM ? 4u : 0u) << c.name << "\n" << fens;
        EXPECT_EQ(fens.find(" | 0.5"), std::string::npos) << fens;

        for (int pid : pids) {
            errno = 0;
            EXPECT_EQ(kill(pid, 0), -1) << c.name << ": process " << pid << " outlived the referee";
            EXPECT_EQ(errno, ESRCH);
        }
    }
}

// An engine that dies of SIGTERM just before the referee gets its own (a signal to the
// whole session reaches both, in either order) leaves its game unfinished, not crashed;
// an engine killed alone, with no stop following, has crashed, and the reason names the
// signal.
TEST(RefereeMatch, EngineKilledWithTheRefereeIsNoCrash) {
    struct {
        bool stop_referee;
        int status;
        std::string game, faults2, last;
    } cases[] = {
        {true, 128 + SIGTERM, "game 1: one vs two: * {unfinished: the referee was stopped by SIGTERM} 1 plies",
         "faults of two: illegal 0, crash 0, hang 0, time 0", "stopped by SIGTERM: 1 unfinished game not counted"},
        {false, 0, "game 1: one vs two: 1-0 {Black crashed (killed by SIGTERM)} 1 plies",
         "faults of two: illegal 0, crash 1, hang 0, time 0", "faults of two: illegal 0, crash 1, hang 0, time 0"},
    };
    for (const auto& c : cases) {
        const std::string dir = temp_dir();
        const std::string pid_file = dir + "/mortal.pid";
        const std::string openings = write_file(dir, "openings.txt", "startpos\n");
        engine_process_t referee;
        ASSERT_TRUE(
            process_start(&referee, VARN_REFEREE_BINARY,
                          {"--engine1", fake("play", FoolsMate), "--engine2", fake("mortal", "", pid_file), "--name1",
                           "one", "--name2", "two", "--openings", openings, "--games", "1", "--tc", "100+0"}));
        std::vector<int> pids;
        for (int wait = 0; wait < 500 && pids.empty(); wait++) {
            usleep(10000);
            pids = pids_in(pid_file);
        }
        ASSERT_EQ(pids.size(), 1u) << "the engine never got its go";
        usleep(100000);  // let it become the sleeping process
        const double start = monotonic_seconds_for_test();
        kill(pids[0], SIGTERM);
        if (c.stop_referee) {
            usleep(100000);  // the referee has seen the engine's output close by now
            kill(referee.pid, SIGTERM);
        }
        const std::string out = process_read_all(&referee, 10.0);
        int wait_status = 0;
        ASSERT_TRUE(process_wait_status(&referee, 10.0, &wait_status)) << "the referee did not end";
        process_stop(&referee);
        EXPECT_LT(monotonic_seconds_for_test() - start, 5.0);
        ASSERT_TRUE(WIFEXITED(wait_status)) << out;
        EXPECT_EQ(WEXITSTATUS(wait_status), c.status) << out;
        EXPECT_EQ(lines_starting(out, "game "), std::vector<std::string>{c.game}) << out;
        EXPECT_EQ(lines_starting(out, "faults of two: "), std::vector<std::string>{c.faults2}) << out;
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(lines_starting(out, "").back(), c.last) << out;
    }
}

// The progress line every --progress games (10 by default): engine 1's wins, draws,
// losses, score and Elo with its margin (as the statistics module computes them) and both
// engines' faults, then under --sprt the test's line. The openings alternate a position
// where Black mates at once, which both fakes know (an even pair), with one where White
// mates at once, which only engine 2 knows: engine 1 plays 0000 there as White (an illegal
// move) and is mated as Black.
TEST(RefereeMatch, ProgressLinesGiveScoreEloAndFaults) {
    const std::string weak = fake("play", "f2f3 e7e5 g2g4 d8h4");
    const std::string strong = fake("play", "f2f3 e7e5 g2g4 d8h4 - - h5f7");
    const std::string openings = "f2f3 e7e5 g2g4\ne2e4 e7e5 f1c4 b8c6 d1h5 g8f6";
    // After 2k games: the even pairs and the lost pairs so far.
    auto line = [](int games) {
        const int even = (games / 2 + 1) / 2, lost = games / 4;
        const int wins = even, losses = even + 2 * lost;
        char score[32];
        snprintf(score, sizeof(score), "%.1f%%", 100.0 * wins / games);
        return "progress: " + std::to_string(games) + " games, one: " + std::to_string(wins) + " wins, 0 draws, " +
               std::to_string(losses) + " losses, score " + score + ", elo " + elo_text(elo_estimate(wins, 0, losses)) +
               " (95%); faults of one: illegal " + std::to_string(lost) +
               ", crash 0, hang 0, time 0; faults of two: illegal 0, crash 0, hang 0, time 0";
    };
    struct {
        std::vector<std::string> flags;
        std::vector<std::string> progress;
        size_t sprt_lines;
    } cases[] = {
        {{}, {line(10), line(20)}, 0},
        {{"--progress", "4"}, {line(4), line(8), line(12), line(16), line(20)}, 0},
        {{"--progress", "0"}, {}, 0},
        {{"--sprt", "-1", "1"}, {line(10), line(20)}, 3},
    };
    for (const auto& c : cases) {
        std::vector<std::string> extra = {"--games", "20", "--tc", "5+0"};
        extra.insert(extra.end(), c.flags.begin(), c.flags.end());
        process_result_t result = match(weak, strong, openings, extra);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(lines_starting(result.out, "progress: "), c.progress) << result.out;
        std::vector<std::string> sprt = lines_starting(result.out, "sprt: ");
        EXPECT_EQ(sprt.size(), c.sprt_lines) << result.out;
        for (size_t i = 0; i + 1 < sprt.size(); i++) {
            // Each progress line is followed at once by the test's line of the same games.
            const std::string games = c.progress[i].substr(10, c.progress[i].find(" games") - 10);
            EXPECT_EQ(sprt[i].substr(0, 6 + games.size() + 6), "sprt: " + games + " games") << sprt[i];
            EXPECT_NE(result.out.find(c.progress[i] + "\n" + sprt[i] + "\n"), std::string::npos) << result.out;
        }
        EXPECT_EQ(lines_starting(result.out, "one: "),
                  std::vector<std::string>{"one: 5 wins, 0 draws, 15 losses, score 25.0%"});
        EXPECT_EQ(lines_starting(result.out, "elo difference of one: "),
                  std::vector<std::string>{"elo difference of one: " + elo_text(elo_estimate(5, 0, 15)) + " (95%)"});
    }
}

// The openings' order: file order by default, a shuffle by --seed with --openings-order
// random (the same for the same seed, another for another seed), and --openings-start to
// begin further on. Each opening has its own length and --max-plies 1 ends every game at
// once after it, so a game's ply count names its opening.
TEST(RefereeMatch, OpeningsOrderAndStart) {
    const std::string openings = "e2e4\ne2e4 e7e5\ne2e4 e7e5 g1f3\ne2e4 e7e5 g1f3 b8c6\ne2e4 e7e5 g1f3 b8c6 f1b5";
    const int count = 5;
    auto plies_of = [](const process_result_t& result) {
        std::vector<int> plies;
        for (const std::string& game : lines_starting(result.out, "game ")) {
            plies.push_back(atoi(game.substr(game.rfind("} ") + 2).c_str()));
        }
        return plies;
    };
    auto expected = [&](const std::vector<int>& order, int start) {
        std::vector<int> plies;
        for (int game = 0; game < 2 * count; game++) plies.push_back(order[size_t((game / 2 + start) % count)] + 1);
        return plies;
    };
    const std::vector<int> file_order = openings_order(count, false, 0);
    EXPECT_EQ(file_order, (std::vector<int>{0, 1, 2, 3, 4}));
    struct {
        std::vector<std::string> flags;
        std::vector<int> order;
        int start;
        std::string first_line;
    } cases[] = {
        {{}, file_order, 0, "file order, from place 0"},
        {{"--openings-start", "3"}, file_order, 3, "file order, from place 3"},
        {{"--openings-start", "8"}, file_order, 3, "file order, from place 3"},
        {{"--openings-order", "random", "--seed", "7"}, openings_order(count, true, 7), 0, "random order (seed 7)"},
        {{"--openings-order", "random", "--seed", "8", "--openings-start", "1"},
         openings_order(count, true, 8),
         1,
         "random order (seed 8), from place 1"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> extra = {"--games", std::to_string(2 * count), "--max-plies", "1"};
        extra.insert(extra.end(), c.flags.begin(), c.flags.end());
        process_result_t result = match(fake("play"), fake("play"), openings, extra);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(plies_of(result), expected(c.order, c.start)) << result.out;
        std::vector<std::string> first = lines_starting(result.out, "openings: 5 from ");
        ASSERT_EQ(first.size(), 1u) << result.out;
        EXPECT_NE(first[0].find(c.first_line), std::string::npos) << first[0];
    }

    // A shuffle is a permutation, the same for a seed, and seeds differ.
    for (int n : {1, 2, 7, 85, 5000}) {
        for (uint64_t seed : {0ull, 1ull, 2ull, 123456789ull}) {
            std::vector<int> order = openings_order(n, true, seed);
            EXPECT_EQ(order, openings_order(n, true, seed));
            std::sort(order.begin(), order.end());
            EXPECT_EQ(order, openings_order(n, false, seed)) << n << " " << seed;
        }
    }
    EXPECT_NE(openings_order(85, true, 1), openings_order(85, true, 2));
    EXPECT_NE(openings_order(85, true, 1), openings_order(85, false, 1));
}

// The MultiPV lines of an engine's report: index, first move, score and depth of each
// line with an exact score; bounds, free text and lines without a pv are no such lines.
TEST(RefereeUci, MultiPvLines) {
    struct {
        const char* line;
        bool ok;
        int index, score, depth;
        const char* move;
    } cases[] = {
        {"info multipv 2 depth 7 seldepth 9 score cp -31 time 4 nodes 100 pv e7e5 g1f3", true, 2, -31, 7, "e7e5"},
        {"info depth 5 seldepth 8 score cp 12 nodes 9 pv e2e4", true, 1, 12, 5, "e2e4"},
        {"info multipv 3 depth 9 score mate -2 pv a1a2 b1b2", true, 3, -UciMateScore, 9, "a1a2"},
        {"info multipv 1 depth 4 score mate 3 pv h5f7", true, 1, UciMateScore, 4, "h5f7"},
        {"info multipv 1 depth 5 score cp 12 lowerbound pv e2e4", false, 0, 0, 0, ""},
        {"info multipv 1 depth 5 score cp 12 upperbound pv e2e4", false, 0, 0, 0, ""},
        {"info depth 5 nodes 100 pv e2e4", false, 0, 0, 0, ""},
        {"info multipv 1 depth 5 score cp 12", false, 0, 0, 0, ""},
        {"info string multipv 1 score cp 3 pv e2e4", false, 0, 0, 0, ""},
        {"bestmove e2e4", false, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        int index = 0;
        uci_pv_line_t line;
        ASSERT_EQ(uci_parse_pv_line(c.line, &index, &line), c.ok) << c.line;
        if (!c.ok) continue;
        EXPECT_EQ(index, c.index) << c.line;
        EXPECT_EQ(line.score, c.score) << c.line;
        EXPECT_EQ(line.depth, c.depth) << c.line;
        EXPECT_EQ(line.move, c.move) << c.line;
    }
}

// A walk's draw: the best line and the lines within the window of it, each weighted
// 2^(-behind / halving); a line further behind never, a move on two indices once.
TEST(RefereeWalk, MovesAreDrawnByTheirDistanceFromTheBest) {
    struct {
        int behind;
        double weight;
    } weights[] = {{-5, 1.0}, {0, 1.0}, {10, 0.70710678}, {20, 0.5}, {40, 0.25}, {41, 0.0}, {300, 0.0}};
    for (const auto& w : weights) EXPECT_NEAR(walk_weight(w.behind, 40, 20.0), w.weight, 1e-6) << w.behind;

    auto pv = [](const char* move, int score) {
        uci_pv_line_t line;
        line.move = move;
        line.score = score;
        return line;
    };
    // The best is not the first index (lines of two depths), a move stands twice, one line
    // is missing and one is out of the window.
    const std::vector<uci_pv_line_t> lines = {pv("e2e4", 30),  pv("d2d4", 50), pv("e2e4", 45),
                                              uci_pv_line_t(), pv("g1f3", 10), pv("h2h4", 9)};
    // Weights: e2e4 2^(-1), d2d4 1, g1f3 2^(-2), h2h4 0 (41 behind).
    const double expected[6] = {0.5 / 1.75, 1.0 / 1.75, 0.0, 0.0, 0.25 / 1.75, 0.0};
    int drawn[6] = {};
    rng_t rng = rng_make(42);
    const int draws = 20000;
    for (int i = 0; i < draws; i++) {
        const int chosen = walk_choose(lines, 40, 20.0, &rng);
        ASSERT_GE(chosen, 0);
        ASSERT_LT(chosen, 6);
        drawn[chosen]++;
    }
    for (int i = 0; i < 6; i++) {
        EXPECT_NEAR(double(drawn[i]) / draws, expected[i], 0.015) << "line " << i;
        if (expected[i] == 0.0) {
            EXPECT_EQ(drawn[i], 0) << "line " << i;
        }
    }
    EXPECT_EQ(walk_choose({}, 40, 20.0, &rng), -1);
    EXPECT_EQ(walk_choose({uci_pv_line_t()}, 40, 20.0, &rng), -1);
}

// Random lines are legal, of the length asked for, and the same for the same candidate;
// the key of a position leaves out the move counters.
TEST(RefereeWalk, RandomLinesAndPositionKeys) {
    rules_init();
    for (int index = 0; index < 50; index++) {
        std::vector<std::string> moves[2];
        for (int run = 0; run < 2; run++) {
            rng_t rng = walk_rng(9, WalkRandom, index);
            referee_position_t position;
            rules_set_fen(&position, StartFen);
            if (!walk_random_moves(&position, 6, &rng, &moves[run])) {
                EXPECT_NE(rules_game_end(&position), EndNone) << index;
                continue;
            }
            EXPECT_EQ(moves[run].size(), 6u);
        }
        EXPECT_EQ(moves[0], moves[1]) << index;
        referee_position_t replay;
        rules_set_fen(&replay, StartFen);
        for (const std::string& move : moves[0]) {
            const int found = rules_find_move(&replay, move);
            ASSERT_NE(found, NoMove) << move;
            ASSERT_TRUE(rules_play(&replay, found));
        }
    }
    referee_position_t one, other;
    rules_set_fen(&one, StartFen);
    rules_set_fen(&other, StartFen);
    for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"})
        ASSERT_TRUE(rules_play(&one, rules_find_move(&one, move)));
    EXPECT_EQ(walk_position_key(&one), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(walk_position_key(&one), walk_position_key(&other));
    EXPECT_NE(walk_rng(1, WalkEngine, 0).state, walk_rng(1, WalkRandom, 0).state);
    EXPECT_NE(walk_rng(1, WalkEngine, 0).state, walk_rng(1, WalkEngine, 1).state);
    EXPECT_NE(walk_rng(1, WalkEngine, 0).state, walk_rng(2, WalkEngine, 0).state);
}

// The kind and White's score that varn-openings writes after each line ("# walk +12").
struct made_line_t {
    std::string kind;
    int score = 0;
};
bool made_line_parse(const std::string& text, made_line_t* line) {
    const size_t hash = text.find(" # ");
    if (hash == std::string::npos) return false;
    char kind[16] = {};
    int score = 0;
    if (sscanf(text.c_str() + hash + 3, "%15s %d", kind, &score) != 2) return false;
    line->kind = kind;
    line->score = score;
    return true;
}

// Checks an openings file of varn-openings: the referee reads every line, each has its
// kind and score, the plies and scores are within the kind's limits, and no two lines end
// in the same position. Returns the lines of each kind.
void check_made_openings(const std::string& path, int* walks, int* randoms, int keep_walk, int keep_random) {
    rules_init();
    std::vector<opening_t> openings;
    std::string error;
    ASSERT_TRUE(openings_read(path, &openings, &error)) << error;
    std::vector<std::string> texts;
    {
        const std::string text = read_file(path);
        for (const std::string& line : lines_starting(text, "")) {
            if (!line.empty() && line[0] != '#') texts.push_back(line);
        }
    }
    ASSERT_EQ(texts.size(), openings.size());
    *walks = *randoms = 0;
    std::vector<std::string> keys;
    for (size_t i = 0; i < openings.size(); i++) {
        const opening_t& opening = openings[i];
        made_line_t made;
        ASSERT_TRUE(made_line_parse(texts[i], &made)) << texts[i];
        EXPECT_TRUE(opening.from_startpos) << texts[i];
        const int plies = int(opening.moves.size());
        if (made.kind == "walk") {
            (*walks)++;
            EXPECT_GE(plies, 8) << texts[i];
            EXPECT_LE(plies, 14) << texts[i];
            EXPECT_LE(std::abs(made.score), keep_walk) << texts[i];
        } else {
            EXPECT_EQ(made.kind, "random") << texts[i];
            (*randoms)++;
            EXPECT_GE(plies, 4) << texts[i];
            EXPECT_LE(plies, 6) << texts[i];
            EXPECT_LE(std::abs(made.score), keep_random) << texts[i];
        }
        referee_position_t position;
        rules_set_fen(&position, StartFen);
        for (const std::string& move : opening.moves)
            ASSERT_TRUE(rules_play(&position, rules_find_move(&position, move)));
        keys.push_back(walk_position_key(&position));
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "two lines end in the same position";
}

// varn-openings with the real engine at tiny node counts: the file has the lines asked
// for, each within its limits, and the same lines whatever the number of engines.
TEST(RefereeWalk, OpeningsToolMakesTheLinesAskedFor) {
    const std::string dir = temp_dir();
    std::string texts[2];
    for (int concurrency = 1; concurrency <= 2; concurrency++) {
        const std::string path = dir + "/made" + std::to_string(concurrency) + ".txt";
        process_result_t result =
            process_run(VARN_OPENINGS_BINARY,
                        {"--engine", VARN_ENGINE_BINARY, "--walks", "5", "--randoms", "3", "--walk-nodes", "1500",
                         "--check-nodes", "4000", "--keep-walk", "70", "--seed", "3", "--concurrency",
                         std::to_string(concurrency), "--output", path},
                        "", 300.0);
        ASSERT_EQ(result.status, 0) << result.err;
        int walks = 0, randoms = 0;
        check_made_openings(path, &walks, &randoms, 70, 80);
        EXPECT_EQ(walks, 5);
        EXPECT_EQ(randoms, 3);
        const std::string text = read_file(path);
        EXPECT_EQ(lines_starting(text, "# Made in ").size(), 1u) << text;
        for (const std::string& line : lines_starting(text, "")) {
            if (!line.empty() && line[0] != '#') texts[concurrency - 1] += line + "\n";
        }
    }
    EXPECT_EQ(texts[0], texts[1]);

    process_result_t result = process_run(VARN_OPENINGS_BINARY, {"--engine", VARN_ENGINE_BINARY, "--walks", "x"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("bad value for --walks"), std::string::npos) << result.err;
}

// The shipped large set: at least 5000 lines, 3000 of them engine walks, every line legal,
// within its kind's limits, and no two ending in the same position.
TEST(RefereeOpenings, ShippedLargeSetIsLegalLevelAndVaried) {
    int walks = 0, randoms = 0;
    check_made_openings(VARN_REFEREE_OPENINGS_LARGE, &walks, &randoms, 60, 80);
    EXPECT_GE(walks + randoms, 5000);
    EXPECT_GE(walks, 3000);
    EXPECT_GE(randoms, 1000);
}
