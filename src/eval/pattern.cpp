// Trapped and blocked pieces.

#include "eval/pattern.h"

#include "board/piece.h"
#include "board/square.h"
#include "eval/eval_param.h"

namespace {

// The patterns are written for White; for Black every square is mirrored top to bottom
// (square ^ 0xF0) and the piece codes are Black's.
struct side_t {
    const int* squares;
    int mirror;  // 0 for White, 0xF0 for Black
    int bishop, rook, king, pawn, enemy_pawn;
    bool on(int piece, int square) const { return squares[square ^ mirror] == piece; }
    bool empty(int square) const { return squares[square ^ mirror] == Empty; }
};

// A bishop that took a rook's or knight's pawn and is cut off by a pawn step, or that
// is still behind its own blocked centre pawn.
void bishop_patterns(const side_t& s, int* op, int* eg) {
    const eval_param_t& P = EvalParam;
    if ((s.on(s.bishop, A7) && s.on(s.enemy_pawn, B6)) || (s.on(s.bishop, B8) && s.on(s.enemy_pawn, C7))) {
        *op -= P.trapped_bishop;
        *eg -= P.trapped_bishop;
    }
    if ((s.on(s.bishop, H7) && s.on(s.enemy_pawn, G6)) || (s.on(s.bishop, G8) && s.on(s.enemy_pawn, F7))) {
        *op -= P.trapped_bishop;
        *eg -= P.trapped_bishop;
    }
    if (s.on(s.bishop, A6) && s.on(s.enemy_pawn, B5)) {
        *op -= P.trapped_bishop_sixth;
        *eg -= P.trapped_bishop_sixth;
    }
    if (s.on(s.bishop, H6) && s.on(s.enemy_pawn, G5)) {
        *op -= P.trapped_bishop_sixth;
        *eg -= P.trapped_bishop_sixth;
    }
    if (s.on(s.pawn, D2) && !s.empty(D3) && s.on(s.bishop, C1)) *op -= P.blocked_bishop;
    if (s.on(s.pawn, E2) && !s.empty(E3) && s.on(s.bishop, F1)) *op -= P.blocked_bishop;
}

// A king stepped aside without castling, locking its rook in the corner.
void rook_patterns(const side_t& s, int* op) {
    if ((s.on(s.king, C1) || s.on(s.king, B1)) && (s.on(s.rook, A1) || s.on(s.rook, A2) || s.on(s.rook, B1))) {
        *op -= EvalParam.blocked_rook;
    }
    if ((s.on(s.king, F1) || s.on(s.king, G1)) && (s.on(s.rook, H1) || s.on(s.rook, H2) || s.on(s.rook, G1))) {
        *op -= EvalParam.blocked_rook;
    }
}

}  // namespace

void eval_patterns(const board_t* board, eval_term_t* term) {
    int op[2] = {0, 0}, eg[2] = {0, 0};
    for (int c = 0; c < 2; c++) {
        side_t s;
        s.squares = board->squares;
        s.mirror = c == White ? 0 : 0xF0;
        s.bishop = c == White ? WhiteBishop : BlackBishop;
        s.rook = c == White ? WhiteRook : BlackRook;
        s.king = c == White ? WhiteKing : BlackKing;
        s.pawn = PawnMake[c];
        s.enemy_pawn = PawnMake[c ^ 1];
        // Most positions have none of these men on those squares; skip by counts first.
        if (board->type_count[PieceTo12[s.bishop]] != 0) bishop_patterns(s, &op[c], &eg[c]);
        if (board->type_count[PieceTo12[s.rook]] != 0) rook_patterns(s, &op[c]);
    }
    term->opening += op[0] - op[1];
    term->endgame += eg[0] - eg[1];
}
