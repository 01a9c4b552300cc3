// Perft over the suite: every position to depth 3 with the incremental fields checked
// after every make and unmake, and without checks to the deepest depth whose count
// stays below a limit (2 million leaves; 200 thousand under sanitizers).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "moves/perft.h"
#include "support/board_tables.h"
#include "support/suite.h"

namespace {

#ifdef VARN_SANITIZED
const uint64 PerftLeafLimit = 200000;
#else
const uint64 PerftLeafLimit = 2000000;
#endif

std::vector<perft_case_t> suite() { return perft_cases("perft.epd"); }

class Perft : public ::testing::TestWithParam<perft_case_t> {
protected:
    void SetUp() override { board_tables_init(); }
};

TEST_P(Perft, CountsMatch) {
    const perft_case_t& c = GetParam();
    ASSERT_FALSE(c.counts.empty());
    board_t board;
    board_from_fen(&board, c.fen.c_str());
    for (int depth = 1; depth <= 3 && depth <= int(c.counts.size()); depth++) {
        EXPECT_EQ(perft_check(&board, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
    }
    for (int depth = 1; depth <= int(c.counts.size()) && c.counts[depth - 1] < PerftLeafLimit; depth++) {
        EXPECT_EQ(perft_bulk(&board, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
        if (depth <= 3) {
            EXPECT_EQ(perft(&board, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, Perft, ::testing::ValuesIn(suite()));

TEST(PerftSuite, HoldsEveryPosition) {
    std::vector<perft_case_t> cases = suite();
    EXPECT_EQ(cases.size(), 127u);
    for (const perft_case_t& c : cases) EXPECT_GE(c.counts.size(), 4u) << c.fen;
}

}  // namespace
