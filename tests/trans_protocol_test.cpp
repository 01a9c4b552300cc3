// The table's life through the real command executor (fed through standard input
// in process, so the table itself can be examined): sizing at the deferred
// initialisation, rebuilding on "setoption" of "Hash", clearing on "ucinewgame".
// The command loop's state lives for the whole process, so this is one sequence.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "interface/protocol.h"
#include "search/search.h"
#include "search/trans.h"
#include "support/fd_capture.h"
#include "system/option.h"
#include "system/util.h"

namespace {

// Executes the lines through protocol_poll() and returns what the engine wrote.
std::string execute(fd_capture_t* input, fd_capture_t* output, const std::string& lines) {
    EXPECT_TRUE(fd_capture_feed(input, lines));
    protocol_poll();
    return fd_capture_drain(output);
}

bool probe(uint64 key) {
    entry_t* entry;
    int move, depth, bound, value;
    return trans_retrieve(Trans, &entry, key, &move, &depth, &bound, &value);
}

TEST(TransProtocol, SizedAtInitialisationRebuiltByHashClearedByNewGame) {
    util_init();
    option_init();
    trans_init(Trans);
    fd_capture_t input, output;
    ASSERT_TRUE(fd_capture_begin(&input, 0));
    ASSERT_TRUE(fd_capture_begin(&output, 1));
    clearerr(stdin);

    // Before the initialisation there is no table: "ucinewgame" does nothing and
    // "Hash" is only stored, even far above its declared maximum.
    EXPECT_EQ(execute(&input, &output, "ucinewgame\nsetoption name Hash value 100000\n"), "");
    EXPECT_EQ(Trans->table, nullptr);

    // The first "isready" builds the table, clamped to the 1024 MiB maximum.
    EXPECT_EQ(execute(&input, &output, "isready\n"), "readyok\n");
    EXPECT_TRUE(trans_is_ok(Trans));
    EXPECT_EQ(Trans->entry_count, 67108867u);

    const struct {
        const char* line;
        uint32 entry_count;
        bool kept;  // an entry stored before the line survives it
    } steps[] = {
        {"setoption name Hash value 8\n", 524291, false},
        {"setoption name Hash value 2\n", 524291, true},   // below 4: the table stays
        {"setoption name hash value 4\n", 262147, false},  // names ignore case
        {"setoption name Hash value 4\n", 262147, false},  // the same size is rebuilt, empty
        {"setoption name MultiPV value 3\n", 262147, true},
        {"isready\n", 262147, true},
        {"ucinewgame\n", 262147, false},
    };
    for (const auto& step : steps) {
        trans_store(Trans, 0x0123456789ABCDEFULL, 0x0111, 5, BoundExact, 10);
        ASSERT_TRUE(probe(0x0123456789ABCDEFULL));
        std::string out = execute(&input, &output, step.line);
        EXPECT_EQ(out, std::string(step.line) == "isready\n" ? "readyok\n" : "") << step.line;
        EXPECT_EQ(Trans->entry_count, step.entry_count) << step.line;
        EXPECT_EQ(probe(0x0123456789ABCDEFULL), step.kept) << step.line;
        EXPECT_TRUE(trans_is_ok(Trans)) << step.line;
    }

    fd_capture_end(&output);
    fd_capture_end(&input);
}

}  // namespace
