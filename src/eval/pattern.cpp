// Trapped and blocked pieces.

#include "eval/pattern.h"

#include "board/piece.h"
#include "board/square.h"
#include "eval/eval_param.h"

namespace {

// The patterns are written for White; for Black every square is mirrored top to bottom
// (square ^ 0xF0) and the piece codes are Black's. The colour is a template argument, so
// that each side's squares and codes are constants of its copy.
template <int Colour>
struct side_t {
    static constexpr int mirror = Colour == White ? 0 : 0xF0;
    static constexpr int bishop = Colour == White ? WhiteBishop : BlackBishop;
    static constexpr int rook = Colour == White ? WhiteRook : BlackRook;
    static constexpr int king = Colour == White ? WhiteKing : BlackKing;
    static constexpr int pawn = PawnMake[Colour];
    static constexpr int enemy_pawn = PawnMake[Colour ^ 1];
    const int* squares;
    bool on(int piece, int square) const { return squares[square ^ mirror] == piece; }
    bool empty(int square) const { return squares[square ^ mirror] == Empty; }
};

// The 64-square set bit of a square.
constexpr uint64 bit(int square) { return uint64(1) << square_to_64(square); }

// The squares of White's trapped bishops below (Black's: the ranks mirrored). Few
// positions have a man of the side there, so the set screens out the four tests at once.
constexpr uint64 TrapSquares = bit(A7) | bit(B8) | bit(H7) | bit(G8) | bit(A6) | bit(H6);

// A bishop that took a rook's or knight's pawn and is cut off by a pawn step.
template <int Colour>
void trapped_bishop_patterns(const side_t<Colour>& s, int* op, int* eg) {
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
}

// A bishop still behind its own blocked centre pawn.
template <int Colour>
void blocked_bishop_patterns(const side_t<Colour>& s, int* op) {
    const eval_param_t& P = EvalParam;
    if (s.on(s.pawn, D2) && !s.empty(D3) && s.on(s.bishop, C1)) *op -= P.blocked_bishop;
    if (s.on(s.pawn, E2) && !s.empty(E3) && s.on(s.bishop, F1)) *op -= P.blocked_bishop;
}

// A king stepped aside without castling, locking its rook in the corner.
template <int Colour>
void rook_patterns(const side_t<Colour>& s, int* op) {
    if ((s.on(s.king, C1) || s.on(s.king, B1)) && (s.on(s.rook, A1) || s.on(s.rook, A2) || s.on(s.rook, B1))) {
        *op -= EvalParam.blocked_rook;
    }
    if ((s.on(s.king, F1) || s.on(s.king, G1)) && (s.on(s.rook, H1) || s.on(s.rook, H2) || s.on(s.rook, G1))) {
        *op -= EvalParam.blocked_rook;
    }
}

template <int Colour>
void side_patterns(const board_t* board, int* op, int* eg) {
    const side_t<Colour> s = {board->squares};
    // Most positions have none of these men on those squares; skip by counts, by the
    // side's men on the trap squares and by the king's square first. (A Black kind's
    // 12-index is the White one's plus one.)
    if (board->type_count[WhiteBishop12 + Colour] != 0) {
        const uint64 traps = Colour == White ? TrapSquares : __builtin_bswap64(TrapSquares);
        if ((board->colour_occupied[Colour] & traps) != 0) trapped_bishop_patterns(s, op, eg);
        blocked_bishop_patterns(s, op);
    }
    const int king = board->piece_list[Colour][0] ^ s.mirror;
    if (board->type_count[WhiteRook12 + Colour] != 0 && (king == B1 || king == C1 || king == F1 || king == G1)) {
        rook_patterns(s, op);
    }
}

}  // namespace

void eval_patterns(const board_t* board, eval_term_t* term) {
    int op[2] = {0, 0}, eg[2] = {0, 0};
    side_patterns<White>(board, &op[White], &eg[White]);
    side_patterns<Black>(board, &op[Black], &eg[Black]);
    term->opening += op[0] - op[1];
    term->endgame += eg[0] - eg[1];
}
