// Draw recognisers on whole positions and the king-and-pawn rule on normalised squares.

#include <gtest/gtest.h>

#include <string>

#include "eval/recog.h"
#include "support/eval_setup.h"

namespace {

board_t Board;

bool draw_of(const std::string& fen) {
    eval_load(&Board, fen);
    return recog_draw(&Board, 0);
}

class Recog : public testing::Test {
protected:
    void SetUp() override { eval_reset_options(); }
};

TEST_F(Recog, Positions) {
    struct {
        const char* fen;
        bool draw;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},  // bare kings
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", true},
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", true},  // a lone knight
        {"4k3/8/8/8/8/8/8/3NK3 b - - 0 1", true},
        {"4k3/8/8/8/8/8/8/3BK3 b - - 0 1", true},  // a lone bishop
        {"3bk3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"3nk3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", false},  // two knights: left to the scales
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", false},   // a rook wins
        // King and pawn against king.
        {"4k3/4P3/3K4/8/8/8/8/8 w - - 0 1", true},   // d6/e7/e8, White to move
        {"4k3/4P3/3K4/8/8/8/8/8 b - - 0 1", false},  // Black to move loses
        {"8/8/8/8/8/3k4/4p3/4K3 b - - 0 1", true},   // the colour-flipped mirror
        {"8/8/8/8/8/3k4/4p3/4K3 w - - 0 1", false},
        {"8/8/8/4k3/8/4K3/4P3/8 w - - 0 1", true},  // opposition in front of e2
        {"8/8/8/4k3/8/4K3/4P3/8 b - - 0 1", false},
        {"2k5/K7/P7/8/8/8/8/8 w - - 0 1", true},  // the king shut in on the a-file
        {"2k5/K7/P7/8/8/8/8/8 b - - 0 1", true},
        {"8/8/8/8/8/4k3/P7/K7 w - - 0 1", false},  // a rook pawn that runs
        // Rook pawn and bishop: light bishop cannot cover h8.
        {"7k/8/8/8/8/7P/8/4KB2 w - - 0 1", true},
        {"7k/8/8/8/8/7P/8/4K1B1 w - - 0 1", false},
        {"4kb2/8/8/8/8/7p/8/7K b - - 0 1", true},    // Black: dark bishop f8, h1 is light
        {"4k1b1/8/8/8/8/7p/8/7K b - - 0 1", false},  // light bishop g8 covers h1
        {"7k/8/8/8/8/6P1/8/4KB2 w - - 0 1", false},  // not a rook pawn
        // One bishop each.
        {"3bk3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},    // d8 and c1: both dark
        {"2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", false},  // opposite colours
        // Five men: never.
        {"4k3/4p3/8/8/8/8/4P3/4K1N1 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/1NN1K1N1 w - - 0 1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(draw_of(c.fen), c.draw) << c.fen;
}

TEST_F(Recog, PawnEndingRule) {
    struct {
        int P, K, k;
        bool defender_to_move;
        bool draw;
    } cases[] = {
        {D5, B1, D6, false, true},                               // defender in front, pawn below the seventh
        {D7, C6, D8, false, true},                               // seventh: K diagonally behind, pawn side to move
        {D7, C6, D8, true, false},                               // defender to move: rook-pawn rule, not an a-pawn
        {D7, E7, D8, false, false},                              // K beside, pawn side to move: no
        {D7, E7, D8, true, true},   {D5, H1, D7, false, true},   // two squares in front, pawn below the sixth
        {D6, H1, D8, true, true},   {D6, C6, D8, false, false},  // K beside, pawn side to move
        {D6, D5, D8, false, true},  {D4, C4, C6, false, true},   // K beside, k two in front of K, pawn side to move
        {D4, C4, C6, true, false},  {D2, D3, D5, false, true},   // K in front of a pawn on its second rank
        {D5, D6, D8, false, false},                              // K in front of a fifth-rank pawn: no opposition rule
        {A5, B5, A8, false, true},                               // rook pawn: defender in the corner
        {A5, B5, B8, true, true},   {A4, A6, C7, false, true},   // king shut in on the a-file
        {A4, A6, C4, false, false},                              // k not above the pawn's rank
        {A2, A4, C4, false, true},                               // a second-rank pawn needs k above P + 1
        {A2, A4, C3, false, false}, {A5, A6, D5, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recog_pawn_ending_draw(c.P, c.K, c.k, c.defender_to_move), c.draw)
            << c.P << " " << c.K << " " << c.k << " " << c.defender_to_move;
    }
}

}  // namespace
