// Board consistency checks against fresh computations.

#include "board/board_check.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "board/hash.h"
#include "board/pawn_bit.h"
#include "board/piece.h"
#include "board/value.h"

// Compares a board's stored fields with values worked out afresh, and compares two boards with
// each other. board_verify first walks the squares, checking each man against its list and
// tallying counts, material and pawn ranks, then walks the lists back to the squares, and last
// compares sums, keys and bit sets. The first mismatch ends the check through fail, which writes
// the text and a number, cut to the buffer size, and returns false so that a caller can return its
// result directly.
static bool fail(char message[], int size, const char text[], int detail) {
    snprintf(message, size_t(size), "%s (%d)", text, detail);
    return false;
}

// The order matters: later steps use lists and squares that earlier ones have proved sound. On
// success message is left untouched.
bool board_verify(const board_t* board, char message[], int size) {
    const int* sq = board->squares;
    int type_count[12] = {0};
    int material[2] = {0, 0};
    int file_bits[2][16];
    memset(file_bits, 0, sizeof(file_bits));
    int total = 0;

    for (int s = 0; s < SquareNb; s++) {
        int piece = sq[s];
        if (!square_is_ok(s)) {
            if (piece != OffBoard) return fail(message, size, "border square not OffBoard", s);
            if (board->list_index[s] != -1) return fail(message, size, "list index on border", s);
            continue;
        }
        if (piece == Empty) {
            if (board->list_index[s] != -1) return fail(message, size, "list index on empty square", s);
            continue;
        }
        if (!piece_is_ok(piece)) return fail(message, size, "bad square content", s);
        int colour = piece_colour(piece);
        int index = board->list_index[s];
        if (piece_is_pawn(piece)) {
            // The range test comes first because an unlisted man has index -1, which must not be
            // used to read the list.
            if (index < 0 || index >= board->pawn_count[colour] || board->pawn_list[colour][index] != s) {
                return fail(message, size, "pawn list/index mismatch", s);
            }
            file_bits[colour][square_file(s)] |= BitEQ[square_rank_rel(s, colour)];
            if (SquareIsPromote[s]) return fail(message, size, "pawn on last rank", s);
        } else {
            if (index < 0 || index >= board->piece_count[colour] || board->piece_list[colour][index] != s) {
                return fail(message, size, "piece list/index mismatch", s);
            }
            // This also rules out two kings of one colour, since both would need index 0 and that
            // entry holds one square.
            if (piece_is_king(piece) && index != 0) return fail(message, size, "king not first", s);
        }
        type_count[PieceTo12[piece]]++;
        total++;
        if (!piece_is_king(piece)) material[colour] += ValuePiece[piece];
    }

    int listed = 0;
    for (int colour = 0; colour < ColourNb; colour++) {
        int pieces = board->piece_count[colour];
        int pawns = board->pawn_count[colour];
        if (pieces < 1 || pieces > 16 || pawns < 0 || pawns > 8)
            return fail(message, size, "count out of range", colour);
        // The whole tail must be NoSquare, not just the entry after the last: with 5 pieces,
        // entries 5 to 31 are tested. board_equal compares these bytes too.
        for (int i = pieces; i < 32; i++) {
            if (board->piece_list[colour][i] != NoSquare) return fail(message, size, "piece list not ended", i);
        }
        for (int i = pawns; i < 16; i++) {
            if (board->pawn_list[colour][i] != NoSquare) return fail(message, size, "pawn list not ended", i);
        }
        for (int i = 0; i < pieces; i++) {
            int s = board->piece_list[colour][i];
            if (!square_is_ok(s) || board->list_index[s] != i) return fail(message, size, "piece list entry", i);
            // Equal orders pass, so two rooks may stand in either order.
            if (i > 0 && PieceOrder[sq[s]] > PieceOrder[sq[board->piece_list[colour][i - 1]]]) {
                return fail(message, size, "piece list order", i);
            }
        }
        for (int i = 0; i < pawns; i++) {
            int s = board->pawn_list[colour][i];
            if (!square_is_ok(s) || board->list_index[s] != i) return fail(message, size, "pawn list entry", i);
        }
        if (!piece_is_king(sq[board->piece_list[colour][0]])) return fail(message, size, "no king first", colour);
        listed += pieces + pawns;
        if (board->material_sum[colour] != material[colour]) return fail(message, size, "material_sum", colour);
        for (int file = 0; file < 16; file++) {
            if (board->pawn_file_bits[colour][file] != file_bits[colour][file]) {
                return fail(message, size, "pawn_file_bits", file);
            }
        }
    }
    // Catches a stray entry that the index tests let through: a third White pawn entry naming a
    // Black piece whose own index is 2 passes them, but makes listed one more than total.
    if (listed != total || board->total_count != total) return fail(message, size, "total_count", board->total_count);
    for (int k = 0; k < 12; k++) {
        if (board->type_count[k] != type_count[k]) return fail(message, size, "type_count", k);
    }
    // Both Pst sums are recomputed by walking the lists up to NoSquare, so the list ends must have
    // been checked by now.
    if (board->pst_opening != board_opening(board)) return fail(message, size, "pst_opening", board->pst_opening);
    if (board->pst_endgame != board_endgame(board)) return fail(message, size, "pst_endgame", board->pst_endgame);
    if (board->position_key != hash_key(board)) return fail(message, size, "position_key", 0);
    if (board->pawn_key != hash_pawn_key(board)) return fail(message, size, "pawn_key", 0);
    if (board->material_key != hash_material_key(board)) return fail(message, size, "material_key", 0);
    if (board->occupied != board_occupied(board)) return fail(message, size, "occupied", 0);
    for (int colour = 0; colour < ColourNb; colour++) {
        if (board->colour_occupied[colour] != board_colour_occupied(board, colour)) {
            return fail(message, size, "colour_occupied", colour);
        }
        if (board->pawn_occupied[colour] != board_pawn_occupied(board, colour)) {
            return fail(message, size, "pawn_occupied", colour);
        }
    }
    // A size equal to KeyStackSize is a full stack and still valid; the stacked keys themselves
    // are not examined.
    if (board->key_stack_size < 0 || board->key_stack_size > KeyStackSize) {
        return fail(message, size, "key_stack_size", board->key_stack_size);
    }
    return true;
}

// The first memcmp covers every field before key_stack, key_stack_size among them, so the second
// can use a's size for both boards. With size 2 it compares 16 bytes of keys.
bool board_equal(const board_t* a, const board_t* b) {
    if (memcmp(a, b, offsetof(board_t, key_stack)) != 0) return false;
    return memcmp(a->key_stack, b->key_stack, sizeof(uint64) * size_t(a->key_stack_size)) == 0;
}
