// "EvalFile" and "Varn Network Evaluation" through the real engine binary: a good file
// loads and changes the scores, the empty value brings the built-in network back, and
// every damaged file answers one "info string" line with its name and reason while the
// engine goes on searching with the network it had.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/network_files.h"

namespace {

const char* const Position = "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

class NetworkProtocol : public ::testing::Test {
protected:
    engine_process_t engine;

    void SetUp() override {
        ASSERT_TRUE(engine_start(&engine));
        std::string banner;
        for (int i = 0; i < 3; i++) ASSERT_TRUE(process_read_line(&engine, &banner));  // banner, bitbase notice
        send("setoption name OwnBook value false");
        send("setoption name Varn Network Evaluation value true");
    }
    void TearDown() override { process_stop(&engine); }

    void send(const std::string& line) { ASSERT_TRUE(process_send(&engine, line)); }

    std::vector<std::string> lines_before_readyok() {
        send("isready");
        std::vector<std::string> lines;
        EXPECT_TRUE(process_read_until(&engine, "readyok", &lines));
        return lines;
    }

    // What the engine answers to setting "EvalFile" (before "readyok").
    std::vector<std::string> set_file(const std::string& path) {
        send("setoption name EvalFile value " + path);
        return lines_before_readyok();
    }

    // The score of the last report of a depth-3 search of the test position, "cp N", from
    // emptied tables (as a fresh engine searches).
    std::string search_score() {
        send("setoption name Clear Hash");
        send(Position);
        send("go depth 3");
        std::vector<std::string> lines;
        EXPECT_TRUE(process_read_until_prefix("bestmove ", &lines));
        std::string score;
        for (const std::string& line : lines) {
            const size_t at = line.find(" score ");
            if (at == std::string::npos) continue;
            const size_t end = line.find(' ', line.find(' ', at + 7) + 1);
            score = line.substr(at + 7, end - at - 7);
        }
        EXPECT_FALSE(score.empty());
        return score;
    }

    bool process_read_until_prefix(const std::string& prefix, std::vector<std::string>* before) {
        std::string line;
        while (process_read_line(&engine, &line, 30.0)) {
            if (line.rfind(prefix, 0) == 0) return true;
            before->push_back(line);
        }
        return false;
    }
};

TEST_F(NetworkProtocol, FileLoadsAndEmptyValueRestoresTheBuiltinNetwork) {
    const std::string builtin = search_score();
    const std::vector<std::string> loaded = set_file(network_small_path());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], "info string EvalFile " + network_small_path() + " loaded: 32 hidden units");
    const std::string small = search_score();
    EXPECT_NE(small, builtin);

    const std::vector<std::string> restored = set_file("<empty>");
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0], "info string EvalFile empty: the built-in network");
    EXPECT_EQ(search_score(), builtin);
    EXPECT_TRUE(set_file("<empty>").empty());  // already the built-in one: nothing to say
}

TEST_F(NetworkProtocol, EveryDamagedFileAnswersItsReasonAndKeepsTheNetwork) {
    const std::string dir = network_temp_dir();
    ASSERT_FALSE(dir.empty());
    const std::string builtin = search_score();
    bool first = true;
    std::string small;
    for (const network_fault_t& fault : network_faults()) {
        const std::string path = dir + "/" + fault.name + ".nnue";
        if (!fault.missing) {
            ASSERT_TRUE(network_write_bytes(path, fault.bytes()));
        }
        // The first damaged file meets the built-in network, the others the small one.
        const std::string kept = first ? "built-in" : network_small_path();
        const std::vector<std::string> answer = set_file(path);
        ASSERT_EQ(answer.size(), 1u) << fault.name;
        const std::string start = "info string EvalFile " + path + " refused: ";
        const std::string end = "; keeping the " + kept + " network";
        EXPECT_EQ(answer[0].rfind(start, 0), 0u) << answer[0];
        EXPECT_NE(answer[0].find(fault.reason), std::string::npos) << answer[0];
        ASSERT_GE(answer[0].size(), end.size());
        EXPECT_EQ(answer[0].substr(answer[0].size() - end.size()), end) << answer[0];
        EXPECT_EQ(search_score(), first ? builtin : small) << fault.name;
        // Another option set afterwards does not try the file again.
        send("setoption name Varn Network Evaluation value true");
        EXPECT_TRUE(lines_before_readyok().empty()) << fault.name;
        if (first) {
            ASSERT_EQ(set_file(network_small_path()).size(), 1u);
            small = search_score();
            first = false;
        }
        std::remove(path.c_str());
    }
    rmdir(dir.c_str());
    EXPECT_NE(small, builtin);
}

}  // namespace
