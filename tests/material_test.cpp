// Material evaluation: recognised kinds, flags, draw scales, phase, balances and the
// per-thread cache.

#include <gtest/gtest.h>

#include <string>

#include "eval/eval_cache.h"
#include "eval/material.h"
#include "support/eval_setup.h"
#include "system/option.h"

namespace {

board_t Board;

material_info_t info_of(const std::string& fen) {
    eval_load(&Board, fen);
    material_info_t info;
    material_comp_info(&info, &Board);
    return info;
}

class Material : public testing::Test {
protected:
    void SetUp() override { eval_reset_options(); }
};

TEST_F(Material, StartPosition) {
    const material_info_t info = info_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(info.kind, KindNone);
    EXPECT_EQ(info.phase, 0);
    EXPECT_EQ(info.opening, 0);
    EXPECT_EQ(info.endgame, 0);
    EXPECT_EQ(info.scale[White], 16);
    EXPECT_EQ(info.scale[Black], 16);
    EXPECT_EQ(info.colour_flags[White], KingDangerFlag);
    EXPECT_EQ(info.colour_flags[Black], KingDangerFlag);
    EXPECT_EQ(info.flags, 0);
}

TEST_F(Material, KindsOfSmallEndings) {
    struct {
        const char* fen;
        int kind;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", KindKK},
        {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", KindKBK},
        {"3bk3/8/8/8/8/8/8/4K3 w - - 0 1", KindKKB},
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", KindKNK},
        {"3nk3/8/8/8/8/8/8/4K3 w - - 0 1", KindKKN},
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", KindKPK},
        {"4k3/3p4/8/8/8/8/8/4K3 w - - 0 1", KindKKP},
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", KindNone},  // a lone rook is no recognised kind
        {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", KindKQKQ},
        {"4k3/3p4/8/8/8/8/8/3QK3 w - - 0 1", KindKQKP},
        {"3qk3/8/8/8/8/8/3P4/4K3 w - - 0 1", KindKPKQ},
        {"3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", KindKRKR},
        {"4k3/3p4/8/8/8/8/8/3RK3 w - - 0 1", KindKRKP},
        {"3rk3/8/8/8/8/8/3P4/4K3 w - - 0 1", KindKPKR},
        {"3bk3/8/8/8/8/8/8/3BK3 w - - 0 1", KindKBKB},
        {"4k3/3p4/8/8/8/8/8/3BK3 w - - 0 1", KindKBKP},
        {"3bk3/8/8/8/8/8/3P4/4K3 w - - 0 1", KindKPKB},
        {"4k3/8/8/8/8/8/3P4/3BK3 w - - 0 1", KindKBPK},
        {"3bk3/3p4/8/8/8/8/8/4K3 w - - 0 1", KindKKBP},
        {"3nk3/8/8/8/8/8/8/3NK3 w - - 0 1", KindKNKN},
        {"4k3/3p4/8/8/8/8/8/3NK3 w - - 0 1", KindKNKP},
        {"3nk3/8/8/8/8/8/3P4/4K3 w - - 0 1", KindKPKN},
        {"4k3/8/8/8/8/8/3P4/3NK3 w - - 0 1", KindKNPK},
        {"3nk3/3p4/8/8/8/8/8/4K3 w - - 0 1", KindKKNP},
        {"3rk3/8/8/8/8/8/3P4/3RK3 w - - 0 1", KindKRPKR},
        {"3rk3/3p4/8/8/8/8/8/3RK3 w - - 0 1", KindKRKRP},
        {"3bk3/8/8/8/8/8/3P4/3BK3 w - - 0 1", KindKBPKB},
        {"3bk3/3p4/8/8/8/8/8/3BK3 w - - 0 1", KindKBKBP},
        {"4k3/3p4/8/8/8/8/3P4/4K3 w - - 0 1", KindNone},  // one pawn each
        {"3nk3/8/8/8/8/8/8/3BK3 w - - 0 1", KindNone},    // bishop against knight
        {"3rk3/8/8/8/8/8/3P4/3NK3 w - - 0 1", KindNone},  // knight and pawn against rook
    };
    for (const auto& c : cases) EXPECT_EQ(info_of(c.fen).kind, c.kind) << c.fen;
}

TEST_F(Material, Flags) {
    struct {
        const char* fen;
        int flags;
        int white;
        int black;
    } cases[] = {
        // Bare kings and lone minors: the recognisers may know them.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", DrawRecogFlag, 0, 0},
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", DrawRecogFlag, 0, 0},
        // Two knights: two minors, so no recogniser.
        {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", 0, 0, 0},
        // One bishop each without pawns: recognised kind and a bishop ending.
        {"3bk3/8/8/8/8/8/8/3BK3 w - - 0 1", DrawRecogFlag | BishopEndingFlag, 0, 0},
        // Bishop and pawn against king.
        {"4k3/8/8/8/8/8/3P4/3BK3 w - - 0 1", DrawRecogFlag, BishopPawnsOnlyFlag, 0},
        // Bishops with pawn counts 3 and 1 (difference 2): still a bishop ending.
        {"3bk3/3p4/8/8/8/8/PPP5/3BK3 w - - 0 1", BishopEndingFlag, BishopPawnsOnlyFlag | PawnsVsPieceFlag,
         BishopPawnsOnlyFlag | PawnsVsPieceFlag},
        // Pawn counts 4 and 1: no bishop ending.
        {"3bk3/3p4/8/8/8/8/PPPP4/3BK3 w - - 0 1", 0, BishopPawnsOnlyFlag | PawnsVsPieceFlag,
         BishopPawnsOnlyFlag | PawnsVsPieceFlag},
        // Knight and pawn against a bishop; the bishop side has no pawn.
        {"3bk3/8/8/8/8/8/3P4/3NK3 w - - 0 1", 0, KnightPawnFlag, 0},
        // Two bishops and pawns against a knight: bishops-and-pawns only, but two bishops.
        {"3nk3/8/8/8/8/8/3P4/2BBK3 w - - 0 1", 0, BishopPawnsOnlyFlag, 0},
        // A queen and a second piece put the other king in danger.
        {"4k3/8/8/8/8/8/8/2RQK3 w - - 0 1", 0, 0, KingDangerFlag},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const material_info_t info = info_of(c.fen);
        EXPECT_EQ(info.flags, c.flags) << c.fen;
        EXPECT_EQ(info.colour_flags[White], c.white) << c.fen;
        EXPECT_EQ(info.colour_flags[Black], c.black) << c.fen;
    }
}

TEST_F(Material, DrawScales) {
    struct {
        const char* fen;
        int white;
        int black;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 2, 2},        // bare kings: weight 0 is not 1
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", 0, 2},       // lone knight
        {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", 0, 2},      // two knights against a bare king
        {"4k3/3p4/8/8/8/8/8/2NNK3 w - - 0 1", 1, 8},    // two knights against pawns
        {"3nk3/8/8/8/8/8/8/2BBK3 w - - 0 1", 8, 0},     // bishop pair against knight
        {"3bk3/8/8/8/8/8/8/3RK3 w - - 0 1", 2, 0},      // rook against bishop
        {"3rk3/8/8/8/8/8/8/3QK3 w - - 0 1", 16, 2},     // queen against rook
        {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", 0, 0},      // queen against queen
        {"3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", 0, 0},      // rook against rook
        {"3nk3/8/8/8/8/8/3P4/3BK3 w - - 0 1", 4, 0},    // one pawn, a minor, against a minor
        {"2bnk3/8/8/8/8/8/3P4/3RK3 w - - 0 1", 8, 2},   // rook and pawn against two minors
        {"3rk3/8/8/8/8/8/3P4/3RK3 w - - 0 1", 16, 2},   // rook and pawn against rook
        {"2brk3/8/8/8/8/8/3P4/3RK3 w - - 0 1", 8, 2},   // rook and pawn against rook and bishop
        {"3rk3/8/8/8/8/8/3P4/2NNK3 w - - 0 1", 4, 2},   // two knights and pawn against a rook
        {"3rk3/8/8/8/8/8/3P4/2RRK3 w - - 0 1", 16, 2},  // rooks and pawn against a rook
        {"4k3/8/8/8/8/8/2PP4/4K3 w - - 0 1", 16, 2},    // two pawns
    };
    for (const auto& c : cases) {
        const material_info_t info = info_of(c.fen);
        EXPECT_EQ(info.scale[White], c.white) << c.fen;
        EXPECT_EQ(info.scale[Black], c.black) << c.fen;
    }
}

TEST_F(Material, Phase) {
    struct {
        const char* fen;
        int phase;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 256},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 213},     // 20 units: (20 * 256 + 12) / 24
        {"4k3/8/8/8/8/8/8/2RRK3 w - - 0 1", 213},    // two rooks weigh as much as a queen
        {"4k3/8/8/8/8/8/8/2BNK3 w - - 0 1", 235},    // 22 units: 5644 / 24
        {"qqqqk3/8/8/8/8/8/8/QQQQK3 w - - 0 1", 0},  // negative units clamp to 0
    };
    for (const auto& c : cases) EXPECT_EQ(info_of(c.fen).phase, c.phase) << c.fen;
}

TEST_F(Material, Balances) {
    struct {
        const char* fen;
        int opening;
        int endgame;
    } cases[] = {
        // Black a knight up: 325 and 315.
        {"3nk3/8/8/8/8/8/8/4K3 w - - 0 1", -325, -315},
        // Rook and bishop against rook, White a pawn down: +20 exchange bonus.
        // opening 70 * -1 + 825 - 500 + 20, endgame 90 * -1 + 315 + 20.
        {"3rk3/ppp5/8/8/8/8/PP6/2BRK3 w - - 0 1", 275, 245},
        // The same with the colours exchanged.
        {"2brk3/pp6/8/8/8/8/PPP5/3RK3 w - - 0 1", -275, -245},
        // Bishop pair: two bishops against one, 325 + 50 and 315 + 70.
        {"3bk3/8/8/8/8/8/8/2BBK3 w - - 0 1", 375, 385},
        // Queen against rook and two pawns: 975 - 500 - 140 + 20 and 975 - 500 - 180 + 20.
        {"3rk3/pp6/8/8/8/8/8/3QK3 w - - 0 1", 355, 315},
    };
    for (const auto& c : cases) {
        const material_info_t info = info_of(c.fen);
        EXPECT_EQ(info.opening, c.opening) << c.fen;
        EXPECT_EQ(info.endgame, c.endgame) << c.fen;
    }
}

TEST_F(Material, OptionsWeighTheBalance) {
    const char* knight_down = "3nk3/8/8/8/8/8/8/4K3 w - - 0 1";
    eval_set_option("Material", "50");
    EXPECT_EQ(MaterialWeight, 128);
    material_info_t info = info_of(knight_down);
    EXPECT_EQ(info.opening, -162);  // -325 * 128 / 256 truncates toward zero
    EXPECT_EQ(info.endgame, -157);
    eval_set_option("Material", "0");
    info = info_of(knight_down);
    EXPECT_EQ(info.opening, 0);
    EXPECT_EQ(info.endgame, 0);
    eval_set_option("Material", "400");
    EXPECT_EQ(MaterialWeight, 1024);
    info = info_of(knight_down);
    EXPECT_EQ(info.opening, -1300);
    EXPECT_EQ(info.endgame, -1260);

    eval_reset_options();
    eval_set_option("Varn Exchange Bonus", "0");
    info = info_of("3rk3/ppp5/8/8/8/8/PP6/2BRK3 w - - 0 1");
    EXPECT_EQ(info.opening, 255);
    EXPECT_EQ(info.endgame, 225);
}

TEST_F(Material, HugeBalanceSaturatesInsteadOfWrapping) {
    // Nine queens against a bare king at "Material" 400: 4 * 8775 does not fit 16 bits.
    eval_set_option("Material", "400");
    const material_info_t info = info_of("k7/8/8/8/8/8/1QQQQQ2/2QQKQQ1 w - - 0 1");
    EXPECT_EQ(info.opening, 32767);
    EXPECT_EQ(info.endgame, 32767);
}

TEST_F(Material, CacheReturnsTheComputedEntry) {
    eval_load(&Board, "3rk3/ppp5/8/8/8/8/PP6/2BRK3 w - - 0 1");
    eval_cache_clear_all();
    material_info_t first, second, direct;
    material_get_info(&first, &Board, 0);
    material_get_info(&second, &Board, 0);
    material_comp_info(&direct, &Board);
    uint64 probes, hits;
    material_stats(0, &probes, &hits);
    EXPECT_EQ(probes, 2u);
    EXPECT_EQ(hits, 1u);
    EXPECT_EQ(first.lock, uint32(Board.material_key >> 32));
    EXPECT_EQ(second.lock, first.lock);
    EXPECT_EQ(first.opening, direct.opening);
    EXPECT_EQ(first.endgame, direct.endgame);
    EXPECT_EQ(first.scale[White], direct.scale[White]);
    EXPECT_EQ(first.phase, direct.phase);
    // A new weight empties the cache: the entry is computed again under the new weight.
    option_set("Material", "50");
    material_parameter();
    material_get_info(&second, &Board, 0);
    EXPECT_EQ(second.opening, 275 * 128 / 256);
    // So does a new exchange bonus; the same settings read again keep the entries.
    material_get_info(&second, &Board, 0);
    material_parameter();
    material_stats(0, &probes, &hits);
    EXPECT_EQ(probes, 2u);
    EXPECT_EQ(hits, 1u);
    option_set("Varn Exchange Bonus", "0");
    material_parameter();
    material_stats(0, &probes, &hits);
    EXPECT_EQ(probes, 0u);
    option_set("Material", "100");
    option_set("Varn Exchange Bonus", "20");
    material_parameter();
}

}  // namespace
