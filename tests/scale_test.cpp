// Endgame scale rules: the colour-flag rules, the material-kind rules with their
// normalised lists, the opposite-bishops rule and how the scales reach the score.

#include <gtest/gtest.h>

#include <string>

#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/scale.h"
#include "support/eval_setup.h"

namespace {

board_t Board;

struct scales_t {
    int white;
    int black;
};

// The working scales after the early rules, as step 2 of the evaluation leaves them.
scales_t early_scales(const std::string& fen) {
    eval_load(&Board, fen);
    material_info_t mat;
    pawn_info_t pawn;
    material_get_info(&mat, &Board, 0);
    pawn_get_info(&pawn, &Board, 0);
    int w[2] = {mat.scale[White], mat.scale[Black]};
    eval_early_scale(&Board, &mat, &pawn, w);
    return {w[White], w[Black]};
}

class Scale : public testing::Test {
protected:
    void SetUp() override { eval_reset_options(); }
};

TEST_F(Scale, EarlyRules) {
    struct {
        const char* fen;
        int white;
        int black;
        const char* why;
    } cases[] = {
        {"6k1/8/8/8/8/7P/7P/4KB2 w - - 0 1", 0, 2, "h-pawns, light bishop, king next to h8"},
        {"6k1/8/8/8/8/7P/7P/4K1B1 w - - 0 1", 16, 2, "the dark bishop controls h8"},
        {"8/8/8/3k4/8/7P/7P/4KB2 w - - 0 1", 16, 2, "the king is too far from h8"},
        {"8/8/3k4/8/3P4/8/8/2n1KB2 w - - 0 1", 1, 0, "king blockades d-pawn on a square the bishop misses"},
        {"8/8/3k4/8/3P4/8/8/2n1K1B1 w - - 0 1", 4, 0, "the bishop can attack the blockader"},
        {"8/8/3k4/8/3P4/8/8/1b2KN2 w - - 0 1", 1, 0, "knight and pawn, king in front"},
        {"3k4/3P4/8/8/8/8/8/1b2KN2 w - - 0 1", 4, 0, "pawn on the seventh"},
        {"8/PK6/8/8/4k3/8/7q/8 w - - 0 1", 1, 1, "queen against a7 with king b7: distance 4 > 3"},
        {"8/PK6/8/3k4/8/8/7q/8 w - - 0 1", 16, 16, "distance 3 is not more than 3"},
        {"8/PK6/8/8/4k3/8/7q/8 b - - 0 1", 16, 16, "queen side to move: 4 is not more than 4"},
        {"7K/8/8/8/2pk4/8/8/7R b - - 0 1", 1, 1, "rook against pawn, the rook's king far away"},
        {"8/8/8/8/2pk4/8/2K5/7R b - - 0 1", 16, 1, "the rook's king in front: no kind rule, but it blockades"},
        {"7k/8/8/8/B7/3p4/8/7K w - - 0 1", 0, 1, "the bishop controls d1"},
        {"7k/8/8/8/B7/3p4/2K5/8 w - - 0 1", 0, 8, "its own king stands in the bishop's way"},
        {"4k3/8/8/8/8/4N3/3p4/K7 b - - 0 1", 0, 1, "the knight reaches d1"},
        {"4k3/8/8/8/8/8/3p4/K6N b - - 0 1", 0, 8, "the knight is far"},
        {"4k3/8/8/8/8/1N6/p7/7K b - - 0 1", 0, 8, "a rook pawn's corner does not count for the knight"},
        {"7k/7P/8/8/8/8/8/N3K3 w - - 0 1", 1, 1, "knight and h7 pawn, king in the corner"},
        {"5k2/7P/8/8/8/8/8/N3K3 w - - 0 1", 16, 2, "king two squares from the corner"},
        {"1k6/8/7r/1P6/8/8/8/R3K3 w - - 0 1", 1, 1, "king on the promotion square, rook on a longer side"},
        {"1k6/8/r7/1P6/8/8/8/R3K3 w - - 0 1", 16, 2, "rook on the short side"},
        {"8/1k6/7r/1P6/8/8/8/R3K3 w - - 0 1", 1, 1, "king in front of the pawn"},
        {"R7/P5k1/8/8/8/4K3/8/r7 w - - 0 1", 1, 1, "rook in front of its a7 pawn, king g7, king far"},
        {"R7/P5k1/1K6/8/8/8/8/r7 w - - 0 1", 16, 2, "the pawn's king next to it (rook on the first rank)"},
        {"R7/P5k1/8/2K5/r7/8/8/8 w - - 0 1", 16, 2, "distance 2 is near enough with the rook higher up"},
        {"R7/P5k1/8/8/r7/4K3/8/8 w - - 0 1", 1, 1, "distance 4"},
        {"4k3/8/8/4b3/8/3P4/8/3BK3 w - - 0 1", 1, 0, "opposite bishops, e5 controls d4"},
        {"4k3/8/8/3b4/8/3P4/8/3BK3 w - - 0 1", 4, 0, "bishops of one colour"},
    };
    for (const auto& c : cases) {
        const scales_t s = early_scales(c.fen);
        EXPECT_EQ(s.white, c.white) << c.fen << ": " << c.why;
        EXPECT_EQ(s.black, c.black) << c.fen << ": " << c.why;
    }
}

TEST_F(Scale, NormalisedList) {
    struct {
        const char* fen;
        int colour;
        int list[6];
    } cases[] = {
        // White's pawn on the a..d files: unchanged, own men first.
        {"4k3/8/8/8/8/2P5/8/3RK2r w - - 0 1", White, {E1, D1, C3, E8, H1, 0}},
        // White's pawn on g: mirrored left-right.
        {"4k3/8/8/8/8/6P1/8/4K3 w - - 0 1", White, {D1, B3, D8, 0}},
        // Black's pawn on c: mirrored top-bottom, Black's men first.
        {"4k3/2p5/8/8/8/8/8/4K2R w - - 0 1", Black, {E1, C2, E8, H8, 0}},
        // Black's pawn on f: both mirrors.
        {"4k3/8/8/5p2/8/8/8/4K2R w - - 0 1", Black, {D1, C4, D8, A8, 0}},
    };
    for (const auto& c : cases) {
        eval_load(&Board, c.fen);
        int list[8];
        eval_normalised_list(list, &Board, c.colour);
        for (int i = 0;; i++) {
            EXPECT_EQ(list[i], c.list[i]) << c.fen << " entry " << i;
            if (c.list[i] == 0 || list[i] == 0) break;
        }
    }
}

TEST_F(Scale, QueenPawnRule) {
    struct {
        int list[4];  // K, P, k, q
        bool queen_side_to_move;
        bool draw;
    } cases[] = {
        {{B7, A7, E4, H2}, false, true},                                     // threshold 3
        {{B7, A7, D5, H2}, false, false}, {{B7, A7, F3, H2}, true, true},    // threshold 4, distance 5
        {{A8, A7, E1, C2}, true, false},                                     // the queen must be on the b-file
        {{A8, A7, E1, B2}, true, true},   {{C7, A7, H1, A8}, false, false},  // the queen on a8
        {{C8, C7, G4, H1}, false, false},                                    // threshold 4, distance 4
        {{C8, C7, H3, H1}, false, true},  {{C8, C7, H3, H1}, true, false},   // threshold 5
        {{D7, C7, G4, H1}, false, true},                                     // threshold 3 without the pin
        {{D7, C7, G4, B7}, false, false},                                    // q b7, P c7, K d7: pinned, threshold 4
        {{A7, C7, G4, B2}, true, true},                                      // threshold 3 with the queen on the b-file
        {{E8, C7, G4, D2}, true, false},                                     // threshold 4, distance 4
        {{E8, C7, H3, D2}, true, true},   {{B8, B7, H1, H2}, false, false},  // a b-pawn is not covered
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eval_queen_pawn_draw(c.list, c.queen_side_to_move), c.draw)
            << c.list[0] << " " << c.list[1] << " " << c.list[2] << " " << c.list[3];
    }
}

TEST_F(Scale, RookPawnRule) {
    struct {
        int list[4];  // K, P, k, r
        bool rook_side_to_move;
        bool draw;
    } cases[] = {
        // l = 3 + 3 - 1 (rook off file and rank) = 5; threshold 4 with the pawn to move.
        {{D5, C5, H1, H2}, false, true},
        {{D5, C5, F6, H2}, false, false},
        {{D5, C5, G3, H2}, false, true},  // distance 5 > 4
        {{D5, C5, G3, H2}, true, false},  // threshold 5
        // The rook on the eighth rank: no decrement, l = 6.
        {{D5, C5, G3, H8}, false, false},
        // Two squares away on the same rank: the rook side to move needs its rook between.
        {{E5, C5, H1, D1}, true, true},
        {{E5, C5, H1, H2}, true, false},
        {{E5, C5, H1, H2}, false, true},
        // Too far: no draw.
        {{G5, C5, H1, H2}, false, false},
        // The king right in front of a rook pawn: no draw.
        {{A6, A5, H1, H2}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eval_rook_pawn_draw(c.list, c.rook_side_to_move), c.draw)
            << c.list[0] << " " << c.list[1] << " " << c.list[2] << " " << c.list[3];
    }
}

TEST_F(Scale, OppositeBishopsHalveTheScoreLate) {
    eval_breakdown_t out;
    const int value = eval_fen("4k3/5pp1/8/8/8/4b3/PPP5/3BK3 w - - 0 1", &out);
    EXPECT_EQ(out.scale[White], 8);
    EXPECT_EQ(out.scale[Black], 8);
    const int raw = (256 - out.phase) * out.total.opening + out.phase * out.total.endgame;
    ASSERT_GE(raw, 256);  // White is a pawn up
    EXPECT_EQ(value, raw / 256 * 8 / 16);

    eval_fen("4k3/5pp1/8/8/4b3/8/PPP5/3BK3 w - - 0 1", &out);  // bishops of one colour
    EXPECT_EQ(out.scale[White], 16);
    EXPECT_EQ(out.scale[Black], 16);
}

TEST_F(Scale, EachSideScaleLimitsOnlyItsOwnAdvantage) {
    // Bishop pair against knight: White keeps 8 sixteenths, Black (a lone minor) none.
    eval_breakdown_t out;
    const int value = eval_fen("3nk3/8/8/8/8/8/8/2BBK3 w - - 0 1", &out);
    EXPECT_EQ(out.scale[White], 8);
    EXPECT_EQ(out.scale[Black], 0);
    const int raw = (256 - out.phase) * out.total.opening + out.phase * out.total.endgame;
    ASSERT_GE(raw, 256);
    EXPECT_EQ(value, raw / 256 * 8 / 16);
    // The mirror: Black is ahead and its own scale applies, seen from Black.
    EXPECT_EQ(eval_fen("2bbk3/8/8/8/8/8/8/3NK3 b - - 0 1"), value);
    // A lone knight's side ahead on the board still scores 0.
    EXPECT_EQ(eval_fen("4k3/8/8/8/8/8/8/3NK3 w - - 0 1"), 0);
}

TEST_F(Scale, RulesOnlyLowerTheScales) {
    // Knight against pawn with the knight controlling the path: the rule gives 1 to
    // both, but White's material scale 0 stays 0.
    const scales_t s = early_scales("4k3/8/8/8/8/4N3/3p4/K7 b - - 0 1");
    EXPECT_EQ(s.white, 0);
    EXPECT_EQ(s.black, 1);
}

// The colour-flag rules run in their order and each sets the scale: with a black piece
// on the board both the wrong-bishop rule (0) and the blockade rule (1) hold for
// h-pawns against a king on h8, and the later rule's 1 is what remains.
TEST_F(Scale, ColourFlagRulesApplyInOrder) {
    const scales_t with_knight = early_scales("7k/8/8/8/8/7P/7P/n3KB2 w - - 0 1");
    EXPECT_EQ(with_knight.white, 1);
    const scales_t without = early_scales("7k/8/8/8/8/7P/7P/4KB2 w - - 0 1");
    EXPECT_EQ(without.white, 0);
}

TEST_F(Scale, WrongBishopEndsInZero) {
    EXPECT_EQ(eval_fen("6k1/8/8/8/8/7P/7P/4KB2 w - - 0 1"), 0);
    EXPECT_GT(eval_fen("6k1/8/8/8/8/7P/7P/4K1B1 w - - 0 1"), 300);
}

}  // namespace
