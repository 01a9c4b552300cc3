// Endgame scale rules.

#include "eval/scale.h"

#include "board/attack.h"
#include "board/square.h"
#include "board/vector.h"
#include "eval/eval_param.h"

namespace {

// True when none of colour's bishops stands on a square of the colour of `square`.
bool no_bishop_on_colour_of(const board_t* board, int colour, int square) {
    for (const int* p = &board->piece_list[colour][1]; *p != 0; p++) {
        if (PieceOrder[board->squares[*p]] == 2 && square_same_colour(*p, square)) return false;
    }
    return true;
}

// Bishop b controls some square of the pawn's path from the square in front of P to the
// promotion square, with the defending king k not standing between (no other blocker).
bool bishop_stops_pawn(int pawn, int king, int bishop) {
    const int prom = square_make(square_file(pawn), Rank8);
    for (int s = pawn + 16; s <= prom; s += 16) {
        if (bishop == s) return true;
        if ((DeltaMask[s - bishop + 119] & BishopBit) != 0) {
            const int inc = DeltaIncAll[s - bishop + 119];
            int sq = bishop + inc;
            while (sq != s && sq != king) sq += inc;
            if (sq == s) return true;
        }
    }
    return false;
}

// Knight n reaches some square of the pawn's path (for a rook pawn not the corner).
bool knight_stops_pawn(int pawn, int knight) {
    int prom = square_make(square_file(pawn), Rank8);
    if (square_file(pawn) == FileA) prom -= 16;
    for (int s = pawn + 16; s <= prom; s += 16) {
        if (knight == s || (DeltaMask[s - knight + 119] & KnightBit) != 0) return true;
    }
    return false;
}

// Rook and pawn against rook on [K, R, P, k, r].
bool rook_pawn_rook_draw(const int* list) {
    const int K = list[0], R = list[1], P = list[2], k = list[3], r = list[4];
    const int prom = square_make(square_file(P), Rank8);
    if (k == prom) return square_file(r) > square_file(P);
    if (square_file(k) == square_file(P) && square_rank(k) > square_rank(P)) return true;
    const int max_dist = square_rank(r) <= Rank3 ? 1 : 2;
    return R == prom && square_rank(P) == Rank7 && (k == G7 || k == H7) && square_file(r) == square_file(P) &&
           distance(K, P) > max_dist;
}

// Rules 1-3 of the colour flags for colour c.
void colour_flag_rules(const board_t* board, const material_info_t* mat, const pawn_info_t* pawn, int c, int w[2]) {
    const int o = c ^ 1;
    const int flags = mat->colour_flags[c];
    const int their_king = board->piece_list[o][0];
    const int single = pawn->single_file_square[c];

    // 1. Rook pawns and the wrong bishop, the defending king at the corner.
    if ((flags & BishopPawnsOnlyFlag) != 0 && single != 0 &&
        (square_file(single) == FileA || square_file(single) == FileH)) {
        const int prom = PromoteRank[c] | square_file(single);
        if (distance(their_king, prom) <= 1 && no_bishop_on_colour_of(board, c, prom)) w[c] = 0;
    }
    // 2. The defending king blockades the pawn file on a square the bishop cannot attack.
    if ((flags & PawnsVsPieceFlag) != 0 && single != 0 && square_file(their_king) == square_file(single) &&
        square_rank_rel(their_king, c) > square_rank_rel(single, c) && no_bishop_on_colour_of(board, c, their_king)) {
        w[c] = 1;
    }
    // 3. Knight and pawn, the king in front of a pawn not yet past the sixth rank.
    if ((flags & KnightPawnFlag) != 0) {
        const int p = board->pawn_list[c][0];
        if (square_file(their_king) == square_file(p) && square_rank_rel(their_king, c) > square_rank_rel(p, c) &&
            square_rank_rel(p, c) <= Rank6) {
            w[c] = 1;
        }
    }
}

// The colour holding the pawn (or the knight and pawn) in a recognised configuration.
bool kind_rule_draw(const board_t* board, int kind) {
    int list[8];
    const int stm = board->side_to_move;
    switch (kind) {
    case KindKQKP:
    case KindKPKQ: {
        const int pawn_side = kind == KindKQKP ? 1 : 0;
        eval_normalised_list(list, board, pawn_side);
        return eval_queen_pawn_draw(list, stm != pawn_side);
    }
    case KindKRKP:
    case KindKPKR: {
        const int pawn_side = kind == KindKRKP ? 1 : 0;
        eval_normalised_list(list, board, pawn_side);
        return eval_rook_pawn_draw(list, stm != pawn_side);
    }
    case KindKBKP:
    case KindKPKB: {
        eval_normalised_list(list, board, kind == KindKBKP ? 1 : 0);
        return bishop_stops_pawn(list[1], list[2], list[3]);
    }
    case KindKNKP:
    case KindKPKN: {
        eval_normalised_list(list, board, kind == KindKNKP ? 1 : 0);
        return knight_stops_pawn(list[1], list[3]);
    }
    case KindKNPK:
    case KindKKNP: {
        eval_normalised_list(list, board, kind == KindKNPK ? 0 : 1);
        return list[2] == A7 && distance(list[3], A8) <= 1;
    }
    case KindKRPKR:
    case KindKRKRP: {
        eval_normalised_list(list, board, kind == KindKRPKR ? 0 : 1);
        return rook_pawn_rook_draw(list);
    }
    case KindKBPKB:
    case KindKBKBP: {
        eval_normalised_list(list, board, kind == KindKBPKB ? 0 : 1);
        // [K, B, P, k, b]
        return !square_same_colour(list[1], list[4]) && bishop_stops_pawn(list[2], list[3], list[4]);
    }
    default: return false;
    }
}

}  // namespace

void eval_normalised_list(int list[], const board_t* board, int colour) {
    int n = 0;
    for (int side = colour, i = 0; i < 2; i++, side ^= 1) {
        for (const int* p = board->piece_list[side]; *p != 0; p++) list[n++] = *p;
        for (const int* p = board->pawn_list[side]; *p != 0; p++) list[n++] = *p;
    }
    list[n] = 0;
    ASSERT(n <= 5);
    int mirror = 0;
    if (board->pawn_count[colour] > 0 && square_file(board->pawn_list[colour][0]) >= FileE) mirror ^= 0x0F;
    if (colour == 1) mirror ^= 0xF0;
    for (int i = 0; i < n; i++) list[i] ^= mirror;
}

bool eval_queen_pawn_draw(const int list[], bool queen_side_to_move) {
    const int K = list[0], P = list[1], k = list[2], q = list[3];
    const int prom = square_make(square_file(P), Rank8);
    // pin: q, P and K on one line in this order, K next to P.
    const int pin = DeltaIncLine[P - q + 119] == K - P ? 1 : 0;
    const bool qtm = queen_side_to_move;
    int t;  // the defending king must be farther than t from the promotion square
    if (P == A7) {
        if (K == B7 || K == B8) {
            t = qtm ? 4 : 3;
        } else if (K == A8 || ((K == C7 || K == C8) && q != A8)) {
            if (!qtm) {
                t = 4;
            } else if (square_file(q) == FileB) {
                t = 4;
            } else {
                return false;
            }
        } else {
            return false;
        }
    } else if (P == C7) {
        if (K == C8) {
            t = qtm ? 5 : 4;
        } else if (K == B7 || K == B8) {
            t = (qtm ? 3 : 2) + pin;
        } else if (K == D7 || K == D8) {
            t = (qtm ? 4 : 3) + pin;
        } else if ((K == A7 || K == A8) && q != C8) {
            if (!qtm) {
                t = 3;
            } else if (square_file(q) == FileB) {
                t = 3;
            } else {
                return false;
            }
        } else if ((K == E7 || K == E8) && q != C8) {
            if (!qtm) {
                t = 4;
            } else if (square_file(q) == FileD) {
                t = 4;
            } else {
                return false;
            }
        } else {
            return false;
        }
    } else {
        return false;
    }
    return distance(k, prom) > t;
}

bool eval_rook_pawn_draw(const int list[], bool rook_side_to_move) {
    const int K = list[0], P = list[1], k = list[2], r = list[3];
    const int prom = square_make(square_file(P), Rank8);
    // 1. The pawn's king must stand close by.
    const int d = distance(K, P);
    if (d == 2) {
        const int dr = square_rank(K) - square_rank(P);
        if (dr > 1 || dr < -1) return false;
        if (rook_side_to_move && square_file(r) != (square_file(K) + square_file(P)) / 2) return false;
    } else if (d != 1) {
        return false;
    }
    // 2.-4. Moves the defending king may need, compared with the pawn's way.
    int l = distance(K, prom) + distance(P, prom);
    if (K == prom) l++;
    if (K == P + 16) {
        if (square_file(P) == FileA) return false;
        l++;
    }
    if (square_file(r) != square_file(P) && square_rank(r) != square_rank(prom)) l--;
    // 5.
    const int t = rook_side_to_move ? l : l - 1;
    return distance(k, prom) > t;
}

void eval_early_scale(const board_t* board, const material_info_t* mat, const pawn_info_t* pawn, int w[2]) {
    // Most positions are of no recognised kind and carry no colour flag of a rule (a
    // middlegame position has KingDangerFlag at most): no rule runs, and the scales,
    // which come in as the entry's, stay as they are.
    if (mat->kind == KindNone && ((mat->colour_flags[0] | mat->colour_flags[1]) & ScaleRuleFlags) == 0) return;
    for (int c = 0; c < 2; c++) {
        if ((mat->colour_flags[c] & ScaleRuleFlags) != 0) colour_flag_rules(board, mat, pawn, c, w);
    }
    if (mat->kind != KindNone && kind_rule_draw(board, mat->kind)) {
        w[0] = 1;
        w[1] = 1;
    }
    for (int c = 0; c < 2; c++) {
        if (mat->scale[c] < w[c]) w[c] = mat->scale[c];
    }
}

void eval_late_scale(const board_t* board, const material_info_t* mat, int w[2]) {
    if ((mat->flags & BishopEndingFlag) == 0) return;
    // One bishop each, the second entry of each piece list.
    if (square_same_colour(board->piece_list[0][1], board->piece_list[1][1])) return;
    for (int c = 0; c < 2; c++) {
        if (w[c] == 16) w[c] = EvalParam.scale_opposite_bishops;
    }
}
