// Material evaluation and the per-thread material cache.

#include "eval/material.h"

#include <cstring>

#include "board/board.h"
#include "eval/eval_param.h"
#include "system/option.h"

thread_cache_t<material_info_t, MaterialCacheSize> MaterialCache;

int MaterialWeight = 256;
int ExchangeBonus = 20;

namespace {

// Piece counts of both sides, read once from the board.
struct counts_t {
    int p[2], n[2], b[2], r[2], q[2];
    int total(int c) const { return p[c] + n[c] + b[c] + r[c] + q[c]; }  // men but the king
    int minors(int c) const { return n[c] + b[c]; }
    int majors(int c) const { return r[c] + 2 * q[c]; }
    int weight(int c) const { return minors(c) + 2 * majors(c); }  // N,B 1, R 2, Q 4
    int pieces(int c) const { return n[c] + b[c] + r[c] + q[c]; }  // men that are no pawn
};

void read_counts(counts_t* k, const board_t* board) {
    for (int c = 0; c < 2; c++) {
        k->p[c] = board->type_count[0 + c];
        k->n[c] = board->type_count[2 + c];
        k->b[c] = board->type_count[4 + c];
        k->r[c] = board->type_count[6 + c];
        k->q[c] = board->type_count[8 + c];
    }
}

// The kind of a single man of colour c: pawn, knight, bishop, rook, queen.
enum { ManPawn, ManKnight, ManBishop, ManRook, ManQueen, ManNone };

int single_man(const counts_t& k, int c) {
    if (k.p[c] == 1) return ManPawn;
    if (k.n[c] == 1) return ManKnight;
    if (k.b[c] == 1) return ManBishop;
    if (k.r[c] == 1) return ManRook;
    if (k.q[c] == 1) return ManQueen;
    return ManNone;
}

// One man each: which pairs are recognised (rows White's man, columns Black's).
const uint8 OneEachKind[5][5] = {
    // Black:  pawn       knight     bishop     rook       queen
    {KindNone, KindKPKN, KindKPKB, KindKPKR, KindKPKQ},  // White pawn
    {KindKNKP, KindKNKN, KindNone, KindNone, KindNone},  // White knight
    {KindKBKP, KindNone, KindKBKB, KindNone, KindNone},  // White bishop
    {KindKRKP, KindNone, KindNone, KindKRKR, KindNone},  // White rook
    {KindKQKP, KindNone, KindNone, KindNone, KindKQKQ},  // White queen
};

int material_kind(const counts_t& k) {
    const int wt = k.total(0), bt = k.total(1);
    if (wt == 0 && bt == 0) return KindKK;
    if (wt == 1 && bt == 0) {
        if (k.p[0] == 1) return KindKPK;
        if (k.n[0] == 1) return KindKNK;
        if (k.b[0] == 1) return KindKBK;
        return KindNone;
    }
    if (wt == 0 && bt == 1) {
        if (k.p[1] == 1) return KindKKP;
        if (k.n[1] == 1) return KindKKN;
        if (k.b[1] == 1) return KindKKB;
        return KindNone;
    }
    if (wt == 1 && bt == 1) return OneEachKind[single_man(k, 0)][single_man(k, 1)];
    if (wt == 2 && bt == 0) {
        if (k.n[0] == 1 && k.p[0] == 1) return KindKNPK;
        if (k.b[0] == 1 && k.p[0] == 1) return KindKBPK;
        return KindNone;
    }
    if (wt == 0 && bt == 2) {
        if (k.n[1] == 1 && k.p[1] == 1) return KindKKNP;
        if (k.b[1] == 1 && k.p[1] == 1) return KindKKBP;
        return KindNone;
    }
    if (wt == 2 && bt == 1) {
        if (k.b[0] == 1 && k.p[0] == 1 && k.b[1] == 1) return KindKBPKB;
        if (k.r[0] == 1 && k.p[0] == 1 && k.r[1] == 1) return KindKRPKR;
        return KindNone;
    }
    if (wt == 1 && bt == 2) {
        if (k.b[1] == 1 && k.p[1] == 1 && k.b[0] == 1) return KindKBKBP;
        if (k.r[1] == 1 && k.p[1] == 1 && k.r[0] == 1) return KindKRKRP;
        return KindNone;
    }
    return KindNone;
}

int colour_flags(const counts_t& k, int c) {
    const int o = c ^ 1;
    int flags = 0;
    const bool bishops_pawns_only = k.b[c] + k.p[c] == k.total(c);
    if (bishops_pawns_only && k.p[c] >= 1) flags |= BishopPawnsOnlyFlag;
    if (bishops_pawns_only && k.b[c] <= 1 && k.p[c] >= 1 && k.pieces(o) >= 1) flags |= PawnsVsPieceFlag;
    if (k.n[c] == 1 && k.p[c] == 1 && k.total(c) == 2 && k.pieces(o) >= 1) flags |= KnightPawnFlag;
    if (k.q[o] >= 1 && k.pieces(o) >= 2) flags |= KingDangerFlag;
    return flags;
}

// Draw scale of colour c in sixteenths: how much of c's advantage the material
// configuration lets c keep (few or no pawns and little extra material draw often).
int colour_scale(const counts_t& k, int c) {
    const eval_param_t& P = EvalParam;
    const int o = c ^ 1;
    const int wc = k.weight(c), wo = k.weight(o);
    if (k.p[c] == 0) {
        if (wc == 1) return 0;                                               // a lone minor cannot mate
        if (wc == 2 && k.n[c] == 2) return (wo == 0 && k.p[o] > 0) ? 1 : 0;  // two knights
        if (k.b[c] == 2 && wc == 2 && k.n[o] == 1 && wo == 1) return P.scale_bishop_pair_knight;
        return (wc - wo <= 1 && k.majors(c) <= 2) ? P.scale_pawnless_small_edge : 16;
    }
    if (k.p[c] == 1) {
        if (k.n[o] + k.b[o] > 0) {
            if (wc == 1 || (wc == 2 && k.n[c] == 2)) return P.scale_one_pawn_lone_piece;
            return (wc + 1 - wo <= 1 && k.majors(c) <= 2) ? P.scale_one_pawn_small_edge : 16;
        }
        if (k.r[o] > 0) {
            if (wc == 1 || (wc == 2 && k.n[c] == 2)) return P.scale_one_pawn_lone_piece;
            return (wc + 2 - wo <= 1 && k.majors(c) <= 2) ? P.scale_one_pawn_small_edge : 16;
        }
        return 16;
    }
    return 16;
}

// Stores a balance in the 16-bit field. Only absurd material (many promoted queens at
// "Material" 400) can pass the 16-bit range; saturating keeps the sign right there.
sint16 to_int16(int value) {
    if (value > 32767) return 32767;
    if (value < -32767) return -32767;
    return sint16(value);
}

}  // namespace

void material_init() { material_parameter(); }

void material_parameter() {
    // Entries hold weighted scores: new settings empty the caches, as for the pawns.
    const int weight = option_get_weight("Material");
    const int exchange = option_get_int_in_range("Varn Exchange Bonus");
    if (weight == MaterialWeight && exchange == ExchangeBonus) return;
    MaterialWeight = weight;
    ExchangeBonus = exchange;
    thread_cache_clear(&MaterialCache);
}

void material_stats(int thread, uint64* probes, uint64* hits) {
    thread_cache_stats(&MaterialCache, thread, probes, hits);
}

void material_get_info(material_info_t* info, const board_t* board, int thread) {
    thread_cache_probe(&MaterialCache, board->material_key, thread, info,
                       [board](material_info_t* entry) { material_comp_info(entry, board); });
}

void material_comp_info(material_info_t* info, const board_t* board) {
    counts_t k;
    read_counts(&k, board);
    memset(info, 0, sizeof(*info));

    // 1. Recognised configuration.
    const int kind = material_kind(k);
    info->kind = uint8(kind);

    // 2. Flags.
    int flags = 0;
    const bool no_heavy_or_pawn = k.p[0] + k.p[1] + k.r[0] + k.r[1] + k.q[0] + k.q[1] == 0;
    if ((no_heavy_or_pawn && (k.minors(0) + k.minors(1) < 2 || kind == KindKBKB)) || kind == KindKPK ||
        kind == KindKKP || kind == KindKBPK || kind == KindKKBP) {
        flags |= DrawRecogFlag;
    }
    if (k.b[0] == 1 && k.b[1] == 1 && k.n[0] + k.n[1] + k.r[0] + k.r[1] + k.q[0] + k.q[1] == 0 &&
        k.p[0] - k.p[1] <= 2 && k.p[1] - k.p[0] <= 2) {
        flags |= BishopEndingFlag;
    }
    info->flags = uint8(flags);
    for (int c = 0; c < 2; c++) info->colour_flags[c] = uint8(colour_flags(k, c));

    // 3. Draw scales; queen against queen and rook against rook alone are dead draws.
    for (int c = 0; c < 2; c++) info->scale[c] = uint8(colour_scale(k, c));
    if (kind == KindKQKQ || kind == KindKRKR) info->scale[0] = info->scale[1] = 0;

    // 4. Phase: 24 units of pieces at the start (minor 1, rook 2, queen 4), 0 .. 256.
    const int p = 24 - (k.minors(0) + k.minors(1)) - 2 * (k.r[0] + k.r[1]) - 4 * (k.q[0] + k.q[1]);
    info->phase = sint16(p < 0 ? 0 : (p * 256 + 12) / 24);

    // 5. Balance.
    const eval_param_t& P = EvalParam;
    const int mw = P.material_knight_opening * k.n[0] + P.material_bishop_opening * k.b[0] +
                   P.material_rook_opening * k.r[0] + P.material_queen_opening * k.q[0];
    const int mb = P.material_knight_opening * k.n[1] + P.material_bishop_opening * k.b[1] +
                   P.material_rook_opening * k.r[1] + P.material_queen_opening * k.q[1];
    int opening = P.material_pawn_opening * (k.p[0] - k.p[1]) + mw - mb;
    int endgame = P.material_pawn_endgame * (k.p[0] - k.p[1]) + P.material_knight_endgame * (k.n[0] - k.n[1]) +
                  P.material_bishop_endgame * (k.b[0] - k.b[1]) + P.material_rook_endgame * (k.r[0] - k.r[1]) +
                  P.material_queen_endgame * (k.q[0] - k.q[1]);
    // The side with more piece material but fewer pawns is credited: pieces trade
    // better than pawns are worth in the raw count.
    if (mw > mb && k.p[0] < k.p[1]) {
        opening += ExchangeBonus;
        endgame += ExchangeBonus;
    } else if (mb > mw && k.p[1] < k.p[0]) {
        opening -= ExchangeBonus;
        endgame -= ExchangeBonus;
    }
    if (k.b[0] >= 2) {
        opening += P.bishop_pair_opening;
        endgame += P.bishop_pair_endgame;
    }
    if (k.b[1] >= 2) {
        opening -= P.bishop_pair_opening;
        endgame -= P.bishop_pair_endgame;
    }
    info->opening = to_int16(opening * MaterialWeight / 256);
    info->endgame = to_int16(endgame * MaterialWeight / 256);
}
