// Trapped and blocked pieces.

#include "eval/pattern.h"

namespace {

// Square from a file letter and a rank digit ('a', '1' is a1).
constexpr int at(char file, char rank) { return (rank - '1' + 4) * 16 + (file - 'a' + 4); }

// The same square seen from the other side of the board (rank mirrored).
constexpr int flip(int square) { return square ^ 0xF0; }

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
    if ((on(bishop, at('a', '7')) && on(enemy_pawn, at('b', '6'))) ||
        (on(bishop, at('b', '8')) && on(enemy_pawn, at('c', '7')))) {
        *op -= 100;
        *eg -= 100;
    }
    if ((on(bishop, at('h', '7')) && on(enemy_pawn, at('g', '6'))) ||
        (on(bishop, at('g', '8')) && on(enemy_pawn, at('f', '7')))) {
        *op -= 100;
        *eg -= 100;
    }
    if (on(bishop, at('a', '6')) && on(enemy_pawn, at('b', '5'))) {
        *op -= 50;
        *eg -= 50;
    }
    if (on(bishop, at('h', '6')) && on(enemy_pawn, at('g', '5'))) {
        *op -= 50;
        *eg -= 50;
    }
    // A centre pawn on its home square, blocked, with its bishop still behind it.
    if (on(pawn, at('d', '2')) && sq[at('d', '3') ^ m] != Empty && on(bishop, at('c', '1'))) *op -= 50;
    if (on(pawn, at('e', '2')) && sq[at('e', '3') ^ m] != Empty && on(bishop, at('f', '1'))) *op -= 50;
    // A king stepped aside without castling, locking its rook in the corner.
    if ((on(king, at('c', '1')) || on(king, at('b', '1'))) &&
        (on(rook, at('a', '1')) || on(rook, at('a', '2')) || on(rook, at('b', '1')))) {
        *op -= 50;
    }
    if ((on(king, at('f', '1')) || on(king, at('g', '1'))) &&
        (on(rook, at('h', '1')) || on(rook, at('h', '2')) || on(rook, at('g', '1')))) {
        *op -= 50;
    }
}

static_assert(flip(at('a', '7')) == at('a', '2'), "rank mirror");

}  // namespace

void eval_patterns(const board_t* board, eval_term_t* term) {
    int op[2] = {0, 0}, eg[2] = {0, 0};
    for (int c = 0; c < 2; c++) colour_patterns(board, c, &op[c], &eg[c]);
    term->opening += op[0] - op[1];
    term->endgame += eg[0] - eg[1];
}
