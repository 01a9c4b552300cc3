// Perft: the number of leaf positions of the legal move tree to a depth, through the
// engine's own gen_legal_moves, move_do and move_undo. The move-generation
// correctness test and the speed benchmark of make/unmake and the generators.
#pragma once

#include "board/board.h"
#include "system/util.h"

// Make/unmake at every node, leaves counted one by one.
uint64 perft(board_t* board, int depth);
// The last ply counted from the length of the legal move list.
uint64 perft_bulk(board_t* board, int depth);
// As perft, verifying after every make and unmake that every incremental field
// equals a fresh computation and that unmake restores the board exactly. Fatal
// with a description of the first fault.
uint64 perft_check(board_t* board, int depth);
