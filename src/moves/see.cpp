// Static exchange evaluation with per-colour attacker lists, cheapest attacker last.

#include "moves/see.h"

#include "board/attack.h"
#include "board/piece.h"
#include "board/value.h"
#include "moves/move.h"

namespace {

const int SeePromoteGain = 900;     // a pawn capturing onto the last rank becomes a queen
const int SeePromotedValue = 1000;  // and is worth a queen as the next victim

struct see_list_t {
    int size;
    int square[16];
};

// Inserts the square behind every entry whose piece code is equal or higher, so the
// list runs from the highest code down and the last entry is the cheapest attacker.
void see_insert(see_list_t* list, const board_t* board, int square) {
    ASSERT(list->size < 16);
    int piece = board->squares[square];
    int pos = list->size;
    while (pos > 0 && board->squares[list->square[pos - 1]] < piece) {
        list->square[pos] = list->square[pos - 1];
        pos--;
    }
    list->square[pos] = square;
    list->size++;
}

int see_pop(see_list_t* list) { return list->square[--list->size]; }

// The first man along each line from the square and the men a knight's jump away: every
// direct attacker stands on one of these squares. One look-up serves both colours.
uint64 see_near_men(const board_t* board, int square) {
    const int s64 = square_to_64(square);
    const uint64 occupied = board->occupied;
    return (bishop_reach(occupied, s64) | rook_reach(occupied, s64) | KnightReach[s64]) & occupied;
}

// The colour's direct attackers of the square join the list in piece-list order, as a walk
// of the list would add them: equal attackers keep that order, which the exchange depends
// on (the first of two rooks to go decides whose x-ray joins first). Only the colour's
// pieces among the near men (see_near_men) are looked at, and the bits of their list
// indices give the order back. Pawns come last, by their two squares.
void see_add_attackers(see_list_t* list, const board_t* board, int square, int colour, uint64 near) {
    const uint64 pieces = board->colour_occupied[colour] & ~board->pawn_occupied[colour];
    unsigned order = 0;
    for (uint64 men = pieces & near; men != 0; men &= men - 1) {
        const int from = SquareFrom64[__builtin_ctzll(men)];
        if ((board->squares[from] & DeltaMask[square - from + DeltaOffset]) != 0)
            order |= 1u << board->list_index[from];
    }
    const int* list_squares = board->piece_list[colour];
    for (; order != 0; order &= order - 1) see_insert(list, board, list_squares[__builtin_ctz(order)]);

    int inc = PawnMoveInc[colour];
    int pawn = PawnMake[colour];
    if (board->squares[square - inc + 1] == pawn) see_insert(list, board, square - inc + 1);
    if (board->squares[square - inc - 1] == pawn) see_insert(list, board, square - inc - 1);
}

// After the man on from has captured on square, the slider behind it (either colour) joins.
void see_add_xray(see_list_t lists[2], const board_t* board, int from, int square) {
    int inc = DeltaIncLine[square - from + DeltaOffset];
    if (inc == 0) return;
    int sq = from - inc;
    while (board->squares[sq] == Empty) sq -= inc;
    int piece = board->squares[sq];
    if ((piece & IncMask[inc + 17]) == 0) return;
    if ((piece & (WhiteBit | BlackBit)) == 0) return;  // the border carries no colour
    see_insert(&lists[piece_colour(piece)], board, sq);
}

// Best gain (>= 0) for the colour to move, the victim standing on the square.
int see_swap(see_list_t lists[2], const board_t* board, int colour, int square, int victim) {
    if (lists[colour].size == 0) return 0;
    int attacker = see_pop(&lists[colour]);
    see_add_xray(lists, board, attacker, square);
    if (victim == ValueKing) return ValueKing;
    int attacker_value = ValuePiece[board->squares[attacker]];
    if (attacker_value == ValuePawn && SquareIsPromote[square]) {
        victim += SeePromoteGain;
        attacker_value = SeePromotedValue;
    }
    int result = victim - see_swap(lists, board, colour_opp(colour), square, attacker_value);
    return result > 0 ? result : 0;
}

}  // namespace

// The exchange of the move. Bounded: a caller only asks whether it reaches `threshold`,
// and once the opponent's first recapturer is known the answer may be too. That man is the
// most the rest of the swap can win back (a pawn of mine promoting on the way adds its
// gain), so when even that leaves the move short, the value returned is that upper bound,
// below the threshold, and my own attackers are never collected: a queen taking a guarded
// minor piece or pawn ends here.
template <bool Bounded>
static int see_exchange(int move, const board_t* board, int threshold) {
    // A castle exchanges nothing: the Chess960 word names the square of the king's own
    // rook, which is no victim, and a legal castle never puts the king on an attacked
    // square. (A pseudo-legal one that does is refused by the legality test anyway.)
    if (move_is_castle(move)) return 0;
    int from = move_from(move);
    int to = move_to(move);
    int mover = board->squares[from];
    int me = piece_colour(mover);
    int opp = colour_opp(me);
    if (move_is_promote(move)) mover = move_promote(move);
    int mover_value = ValuePiece[mover];

    ASSERT(piece_is_ok(board->squares[from]));  // either colour: the side is the mover's
    see_list_t lists[2];
    lists[White].size = lists[Black].size = 0;
    see_add_xray(lists, board, from, to);

    int gain = ValuePiece[board->squares[to]];
    if (move_is_promote(move)) gain += ValuePiece[mover] - ValuePawn;
    if (move_is_en_passant(move)) {
        see_add_xray(lists, board, to ^ 16, to);
        gain += ValuePawn;
    }

    const uint64 near = see_near_men(board, to);
    see_add_attackers(&lists[opp], board, to, opp, near);
    if (lists[opp].size == 0) return gain;
    if (mover_value == ValueKing) return gain - ValueKing;

    // The recapturer is the cheapest attacker, the last of the list.
    int recapturer_value = ValuePiece[board->squares[lists[opp].square[lists[opp].size - 1]]];
    if (recapturer_value == ValuePawn && SquareIsPromote[to]) {
        mover_value += SeePromoteGain;
        recapturer_value = SeePromotedValue;
    }
    if (Bounded) {
        const int most_back = recapturer_value + (SquareIsPromote[to] ? SeePromoteGain : 0);
        const int best = mover_value > most_back ? gain - (mover_value - most_back) : gain;
        if (best < threshold) return best;
    }

    see_add_attackers(&lists[me], board, to, me, near);
    see_list_t* mine = &lists[me];
    for (int i = 0; i < mine->size; i++) {
        if (mine->square[i] == from) {
            for (int j = i; j < mine->size - 1; j++) mine->square[j] = mine->square[j + 1];
            mine->size--;
            break;
        }
    }

    int recapturer = see_pop(&lists[opp]);
    see_add_xray(lists, board, recapturer, to);
    int loss = mover_value - see_swap(lists, board, me, to, recapturer_value);
    if (loss < 0) loss = 0;
    return gain - loss;
}

int see_move(int move, const board_t* board) { return see_exchange<false>(move, board, 0); }

bool see_at_least(int move, const board_t* board, int threshold) {
    return see_exchange<true>(move, board, threshold) >= threshold;
}

int see_square(const board_t* board, int square, int colour) {
    see_list_t lists[2];
    lists[White].size = lists[Black].size = 0;
    const uint64 near = see_near_men(board, square);
    see_add_attackers(&lists[colour], board, square, colour, near);
    if (lists[colour].size == 0) return 0;
    see_add_attackers(&lists[colour_opp(colour)], board, square, colour_opp(colour), near);
    // The exchange on an occupied square is the swap with its occupant as the first victim.
    return see_swap(lists, board, colour, square, ValuePiece[board->squares[square]]);
}
