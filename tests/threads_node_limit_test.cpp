// Node limits on several search threads, through the real engine binary: the limit is on
// the nodes of all threads together, as the closing report counts them, and the search
// ends within 1% or 1000 nodes of it, from the smallest limit to large ones. In the
// thread-sanitizer build the child checks the shared node count for races.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "moves/move.h"
#include "support/board_tables.h"
#include "support/engine_process.h"
#include "support/move_texts.h"
#include "support/pacing.h"

namespace {

// Two positions have White to move and one has Black; each is searched with every limit on both
// thread counts.
const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2r2rk1/pp1bqppp/2n1p3/3pP3/3P4/P1NB1N2/1P3PPP/2RQR1K1 b - - 0 17",
};

// Splits the line on whitespace and compares whole words, so a key never matches inside a longer
// word. The first match wins, and the result is empty when the key is absent or is the last word.
std::string word_after(const std::string& line, const std::string& key) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // Writing i + 1 < size keeps words[i + 1] in range and, unlike size - 1, cannot wrap around on
    // an empty line.
    for (size_t i = 0; i + 1 < words.size(); i++) {
        if (words[i] == key) return words[i + 1];
    }
    return "";
}

}  // namespace

TEST(ThreadsNodeLimit, AllThreadsTogetherStopAtTheLimit) {
    board_tables_init();
    const long long limits[] = {1, 500, 5000, 60000, Sanitized ? 200000 : 2000000};
    for (int threads : {2, 4}) {
        engine_process_t engine;
        ASSERT_TRUE(engine_start(&engine));
        ASSERT_TRUE(process_send(&engine, "setoption name OwnBook value false"));
        ASSERT_TRUE(process_send(&engine, "setoption name Number of Threads value " + std::to_string(threads)));
        for (const char* fen : Positions) {
            for (long long limit : limits) {
                const std::string go = "go nodes " + std::to_string(limit);
                SCOPED_TRACE(std::to_string(threads) + " threads, " + fen + ", " + go);
                ASSERT_TRUE(process_send(&engine, std::string("position fen ") + fen));
                ASSERT_TRUE(process_send(&engine, go));
                std::vector<std::string> lines;
                std::string line;
                // Stays -1 when no closing report arrives, which then fails the lower bound below,
                // since that is at least 1.
                long long nodes = -1;
                std::string bestmove;
                while (process_read_line(&engine, &line, AnswerTimeout)) {
                    // Other info lines carry a node count too; the prefix picks out the closing
                    // report.
                    if (line.rfind("info time ", 0) == 0) nodes = std::stoll(word_after(line, "nodes"));
                    if (line.rfind("bestmove ", 0) == 0) {
                        bestmove = word_after(line, "bestmove");
                        break;
                    }
                }
                ASSERT_FALSE(bestmove.empty()) << "no bestmove";
                // The move is checked on a board set up afresh from the same FEN the engine was
                // given.
                board_t board;
                board_from_fen(&board, fen);
                EXPECT_NE(legal_move(&board, bestmove), NoMove) << bestmove;
                // The slack is 1000 nodes up to a limit of 100000 and 1% above it: 60000 allows
                // 61000, 2000000 allows 2020000.
                EXPECT_LE(nodes, limit + std::max(limit / 100, 1000ll));
                // The floor is 1 for limit 1, 500 for 500, and 1000 for the larger limits.
                EXPECT_GE(nodes, std::min(limit, 1000ll)) << "ended before its limit";
            }
        }
        ASSERT_TRUE(process_send(&engine, "quit"));
        EXPECT_EQ(process_wait(&engine, PromptSeconds), 0);
        EXPECT_EQ(process_read_stderr(&engine, 1.0), "");
        process_stop(&engine);
    }
}
