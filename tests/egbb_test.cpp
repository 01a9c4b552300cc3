// The engine's bitbase loader and probe over real libraries: the bitbase library the build
// makes (Gaviota 3-men tables), a stand-in that writes each call it gets on standard output,
// and libraries that lack the entry points. Also the start-up load and the setoption reload
// of the real engine binary.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/value.h"
#include "eval/egbb.h"
#include "support/board_tables.h"
#include "support/engine_process.h"
#include "support/fd_capture.h"

namespace {

const unsigned int Cache16 = 16u << 20;
const std::string EgbbDir = VARN_EGBB_DIR;
const std::string RecorderDir = EgbbDir + "recorder/";
const std::string NoProbeDir = EgbbDir + "no_probe/";

// Runs egbb_load and returns what it wrote on standard output.
std::string load_output(const std::string& path, unsigned int cache_size) {
    fd_capture_t capture;
    EXPECT_TRUE(fd_capture_begin(&capture, 1));
    egbb_load(path.c_str(), cache_size);
    fflush(stdout);
    std::string out = fd_capture_drain(&capture);
    fd_capture_end(&capture);
    return out;
}

// probe_bitbases on a FEN; *output gets what the library wrote (the recorder writes lines).
bool probe_fen(const char fen[], int* score, std::string* output = nullptr) {
    board_t board;
    board_from_fen(&board, fen);
    fd_capture_t capture;
    EXPECT_TRUE(fd_capture_begin(&capture, 1));
    bool answered = probe_bitbases(&board, score);
    fflush(stdout);
    std::string out = fd_capture_drain(&capture);
    fd_capture_end(&capture);
    if (output != nullptr) *output = out;
    return answered;
}

// A fresh directory under /tmp, removed with everything in it at the end of the test.
struct temp_dir_t {
    std::string path;
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    temp_dir_t() {
        char name[] = "/tmp/varn_egbb_XXXXXX";
        if (mkdtemp(name) != nullptr) path = name;
    }
    ~temp_dir_t() {
        for (auto it = files.rbegin(); it != files.rend(); ++it) unlink(it->c_str());
        for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) rmdir(it->c_str());
        if (!path.empty()) rmdir(path.c_str());
    }
    // A subdirectory (name relative to path) holding "egbbso.so" as a link to target;
    // returns the subdirectory with its trailing slash.
    std::string library_dir(const std::string& name, const std::string& target) {
        std::string dir = path + "/" + name;
        if (mkdir(dir.c_str(), 0700) != 0) return "";
        dirs.push_back(dir);
        std::string link = dir + "/egbbso.so";
        if (symlink(target.c_str(), link.c_str()) != 0) return "";
        files.push_back(link);
        return dir + "/";
    }
};

class Egbb : public testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
    void TearDown() override {
        LoadEgbbLibrary("/nonexistent/", Cache16);  // closes whatever a test left open
        egbb_is_loaded = false;
    }
};

TEST_F(Egbb, LoadFromTheBuildDirectoryPrintsNothing) {
    EXPECT_EQ(load_output(EgbbDir, Cache16), "");
    EXPECT_TRUE(egbb_is_loaded);
    int score = 0;
    EXPECT_TRUE(probe_fen("k7/6Q1/1K6/8/8/8/8/8 w - - 0 1", &score));
    EXPECT_EQ(score, 29999);
    // A reload (as the options do it) closes and reopens; probes still answer.
    EXPECT_EQ(load_output(EgbbDir, 32u << 20), "");
    EXPECT_TRUE(probe_fen("k7/6Q1/1K6/8/8/8/8/8 w - - 0 1", &score));
    EXPECT_EQ(score, 29999);
}

// Every failing load prints the notice once, and leaves no library: probes are off.
TEST_F(Egbb, FailedLoadsPrintTheNoticeAndTurnProbingOff) {
    temp_dir_t temp;
    ASSERT_FALSE(temp.path.empty());
    // A shared library of the system that exports neither function (zlib; the libraries
    // of the build would not do, they export one or both).
    std::string system_library;
    for (const char* candidate :
         {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1", "/lib/aarch64-linux-gnu/libz.so.1",
          "/usr/lib/aarch64-linux-gnu/libz.so.1", "/lib/libz.so.1", "/usr/lib/libz.so.1"}) {
        if (system_library.empty() && access(candidate, R_OK) == 0) system_library = candidate;
    }
    ASSERT_FALSE(system_library.empty()) << "no zlib found";
    std::string no_functions = temp.library_dir("zlib", system_library);
    ASSERT_FALSE(no_functions.empty());
    std::string garbage_file = temp.path + "/garbage/";
    ASSERT_EQ(mkdir(garbage_file.c_str(), 0700), 0);
    temp.dirs.push_back(garbage_file);
    FILE* junk = fopen((garbage_file + "egbbso.so").c_str(), "w");
    ASSERT_NE(junk, nullptr);
    fputs("not a shared library\n", junk);
    fclose(junk);
    temp.files.push_back(garbage_file + "egbbso.so");

    const std::string bad_paths[] = {
        "/nonexistent/", EgbbDir.substr(0, EgbbDir.size() - 1),  // no trailing separator: ".../egbbegbbso.so"
        no_functions,                                            // a real library without either function
        NoProbeDir,                                              // has "load_egbb_5men" but no probe
        garbage_file,                                            // a file that is no library
        "c:/egbb/",                                              // the built-in default, absent on this system
    };
    for (const std::string& path : bad_paths) {
        ASSERT_EQ(load_output(EgbbDir, Cache16), "");
        ASSERT_TRUE(egbb_is_loaded);
        EXPECT_EQ(load_output(path, Cache16), "EgbbProbe not Loaded!\n") << path;
        EXPECT_FALSE(egbb_is_loaded) << path;
        int score = 0;
        EXPECT_FALSE(probe_fen("k7/6Q1/1K6/8/8/8/8/8 w - - 0 1", &score)) << path;
        EXPECT_EQ(score, ProbeNoResult);
    }
}

// path + "egbbso.so" must fit in 256 bytes with its terminator: a 246-character path loads,
// a 247-character one is refused although the file is there.
TEST_F(Egbb, LongestPathThatFits) {
    temp_dir_t temp;
    ASSERT_FALSE(temp.path.empty());
    size_t base = temp.path.size() + 2;  // the separators around the subdirectory name
    std::string fits = temp.library_dir(std::string(246 - base, 'f'), EgbbDir + "egbbso.so");
    std::string too_long = temp.library_dir(std::string(247 - base, 'g'), EgbbDir + "egbbso.so");
    ASSERT_EQ(fits.size(), 246u);
    ASSERT_EQ(too_long.size(), 247u);
    ASSERT_EQ(access((too_long + "egbbso.so").c_str(), R_OK), 0);

    EXPECT_EQ(LoadEgbbLibrary(fits.c_str(), Cache16), 1);
    EXPECT_EQ(LoadEgbbLibrary(too_long.c_str(), Cache16), 0);
    EXPECT_EQ(LoadEgbbLibrary(std::string(4000, '/').c_str(), Cache16), 0);
}

// The load call and the slots as the library receives them, seen through the recorder.
TEST_F(Egbb, CallsAsTheLibraryReceivesThem) {
    EXPECT_EQ(load_output(RecorderDir, 32u << 20), "load_egbb_5men " + RecorderDir + " 33554432 1\n");
    ASSERT_TRUE(egbb_is_loaded);
    struct {
        const char* fen;
        const char* call;
    } cases[] = {
        // White rook a1, Black pawn a7: (3, 0), (12, 48), (0, 0).
        {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", "probe_egbb_5men 0 4 60 3 0 12 48 0 0"},
        {"4k3/8/8/8/8/8/8/4K2Q b - - 0 1", "probe_egbb_5men 1 4 60 2 7 0 0 0 0"},
        // White's pieces by falling kind (queen before rook), then White's pawns, then Black.
        {"4k3/8/8/8/8/8/8/R2QK3 w - - 0 1", "probe_egbb_5men 0 4 60 2 3 3 0 0 0"},
        {"4k3/8/2b5/8/8/8/3P4/1N2K3 w - - 0 1", "probe_egbb_5men 0 4 60 5 1 6 11 10 42"},
        {"1n2k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "probe_egbb_5men 1 4 60 11 57 12 52 0 0"},
        {"8/8/8/8/8/8/8/K6k w - - 0 1", "probe_egbb_5men 0 0 7 0 0 0 0 0 0"},
    };
    for (const auto& c : cases) {
        int score = 0;
        std::string output;
        EXPECT_TRUE(probe_fen(c.fen, &score, &output)) << c.fen;
        EXPECT_EQ(score, 1234);
        EXPECT_EQ(output, std::string(c.call) + "\n") << c.fen;
    }
    // Six men are more than the three slots hold: the library is not asked at all.
    int score = 0;
    std::string output;
    EXPECT_FALSE(probe_fen("4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1", &score, &output));
    EXPECT_EQ(score, ProbeNoResult);
    EXPECT_EQ(output, "");
}

// Scores from the real tables through boards: distances checked by hand (each FEN's comment
// gives the line), pawn endings, and the search's reading of them with value_from_trans.
TEST_F(Egbb, RealTablesThroughBoards) {
    ASSERT_EQ(load_output(EgbbDir, Cache16), "");
    struct {
        const char* fen;
        int score;
        const char* why;
    } exact[] = {
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", -30000, "mated"},
        {"k7/6Q1/1K6/8/8/8/8/8 w - - 0 1", 29999, "Qb7#"},
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 29999, "Rh8#"},
        {"k7/2K5/8/8/8/8/8/7R b - - 0 1", -29998, "1... Ka7 2. Ra1#"},
        {"7r/8/8/8/8/1k6/8/K7 b - - 0 1", 29999, "1... Rh1#"},
        {"7r/8/8/8/8/8/2k5/K7 w - - 0 1", -29998, "1. Ka2 Ra8#"},
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 0, "stalemate"},
        {"k7/8/8/8/8/8/P7/7K w - - 0 1", 0, "the rook pawn's corner is held"},
        {"k7/P7/K7/8/8/8/8/8 b - - 0 1", 0, "stalemate by king and pawn"},
        {"8/8/8/3k4/4P3/8/8/K7 b - - 0 1", 0, "1... Kxe4"},
    };
    for (const auto& c : exact) {
        int score = 0;
        EXPECT_TRUE(probe_fen(c.fen, &score)) << c.fen;
        EXPECT_EQ(score, c.score) << c.why;
    }
    struct {
        const char* fen;
        bool mover_wins;
    } wins[] = {
        {"8/4P3/4K3/8/8/8/8/k7 w - - 0 1", true},
        {"8/4P3/4K3/8/8/8/8/k7 b - - 0 1", false},
        {"7K/8/8/8/8/3k4/3p4/8 b - - 0 1", true},
        {"7K/8/8/8/8/3k4/3p4/8 w - - 0 1", false},
    };
    for (const auto& c : wins) {
        int score = 0;
        EXPECT_TRUE(probe_fen(c.fen, &score)) << c.fen;
        EXPECT_TRUE(value_is_mate(score)) << c.fen << " " << score;
        EXPECT_EQ(score > 0, c.mover_wins) << c.fen;
    }
    // Probed three plies below the root, "Qb7#" is a mate four plies from the root.
    int score = 0;
    ASSERT_TRUE(probe_fen("k7/6Q1/1K6/8/8/8/8/8 w - - 0 1", &score));
    EXPECT_EQ(value_from_trans(score, 3), 29996);
    EXPECT_EQ(value_to_mate(value_from_trans(score, 3)), 2);
}

// Four and five men: the tables have no answer, so the probe reports none.
TEST_F(Egbb, FourAndFiveMenAreUnanswered) {
    ASSERT_EQ(load_output(EgbbDir, Cache16), "");
    const char* fens[] = {
        "4k3/p7/8/8/8/8/8/R3K3 w - - 0 1",
        "3qk3/8/8/8/8/8/8/3QK3 w - - 0 1",
        "4k3/4p3/8/8/8/8/4P3/R3K3 b - - 0 1",
        "4k3/8/2b5/8/8/8/3P4/1N2K3 w - - 0 1",
    };
    for (const char* fen : fens) {
        int score = 0;
        EXPECT_FALSE(probe_fen(fen, &score)) << fen;
        EXPECT_EQ(score, ProbeNoResult) << fen;
    }
}

// The real binary: the start-up notice, and the setoption reloads.
class EgbbEngine : public testing::Test {
protected:
    engine_process_t engine;
    std::vector<std::string> startup;

    void SetUp() override {
        ASSERT_TRUE(engine_start(&engine));
        for (int i = 0; i < 3; i++) {
            std::string line;
            ASSERT_TRUE(process_read_line(&engine, &line));
            startup.push_back(line);
        }
    }
    void TearDown() override { process_stop(&engine); }

    // Sends the lines, then "isready"; returns what came before "readyok".
    std::vector<std::string> run(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) EXPECT_TRUE(process_send(&engine, line));
        EXPECT_TRUE(process_send(&engine, "isready"));
        std::vector<std::string> before;
        EXPECT_TRUE(process_read_until(&engine, "readyok", &before));
        return before;
    }
};

TEST_F(EgbbEngine, StartupNoticeOnceThenQuiet) {
    EXPECT_EQ(startup[2], "EgbbProbe not Loaded!");  // "c:/egbb/" does not exist here
    EXPECT_TRUE(run({}).empty());
    EXPECT_TRUE(run({"setoption name Bitbases Path value " + EgbbDir}).empty());
    EXPECT_EQ(run({"setoption name Bitbases Path value /nonexistent/"}),
              std::vector<std::string>{"EgbbProbe not Loaded!"});
    EXPECT_TRUE(run({"setoption name bitbases path value " + EgbbDir}).empty());
}

TEST_F(EgbbEngine, BitbaseOptionsReloadWithTheirValues) {
    std::string load = "load_egbb_5men " + RecorderDir;
    struct {
        std::string line;
        std::vector<std::string> expected;
    } cases[] = {
        {"setoption name Bitbases Path value " + RecorderDir, {load + " 16777216 1"}},
        {"setoption name Bitbases Cache Size value 32", {load + " 33554432 1"}},
        {"setoption name Bitbases Cache Size value 32", {load + " 33554432 1"}},  // same value: reload
        {"setoption name BITBASES CACHE SIZE value 1024", {load + " 1073741824 1"}},
        {"setoption name Bitbases Cache Size value 5000", {load + " 1073741824 1"}},  // kept at 1024
        // Below the advertised 16 the value is passed as sent: 3 * 1048576 = 3145728 bytes.
        {"setoption name Bitbases Cache Size value 3", {load + " 3145728 1"}},
        {"setoption name Bitbases Cache Size value 0", {load + " 0 1"}},
        // A negative count of MiB is no size at all: 0 bytes, not -5 * 2^20 wrapped to ~4 GiB.
        {"setoption name Bitbases Cache Size value -5", {load + " 0 1"}},
        {"setoption name Hash value 8", {}},
        {"setoption name Bitbases Path value /nonexistent/", {"EgbbProbe not Loaded!"}},
    };
    for (const auto& c : cases) EXPECT_EQ(run({c.line}), c.expected) << c.line;
}

// The developer tool: the answer is the bare number on the last line.
TEST(EgbbTool, ProbePrintsTheAnswerLast) {
    struct {
        std::vector<std::string> args;
        int status;
        std::string last;
    } cases[] = {
        {{"probe", "k7/6Q1/1K6/8/8/8/8/8 w - - 0 1"}, 0, "29999"},
        {{"probe", "k7/6Q1/1K6/8/8/8/8/8 w - - 0 1", "g7b7"}, 0, "-30000"},
        {{"probe", "k7/6Q1/1K6/8/8/8/8/8", "w", "-", "-", "0", "1", "g7b7"}, 0, "-30000"},  // unquoted FEN
        {{"probe", "--path", EgbbDir, "k7/8/1K6/8/8/8/8/7R w - - 0 1"}, 0, "29999"},
        {{"probe", "4k3/p7/8/8/8/8/8/R3K3 w - - 0 1"}, 0, "99999"},  // four men
        {{"probe", "--path", "/nonexistent/", "k7/6Q1/1K6/8/8/8/8/8 w - - 0 1"}, 1, "99999"},
    };
    for (const auto& c : cases) {
        process_result_t result = process_run(VARN_TOOL_BINARY, c.args);
        EXPECT_EQ(result.status, c.status) << c.args.back();
        std::string out = result.out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        EXPECT_EQ(out.substr(out.rfind('\n') + 1), c.last) << result.out;
    }
    // Bad arguments: exit status 2 and a message on standard error.
    const std::vector<std::string> bad[] = {
        {"probe"},
        {"probe", "--path"},
        {"probe", "k7/6Q1/1K6/8/8/8/8/8 w - - 0 1", "a1a2"},  // no man of the side to move there
        {"probe", "k7/6Q1/1K6/8/8/8/8/8 w - - 0 1", "b6a7"},  // the king walks into check
        {"probe", "k7/6Q1/1K6/8/8/8/8/8 w - - 0 1", "g7f5"},  // no queen move
    };
    for (const auto& args : bad) {
        process_result_t result = process_run(VARN_TOOL_BINARY, args);
        EXPECT_EQ(result.status, 2) << args.back();
        EXPECT_EQ(result.err.rfind("varn-tool: ", 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
