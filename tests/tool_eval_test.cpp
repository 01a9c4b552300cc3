// varn-tool eval as a process: the breakdown lines, the final value against the
// in-process evaluation, --lazy, --option and the argument errors; and the engine
// binary re-allocating the evaluation caches when the thread count changes.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "support/engine_process.h"
#include "support/eval_setup.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The line that starts with the word, or "" when there is none.
std::string line_starting(const std::vector<std::string>& lines, const std::string& word) {
    for (const std::string& line : lines) {
        if (line.compare(0, word.size(), word) == 0) return line;
    }
    return "";
}

process_result_t run_eval(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"eval"};
    all.insert(all.end(), args.begin(), args.end());
    return process_run(VARN_TOOL_BINARY, all);
}

TEST(ToolEval, StartPositionPrintsEveryTermAndTheValueLast) {
    const process_result_t result = run_eval({"startpos"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = lines_of(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "eval 20");
    for (const char* term : {"material", "piece-square", "pawns", "tempo", "patterns", "activity", "king safety",
                             "passed pawns", "phase", "draw scales"}) {
        EXPECT_NE(line_starting(lines, term), "") << term;
    }
    EXPECT_EQ(line_starting(lines, "tempo"), "tempo         opening     20  endgame     10");
    EXPECT_EQ(line_starting(lines, "draw scales").find("white 16/16  black 16/16"), 14u);
}

TEST(ToolEval, ValuesMatchTheEngineEvaluationAfterMoves) {
    eval_reset_options();
    struct {
        std::vector<std::string> args;
        const char* fen;  // the position the moves lead to
    } cases[] = {
        {{"startpos", "e2e4", "e7e5", "g1f3"}, "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
        {{"6k1/5ppp/8/3Q4/8/8/8/K6R w - - 0 1"}, "6k1/5ppp/8/3Q4/8/8/8/K6R w - - 0 1"},
        {{"8/8/8/8/P6k/8/8/4K3 b - - 0 1"}, "8/8/8/8/P6k/8/8/4K3 b - - 0 1"},
    };
    for (const auto& c : cases) {
        const process_result_t result = run_eval(c.args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(lines_of(result.out).back(), "eval " + std::to_string(eval_fen(c.fen))) << c.fen;
    }
}

TEST(ToolEval, LazyWindowAndOptions) {
    const char* queen_up = "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    process_result_t result = run_eval({"--lazy", "-10", "10", queen_up});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines = lines_of(result.out);
    EXPECT_EQ(lines.back(), "eval 987");
    EXPECT_EQ(line_starting(lines, "activity"), "activity      skipped by the lazy exit");
    EXPECT_NE(line_starting(lines, "lazy exit"), "");

    // Without --lazy the full window never lets it fire.
    result = run_eval({queen_up});
    lines = lines_of(result.out);
    EXPECT_EQ(line_starting(lines, "lazy exit"), "");
    EXPECT_NE(lines.back(), "eval 987");

    // Options through the engine's table, names in any case.
    result = run_eval(
        {"--option", "piece activity=0", "--option", "Varn King Safety=true", "6k1/5ppp/8/3Q4/8/8/8/K6R w - - 0 1"});
    ASSERT_EQ(result.status, 0) << result.err;
    lines = lines_of(result.out);
    EXPECT_EQ(line_starting(lines, "activity"), "activity      opening      0  endgame      0");
    EXPECT_EQ(line_starting(lines, "king safety"), "king safety   opening     60  endgame      0");
    result = run_eval({"--option", "Material=400", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"});
    lines = lines_of(result.out);
    EXPECT_EQ(line_starting(lines, "material"), "material      opening   2000  endgame   2000");
}

// A GUI may send any text for a weight; far beyond the declared range it must neither
// overflow the weight arithmetic nor differ from the range's own end.
TEST(ToolEval, WeightsBeyondTheirRangeActAsTheRangeEnds) {
    const char* fen = "2r3k1/5ppp/8/3P4/8/8/5PPP/2R3K1 w - - 0 1";  // a passed pawn, rooks
    struct {
        const char* name;
        const char* top;
    } cases[] = {
        {"Material", "400"},       {"Piece Activity", "400"}, {"Piece Square Activity", "400"}, {"King Safety", "400"},
        {"Pawn Structure", "400"}, {"Passed Pawns", "400"},   {"Varn Exchange Bonus", "100"},
    };
    for (const auto& c : cases) {
        const char* name = c.name;
        const std::string n = name;
        const process_result_t high = run_eval({"--option", n + "=2147483648", fen});
        const process_result_t top = run_eval({"--option", n + "=" + c.top, fen});
        const process_result_t low = run_eval({"--option", n + "=-99999999999", fen});
        const process_result_t zero = run_eval({"--option", n + "=0", fen});
        ASSERT_EQ(high.status, 0) << name << high.err;
        ASSERT_EQ(low.status, 0) << name << low.err;
        EXPECT_EQ(high.out, top.out) << name;
        EXPECT_EQ(low.out, zero.out) << name;
    }
}

TEST(ToolEval, BadArgumentsExitWithStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--option", "Nope=1", "startpos"},
        {"--option", "Material", "startpos"},
        {"--lazy", "x", "10", "startpos"},
        {"--lazy", "10"},
        {"--fast", "startpos"},
        {"startpos", "e2e5"},
    };
    for (const auto& args : cases) {
        const process_result_t result = run_eval(args);
        EXPECT_EQ(result.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(result.err.find("varn-tool: "), std::string::npos);
        EXPECT_EQ(result.out, "");
    }
    // A malformed FEN is the engine's own fatal error.
    const process_result_t result = run_eval({"8/8/8 w - - 0 1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("board_from_fen(): bad FEN"), std::string::npos);
}

TEST(EngineEvalCaches, ThreadCountChangesReallocateTheCaches) {
    engine_process_t engine;
    ASSERT_TRUE(engine_start(&engine));
    // Before the first "isready" the value is only stored; then the caches are built
    // for 4 threads, rebuilt for 16 (40 is capped), and for 1 again.
    process_send(&engine, "setoption name Number of Threads value 4");
    process_send(&engine, "isready");
    EXPECT_TRUE(process_read_until(&engine, "readyok"));
    for (const char* count : {"40", "1", "2", "2"}) {
        process_send(&engine, std::string("setoption name Number of Threads value ") + count);
        process_send(&engine, "setoption name Pawn Structure value 400");
        process_send(&engine, "isready");
        EXPECT_TRUE(process_read_until(&engine, "readyok")) << count;
    }
    process_send(&engine, "quit");
    EXPECT_EQ(process_wait(&engine), 0);
    EXPECT_EQ(process_read_stderr(&engine), "");
    process_stop(&engine);
}

}  // namespace
