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

// Chess960 castling of one right: every square from the king to its destination and
// from the rook to its destination empty but for these two men, and no square the king
// passes over attacked (its own square is safe, the caller is not in check; the
// destination is left to the legality test, which plays the move out because the rook
// may have shielded it). The move is the king taking its own rook.
static void add_castling960(list_t* list, const board_t* board, int bit) {
    if ((board->castle_flags & (1 << bit)) == 0) return;
    int me = board->side_to_move;
    int king = king_square(board, me);
    int rook = board->castle_rook[bit];
    int rank = square_rank(king) << 4;
    bool king_side = bit % 2 == 0;
    int king_to = rank | (king_side ? FileG : FileC);
    int rook_to = rank | (king_side ? FileF : FileD);
    int squares[3] = {rook, king_to, rook_to};
    int low = king, high = king;
    for (int s : squares) {
        if (s < low) low = s;
        if (s > high) high = s;
    }
    for (int s = low; s <= high; s++) {
        if (s != king && s != rook && board->squares[s] != Empty) return;
    }
    int step = king_to > king ? +1 : -1;
    if (king != king_to) {
        for (int s = king + step; s != king_to; s += step) {
            if (is_attacked(board, s, colour_opp(me))) return;
        }
    }
    list->moves[list->count++] = uint16(move_make_flags(king, rook, MoveCastle));
}

// Castling for the side to move: rights, empty squares between king and rook, and
// the square the king crosses not attacked; the destination is left to the legality test.
void add_castling(list_t* list, const board_t* board) {
    if (board->chess960 != 0) {
        int me = board->side_to_move;
        add_castling960(list, board, castle_bit(me, true));
        add_castling960(list, board, castle_bit(me, false));
        return;
    }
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

// The fast generators below write through a local cursor and store the count once at
// the end: the board's squares are ints, so every store through list->count could
// alias them and would force the compiler to reload both after each move.

static inline uint16* put_promotions(uint16* out, int move) {
    out[0] = uint16(move | MovePromoteQueen);
    out[1] = uint16(move | MovePromoteKnight);
    out[2] = uint16(move | MovePromoteRook);
    out[3] = uint16(move | MovePromoteBishop);
    return out + 4;
}

// A knight or a king: its reach (attack.h) cut to the kind's targets. KnightInc and KingInc
// rise, and so do the 64-indices of the squares they reach, so taking the set lowest bit
// first lists the moves in the vectors' order, as a step per vector would.
template <int Kind>
static inline uint16* gen_leaper(uint16* out, const board_t* board, int from, uint64 reach, int me) {
    const int base = square_to_64(from) << 6;
    uint64 targets = reach & (Kind == GenAll        ? ~board->colour_occupied[me]
                              : Kind == GenCaptures ? board->colour_occupied[colour_opp(me)]
                                                    : ~board->occupied);
    for (; targets != 0; targets &= targets - 1) *out++ = uint16(base | __builtin_ctzll(targets));
    return out;
}

// The moves of a slider along its rays, nearest square first, ray by ray in the step order.
template <int Kind>
static inline uint16* gen_slider(uint16* out, const int* sq, int from, const int* incs, int count, int opp_bit) {
    int base = square_to_64(from) << 6;
    for (int i = 0; i < count; i++) {
        int inc = incs[i];
        int to = from + inc;
        for (; sq[to] == Empty; to += inc) *out++ = uint16(base | square_to_64(to));
        if (Kind != GenQuiet && (sq[to] & opp_bit) != 0) *out++ = uint16(base | square_to_64(to));
    }
    return out;
}

// Captures take each line's first man from the occupied set (line_first_man): no step
// over the empty squares, whose varying number made the loop's exit unpredictable. A
// slider's directions (QueenInc indices) are spelt out below in its step order (BishopInc,
// RookInc, QueenInc), so that each line's test is compiled for its direction.
template <int D>
static inline uint16* slider_capture(uint16* out, uint64 occupied, uint64 enemies, int from64) {
    const int first = line_first_man<D>(occupied, from64);
    if (first >= 0 && ((enemies >> first) & 1) != 0) *out++ = uint16((from64 << 6) | first);
    return out;
}

static_assert(QueenInc[0] == BishopInc[0] && QueenInc[2] == BishopInc[1] && QueenInc[5] == BishopInc[2] &&
                  QueenInc[7] == BishopInc[3],
              "a bishop's capture directions must follow BishopInc");
static_assert(QueenInc[1] == RookInc[0] && QueenInc[3] == RookInc[1] && QueenInc[4] == RookInc[2] &&
                  QueenInc[6] == RookInc[3],
              "a rook's capture directions must follow RookInc");

template <int... Ds>
static inline uint16* slider_captures(uint16* out, uint64 occupied, uint64 enemies, int from) {
    const int from64 = square_to_64(from);
    ((out = slider_capture<Ds>(out, occupied, enemies, from64)), ...);
    return out;
}

template <int Kind>
static inline uint16* gen_pieces(uint16* out, const board_t* board, int me) {
    const int* sq = board->squares;
    const uint64 occupied = board->occupied;
    const uint64 enemies = board->colour_occupied[colour_opp(me)];
    int opp_bit = colour_flag(colour_opp(me));
    for (const int* ptr = board->piece_list[me]; *ptr != NoSquare; ptr++) {
        int from = *ptr;
        switch (sq[from] & ~3) {
        case KnightBit: out = gen_leaper<Kind>(out, board, from, KnightReach[square_to_64(from)], me); break;
        case BishopBit:
            out = Kind == GenCaptures ? slider_captures<0, 2, 5, 7>(out, occupied, enemies, from)
                                      : gen_slider<Kind>(out, sq, from, BishopInc, 4, opp_bit);
            break;
        case RookBit:
            out = Kind == GenCaptures ? slider_captures<1, 3, 4, 6>(out, occupied, enemies, from)
                                      : gen_slider<Kind>(out, sq, from, RookInc, 4, opp_bit);
            break;
        case QueenFlags:
            out = Kind == GenCaptures ? slider_captures<0, 1, 2, 3, 4, 5, 6, 7>(out, occupied, enemies, from)
                                      : gen_slider<Kind>(out, sq, from, QueenInc, 8, opp_bit);
            break;
        default: out = gen_leaper<Kind>(out, board, from, KingReach[square_to_64(from)], me); break;  // king
        }
    }
    return out;
}

// En-passant captures onto the board's en-passant square, higher-file pawn first.
static inline uint16* gen_en_passant(uint16* out, const board_t* board, int me) {
    int ep = board->en_passant_square;
    if (ep == NoSquare) return out;
    int inc = PawnMoveInc[me];
    int pawn = PawnMake[me];
    if (board->squares[ep - inc + 1] == pawn) *out++ = uint16(move_make_flags(ep - inc + 1, ep, MoveEnPassant));
    if (board->squares[ep - inc - 1] == pawn) *out++ = uint16(move_make_flags(ep - inc - 1, ep, MoveEnPassant));
    return out;
}

// The moves of the pawn on from of the kind's targets, in the generators' order: a pawn on
// the seventh rank promotes by its captures, then by its push; any other captures towards
// the lower file, then the higher one, then pushes one and two squares.
template <int Kind>
static inline uint16* pawn_moves(uint16* out, const int* sq, int from, int me) {
    const int opp_bit = colour_flag(colour_opp(me));
    const int inc = PawnMoveInc[me];
    const int rank = square_rank(from) ^ RankMask[me];
    const int base = square_to_64(from) << 6;
    const int ahead = from + inc;
    if (rank == Rank7) {
        // Every move of this pawn promotes: tactical.
        if (Kind == GenQuiet) return out;
        if ((sq[ahead - 1] & opp_bit) != 0) out = put_promotions(out, base | square_to_64(ahead - 1));
        if ((sq[ahead + 1] & opp_bit) != 0) out = put_promotions(out, base | square_to_64(ahead + 1));
        if (sq[ahead] == Empty) out = put_promotions(out, base | square_to_64(ahead));
        return out;
    }
    if (Kind != GenQuiet) {
        if ((sq[ahead - 1] & opp_bit) != 0) *out++ = uint16(base | square_to_64(ahead - 1));
        if ((sq[ahead + 1] & opp_bit) != 0) *out++ = uint16(base | square_to_64(ahead + 1));
    }
    if (Kind != GenCaptures && sq[ahead] == Empty) {
        *out++ = uint16(base | square_to_64(ahead));
        if (rank == Rank2 && sq[ahead + inc] == Empty) *out++ = uint16(base | square_to_64(ahead + inc));
    }
    return out;
}

template <int Kind>
static inline uint16* gen_pawns(uint16* out, const board_t* board, int me) {
    for (const int* ptr = board->pawn_list[me]; *ptr != NoSquare; ptr++)
        out = pawn_moves<Kind>(out, board->squares, *ptr, me);
    return out;
}

// The captures and promotions of the pawns: only the pawns that have one are walked. A
// pawn captures onto the squares diagonally ahead of it that hold an enemy man, so those
// men's set shifted back onto the pawns, with the pawns on the seventh rank, gives the
// pawns with something to list; the bits of their list indices take them in list order,
// so the list is gen_pawns<GenCaptures>'s. Most pawns of a position have neither, and the
// quiescence search asks for captures at every node.
static inline uint16* gen_pawn_captures(uint16* out, const board_t* board, int me) {
    constexpr uint64 SetFileH = SetFileA << 7;
    const uint64 pawns = board->pawn_occupied[me];
    const uint64 enemies = board->colour_occupied[colour_opp(me)];
    uint64 busy;
    if (me == White) {
        busy =
            ((((enemies & ~SetFileH) >> 7) | ((enemies & ~SetFileA) >> 9)) & pawns) | (pawns & 0x00FF000000000000ULL);
    } else {
        busy =
            ((((enemies & ~SetFileH) << 9) | ((enemies & ~SetFileA) << 7)) & pawns) | (pawns & 0x000000000000FF00ULL);
    }
    unsigned order = 0;
    for (; busy != 0; busy &= busy - 1) order |= 1u << board->list_index[SquareFrom64[__builtin_ctzll(busy)]];
    const int* list = board->pawn_list[me];
    for (; order != 0; order &= order - 1)
        out = pawn_moves<GenCaptures>(out, board->squares, list[__builtin_ctz(order)], me);
    return out;
}

void gen_moves(list_t* list, const board_t* board) {
    int me = board->side_to_move;
    uint16* out = list->moves;
    out = gen_pieces<GenAll>(out, board, me);
    out = gen_pawns<GenAll>(out, board, me);
    out = gen_en_passant(out, board, me);
    list->count = int(out - list->moves);
    add_castling(list, board);
    ASSERT(list_is_ok(list));
}

void gen_captures(list_t* list, const board_t* board) {
    int me = board->side_to_move;
    uint16* out = list->moves;
    out = gen_pieces<GenCaptures>(out, board, me);
    out = gen_pawn_captures(out, board, me);
    out = gen_en_passant(out, board, me);
    list->count = int(out - list->moves);
    ASSERT(list_is_ok(list));
}

void gen_quiet_moves(list_t* list, const board_t* board) {
    int me = board->side_to_move;
    uint16* out = list->moves;
    out = gen_pieces<GenQuiet>(out, board, me);
    out = gen_pawns<GenQuiet>(out, board, me);
    list->count = int(out - list->moves);
    add_castling(list, board);
    ASSERT(list_is_ok(list));
}

// The pseudo-legal moves of the men other than the king, without listing them: the
// middle part of gen_moves' list. Knights and sliders count the squares they reach that
// hold no man of their own (attack.h), as gen_leaper and gen_slider list them; pawns are
// listed into a scratch buffer (promotions count four).
int gen_count_men(const board_t* board) {
    const int me = board->side_to_move;
    const int* sq = board->squares;
    const uint64 occupied = board->occupied;
    const uint64 not_own = ~board->colour_occupied[me];
    int count = 0;
    for (const int* ptr = board->piece_list[me] + 1; *ptr != NoSquare; ptr++) {
        const int from64 = square_to_64(*ptr);
        switch (sq[*ptr] & ~3) {
        case KnightBit: count += set_count(KnightReach[from64] & not_own); break;
        case BishopBit: count += set_count(bishop_reach(occupied, from64) & not_own); break;
        case RookBit: count += set_count(rook_reach(occupied, from64) & not_own); break;
        default: count += set_count((bishop_reach(occupied, from64) | rook_reach(occupied, from64)) & not_own); break;
        }
    }
    uint16 pawn_moves[8 * 12];
    count += int(gen_pawns<GenAll>(pawn_moves, board, me) - pawn_moves);
    return count;
}

void gen_king_and_specials(list_t* list, const board_t* board) {
    const int me = board->side_to_move;
    uint16* out = list->moves;
    const int king = king_square(board, me);
    out = gen_leaper<GenAll>(out, board, king, KingReach[square_to_64(king)], me);
    out = gen_en_passant(out, board, me);
    list->count = int(out - list->moves);
    add_castling(list, board);
    ASSERT(list_is_ok(list));
}
