// Make and unmake. move_do keeps every incremental field of the board current at
// constant cost (list shifts apart) and fills an undo_t; move_undo restores the board
// exactly, list order included, restoring keys and Pst sums from the record.
// Neither tests legality: the move must be (pseudo-)legal for the side to move, and
// calls nest strictly (each undo takes back the latest make with its own record).
// move_do pushes the key it leaves onto key_stack; it ends the process rather than
// write past the stack (callers playing game moves test board_key_stack_full first).
// While BoardChangeOn is set (the network evaluation), make and the null move also write
// the change record of the ply they lead to (board/board_change.h); unmake writes none.
#pragma once

#include "board/board.h"
#include "system/util.h"

// The board's fields from side_to_move to material_key as the move found them, field for
// field in the board's order: make copies them as one block, and unmake copies them back.
struct board_saved_t {
    int side_to_move;
    int castle_flags;
    int en_passant_square;
    int halfmove_clock;
    int capture_square;
    int last_mover;
    int pst_opening;
    int pst_endgame;
    uint64 position_key;
    uint64 pawn_key;
    uint64 material_key;
};

struct undo_t {
    board_saved_t saved;
    bool has_capture;
    int captured_on;  // square of the captured man (the passed pawn's square for en passant)
    int captured_piece;
    int captured_index;  // its index in its colour's piece or pawn list
    int pawn_index;      // list index of a promoting pawn
};

// Castling rights of the standard game kept when a move leaves or reaches the square:
// flags &= CastleKeep[from] & CastleKeep[to]. Make uses the board's own castle_keep,
// which set-up builds from the board's king and rook squares (the same in the standard game).
extern int CastleKeep[256];

void move_do_init();

void move_do(board_t* board, int move, undo_t* undo);
void move_undo(board_t* board, int move, const undo_t* undo);
void move_do_null(board_t* board, undo_t* undo);
void move_undo_null(board_t* board, const undo_t* undo);
