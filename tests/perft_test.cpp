// Perft over the suite: every position to depth 3 with the incremental fields checked
// after every make and unmake, and without checks to the deepest depth whose count
// stays below a limit (2 million leaves; 200 thousand under sanitizers).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "moves/perft.h"
#include "support/board_tables.h"

namespace {

#ifdef VARN_SANITIZED
const uint64 PerftLeafLimit = 200000;
#else
const uint64 PerftLeafLimit = 2000000;
#endif

struct perft_case_t {
    int line;  // line number in perft.epd, names the case
    std::string fen;
    std::vector<uint64> counts;  // counts[d - 1] is the count at depth d
};

std::vector<perft_case_t> suite() {
    std::vector<perft_case_t> cases;
    std::ifstream file(VARN_TEST_DATA "/perft.epd");
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        number++;
        if (line.empty()) continue;
        perft_case_t c;
        c.line = number;
        size_t cut = line.find(" ;");
        c.fen = line.substr(0, cut);
        std::stringstream fields(line.substr(cut));
        std::string field;
        while (std::getline(fields, field, ';')) {
            std::stringstream words(field);
            std::string depth;
            uint64 count;
            if (words >> depth >> count) c.counts.push_back(count);
        }
        cases.push_back(c);
    }
    return cases;
}

// Names each case by its line in the suite file (CTest shows the parameter's text).
void PrintTo(const perft_case_t& c, std::ostream* out) { *out << "line" << c.line; }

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
