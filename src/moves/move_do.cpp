// Make and unmake with incremental lists, counts, material, pawn bits, Pst sums and keys.

#include "moves/move_do.h"

#include <cstddef>
#include <cstring>

#include "board/board_change.h"
#include "board/hash.h"
#include "board/pawn_bit.h"
#include "board/piece.h"
#include "board/pst.h"
#include "board/value.h"
#include "moves/move.h"

int CastleKeep[256];

// The block from side_to_move to material_key: board_saved_t holds the same fields at the
// same distances from its start, so one copy saves them and one restores them.
#define SAVED_AT(field) (offsetof(board_t, field) - offsetof(board_t, side_to_move) == offsetof(board_saved_t, field))
static_assert(SAVED_AT(castle_flags) && SAVED_AT(en_passant_square) && SAVED_AT(halfmove_clock) &&
                  SAVED_AT(capture_square) && SAVED_AT(last_mover) && SAVED_AT(pst_opening) && SAVED_AT(pst_endgame) &&
                  SAVED_AT(position_key) && SAVED_AT(pawn_key) && SAVED_AT(material_key),
              "board_saved_t must mirror the board's saved block");
#undef SAVED_AT

static inline void state_save(const board_t* board, undo_t* undo) {
    memcpy(&undo->saved, &board->side_to_move, sizeof(board_saved_t));
}

static inline void state_restore(board_t* board, const undo_t* undo) {
    memcpy(&board->side_to_move, &undo->saved, sizeof(board_saved_t));
}

void move_do_init() {
    for (int sq = 0; sq < 256; sq++) CastleKeep[sq] = 0xF;
    CastleKeep[E1] = 0xF & ~(CastleWhiteKing | CastleWhiteQueen);
    CastleKeep[H1] = 0xF & ~CastleWhiteKing;
    CastleKeep[A1] = 0xF & ~CastleWhiteQueen;
    CastleKeep[E8] = 0xF & ~(CastleBlackKing | CastleBlackQueen);
    CastleKeep[H8] = 0xF & ~CastleBlackKing;
    CastleKeep[A8] = 0xF & ~CastleBlackQueen;
}

// Removes the entry at index i of a square list of count entries; the entries after it
// move down one place (keeping the list's order) and their indices follow.
static inline void list_remove_at(board_t* board, int* list, int count, int i) {
    int last = count - 1;
    for (; i < last; i++) {
        int sq = list[i + 1];
        list[i] = sq;
        board->list_index[sq] = i;
    }
    list[last] = NoSquare;
}

// Inserts square s at index i of a square list of count entries; the entries from i on
// move up one place and their indices follow.
static inline void list_insert_at(board_t* board, int* list, int count, int i, int s) {
    list[count + 1] = NoSquare;
    for (int j = count; j > i; j--) {
        int sq = list[j - 1];
        list[j] = sq;
        board->list_index[sq] = j;
    }
    list[i] = s;
    board->list_index[s] = i;
}

// Takes the man p off square s; later list entries move down one place.
template <bool Update>
static inline void square_remove(board_t* board, int s, int p) {
    int colour = piece_colour(p);
    int k = PieceTo12[p];
    int i = board->list_index[s];
    board->squares[s] = Empty;
    board->list_index[s] = -1;
    board->occupied ^= uint64(1) << square_to_64(s);
    board->colour_occupied[colour] ^= uint64(1) << square_to_64(s);

    if (piece_is_pawn(p)) {
        board->pawn_occupied[colour] ^= uint64(1) << square_to_64(s);
        list_remove_at(board, board->pawn_list[colour], board->pawn_count[colour]--, i);
        board->pawn_file_bits[colour][square_file(s)] ^= BitEQ[square_rank_rel(s, colour)];
        if (Update) board->pawn_key ^= hash_piece_key(p, s);
    } else {
        list_remove_at(board, board->piece_list[colour], board->piece_count[colour]--, i);
    }

    board->total_count--;
    int n = --board->type_count[k];
    board->material_sum[colour] -= ValuePiece[p];

    if (Update) {
        int s64 = square_to_64(s);
        board->pst_opening -= Pst[k][s64][StageOpening];
        board->pst_endgame -= Pst[k][s64][StageEndgame];
        board->position_key ^= hash_piece_key(p, s);
        board->material_key ^= hash_material_entry(k, n);
    }
}

// Puts the man p on square s at index i of its colour's list; entries from i on move up.
template <bool Update>
static inline void square_insert(board_t* board, int s, int p, int i) {
    int colour = piece_colour(p);
    int k = PieceTo12[p];
    board->squares[s] = p;
    board->occupied ^= uint64(1) << square_to_64(s);
    board->colour_occupied[colour] ^= uint64(1) << square_to_64(s);

    if (piece_is_pawn(p)) {
        board->pawn_occupied[colour] ^= uint64(1) << square_to_64(s);
        list_insert_at(board, board->pawn_list[colour], board->pawn_count[colour]++, i, s);
        board->pawn_file_bits[colour][square_file(s)] ^= BitEQ[square_rank_rel(s, colour)];
        if (Update) board->pawn_key ^= hash_piece_key(p, s);
    } else {
        list_insert_at(board, board->piece_list[colour], board->piece_count[colour]++, i, s);
    }

    board->total_count++;
    int n = board->type_count[k]++;
    board->material_sum[colour] += ValuePiece[p];

    if (Update) {
        int s64 = square_to_64(s);
        board->pst_opening += Pst[k][s64][StageOpening];
        board->pst_endgame += Pst[k][s64][StageEndgame];
        board->position_key ^= hash_piece_key(p, s);
        board->material_key ^= hash_material_entry(k, n);
    }
}

// Moves the man p from one square to another; it keeps its list index.
template <bool Update>
static inline void square_shift(board_t* board, int from, int to, int p) {
    int colour = piece_colour(p);
    int i = board->list_index[from];
    board->squares[from] = Empty;
    board->list_index[from] = -1;
    board->squares[to] = p;
    board->list_index[to] = i;
    const uint64 shift = (uint64(1) << square_to_64(from)) ^ (uint64(1) << square_to_64(to));
    board->occupied ^= shift;
    board->colour_occupied[colour] ^= shift;

    if (piece_is_pawn(p)) {
        board->pawn_occupied[colour] ^= shift;
        board->pawn_list[colour][i] = to;
        board->pawn_file_bits[colour][square_file(from)] ^= BitEQ[square_rank_rel(from, colour)];
        board->pawn_file_bits[colour][square_file(to)] ^= BitEQ[square_rank_rel(to, colour)];
        if (Update) board->pawn_key ^= hash_piece_key(p, from) ^ hash_piece_key(p, to);
    } else {
        board->piece_list[colour][i] = to;
    }

    if (Update) {
        int k = PieceTo12[p];
        int from64 = square_to_64(from), to64 = square_to_64(to);
        board->pst_opening += Pst[k][to64][StageOpening] - Pst[k][from64][StageOpening];
        board->pst_endgame += Pst[k][to64][StageEndgame] - Pst[k][from64][StageEndgame];
        board->position_key ^= hash_piece_key(p, from) ^ hash_piece_key(p, to);
    }
}

static inline void key_stack_push(board_t* board) {
    if (board->key_stack_size >= KeyStackSize) my_fatal("move_do(): key stack full\n");
    board->key_stack[board->key_stack_size++] = board->position_key;
}

// The king's and the rook's squares of a castle: in the standard game the move names
// the king's destination and the rook follows from it; on a Chess960 board the move
// names the rook's square and both destinations follow from the side it castles to.
static inline void castle_squares(const board_t* board, int move, int* king_from, int* king_to, int* rook_from,
                                  int* rook_to) {
    *king_from = move_from(move);
    if (board->chess960 != 0) {
        *rook_from = move_to(move);
        int rank = *king_from & 0xF0;
        bool king_side = *rook_from > *king_from;
        *king_to = rank | (king_side ? FileG : FileC);
        *rook_to = rank | (king_side ? FileF : FileD);
        return;
    }
    *king_to = move_to(move);
    switch (*king_to) {
    case G1: *rook_from = H1, *rook_to = F1; break;
    case C1: *rook_from = A1, *rook_to = D1; break;
    case G8: *rook_from = H8, *rook_to = F8; break;
    default: *rook_from = A8, *rook_to = D8; break;  // C8
    }
}

// Moves king and rook of a castle at once, each keeping its list index. Both men are
// lifted before either is put down, so it works whatever the squares share: in
// Chess960 the king or the rook may stay where it is, or the two may swap squares.
template <bool Update>
static inline void castle_shift(board_t* board, int king_from, int king_to, int rook_from, int rook_to) {
    int king = board->squares[king_from];
    int rook = board->squares[rook_from];
    int colour = piece_colour(king);
    int king_index = board->list_index[king_from];
    int rook_index = board->list_index[rook_from];
    board->squares[king_from] = Empty;
    board->list_index[king_from] = -1;
    board->squares[rook_from] = Empty;
    board->list_index[rook_from] = -1;
    board->squares[king_to] = king;
    board->list_index[king_to] = king_index;
    board->piece_list[colour][king_index] = king_to;
    board->squares[rook_to] = rook;
    board->list_index[rook_to] = rook_index;
    board->piece_list[colour][rook_index] = rook_to;
    const uint64 lifted = (uint64(1) << square_to_64(king_from)) | (uint64(1) << square_to_64(rook_from));
    const uint64 placed = (uint64(1) << square_to_64(king_to)) | (uint64(1) << square_to_64(rook_to));
    board->occupied = (board->occupied & ~lifted) | placed;
    board->colour_occupied[colour] = (board->colour_occupied[colour] & ~lifted) | placed;

    if (Update) {
        int k = PieceTo12[king], r = PieceTo12[rook];
        int kf = square_to_64(king_from), kt = square_to_64(king_to);
        int rf = square_to_64(rook_from), rt = square_to_64(rook_to);
        board->pst_opening +=
            Pst[k][kt][StageOpening] - Pst[k][kf][StageOpening] + Pst[r][rt][StageOpening] - Pst[r][rf][StageOpening];
        board->pst_endgame +=
            Pst[k][kt][StageEndgame] - Pst[k][kf][StageEndgame] + Pst[r][rt][StageEndgame] - Pst[r][rf][StageEndgame];
        board->position_key ^= hash_piece_key(king, king_from) ^ hash_piece_key(king, king_to) ^
                               hash_piece_key(rook, rook_from) ^ hash_piece_key(rook, rook_to);
    }
}

// Starts the change record of the move just made (board_change.h) in the slot of the ply
// it led to, with the keys before and after it.
static inline board_change_t* change_begin(board_t* board, const undo_t* undo) {
    board_change_t* change = &board->changes[board->key_stack_size & (BoardChangeRing - 1)];
    change->key_before = undo->saved.position_key;
    change->key_after = board->position_key;
    change->count = 0;
    return change;
}

// The record of an ordinary move, a capture or a promotion, once it is made.
static void change_record_move(board_t* board, int move, const undo_t* undo, int piece) {
    board_change_t* change = change_begin(board, undo);
    const int from64 = square_to_64(move_from(move));
    const int to = move_to(move);
    if (undo->has_capture) {
        board_change_add(change, PieceTo12[undo->captured_piece], square_to_64(undo->captured_on), BoardChangeNone);
    }
    if (move_is_promote(move)) {
        board_change_add(change, PieceTo12[piece], from64, BoardChangeNone);
        board_change_add(change, PieceTo12[board->squares[to]], BoardChangeNone, square_to_64(to));
    } else {
        board_change_add(change, PieceTo12[piece], from64, square_to_64(to));
    }
}

void move_do(board_t* board, int move, undo_t* undo) {
    ASSERT(board_is_ok(board));
    ASSERT(move_is_ok(move));
    ASSERT(undo != nullptr);
    int from = move_from(move);
    int to = move_to(move);
    int piece = board->squares[from];
    int me = board->side_to_move;
    int opp = colour_opp(me);
    ASSERT(piece_is_colour(piece, me));
    ASSERT(move_is_castle(move) || !piece_is_colour(board->squares[to], me));

    // 1. Save what unmake restores by copying.
    undo->has_capture = false;
    state_save(board, undo);

    // 2-4. Mover, key stack, turn.
    board->last_mover = piece;
    key_stack_push(board);
    board->side_to_move = opp;
    board->position_key ^= Random64[RandomTurn];

    // 5. Castling rights lost by leaving or reaching a king or rook square (the board's
    // own table, which knows where its Chess960 kings and rooks started).
    int old_flags = board->castle_flags;
    int new_flags = old_flags & board->castle_keep[(move >> 6) & 63] & board->castle_keep[move & 63];
    if (new_flags != old_flags) {
        board->castle_flags = new_flags;
        board->position_key ^= hash_castle_rights_key(board, old_flags ^ new_flags);
    }

    // 6. The old en-passant square expires.
    if (board->en_passant_square != NoSquare) {
        board->position_key ^= hash_ep_key(board->en_passant_square);
        board->en_passant_square = NoSquare;
    }

    // A castle moves king and rook and captures nothing.
    if (move_is_castle(move)) {
        board->halfmove_clock++;
        board->capture_square = 0;
        int king_from, king_to, rook_from, rook_to;
        castle_squares(board, move, &king_from, &king_to, &rook_from, &rook_to);
        castle_shift<true>(board, king_from, king_to, rook_from, rook_to);
        if (BoardChangeOn) {
            board_change_t* change = change_begin(board, undo);
            board_change_add(change, PieceTo12[piece], square_to_64(king_from), square_to_64(king_to));
            board_change_add(change, PieceTo12[board->squares[rook_to]], square_to_64(rook_from),
                             square_to_64(rook_to));
        }
        return;
    }

    // 7. Fifty-move counter; a double step sets the en-passant square only when an
    // enemy pawn stands beside the destination (the Polyglot key rule).
    if (piece_is_pawn(piece)) {
        int delta = to - from;
        if (delta == 32 || delta == -32) {
            int enemy = PawnMake[opp];
            if (board->squares[to - 1] == enemy || board->squares[to + 1] == enemy) {
                board->en_passant_square = (from + to) / 2;
                board->position_key ^= hash_ep_key(to);
            }
        }
        board->halfmove_clock = 0;
    } else {
        board->halfmove_clock++;
    }

    // 8-9. Capture (the passed pawn stands behind the en-passant destination).
    board->capture_square = 0;
    int captured_on = move_is_en_passant(move) ? to ^ 16 : to;
    int captured = board->squares[captured_on];
    if (captured != Empty) {
        undo->has_capture = true;
        undo->captured_on = captured_on;
        undo->captured_piece = captured;
        undo->captured_index = board->list_index[captured_on];
        square_remove<true>(board, captured_on, captured);
        board->halfmove_clock = 0;
        board->capture_square = to;
    }

    // 10. The move itself; a promoted piece joins the list behind its own and higher kinds.
    if (move_is_promote(move)) {
        undo->pawn_index = board->list_index[from];
        square_remove<true>(board, from, piece);
        int promoted = move_promote(move);
        const int* list = board->piece_list[me];
        int index = board->piece_count[me];
        while (board->squares[list[index - 1]] < promoted) index--;
        square_insert<true>(board, to, promoted, index);
        board->capture_square = to;
    } else {
        square_shift<true>(board, from, to, piece);
    }
    if (BoardChangeOn) change_record_move(board, move, undo, piece);
}

void move_undo(board_t* board, int move, const undo_t* undo) {
    ASSERT(board_is_ok(board));
    ASSERT(move_is_ok(move));
    ASSERT(board->key_stack_size > 0);
    int from = move_from(move);
    int to = move_to(move);
    int me = undo->saved.side_to_move;

    if (move_is_castle(move)) {
        int king_from, king_to, rook_from, rook_to;
        castle_squares(board, move, &king_from, &king_to, &rook_from, &rook_to);
        castle_shift<false>(board, king_to, king_from, rook_to, rook_from);
    } else if (move_is_promote(move)) {
        square_remove<false>(board, to, board->squares[to]);
        square_insert<false>(board, from, PawnMake[me], undo->pawn_index);
    } else {
        square_shift<false>(board, to, from, board->squares[to]);
    }

    if (undo->has_capture) square_insert<false>(board, undo->captured_on, undo->captured_piece, undo->captured_index);

    state_restore(board, undo);
    board->key_stack_size--;
}

void move_do_null(board_t* board, undo_t* undo) {
    state_save(board, undo);
    key_stack_push(board);
    board->side_to_move = colour_opp(board->side_to_move);
    board->position_key ^= Random64[RandomTurn];
    if (board->en_passant_square != NoSquare) {
        board->position_key ^= hash_ep_key(board->en_passant_square);
        board->en_passant_square = NoSquare;
    }
    board->halfmove_clock = 0;
    board->capture_square = 0;
    board->last_mover = 0;
    if (BoardChangeOn) change_begin(board, undo);  // no man changed
}

void move_undo_null(board_t* board, const undo_t* undo) {
    ASSERT(board->key_stack_size > 0);
    state_restore(board, undo);
    board->key_stack_size--;
}
