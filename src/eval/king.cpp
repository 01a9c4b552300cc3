// King safety: pawn shelter, pawn storm and pieces near the king.

#include "eval/king.h"

#include "board/hash.h"
#include "board/pawn_bit.h"
#include "board/square.h"

#include "eval/eval.h"
#include "eval/eval_cache.h"
#include "eval/eval_param.h"

const int KingAttackWeight[16] = {0, 0, 128, 192, 224, 240, 248, 252, 254, 255, 256, 256, 256, 256, 256, 256};

namespace {

// Shelter of file x for a king on relative rank r: the nearest own pawn on the file,
// level with the king or in front of it, costs 36 - (Rank8 - its rank)^2: 0 on the second
// rank, 11 on the third ... 35 on the seventh, and 36 with no pawn at all. The cost is
// read by the rank set of those pawns (bit b: rank index 4 + b, as pawn_file_bits), one
// look-up for the nine files a cover computation may read.
struct shelter_cost_t {
    int by_set[256];
};

constexpr shelter_cost_t shelter_cost_table() {
    shelter_cost_t table = {};
    for (int set = 0; set < 256; set++) {
        int nearest = Rank8;  // no pawn
        for (int bit = 7; bit >= 0; bit--) {
            if ((set & (1 << bit)) != 0) nearest = Rank1 + bit;
        }
        table.by_set[set] = 36 - (Rank8 - nearest) * (Rank8 - nearest);
    }
    return table;
}

constexpr shelter_cost_t ShelterCost = shelter_cost_table();
static_assert(ShelterCost.by_set[0] == 36 && ShelterCost.by_set[1 << 1] == 0 && ShelterCost.by_set[1 << 2] == 11 &&
                  ShelterCost.by_set[1 << 6] == 35 && ShelterCost.by_set[(1 << 2) | (1 << 5)] == 11,
              "no pawn 36, second rank 0, third 11, seventh 35; the nearest pawn counts");

int shelter(const board_t* board, int c, int x, int r) {
    return ShelterCost.by_set[board->pawn_file_bits[c][x] & BitGE[r]];
}

// Storm on file x against colour c: the opponent's most advanced pawn there, counted
// in the opponent's own frame (its sixth rank is next to c's castled king).
int storm(const board_t* board, int c, int x) {
    switch (BitLast[board->pawn_file_bits[c ^ 1][x]]) {
    case Rank6: return EvalParam.storm_sixth;
    case Rank5: return EvalParam.storm_fifth;
    case Rank4: return EvalParam.storm_fourth;
    default: return 0;
    }
}

// The storm on the king's file and its neighbours. Beside the a- and h-files lie the
// always empty sets of files 3 and 12, whose storm is 0, so no file is tested.
int storm_around(const board_t* board, int c, int file) {
    return storm(board, c, file - 1) + storm(board, c, file) + storm(board, c, file + 1);
}

// The shelter part of the cover of a king of colour c on `square`.
int shelter_around(const board_t* board, int c, int square) {
    const int f = square_file(square);
    const int r = square_rank_rel(square, c);
    int s = 2 * shelter(board, c, f, r);
    if (f != FileA) s += shelter(board, c, f - 1, r);
    if (f != FileH) s += shelter(board, c, f + 1, r);
    if (s == 0) s = 11;  // a perfect shelter is not free: keeps it below an open king
    return s;
}

}  // namespace

int eval_king_cover(const board_t* board, int square, int colour) {
    return shelter_around(board, colour, square) + storm_around(board, colour, square_file(square));
}

bool eval_king_shield_intact(const board_t* board, int colour) {
    // Written for White; Black's squares are the vertical mirror.
    const int m = colour == 0 ? 0 : 0xF0;
    const int pawn = PawnMake[colour];
    const int king = board->piece_list[colour][0] ^ m;
    auto has = [&](int square) { return board->squares[square ^ m] == pawn; };
    if (king == G1 || king == H1) {
        return (has(G2) && (has(H2) || has(H3))) || (has(F2) && has(G3) && has(H2));
    }
    if (king == A1 || king == B1) {
        return (has(B2) && (has(A2) || has(A3))) || (has(C2) && has(B3) && has(A2));
    }
    return false;
}

namespace {

// King safety's first two steps: the penalty of the pawns around colour's king on `king`.
// Run on a miss of the king cover cache only, it is never inlined into the evaluation,
// whose registers it would crowd on the hit path.
__attribute__((noinline)) int cover_penalty(const board_t* board, int c, int king) {
    const int m = c == 0 ? 0 : 0xF0;  // castled squares g1/b1 mirrored for Black

    // The storm around the king's real file, wanted twice below.
    const int storm_here = storm_around(board, c, square_file(king));

    // 1. Cover: the present square averaged with the best square castling still offers.
    int penalty;
    if (KingShieldRuleOn && eval_king_shield_intact(board, c)) {
        penalty = 0;
    } else {
        const int a = shelter_around(board, c, king) + storm_here;  // eval_king_cover of the king
        int best = a;
        const int short_right = c == 0 ? CastleWhiteKing : CastleBlackKing;
        const int long_right = c == 0 ? CastleWhiteQueen : CastleBlackQueen;
        if ((board->castle_flags & short_right) != 0) {
            const int cover = eval_king_cover(board, G1 ^ m, c);
            if (cover < best) best = cover;
        }
        if ((board->castle_flags & long_right) != 0) {
            const int cover = eval_king_cover(board, B1 ^ m, c);
            if (cover < best) best = cover;
        }
        penalty = (a + best) / 2;
    }
    // 2. The storm around the king's real file counts in every case.
    return penalty + storm_here;
}

// The penalty weighted by king_cover, as king safety subtracts it, through the thread's king
// cover cache (eval_cache.h): the penalty reads only the pawns, the king's square and its
// side's castling rights, so those make the key.
int cover_penalty_cached(const board_t* board, int c, int king, int thread) {
    const int rights =
        board->castle_flags & (c == 0 ? CastleWhiteKing | CastleWhiteQueen : CastleBlackKing | CastleBlackQueen);
    const uint64 key = board->pawn_key ^ hash_piece_key(board->squares[king], king) ^ Castle64[rights];
    king_cover_entry_t* entry = thread_cache_slot(&KingCoverCache, key, thread);
    if (king_cover_known(entry, key)) return entry->penalty;
    const int penalty = cover_penalty(board, c, king) * EvalParam.king_cover / 16;
    king_cover_store(entry, key, penalty);
    return penalty;
}

}  // namespace

void eval_king_safety(const board_t* board, const material_info_t* mat, const king_attackers_t attackers[2], int thread,
                      int k[2]) {
    for (int c = 0; c < 2; c++) {
        k[c] = 0;
        if ((mat->colour_flags[c] & KingDangerFlag) == 0) continue;
        const int king = board->piece_list[c][0];
        k[c] = -cover_penalty_cached(board, c, king, thread);

        // 4. Enemy knights, bishops, rooks and queens bearing on the king's area.
        // Fewer than two attackers weigh nothing, the common case: the product is skipped.
        const int share = KingAttackWeight[attackers[c].count];
        if (share != 0) k[c] -= attackers[c].units * share * EvalParam.king_attack / 256;
    }
}
