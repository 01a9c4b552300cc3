// The win/draw/loss chances of "UCI_ShowWDL" (search/wdl.h): per mille summing to 1000,
// ordered in the score, the same for the other side reversed, mates certain, and the
// material count of the model.

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "board/value.h"
#include "search/wdl.h"
#include "search/wdl_model.h"
#include "support/board_tables.h"

namespace {

// Material counts across the model's range and beyond it at both ends.
const int Materials[] = {0, 2, WdlMaterialMin, 17, 24, 31, 40, 52, 64, 70, WdlMaterialMax, 90};

std::string text_of(const wdl_t& w) {
    return std::to_string(w.win) + " " + std::to_string(w.draw) + " " + std::to_string(w.loss);
}

}  // namespace

// Every score, centipawns and mates, gives three numbers of 0 .. 1000 that sum to 1000.
TEST(Wdl, ChancesArePerMilleAndSumTo1000) {
    for (int material : Materials) {
        for (int value = -ValueCheckmate; value <= ValueCheckmate; value += value > -3000 && value < 3000 ? 1 : 97) {
            const wdl_t w = wdl_of(value, material);
            SCOPED_TRACE("material " + std::to_string(material) + ", value " + std::to_string(value) + ": " +
                         text_of(w));
            EXPECT_EQ(w.win + w.draw + w.loss, 1000);
            EXPECT_GE(w.win, 0);
            EXPECT_GE(w.draw, 0);
            EXPECT_GE(w.loss, 0);
        }
    }
}

// A better score never wins less nor loses more; far ahead the win is certain.
TEST(Wdl, WinGrowsAndLossFallsWithTheScore) {
    for (int material : Materials) {
        SCOPED_TRACE("material " + std::to_string(material));
        wdl_t last = wdl_of(-ValueEvalLimit, material);
        EXPECT_EQ(text_of(last), "0 0 1000") << "a lost endgame's score";
        for (int value = -ValueEvalLimit + 1; value <= ValueEvalLimit; value++) {
            const wdl_t w = wdl_of(value, material);
            ASSERT_GE(w.win, last.win) << "value " << value;
            ASSERT_LE(w.loss, last.loss) << "value " << value;
            last = w;
        }
        EXPECT_EQ(text_of(last), "1000 0 0") << "a won endgame's score";
        const wdl_t even = wdl_of(0, material);
        EXPECT_EQ(even.win, even.loss) << "an even score favours nobody";
        EXPECT_GT(even.draw, 0) << "an even score can be drawn";
    }
}

// The other side's view of a score is the same chances with win and loss exchanged.
TEST(Wdl, OtherSideSeesTheChancesReversed) {
    for (int material : Materials) {
        for (int value = 0; value <= ValueCheckmate; value += value < 3000 ? 1 : 53) {
            const wdl_t w = wdl_of(value, material);
            const wdl_t other = wdl_of(-value, material);
            ASSERT_EQ(text_of(other),
                      std::to_string(w.loss) + " " + std::to_string(w.draw) + " " + std::to_string(w.win))
                << "material " << material << ", value " << value;
        }
    }
}

// A mate for the side to move is a certain win, being mated a certain loss, whatever the
// material: every mate distance the search reports.
TEST(Wdl, MateScoresAreCertain) {
    for (int material : Materials) {
        for (int plies = 0; plies < 256; plies++) {
            ASSERT_EQ(text_of(wdl_of(ValueCheckmate - plies, material)), "1000 0 0") << "mate in " << plies << " plies";
            ASSERT_EQ(text_of(wdl_of(-ValueCheckmate + plies, material)), "0 0 1000")
                << "mated in " << plies << " plies";
        }
    }
}

// The model's material count: pawn 1, knight and bishop 3, rook 5, queen 9, both sides.
TEST(Wdl, MaterialCountsBothSidesWithoutKings) {
    board_tables_init();
    const struct {
        const char* fen;
        int material;
    } cases[] = {
        {StartFen, 78},
        {"8/8/4k3/8/8/4K3/8/8 w - - 0 1", 0},
        {"8/8/4k3/8/8/4K3/8/R7 w - - 0 1", 5},
        {"3qk3/8/8/8/8/8/8/1NB1K3 b - - 0 1", 15},
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 16},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 78},
    };
    for (const auto& c : cases) {
        board_t board;
        board_from_fen(&board, c.fen);
        EXPECT_EQ(wdl_material(&board), c.material) << c.fen;
    }
}
