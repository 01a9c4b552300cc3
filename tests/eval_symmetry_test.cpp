// Colour symmetry: a position and its colour-flipped mirror (colours swapped, board
// mirrored top to bottom, side to move, castling rights and en-passant square
// mirrored) evaluate to the same score for the side to move, and every term of the
// breakdown changes sign. Positions: the perft suite and positions reached from each
// of them by short deterministic walks over the legal moves; the hand-set table, the
// fitted one and a table with every number moved.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/pst.h"
#include "board/value.h"
#include "eval/eval.h"
#include "eval/eval_cache.h"
#include "eval/eval_param.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/recog.h"
#include "moves/list.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "support/eval_setup.h"
#include "support/suite.h"

namespace {

// A small deterministic generator for the walks (no global random state).
uint32 next_random(uint32* state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

// The suite's positions and, from each, `walks` walks of up to `plies` random legal moves.
std::vector<std::string> test_positions(int walks, int plies) {
    std::vector<std::string> out;
    static board_t board;
    uint32 seed = 12345;
    for (const std::string& fen : suite_fens()) {
        out.push_back(fen);
        for (int w = 0; w < walks; w++) {
            eval_load(&board, fen);
            const int length = 1 + int(next_random(&seed) % uint32(plies));
            for (int ply = 0; ply < length; ply++) {
                list_t list;
                gen_legal_moves(&list, &board);
                if (list.count == 0) break;
                undo_t undo;
                move_do(&board, list.moves[next_random(&seed) % uint32(list.count)], &undo);
                char text[FenSize + 8];
                board_to_fen(&board, text, sizeof(text));
                out.push_back(text);
            }
        }
    }
    return out;
}

void expect_negated(const eval_term_t& a, const eval_term_t& b, const char* name, const std::string& fen) {
    EXPECT_EQ(a.opening, -b.opening) << name << " opening, " << fen;
    EXPECT_EQ(a.endgame, -b.endgame) << name << " endgame, " << fen;
}

class Symmetry : public testing::Test {
protected:
    void SetUp() override { eval_reset_options(); }
};

TEST_F(Symmetry, MirrorOfAFen) {
    EXPECT_EQ(fen_mirror("r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 0 1"), "r3k2r/8/8/8/3Pp3/8/8/R3K2R b Qk d3 0 1");
    EXPECT_EQ(fen_mirror("4k3/8/8/8/8/8/8/4K2R b K - 3 20"), "4k2r/8/8/8/8/8/8/4K3 w k - 3 20");
}

// Every position and its mirror: the same score, every term negated, the lazy exit alike.
void check_symmetry(const std::vector<std::string>& fens) {
    static board_t board, mirror;
    int checked = 0;
    for (const std::string& fen : fens) {
        const std::string flipped = fen_mirror(fen);
        eval_breakdown_t a, b;
        eval_load(&board, fen);
        eval_load(&mirror, flipped);
        const int va = eval_explain(&board, -ValueCheckmate, ValueCheckmate, 0, &a);
        const int vb = eval_explain(&mirror, -ValueCheckmate, ValueCheckmate, 0, &b);
        ASSERT_EQ(va, vb) << fen << "  /  " << flipped;
        EXPECT_EQ(recog_draw(&board, 0), recog_draw(&mirror, 0)) << fen;
        EXPECT_EQ(a.early_draw, b.early_draw) << fen;
        EXPECT_EQ(a.phase, b.phase) << fen;
        EXPECT_EQ(a.scale[White], b.scale[Black]) << fen;
        EXPECT_EQ(a.scale[Black], b.scale[White]) << fen;
        if (!a.early_draw) {
            expect_negated(a.pst, b.pst, "pst", fen);
            expect_negated(a.material, b.material, "material", fen);
            expect_negated(a.pawns, b.pawns, "pawns", fen);
            expect_negated(a.tempo, b.tempo, "tempo", fen);
            expect_negated(a.patterns, b.patterns, "patterns", fen);
            expect_negated(a.activity, b.activity, "activity", fen);
            expect_negated(a.king_safety, b.king_safety, "king safety", fen);
            expect_negated(a.passed, b.passed, "passed", fen);
        }
        // Narrow windows around and away from the score: the lazy exit agrees too.
        for (const int centre : {va - 300, va, va + 300}) {
            EXPECT_EQ(eval(&board, centre - 1, centre + 1, 0), eval(&mirror, centre - 1, centre + 1, 0)) << fen;
        }
        checked++;
    }
    EXPECT_EQ(checked, int(fens.size()));
    std::printf("symmetry checked on %d positions\n", checked);
}

std::vector<std::string> symmetry_positions() {
#ifdef VARN_SANITIZED
    return test_positions(2, 6);
#else
    return test_positions(6, 12);
#endif
}

TEST_F(Symmetry, EveryTermChangesSignUnderTheMirror) {
    const std::vector<std::string> fens = symmetry_positions();
    ASSERT_GT(fens.size(), 400u);
    check_symmetry(fens);
}

// The fitted table, as "Varn Tuned Evaluation" selects it, on the same positions.
TEST_F(Symmetry, TheTunedTableIsColourSymmetricToo) {
    eval_set_option("Varn Tuned Evaluation", "true");
    ASSERT_EQ(memcmp(&EvalParam, &EvalParamTuned, sizeof(EvalParam)), 0);
    ASSERT_EQ(memcmp(&PstParam, &PstParamTuned, sizeof(PstParam)), 0);
    check_symmetry(symmetry_positions());
    eval_reset_options();
    EXPECT_EQ(memcmp(&EvalParam, &EvalParamDefault, sizeof(EvalParam)), 0);
    EXPECT_EQ(memcmp(&PstParam, &PstParamDefault, sizeof(PstParam)), 0);
}

// Any table: every number moved off its hand-set value (so that no term can hide an
// asymmetry behind a zero or a coincidence), draw scales kept within sixteenths.
TEST_F(Symmetry, AnyTableIsColourSymmetric) {
    eval_param_t table = EvalParamDefault;
    int* numbers = reinterpret_cast<int*>(&table);
    for (size_t i = 0; i < sizeof(table) / sizeof(int); i++) numbers[i] = numbers[i] * 3 / 2 + 3 + int(i % 5);
    table.scale_pawnless_small_edge = 3;
    table.scale_bishop_pair_knight = 9;
    table.scale_one_pawn_lone_piece = 5;
    table.scale_one_pawn_small_edge = 11;
    table.scale_opposite_bishops = 7;
    pst_param_t pst = PstParamDefault;
    int* squares = reinterpret_cast<int*>(&pst);
    for (size_t i = 0; i < sizeof(pst) / sizeof(int); i++) squares[i] = squares[i] * 3 / 2 - 7 + int(i % 9);
    EvalParam = table;
    PstParam = pst;
    pst_build(PstActivityWeight, PstKingSafetyWeight, PstPawnWeight);
    eval_cache_clear_all();
    check_symmetry(symmetry_positions());
    eval_reset_options();
    EXPECT_EQ(memcmp(&EvalParam, &EvalParamDefault, sizeof(EvalParam)), 0);
    EXPECT_EQ(memcmp(&PstParam, &PstParamDefault, sizeof(PstParam)), 0);
}

}  // namespace
