// The search is deterministic: the same searches give the same node counts and moves,
// run twice in one process (after a cleared table, with killers, history and caches
// left over from the first run) and in two processes (the bench signature).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/fen.h"
#include "interface/go.h"
#include "search/search.h"
#include "search/trans.h"
#include "support/engine_process.h"
#include "support/eval_setup.h"
#include "support/fd_capture.h"
#include "system/option.h"
#include "system/thread_count.h"
#include "system/util.h"

namespace {

struct result_t {
    int move;
    sint64 nodes;
    bool operator==(const result_t& other) const { return move == other.move && nodes == other.nodes; }
};

const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
};

// Every position searched to depth 6 through the go handler, table cleared before each.
std::vector<result_t> search_all() {
    std::vector<result_t> results;
    for (const char* fen : Positions) {
        board_from_fen(&SearchInput.position, fen);
        trans_clear(Trans);
        go_run("go depth 6");
        results.push_back({SearchBest[0][0].move, SearchCurrent[0].nodes});
    }
    return results;
}

// The figures of a bench run, without its timing lines.
std::string bench_counts(const std::string& output) {
    std::string counts;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        if (line.rfind("position", 0) == 0 || line.rfind("Nodes searched", 0) == 0) counts += line + "\n";
        start = end + 1;
    }
    return counts;
}

}  // namespace

// Two runs in one process agree move for move and node for node.
TEST(Bench, SearchesRepeatInOneProcess) {
    eval_setup();
    option_set("OwnBook", "false");
    option_set("Hash", "16");
    NumberThreads = 1;
    trans_init(Trans);
    trans_alloc(Trans);
    go_reset();

    fd_capture_t input, output;
    ASSERT_TRUE(fd_capture_begin(&input, 0));  // nothing waits on the search's input
    ASSERT_TRUE(fd_capture_begin(&output, 1));
    const std::vector<result_t> first = search_all();
    const std::vector<result_t> second = search_all();
    fd_capture_drain(&output);
    fd_capture_end(&output);
    fd_capture_end(&input);
    trans_free(Trans);

    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); i++) {
        EXPECT_NE(first[i].move, 0) << "position " << i;
        EXPECT_GT(first[i].nodes, 0) << "position " << i;
        EXPECT_TRUE(first[i] == second[i])
            << "position " << i << ": " << first[i].nodes << " then " << second[i].nodes << " nodes";
    }
}

// Two processes print the same bench figures.
TEST(Bench, SignatureRepeatsAcrossProcesses) {
    const process_result_t a = process_run(VARN_TOOL_BINARY, {"bench", "5"});
    const process_result_t b = process_run(VARN_TOOL_BINARY, {"bench", "5"});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    const std::string counts = bench_counts(a.out);
    EXPECT_NE(counts.find("Nodes searched: "), std::string::npos) << a.out;
    EXPECT_NE(counts.find("position 40"), std::string::npos) << a.out;
    EXPECT_EQ(counts, bench_counts(b.out));
}

// Bad arguments are refused with status 2.
TEST(Bench, RefusesBadDepth) {
    for (const char* depth : {"0", "64", "x", "-3"}) {
        const process_result_t r = process_run(VARN_TOOL_BINARY, {"bench", depth});
        EXPECT_EQ(r.status, 2) << depth;
    }
}

// An option given to the bench searches as the engine does after that setoption line:
// the first position (the start) counts the engine's own nodes at the same depth, for a
// search option and for evaluation options, which the evaluation reads when the line ends.
TEST(Bench, OptionsSearchAsTheEngineDoesAfterSetoption) {
    const char* const Options[][2] = {
        {"Varn Extended History Pruning", "true"},
        {"Varn Tuned Evaluation", "true"},
        {"Piece Activity", "300"},
    };
    const std::string plain = bench_counts(process_run(VARN_TOOL_BINARY, {"bench", "5"}).out);
    for (const auto& option : Options) {
        const process_result_t bench =
            process_run(VARN_TOOL_BINARY, {"bench", "5", "--option", std::string(option[0]) + "=" + option[1]});
        ASSERT_EQ(bench.status, 0) << bench.err;
        const std::string counts = bench_counts(bench.out);
        EXPECT_NE(counts, plain) << option[0] << ": the option must change the signature";

        const std::string input =
            std::string("uci\nsetoption name OwnBook value false\nsetoption name Hash value 16\n") + "setoption name " +
            option[0] + " value " + option[1] + "\nisready\nposition startpos\ngo depth 5\n";
        const process_result_t engine = process_run(VARN_ENGINE_BINARY, {}, input + "isready\nquit\n");
        const size_t at = engine.out.rfind("info depth 5 ");  // the last, at the iteration's end
        ASSERT_NE(at, std::string::npos) << engine.out;
        const size_t nodes_at = engine.out.find(" nodes ", at);
        ASSERT_NE(nodes_at, std::string::npos) << engine.out;
        const long long engine_nodes = atoll(engine.out.c_str() + nodes_at + 7);
        const size_t first = counts.find("position  1");
        ASSERT_NE(first, std::string::npos) << counts;
        const long long bench_nodes = atoll(counts.c_str() + counts.find("nodes", first) + 5);
        EXPECT_EQ(bench_nodes, engine_nodes) << option[0];
    }
}
