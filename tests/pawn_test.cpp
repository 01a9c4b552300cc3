// Pawn structure: the classification of every pawn, the stored facts (passed files,
// second-rank flags, the lead pawn of a lone file), the weight, quad and the cache.

#include <gtest/gtest.h>

#include <string>

#include "board/square.h"
#include "eval/eval_cache.h"
#include "eval/pawn.h"
#include "support/eval_setup.h"
#include "support/suite.h"
#include "system/option.h"

namespace {

board_t Board;

pawn_info_t info_of(const std::string& fen) {
    eval_load(&Board, fen);
    pawn_info_t info;
    pawn_comp_info(&info, &Board);
    return info;
}

int file_bit(int file) { return 1 << (file - FileA); }

class Pawn : public testing::Test {
protected:
    void SetUp() override { eval_reset_options(); }
};

TEST_F(Pawn, QuadRisesFromTheFourthToTheSeventhRank) {
    const int expected[8] = {10, 10, 10, 16, 28, 46, 70, 10};  // relative ranks 1..8
    for (int r = Rank1; r <= Rank8; r++) EXPECT_EQ(quad(10, 70, r), expected[r - Rank1]) << r;
    // Candidate bonuses: 5/10 up to the third rank, then 10/20, 20/40, 35/70, 55/110.
    const int op[8] = {5, 5, 5, 10, 20, 35, 55, 5};
    const int eg[8] = {10, 10, 10, 20, 40, 70, 110, 10};
    for (int r = Rank1; r <= Rank8; r++) {
        EXPECT_EQ(quad(5, 55, r), op[r - Rank1]) << r;
        EXPECT_EQ(quad(10, 110, r), eg[r - Rank1]) << r;
    }
}

TEST_F(Pawn, StartPositionIsBalancedAndFlagsSecondRanks) {
    const pawn_info_t info = info_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(info.opening, 0);
    EXPECT_EQ(info.endgame, 0);
    EXPECT_EQ(info.flags[White], SecondRankPawnFlag);
    EXPECT_EQ(info.flags[Black], SecondRankPawnFlag);
    EXPECT_EQ(info.passed_files[White], 0);
    EXPECT_EQ(info.passed_files[Black], 0);
    EXPECT_EQ(info.single_file_square[White], 0);
    EXPECT_EQ(info.single_file_square[Black], 0);
}

// Each case names its pawns' classification; scores are White minus Black.
TEST_F(Pawn, Structures) {
    struct {
        const char* fen;
        int opening;
        int endgame;
        int passed_white;
        int passed_black;
        int flags_white;
        int flags_black;
    } cases[] = {
        // e4 isolated and open, not passed (d6 is ahead on the next file); d6 the same.
        {"4k3/8/3p4/8/4P3/8/8/4K3 w - - 0 1", 0, 0, 0, 0, 0, 0},
        // A lone black d6: isolated, open, passed: -20/-20 for Black.
        {"4k3/8/3p4/8/8/8/8/4K3 w - - 0 1", 20, 20, 0, file_bit(FileD), 0, 0},
        // e2 and e4: e4 doubled (-10/-20) and isolated open (-20/-20), e2 isolated behind it
        // (-10/-20); e4 passed.
        {"4k3/8/8/8/4P3/8/4P3/4K3 w - - 0 1", -40, -60, file_bit(FileE), 0, SecondRankPawnFlag, 0},
        // a2 and b3: the neighbour one rank ahead with nothing in the way: not backward.
        {"4k3/8/8/8/8/1P6/P7/4K3 w - - 0 1", 0, 0, file_bit(FileA) | file_bit(FileB), 0, SecondRankPawnFlag, 0},
        // d3 backward and open (-16/-10): c4 one rank ahead, but e5 guards d4. c4 passed.
        // e5 isolated and open (-20/-20).
        {"4k3/8/8/4p3/2P5/3P4/8/4K3 w - - 0 1", 4, 10, file_bit(FileC), 0, 0, 0},
        // d2 backward: its double step to join c4 is guarded by e5.
        {"4k3/8/8/4p3/2P5/8/3P4/4K3 w - - 0 1", 4, 10, file_bit(FileC), 0, SecondRankPawnFlag, 0},
        // Without e5 the double step joins c4: not backward, and passed like c4; a7
        // isolated, open, passed.
        {"4k3/p7/8/8/2P5/8/3P4/4K3 w - - 0 1", 20, 20, file_bit(FileC) | file_bit(FileD), file_bit(FileA),
         SecondRankPawnFlag, SecondRankPawnFlag},
        // d4 a candidate (+10/+20): c3 supports it against e6; c3 passed; e6 isolated (-20/-20).
        {"4k3/8/4p3/8/3P4/2P5/8/4K3 w - - 0 1", 30, 40, file_bit(FileC), 0, 0, 0},
    };
    for (const auto& c : cases) {
        const pawn_info_t info = info_of(c.fen);
        EXPECT_EQ(info.opening, c.opening) << c.fen;
        EXPECT_EQ(info.endgame, c.endgame) << c.fen;
        EXPECT_EQ(info.passed_files[White], c.passed_white) << c.fen;
        EXPECT_EQ(info.passed_files[Black], c.passed_black) << c.fen;
        EXPECT_EQ(info.flags[White], c.flags_white) << c.fen;
        EXPECT_EQ(info.flags[Black], c.flags_black) << c.fen;
    }
}

TEST_F(Pawn, SingleFileSquare) {
    struct {
        const char* fen;
        int white;
        int black;
    } cases[] = {
        {"4k3/8/8/8/8/8/6P1/4K3 w - - 0 1", G2, 0},    {"4k3/2p5/8/8/8/8/6P1/4K3 w - - 0 1", G2, C7},
        {"4k3/8/8/8/6P1/8/6P1/4K3 w - - 0 1", G4, 0},   // the most advanced of the file
        {"4k3/8/8/5p2/8/8/6P1/4K3 w - - 0 1", 0, 0},    // each has an enemy pawn ahead next door
        {"4k3/8/8/8/6P1/5p2/8/4K3 w - - 0 1", G4, F3},  // each enemy pawn is behind the other
        {"4k3/8/8/8/8/8/5PP1/4K3 w - - 0 1", 0, 0},     // two files
    };
    for (const auto& c : cases) {
        const pawn_info_t info = info_of(c.fen);
        EXPECT_EQ(info.single_file_square[White], c.white) << c.fen;
        EXPECT_EQ(info.single_file_square[Black], c.black) << c.fen;
    }
}

// The second-rank flag and the files of a side's pawns are read from its 64-square set;
// checked against the pawn list over the suite's positions: the flag is set exactly when
// a pawn stands on the side's second rank, and a lone-file square lies on the side's only
// pawn file (pawns on two files or more never have one).
TEST_F(Pawn, SetFactsFollowThePawnList) {
    int checked = 0;
    for (const std::string& fen : suite_fens()) {
        const pawn_info_t info = info_of(fen);
        for (int c = 0; c < 2; c++) {
            bool second_rank = false;
            int files = 0, rear = Rank8;
            for (const int* p = Board.pawn_list[c]; *p != 0; p++) {
                if (square_rank_rel(*p, c) == Rank2) second_rank = true;
                files |= file_bit(square_file(*p));
                if (square_rank_rel(*p, c) < rear) rear = square_rank_rel(*p, c);
            }
            EXPECT_EQ(info.flags[c], second_rank ? SecondRankPawnFlag : 0) << fen;
            const int single = info.single_file_square[c];
            if (single != 0) {
                EXPECT_EQ(files, file_bit(square_file(single))) << fen;
            } else if (files != 0 && (files & (files - 1)) == 0) {
                // One file and no square: an enemy pawn next door stands ahead of the rearmost.
                bool guarded = false;
                for (const int* p = Board.pawn_list[c ^ 1]; *p != 0; p++) {
                    const int beside = files << 1 | files >> 1;
                    if ((file_bit(square_file(*p)) & beside) != 0 && square_rank_rel(*p, c) > rear) guarded = true;
                }
                EXPECT_TRUE(guarded) << fen;
            }
            checked++;
        }
    }
    EXPECT_GT(checked, 100);
}

TEST_F(Pawn, WeightFollowsTheOption) {
    const char* doubled = "4k3/8/8/8/4P3/8/4P3/4K3 w - - 0 1";  // -40 / -60 at 100%
    struct {
        const char* percent;
        int weight;
        int opening;
        int endgame;
    } cases[] = {
        {"0", 0, 0, 0},         {"1", 3, 0, 0},  // -120 / 256 truncates toward zero, to 0 and not -1
        {"50", 128, -20, -30},  {"400", 1024, -160, -240},
        {"100", 256, -40, -60},
    };
    for (const auto& c : cases) {
        eval_set_option("Pawn Structure", c.percent);
        EXPECT_EQ(PawnStructureWeight, c.weight) << c.percent;
        const pawn_info_t info = info_of(doubled);
        EXPECT_EQ(info.opening, c.opening) << c.percent;
        EXPECT_EQ(info.endgame, c.endgame) << c.percent;
    }
}

TEST_F(Pawn, CacheReturnsTheComputedEntry) {
    eval_load(&Board, "4k3/8/4p3/8/3P4/2P5/8/4K3 w - - 0 1");
    eval_cache_clear_all();
    pawn_info_t first, second;
    pawn_get_info(&first, &Board, 0);
    pawn_get_info(&second, &Board, 0);
    uint64 probes, hits;
    pawn_stats(0, &probes, &hits);
    EXPECT_EQ(probes, 2u);
    EXPECT_EQ(hits, 1u);
    EXPECT_EQ(first.lock, uint32(Board.pawn_key >> 32));
    EXPECT_EQ(second.opening, 30);
    EXPECT_EQ(second.endgame, 40);
    EXPECT_EQ(second.passed_files[White], file_bit(FileC));
    // A new weight empties the cache, so the entry is not found with its old weighting.
    option_set("Pawn Structure", "50");
    pawn_parameter();
    pawn_get_info(&second, &Board, 0);
    pawn_stats(0, &probes, &hits);
    EXPECT_EQ(hits, 0u);
    EXPECT_EQ(second.opening, 30 * 128 / 256);
    EXPECT_EQ(second.endgame, 40 * 128 / 256);
    option_set("Pawn Structure", "100");
    pawn_parameter();
}

}  // namespace
