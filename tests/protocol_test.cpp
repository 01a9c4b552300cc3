// The command loop over the real engine binary: identification and option list, readiness,
// option changes, ignored lines, the end of the process, and lines of any length.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "system/version.h"

namespace {

// The tests compare these lines word for word and by position, so their order is part of what is
// checked. An option added to the engine needs its line at the same place here. One put in before
// BookFile also moves the index 5 that LongOptionValueIsListedWhole uses.
const std::vector<std::string> DefaultOptionLines = {
    "option name Hash type spin default 16 min 4 max 1024",
    "option name Search Time type spin default 0 min 0 max 3600",
    "option name Search Depth type spin default 0 min 0 max 20",
    "option name Ponder type check default false",
    "option name OwnBook type check default true",
    "option name BookFile type string default performance.bin",
    "option name Bitbases Path type string default c:/egbb/",
    "option name Bitbases Cache Size type spin default 16 min 16 max 1024",
    "option name MultiPV type spin default 1 min 1 max 10",
    "option name NullMove Pruning type combo default Always var Always var Fail High var Never",
    "option name NullMove Reduction type spin default 3 min 1 max 4",
    "option name Verification Search type combo default Always var Always var Endgame var Never",
    "option name Verification Reduction type spin default 5 min 1 max 6",
    "option name History Pruning type check default true",
    "option name History Threshold type spin default 70 min 0 max 100",
    "option name Futility Pruning type check default true",
    "option name Futility Margin type spin default 100 min 0 max 500",
    "option name Extended Futility Margin type spin default 200 min 0 max 900",
    "option name Delta Pruning type check default true",
    "option name Delta Margin type spin default 50 min 0 max 500",
    "option name Quiescence Check Plies type spin default 1 min 0 max 2",
    "option name Material type spin default 100 min 0 max 400",
    "option name Piece Activity type spin default 100 min 0 max 400",
    "option name Piece Square Activity type spin default 100 min 0 max 400",
    "option name King Safety type spin default 100 min 0 max 400",
    "option name Pawn Structure type spin default 100 min 0 max 400",
    "option name Passed Pawns type spin default 100 min 0 max 400",
    "option name Varn Lazy Eval type check default true",
    "option name Varn Lazy Eval Margin type spin default 200 min 0 max 900",
    "option name Varn King Safety type check default false",
    "option name Varn King Safety Margin type spin default 1700 min 500 max 3000",
    "option name Varn Extended History Pruning type check default false",
    "option name Number of Threads type spin default 1 min 1 max 16",
    "option name Clear Hash type button",
    "option name Move Overhead type spin default 1000 min 0 max 5000",
    "option name UCI_AnalyseMode type check default false",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1600 min 1350 max 1850",
    "option name UCI_Chess960 type check default false",
    "option name Varn Tuned Evaluation type check default false",
    "option name Varn Network Evaluation type check default false",
    "option name EvalFile type string default <empty>",
    "option name UCI_ShowWDL type check default false",
};

// An engine started and past its start-up lines: the banner and the notice that the
// bitbase library was not found at its built-in path.
class Engine : public testing::Test {
protected:
    // The framework builds a new fixture object for each test, so each test talks to its own
    // process and option changes cannot leak from one test to the next.
    engine_process_t engine;

    // Exactly three start-up lines are read here. One left unread would turn up in the first
    // answer a test reads and break the checks for silence. A failed ASSERT here skips the test
    // body, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(engine_start(&engine));
        std::string banner;
        ASSERT_TRUE(process_read_line(&engine, &banner));
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        // The version macro must be a string literal, because it is joined to its neighbours at
        // compile time.
        EXPECT_EQ(banner.rfind("Varn " VARN_VERSION "SE", 0), 0u) << banner;
        ASSERT_TRUE(process_read_line(&engine, &banner));  // second banner line: free text
        // The built-in bitbase path does not exist here, so the engine says it goes on without.
        std::string notice;
        ASSERT_TRUE(process_read_line(&engine, &notice));
        EXPECT_EQ(notice, "EgbbProbe not Loaded!");
    }
    // This also runs after the tests in which the engine has already ended and been waited for.
    void TearDown() override { process_stop(&engine); }

    // ASSERT_TRUE returns only from this helper, so after a failed send the calling test still
    // goes on to its next statement.
    void send(const std::string& line) { ASSERT_TRUE(process_send(&engine, line)); }

    // Lines of the "uci" answer between the identification and "uciok".
    std::vector<std::string> uci_options() {
        send("uci");
        std::vector<std::string> lines;
        // EXPECT is used because ASSERT needs a function returning void. The closing "uciok" is
        // not stored in lines.
        EXPECT_TRUE(process_read_until(&engine, "uciok", &lines));
        std::vector<std::string> options;
        for (const std::string& line : lines) {
            if (line.rfind("option ", 0) == 0) options.push_back(line);
        }
        return options;
    }

    // Whatever the engine wrote before answering "isready".
    std::vector<std::string> lines_before_readyok() {
        // The answer serves as a fence: output caused by earlier commands that comes before
        // "readyok" is collected, so an empty result means they were silent.
        send("isready");
        std::vector<std::string> lines;
        EXPECT_TRUE(process_read_until(&engine, "readyok", &lines));
        return lines;
    }
};

}  // namespace

TEST_F(Engine, UciIdentifiesAndListsEveryOptionInOrder) {
    send("uci");
    std::vector<std::string> lines;
    ASSERT_TRUE(process_read_until(&engine, "uciok", &lines));
    // The two extra lines are "id name" and "id author", so 43 options make 45 lines. This has to
    // be an ASSERT, since the indexing below would run past the end of a shorter answer.
    ASSERT_EQ(lines.size(), DefaultOptionLines.size() + 2);
    EXPECT_EQ(lines[0], "id name Varn " VARN_VERSION "SE");
    EXPECT_EQ(lines[1].rfind("id author ", 0), 0u) << lines[1];
    for (size_t i = 0; i < DefaultOptionLines.size(); i++) EXPECT_EQ(lines[i + 2], DefaultOptionLines[i]);
}

TEST_F(Engine, IsreadyAnswersEveryTime) {
    EXPECT_TRUE(lines_before_readyok().empty());
    // The second call would also catch stray output written after the first "readyok".
    EXPECT_TRUE(lines_before_readyok().empty());
}

TEST_F(Engine, SetoptionShowsInTheListWithAnyCaseOfName) {
    struct {
        std::string command;
        std::string listed;
    } cases[] = {
        {"setoption name hash value 32", "option name Hash type spin default 32 min 4 max 1024"},
        {"setoption name Number of Threads value 40",
         "option name Number of Threads type spin default 40 min 1 max 16"},
        {"setoption name PONDER value true", "option name Ponder type check default true"},
        {"setoption name BookFile value my book.bin", "option name BookFile type string default my book.bin"},
        {"setoption name NullMove Pruning value Fail High",
         "option name NullMove Pruning type combo default Fail High var Always var Fail High var Never"},
    };
    // The commands all go out before the one listing, so this also checks that no change undoes
    // another. The 40 threads are expected back as sent, although the listed maximum is 16.
    for (const auto& c : cases) send(c.command);
    std::vector<std::string> options = uci_options();
    for (const auto& c : cases) {
        EXPECT_NE(std::find(options.begin(), options.end(), c.listed), options.end()) << c.listed;
    }
    // Changing values must neither add lines to the list nor drop any.
    EXPECT_EQ(options.size(), DefaultOptionLines.size());
}

TEST_F(Engine, SetoptionWithoutNameOrValueOrUnknownNameChangesNothing) {
    send("setoption name Hash");           // no value
    send("setoption value 64 name Hash");  // value before name
    // The name is taken whole up to "value": "Hash Size" must not pass for "Hash", which stays at
    // 16.
    send("setoption name Hash Size value 64");
    send("setoption name Varn Exchange Bonus value 50");  // unlisted: stored, never listed
    EXPECT_TRUE(lines_before_readyok().empty());
    EXPECT_EQ(uci_options(), DefaultOptionLines);
}

TEST_F(Engine, UnknownEmptyAndBareCommandsAreIgnoredSilently) {
    for (const char* line : {"", "go", "debug", "xyzzy", "UCI", "isready ", " isready", "stop", "ponderhit",
                             "ucinewgame", "position", "setoption", "quit now", "\r"}) {
        send(line);
    }
    // An answer here also shows that the process is still running, so "quit now" did not count as
    // "quit". A "UCI" taken for "uci" would leave its option lines in the result, so commands,
    // unlike option names, depend on case.
    EXPECT_TRUE(lines_before_readyok().empty());
}

TEST_F(Engine, QuitEndsWithStatusZero) {
    send("quit");
    EXPECT_EQ(process_wait(&engine), 0);
}

TEST_F(Engine, EndOfInputEndsWithStatusZero) {
    send("uci");
    // No "quit" is sent: the closed input alone has to end the loop, after the "uci" before it and
    // with that answer still unread by the test.
    process_close_input(&engine);
    EXPECT_EQ(process_wait(&engine), 0);
}

TEST_F(Engine, VeryLongLinesNeverOverflowAndArriveInPieces) {
    // 65535 characters fill one read; what follows on the same line is read as the next line.
    send(std::string(65535, 'x') + "isready");
    std::string line;
    // The line sent has 65542 characters: 65535 fill the first piece, which is unknown and gets no
    // answer, and the remaining 7 are exactly "isready".
    ASSERT_TRUE(process_read_line(&engine, &line));
    EXPECT_EQ(line, "readyok");
    // 1 << 20 is 1048576, or 16 times 65535 plus 16, so a short tail of 16 characters follows the
    // full pieces. The newline ends that tail, and the next "isready" starts on a fresh line.
    send(std::string(1 << 20, 'y'));  // a megabyte: sixteen pieces, all unknown
    EXPECT_TRUE(lines_before_readyok().empty());
}

TEST_F(Engine, LongOptionValueIsListedWhole) {
    // With the 30 characters before it the value makes a line of 10030, well below the 65535 of
    // one read, so it is not split.
    std::string value(10000, 'b');
    send("setoption name BookFile value " + value);
    std::vector<std::string> options = uci_options();
    // The size must hold before options[5], the BookFile line, is read.
    ASSERT_EQ(options.size(), DefaultOptionLines.size());
    EXPECT_EQ(options[5], "option name BookFile type string default " + value);
}
