// Pseudo-legal generators, written for speed: one case per piece kind, target
// squares tested directly; the border (OffBoard) is neither empty nor an enemy.

#include "moves/move_gen.h"

#include "board/attack.h"
#include "board/piece.h"
#include "moves/move.h"

static inline void list_push(list_t* list, int move) { list->moves[list->count++] = uint16(move); }

static inline void push_promotions(list_t* list, int move) {
    uint16* moves = list->moves + list->count;
    moves[0] = uint16(move | MovePromoteQueen);
    moves[1] = uint16(move | MovePromoteKnight);
    moves[2] = uint16(move | MovePromoteRook);
    moves[3] = uint16(move | MovePromoteBishop);
    list->count += 4;
}

void add_promote(list_t* list, int move) { push_promotions(list, move & 0xFFF); }

void add_pawn_move(list_t* list, int from, int to) {
    int move = move_make(from, to);
    if (SquareIsPromote[to]) {
        push_promotions(list, move);
    } else {
        list_push(list, move);
    }
}

static inline int sq64(int square) { return SquareTo64[square]; }

// Castling for the side to move: rights, empty squares between king and rook, and
// the square the king crosses not attacked; the destination is left to the legality test.
static void add_castling(list_t* list, const board_t* board) {
    const int* sq = board->squares;
    int flags = board->castle_flags;
    if (board->side_to_move == White) {
        if ((flags & CastleWhiteKing) != 0 && sq[F1] == Empty && sq[G1] == Empty && !is_attacked(board, F1, Black)) {
            list_push(list, move_make_flags(E1, G1, MoveCastle));
        }
        if ((flags & CastleWhiteQueen) != 0 && sq[D1] == Empty && sq[C1] == Empty && sq[B1] == Empty &&
            !is_attacked(board, D1, Black)) {
            list_push(list, move_make_flags(E1, C1, MoveCastle));
        }
    } else {
        if ((flags & CastleBlackKing) != 0 && sq[F8] == Empty && sq[G8] == Empty && !is_attacked(board, F8, White)) {
            list_push(list, move_make_flags(E8, G8, MoveCastle));
        }
        if ((flags & CastleBlackQueen) != 0 && sq[D8] == Empty && sq[C8] == Empty && sq[B8] == Empty &&
            !is_attacked(board, D8, White)) {
            list_push(list, move_make_flags(E8, C8, MoveCastle));
        }
    }
}

// Which kinds of target a piece generator appends.
enum { GenAll, GenCaptures, GenQuiet };

template <int Kind>
static inline void gen_leaper(list_t* list, const int* sq, int from, const int* incs, int count, int opp_bit) {
    int base = sq64(from) << 6;
    for (int i = 0; i < count; i++) {
        int to = from + incs[i];
        int target = sq[to];
        bool ok = Kind == GenAll ? (target == Empty || (target & opp_bit) != 0)
                  : Kind == GenCaptures ? (target & opp_bit) != 0
                                        : target == Empty;
        if (ok) list_push(list, base | sq64(to));
    }
}

template <int Kind>
static inline void gen_slider(list_t* list, const int* sq, int from, const int* incs, int count, int opp_bit) {
    int base = sq64(from) << 6;
    for (int i = 0; i < count; i++) {
        int inc = incs[i];
        int to = from + inc;
        if (Kind == GenCaptures) {
            while (sq[to] == Empty) to += inc;
        } else {
            for (; sq[to] == Empty; to += inc) list_push(list, base | sq64(to));
        }
        if (Kind != GenQuiet && (sq[to] & opp_bit) != 0) list_push(list, base | sq64(to));
    }
}

template <int Kind>
static inline void gen_pieces(list_t* list, const board_t* board, int me) {
    const int* sq = board->squares;
    int opp_bit = colour_flag(colour_opp(me));
    for (const int* ptr = board->piece_list[me]; *ptr != NoSquare; ptr++) {
        int from = *ptr;
        switch (sq[from] & ~3) {
            case KnightBit: gen_leaper<Kind>(list, sq, from, KnightInc, 8, opp_bit); break;
            case BishopBit: gen_slider<Kind>(list, sq, from, BishopInc, 4, opp_bit); break;
            case RookBit: gen_slider<Kind>(list, sq, from, RookInc, 4, opp_bit); break;
            case QueenFlags: gen_slider<Kind>(list, sq, from, QueenInc, 8, opp_bit); break;
            default: gen_leaper<Kind>(list, sq, from, KingInc, 8, opp_bit); break;  // king
        }
    }
}

// En-passant captures onto the board's en-passant square, higher-file pawn first.
static inline void gen_en_passant(list_t* list, const board_t* board, int me) {
    int ep = board->en_passant_square;
    if (ep == NoSquare) return;
    int inc = PawnMoveInc[me];
    int pawn = PawnMake[me];
    if (board->squares[ep - inc + 1] == pawn) list_push(list, move_make_flags(ep - inc + 1, ep, MoveEnPassant));
    if (board->squares[ep - inc - 1] == pawn) list_push(list, move_make_flags(ep - inc - 1, ep, MoveEnPassant));
}

template <int Kind>
static inline void gen_pawns(list_t* list, const board_t* board, int me) {
    const int* sq = board->squares;
    int opp_bit = colour_flag(colour_opp(me));
    int inc = PawnMoveInc[me];
    int mask = RankMask[me];
    for (const int* ptr = board->pawn_list[me]; *ptr != NoSquare; ptr++) {
        int from = *ptr;
        int rank = square_rank(from) ^ mask;
        int base = sq64(from) << 6;
        int ahead = from + inc;
        if (rank == Rank7) {
            // Every move of this pawn promotes: tactical.
            if (Kind == GenQuiet) continue;
            if ((sq[ahead - 1] & opp_bit) != 0) push_promotions(list, base | sq64(ahead - 1));
            if ((sq[ahead + 1] & opp_bit) != 0) push_promotions(list, base | sq64(ahead + 1));
            if (sq[ahead] == Empty) push_promotions(list, base | sq64(ahead));
            continue;
        }
        if (Kind != GenQuiet) {
            if ((sq[ahead - 1] & opp_bit) != 0) list_push(list, base | sq64(ahead - 1));
            if ((sq[ahead + 1] & opp_bit) != 0) list_push(list, base | sq64(ahead + 1));
        }
        if (Kind != GenCaptures && sq[ahead] == Empty) {
            list_push(list, base | sq64(ahead));
            if (rank == Rank2 && sq[ahead + inc] == Empty) list_push(list, base | sq64(ahead + inc));
        }
    }
}

void gen_moves(list_t* list, const board_t* board) {
    int me = board->side_to_move;
    list->count = 0;
    gen_pieces<GenAll>(list, board, me);
    gen_pawns<GenAll>(list, board, me);
    gen_en_passant(list, board, me);
    add_castling(list, board);
}

void gen_captures(list_t* list, const board_t* board) {
    int me = board->side_to_move;
    list->count = 0;
    gen_pieces<GenCaptures>(list, board, me);
    gen_pawns<GenCaptures>(list, board, me);
    gen_en_passant(list, board, me);
}

void gen_quiet_moves(list_t* list, const board_t* board) {
    int me = board->side_to_move;
    list->count = 0;
    gen_pieces<GenQuiet>(list, board, me);
    gen_pawns<GenQuiet>(list, board, me);
    add_castling(list, board);
}
