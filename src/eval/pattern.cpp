// Trapped and blocked pieces.

#include "eval/pattern.h"

#include "board/piece.h"
#include "board/square.h"

namespace {

// Penalties of colour c's own pieces, written for White and mirrored for Black: every
// square is flipped top to bottom and the piece codes exchanged.
void colour_patterns(const board_t* board, int c, int* op, int* eg) {
    const int m = c == 0 ? 0 : 0xF0;
    const int* sq = board->squares;
    const int bishop = c == 0 ? WhiteBishop : BlackBishop;
    const int rook = c == 0 ? WhiteRook : BlackRook;
    const int king = c == 0 ? WhiteKing : BlackKing;
    const int pawn = c == 0 ? WhitePawn : BlackPawn;
    const int enemy_pawn = c == 0 ? BlackPawn : WhitePawn;
    auto on = [&](int piece, int square) { return sq[square ^ m] == piece; };

    // A bishop that took a rook's or knight's pawn and is cut off by a pawn step.
    if ((on(bishop, A7) && on(enemy_pawn, B6)) ||
        (on(bishop, B8) && on(enemy_pawn, C7))) {
        *op -= 100;
        *eg -= 100;
    }
    if ((on(bishop, H7) && on(enemy_pawn, G6)) ||
        (on(bishop, G8) && on(enemy_pawn, F7))) {
        *op -= 100;
        *eg -= 100;
    }
    if (on(bishop, A6) && on(enemy_pawn, B5)) {
        *op -= 50;
        *eg -= 50;
    }
    if (on(bishop, H6) && on(enemy_pawn, G5)) {
        *op -= 50;
        *eg -= 50;
    }
    // A centre pawn on its home square, blocked, with its bishop still behind it.
    if (on(pawn, D2) && sq[D3 ^ m] != Empty && on(bishop, C1)) *op -= 50;
    if (on(pawn, E2) && sq[E3 ^ m] != Empty && on(bishop, F1)) *op -= 50;
    // A king stepped aside without castling, locking its rook in the corner.
    if ((on(king, C1) || on(king, B1)) &&
        (on(rook, A1) || on(rook, A2) || on(rook, B1))) {
        *op -= 50;
    }
    if ((on(king, F1) || on(king, G1)) &&
        (on(rook, H1) || on(rook, H2) || on(rook, G1))) {
        *op -= 50;
    }
}

}  // namespace

void eval_patterns(const board_t* board, eval_term_t* term) {
    int op[2] = {0, 0}, eg[2] = {0, 0};
    for (int c = 0; c < 2; c++) colour_patterns(board, c, &op[c], &eg[c]);
    term->opening += op[0] - op[1];
    term->endgame += eg[0] - eg[1];
}
