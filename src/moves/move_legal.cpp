// Pseudo-legality, legality, legal moves, mate, stalemate and repetition.

#include "moves/move_legal.h"

#include <cstring>

#include "board/attack.h"
#include "board/piece.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_evasion.h"
#include "moves/move_gen.h"

// Rare kinds (castle, promotion, en passant) are looked up in the generated moves.
static bool move_is_generated(int move, const board_t* board) {
    list_t list;
    gen_moves(&list, board);
    return list_contain(&list, move);
}

// Normal-kind pawn moves: pushes to an empty square, captures to an occupied one.
static bool pawn_is_pseudo(int from, int to, const board_t* board, bool quiet) {
    int me = board->side_to_move;
    if (SquareIsPromote[to]) return false;  // a pawn move there must carry the promotion kind
    int inc = PawnMoveInc[me];
    int delta = to - from;
    if (board->squares[to] == Empty) {
        if (delta == inc) return true;
        return delta == 2 * inc && square_rank_rel(from, me) == Rank2 && board->squares[from + inc] == Empty;
    }
    if (quiet) return false;
    return delta == inc - 1 || delta == inc + 1;
}

bool move_is_pseudo(int move, board_t* board) {
    ASSERT(move_is_ok(move));
    ASSERT(!board_is_check(board));
    if (move_is_special(move)) return move_is_generated(move, board);
    int me = board->side_to_move;
    int from = move_from(move);
    int to = move_to(move);
    int piece = board->squares[from];
    if (!piece_is_colour(piece, me)) return false;
    if (piece_is_colour(board->squares[to], me)) return false;
    if (from == to) return false;
    if (piece_is_pawn(piece)) return pawn_is_pseudo(from, to, board, false);
    return (piece & DeltaMask[to - from + DeltaOffset]) != 0 && line_is_empty(board, from, to);
}

bool quiet_is_pseudo(int move, board_t* board) {
    ASSERT(move_is_ok(move));
    ASSERT(!board_is_check(board));
    if (move_is_castle(move)) return move_is_generated(move, board);
    if (move_is_special(move)) return false;
    int me = board->side_to_move;
    int from = move_from(move);
    int to = move_to(move);
    int piece = board->squares[from];
    if (!piece_is_colour(piece, me)) return false;
    if (board->squares[to] != Empty) return false;
    if (piece_is_pawn(piece)) return pawn_is_pseudo(from, to, board, true);
    return (piece & DeltaMask[to - from + DeltaOffset]) != 0 && line_is_empty(board, from, to);
}

// Plays the move and tells whether the mover's king is then safe. Kept out of line: its
// undo record and the calls would otherwise give every legality test a full stack frame,
// for the few moves (en passant, Chess960 castles) that come here.
__attribute__((noinline)) static bool played_is_legal(int move, board_t* board) {
    int me = board->side_to_move;
    undo_t undo;
    move_do(board, move, &undo);
    bool legal = !is_attacked(board, king_square(board, me), colour_opp(me));
    move_undo(board, move, &undo);
    return legal;
}

// A Chess960 castle is played out: the move names the rook's square, not the king's
// destination, and the rook may have shielded that destination from an enemy slider
// on the first rank (rook b1, enemy queen a1, king to c1).
static inline bool move_is_castle960(int move, const board_t* board) {
    return move_is_castle(move) && board->chess960 != 0;
}

bool pseudo_is_legal(int move, board_t* board) {
    int me = board->side_to_move;
    int opp = colour_opp(me);
    int from = move_from(move);
    int to = move_to(move);

    // 1. En passant removes two men from the capturing rank: play it out. So is a Chess960 castle.
    if (move_is_en_passant(move) || move_is_castle960(move, board)) return played_is_legal(move, board);

    // 2. King moves (castling included): the destination must not be attacked.
    int piece = board->squares[from];
    if (piece_is_king(piece)) return !is_attacked(board, to, opp);

    // 3. Other men: not pinned, or moving along the pin line.
    if (!is_pinned(board, from, me)) return true;
    int king = king_square(board, me);
    return DeltaIncLine[king - to + DeltaOffset] == DeltaIncLine[king - from + DeltaOffset];
}

// The squares of my men pinned to my king, found once for the position: for each
// enemy slider on a line with my king, the one man of mine between them, if alone.
static int pinned_squares(const board_t* board, int me, int pinned[]) {
    int king = king_square(board, me);
    int opp = colour_opp(me);
    int count = 0;
    for (const int* ptr = board->piece_list[opp] + 1; *ptr != NoSquare; ptr++) {
        int from = *ptr;
        int piece = board->squares[from];
        if ((piece & QueenFlags) == 0) continue;
        if ((piece & DeltaMask[king - from + DeltaOffset]) == 0) continue;
        int inc = DeltaIncLine[from - king + DeltaOffset];  // from the king towards the slider
        int sq = king + inc;
        while (board->squares[sq] == Empty) sq += inc;
        if (sq == from || !piece_is_colour(board->squares[sq], me)) continue;
        int shield = sq;
        sq += inc;
        while (board->squares[sq] == Empty) sq += inc;
        if (sq == from) pinned[count++] = shield;
    }
    return count;
}

namespace {

// What the legality filter needs to know of the position: the king, the pins.
struct legal_filter_t {
    int king;
    int king_from;  // the king's square as the origin bits of a move word (64-index << 6)
    int opp;
    int pinned_count;
    int pinned[8];  // origin bits of the pinned men
};

void legal_filter_init(legal_filter_t* f, const board_t* board) {
    const int me = board->side_to_move;
    f->opp = colour_opp(me);
    f->king = king_square(board, me);
    f->pinned_count = pinned_squares(board, me, f->pinned);
    // Origins are compared as 64-indices straight from the move word.
    f->king_from = square_to_64(f->king) << 6;
    for (int p = 0; p < f->pinned_count; p++) f->pinned[p] = square_to_64(f->pinned[p]) << 6;
}

// A man other than the king, moving by a move that is not en passant, is kept unless it
// is pinned and leaves the pin line.
inline bool unpinned_or_on_line(const legal_filter_t& f, int move) {
    const int from_bits = move & 0xFC0;
    bool legal = true;
    for (int p = 0; p < f.pinned_count; p++) {
        if (f.pinned[p] == from_bits) {
            legal = DeltaIncLine[f.king - move_to(move) + DeltaOffset] ==
                    DeltaIncLine[f.king - move_from(move) + DeltaOffset];
        }
    }
    return legal;
}

// Any pseudo-legal move, exactly as pseudo_is_legal would judge it.
inline bool filter_keeps(const legal_filter_t& f, int move, board_t* board) {
    if ((move & 0xFC0) == f.king_from) {
        return move_is_castle960(move, board) ? played_is_legal(move, board)
                                              : !is_attacked(board, move_to(move), f.opp);
    }
    if (move_is_en_passant(move)) return pseudo_is_legal(move, board);
    return unpinned_or_on_line(f, move);
}

// Filters gen_moves' list (the side to move not in check), keeping the order when
// Compact, and returns the number of legal moves (the list left as it was when not
// Compact: the last ply of a perft only counts). The list is in gen_moves order: the
// king's steps first (the king heads the piece list), then the other men's moves, and
// en passant and castling last. In the middle part only a pin can make a move illegal,
// so without a pin the whole part is kept untested, most of the filter's time before.
template <bool Compact>
int filter_legal(list_t* list, board_t* board, const legal_filter_t& f) {
    uint16* moves = list->moves;
    const int count = list->count;
    int head = 0;
    while (head < count && (moves[head] & 0xFC0) == f.king_from) head++;
    int tail = count;
    while (tail > head && (move_is_castle(moves[tail - 1]) || move_is_en_passant(moves[tail - 1]))) tail--;

    int kept = 0;
    for (int i = 0; i < head; i++) {
        if (filter_keeps(f, moves[i], board)) {
            if (Compact) moves[kept] = moves[i];
            kept++;
        }
    }
    if (f.pinned_count == 0) {
        if (Compact && kept != head) memmove(moves + kept, moves + head, sizeof(moves[0]) * size_t(tail - head));
        kept += tail - head;
    } else {
        for (int i = head; i < tail; i++) {
            ASSERT((moves[i] & 0xFC0) != f.king_from && !move_is_en_passant(moves[i]));
            if (unpinned_or_on_line(f, moves[i])) {
                if (Compact) moves[kept] = moves[i];
                kept++;
            }
        }
    }
    for (int i = tail; i < count; i++) {
        if (filter_keeps(f, moves[i], board)) {
            if (Compact) moves[kept] = moves[i];
            kept++;
        }
    }
    if (Compact) list->count = kept;
    return kept;
}

}  // namespace

// Not in check: the pseudo-legal moves filtered exactly as pseudo_is_legal would,
// with the pins found once instead of once per move.
void gen_legal_moves(list_t* list, board_t* board) {
    attack_t attack;
    attack_set(&attack, board);
    if (attack.checker_count != 0) {
        gen_legal_evasions(list, board, &attack);
        return;
    }
    gen_moves(list, board);
    legal_filter_t f;
    legal_filter_init(&f, board);
    filter_legal<true>(list, board, f);
}

int legal_move_count(board_t* board) {
    attack_t attack;
    attack_set(&attack, board);
    list_t list;
    if (attack.checker_count != 0) {
        gen_legal_evasions(&list, board, &attack);
        return list.count;
    }
    legal_filter_t f;
    legal_filter_init(&f, board);
    if (f.pinned_count != 0) {
        gen_moves(&list, board);
        return filter_legal<false>(&list, board, f);
    }
    // No pin: every move of the men but the king is legal except en passant, so they
    // are counted, not listed; the king's steps, en passant and castling are tested.
    gen_king_and_specials(&list, board);
    int count = gen_count_men(board);
    for (int i = 0; i < list.count; i++) count += filter_keeps(f, list.moves[i], board);
    return count;
}

bool board_is_mate(const board_t* board) {
    attack_t attack;
    attack_set(&attack, board);
    if (attack.checker_count == 0) return false;
    return !legal_evasion_exist(board, &attack);
}

bool board_is_stalemate(board_t* board) {
    if (board_is_check(board)) return false;
    list_t list;
    gen_moves(&list, board);
    for (int i = 0; i < list.count; i++) {
        if (pseudo_is_legal(list.moves[i], board)) return false;
    }
    return true;
}

bool board_is_repetition(const board_t* board) {
    int clock = board->halfmove_clock;
    if (clock > 100) return true;
    if (clock == 100) {
        attack_t attack;
        attack_set(&attack, board);
        return attack.checker_count == 0 || legal_evasion_exist(board, &attack);
    }
    // Same side to move: every second ply, from 4 back, within the reversible plies.
    // The key stack always holds at least the clock's worth of keys below 100
    // (set-up reserves them); the size test keeps the look-back inside it regardless.
    uint64 key = board->position_key;
    int size = board->key_stack_size;
    for (int i = 4; i <= clock && i <= size; i += 2) {
        if (board->key_stack[size - i] == key) return true;
    }
    return false;
}
