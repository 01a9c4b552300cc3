// Draw recognisers.

#include "eval/recog.h"

#include "board/square.h"
#include "board/vector.h"

#include "eval/material.h"

namespace {

// The mirror that makes `pawn_side` play upward with its pawn on the a..d files:
// top-bottom for a Black pawn, then left-right when the pawn is on e..h.
int normaliser(const board_t* board, int pawn_side) {
    int mirror = pawn_side == 1 ? 0xF0 : 0;
    if (square_file(board->pawn_list[pawn_side][0] ^ mirror) > FileD) mirror ^= 0x0F;
    return mirror;
}

// Step 4 of the pawn ending: a rook pawn draws when the defender holds the corner or
// shuts the attacking king in on the a-file.
bool rook_pawn_draw(int P, int K, int k) {
    if (square_file(P) != FileA) return false;
    if (distance(k, A8) <= 1) return true;
    const int margin = square_rank(P) == Rank2 ? 1 : 0;
    return square_file(K) == FileA && square_file(k) == FileC && square_rank(k) > square_rank(P) + margin;
}

}  // namespace

bool recog_pawn_ending_draw(int P, int K, int k, bool defender_to_move) {
    const bool pawn_side_to_move = !defender_to_move;
    const bool k_diagonally_behind = K == P - 15 || K == P - 17;
    const bool k_beside = K == P - 1 || K == P + 1;
    if (k == P + 16) {
        // 1. The defender stands right in front of the pawn.
        if (square_rank(P) < Rank7) return true;
        if (pawn_side_to_move) {
            if (k_diagonally_behind) return true;
        } else {
            if (!k_diagonally_behind) return true;
        }
    } else if (k == P + 32) {
        // 2. The defender two squares in front of the pawn.
        if (square_rank(P) < Rank6) return true;
        if (defender_to_move) return true;
        if (!k_beside) return true;
    } else {
        // 3. The defender in opposition in front of the attacking king.
        const bool k_in_front = K == P + 15 || K == P + 16 || K == P + 17;
        if ((k_beside || (k_in_front && square_rank(P) <= Rank4)) && k == K + 32 && pawn_side_to_move) {
            return true;
        }
    }
    return rook_pawn_draw(P, K, k);
}

bool recog_draw(const board_t* board, int thread) {
    if (board->total_count >= 5) return false;
    material_info_t mat;
    material_get_info(&mat, board, thread);
    if ((mat.flags & DrawRecogFlag) == 0) return false;

    switch (mat.kind) {
    case KindKK:
    case KindKBK:
    case KindKKB:
    case KindKNK:
    case KindKKN: return true;
    case KindKPK:
    case KindKKP: {
        const int side = mat.kind == KindKPK ? 0 : 1;
        const int m = normaliser(board, side);
        const int P = board->pawn_list[side][0] ^ m;
        const int K = board->piece_list[side][0] ^ m;
        const int k = board->piece_list[side ^ 1][0] ^ m;
        return recog_pawn_ending_draw(P, K, k, board->side_to_move != side);
    }
    case KindKBKB: return square_same_colour(board->piece_list[0][1], board->piece_list[1][1]);
    case KindKBPK:
    case KindKKBP: {
        const int side = mat.kind == KindKBPK ? 0 : 1;
        const int m = normaliser(board, side);
        const int P = board->pawn_list[side][0] ^ m;
        const int k = board->piece_list[side ^ 1][0] ^ m;
        const int B = board->piece_list[side][1] ^ m;
        return square_file(P) == FileA && distance(k, A8) <= 1 && !square_same_colour(B, A8);
    }
    default: return false;
    }
}
