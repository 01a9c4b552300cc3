// Piece activity: mobility and placement of knights, bishops, rooks and queens.

#include "eval/activity.h"

#include "board/attack.h"
#include "board/pawn_bit.h"
#include "board/piece.h"
#include "board/square.h"

#include "eval/eval.h"
#include "eval/eval_param.h"

const int EnemyHalfWeight[16] = {0, 2, 5, 8, 12, 15, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};

// Knight outposts, supported by a pawn: the centre of the fourth to sixth rank.
const int OutpostBonus[2][64] = {
    {
        0, 0, 0, 0,  0,  0, 0, 0,                                                    // rank 1
        0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5, 10, 10, 5, 2, 0,  // rank 4
        0, 2, 5, 10, 10, 5, 2, 0, 0, 0, 4, 5, 5, 4, 0, 0,                            // rank 6
        0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    },
    {
        0, 0, 0, 0,  0,  0, 0, 0,                            // rank 1
        0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 4, 5,  5,  4, 0, 0,  // rank 3
        0, 2, 5, 10, 10, 5, 2, 0, 0, 2, 5, 10, 10, 5, 2, 0,  // rank 5
        0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    },
};

namespace {

int abs_int(int x) { return x < 0 ? -x : x; }

}  // namespace

// Mobility by kind (PieceOrder: 1 knight, 2 bishop, 3 rook, 4 queen). The reach comes
// from the occupied sets (reach.h), one table look-up per line instead of a step per
// square: mobility was the largest share of the evaluation's time.
// Hardware: count with the processor's population-count instruction (see eval_activity).
template <bool Hardware>
static inline int count_of(uint64 set) {
    return Hardware ? __builtin_popcountll(set) : set_count(set);
}

template <int Order>
static inline uint64 reach_of(const board_t* board, int from64) {
    const uint64 occupied = board->occupied;
    switch (Order) {
    case 1: return KnightReach[from64];
    case 2: return bishop_reach(occupied, from64);
    case 3: return rook_reach(occupied, from64);
    default: return bishop_reach(occupied, from64) | rook_reach(occupied, from64);
    }
}

template <int Order, bool Hardware = false>
static inline int mobility(const board_t* board, int from64, uint64 not_own) {
    return count_of<Hardware>(reach_of<Order>(board, from64) & not_own);
}

int piece_mobility(const board_t* board, int from) {
    const int from64 = square_to_64(from);
    const int piece = board->squares[from];
    const uint64 not_own = ~board->colour_occupied[piece_colour(piece)];
    switch (PieceOrder[piece]) {
    case 1: return mobility<1>(board, from64, not_own);
    case 2: return mobility<2>(board, from64, not_own);
    case 3: return mobility<3>(board, from64, not_own);
    default: return mobility<4>(board, from64, not_own);
    }
}

// The activity of the pieces of Colour. KingDanger: the enemy king's safety is wanted, and
// the pieces bearing on its area are counted into *attackers (a side that counts none pays
// nothing for them).
template <bool Hardware, bool KingDanger, int Colour>
__attribute__((always_inline)) static inline void side_activity(const board_t* board, const pawn_info_t* pawn, int* op,
                                                                int* eg, king_attackers_t* attackers) {
    constexpr int c = Colour;  // a constant, so that every table by colour is read at a fixed place
    const int* squares = board->squares;
    const eval_param_t& P = EvalParam;
    const int o = c ^ 1;
    const uint64 not_own = ~board->colour_occupied[c];
    const int their_king = board->piece_list[o][0];
    const int their_king_file = square_file(their_king);
    const int their_king_rank = square_rank(their_king);
    // The seventh rank counts when it holds enemy pawns or shuts the king on the eighth.
    const bool seventh_target = (pawn->flags[o] & SecondRankPawnFlag) != 0 || square_rank_rel(their_king, c) == Rank8;
    int o_sum = 0, e_sum = 0;
    int half_count = 0, half_weight = 0;
    // The pieces bearing on the enemy king's area, by kind (PieceOrder).
    const king_zone_t zone = king_zone(their_king);
    int bearing[5] = {0, 0, 0, 0, 0};
    // Each kind's mobility less its offset, summed over its pieces: the weights are
    // whole numbers, so weighting the sums scores the same as weighting each piece.
    int mobility_sum[4] = {0, 0, 0, 0};

    for (const int* p = &board->piece_list[c][1]; *p != 0; p++) {
        const int from = *p;
        const int from64 = square_to_64(from);
        const int piece = squares[from];
        const int file = square_file(from);
        const int r = square_rank_rel(from, c);
        switch (piece & ~(WhiteBit | BlackBit)) {  // the kind bits
        case KnightBit: {
            const uint64 reach = reach_of<1>(board, from64);
            mobility_sum[1] += count_of<Hardware>(reach & not_own) - 4;
            if (KingDanger) bearing[1] += king_zone_knight(zone, reach);
            // Outpost: each own pawn diagonally behind supports the knight. Most knights
            // stand where the square earns nothing, and then the pawns are not looked at.
            const int outpost = OutpostBonus[c][from64];
            if (outpost != 0) {
                const int behind = from - PawnMoveInc[c];
                const int own_pawn = PawnMake[c];
                int supports = 0;
                if (squares[behind - 1] == own_pawn) supports++;
                if (squares[behind + 1] == own_pawn) supports++;
                o_sum += supports * outpost * P.knight_outpost / 16;
            }
            if (r >= Rank5) {  // the enemy half
                half_count++;
                half_weight += 1;
            }
            break;
        }
        case BishopBit: {
            const uint64 reach = reach_of<2>(board, from64);
            mobility_sum[2] += count_of<Hardware>(reach & not_own) - 6;
            if (KingDanger) bearing[2] += king_zone_slider(zone, KingZoneBishop, from, reach);
            if (r >= Rank5) {  // the enemy half
                half_count++;
                half_weight += 1;
            }
            break;
        }
        case RookBit: {
            const uint64 reach = reach_of<3>(board, from64);
            mobility_sum[3] += count_of<Hardware>(reach & not_own) - 7;
            if (KingDanger) bearing[3] += king_zone_slider(zone, KingZoneRook, from, reach);
            if (board->pawn_file_bits[c][file] != 0) {
                o_sum -= P.rook_own_pawn_opening;  // behind its own pawn
                e_sum -= P.rook_own_pawn_endgame;
            } else {
                if (board->pawn_file_bits[o][file] == 0) {
                    o_sum += P.rook_open_file_opening;  // fully open file
                    e_sum += P.rook_open_file_endgame;
                }
                if (KingDanger) {
                    if (their_king_file == file) {
                        o_sum += P.rook_king_file;
                    } else if (abs_int(their_king_file - file) == 1) {
                        o_sum += P.rook_king_adjacent_file;
                    }
                }
            }
            if (r == Rank7 && seventh_target) {
                o_sum += P.rook_seventh_opening;
                e_sum += P.rook_seventh_endgame;
            }
            if (r >= Rank5) {  // the enemy half
                half_count++;
                half_weight += 2;
            }
            break;
        }
        case QueenFlags: {  // queen: no mobility, but closeness to the enemy king
            if (KingDanger) bearing[4] += king_zone_queen(zone, from, board->occupied);
            const int d = abs_int(square_rank(from) - their_king_rank) + abs_int(file - their_king_file);
            o_sum += (10 - d) * P.queen_tropism_opening / 16;
            e_sum += (10 - d) * P.queen_tropism_endgame / 16;
            if (r == Rank7 && seventh_target) {
                o_sum += P.queen_seventh_opening;
                e_sum += P.queen_seventh_endgame;
            }
            if (r >= Rank5) {  // the enemy half
                half_count++;
                half_weight += 4;
            }
            break;
        }
        default: ASSERT(false); break;
        }
    }
    o_sum += P.knight_mobility_opening * mobility_sum[1] + P.bishop_mobility_opening * mobility_sum[2] +
             P.rook_mobility_opening * mobility_sum[3];
    e_sum += P.knight_mobility_endgame * mobility_sum[1] + P.bishop_mobility_endgame * mobility_sum[2] +
             P.rook_mobility_endgame * mobility_sum[3];
    // With no piece in the enemy half the term is 0, the common case: the product is skipped.
    if (half_count != 0) o_sum += half_weight * EnemyHalfWeight[half_count] * P.enemy_half / 16;
    *op = o_sum;
    *eg = e_sum;
    if (KingDanger) {
        const int count = bearing[1] + bearing[2] + bearing[3] + bearing[4];
        const int units = bearing[1] * KingAttackUnit[1] + bearing[2] * KingAttackUnit[2] +
                          bearing[3] * KingAttackUnit[3] + bearing[4] * KingAttackUnit[4];
        *attackers = {count, units};
    } else {
        *attackers = {0, 0};
    }
}

template <bool Hardware>
__attribute__((always_inline)) static inline void activity(const board_t* board, const material_info_t* mat,
                                                           const pawn_info_t* pawn, int op[2], int eg[2],
                                                           king_attackers_t attackers[2]) {
    if ((mat->colour_flags[Black] & KingDangerFlag) != 0) {
        side_activity<Hardware, true, White>(board, pawn, &op[White], &eg[White], &attackers[Black]);
    } else {
        side_activity<Hardware, false, White>(board, pawn, &op[White], &eg[White], &attackers[Black]);
    }
    if ((mat->colour_flags[White] & KingDangerFlag) != 0) {
        side_activity<Hardware, true, Black>(board, pawn, &op[Black], &eg[Black], &attackers[White]);
    } else {
        side_activity<Hardware, false, Black>(board, pawn, &op[Black], &eg[Black], &attackers[White]);
    }
}

// The mobility counts are a good share of the evaluation's time, and the portable build has
// no population-count instruction: set_count is a dozen shifts and masks per set. On x86-64
// the processor is asked once at start-up (activity_init), and one that has the instruction
// runs a copy of the activity compiled for it. Either copy counts the same squares.
#if defined(__x86_64__) && !defined(__POPCNT__)
namespace {

__attribute__((target("popcnt"))) void activity_popcnt(const board_t* board, const material_info_t* mat,
                                                       const pawn_info_t* pawn, int op[2], int eg[2],
                                                       king_attackers_t attackers[2]) {
    activity<true>(board, mat, pawn, op, eg, attackers);
}

bool CpuHasPopcnt = false;  // the portable count until activity_init has asked

}  // namespace

void activity_init() {
    __builtin_cpu_init();
    CpuHasPopcnt = __builtin_cpu_supports("popcnt");
}

void eval_activity(const board_t* board, const material_info_t* mat, const pawn_info_t* pawn, int op[2], int eg[2],
                   king_attackers_t attackers[2]) {
    if (CpuHasPopcnt) {
        activity_popcnt(board, mat, pawn, op, eg, attackers);
    } else {
        activity<false>(board, mat, pawn, op, eg, attackers);
    }
}
#else
// Elsewhere set_count itself uses the instruction when the build's processor has one.
void activity_init() {}

void eval_activity(const board_t* board, const material_info_t* mat, const pawn_info_t* pawn, int op[2], int eg[2],
                   king_attackers_t attackers[2]) {
    activity<false>(board, mat, pawn, op, eg, attackers);
}
#endif
