// Pseudo-legality and legality of moves from outside the generators (transposition
// table, killers), the legal move list, and the game-end tests.
// move_is_pseudo and quiet_is_pseudo require the side to move not to be in check.
// pseudo_is_legal is exact for pseudo-legal moves when the side is not in check and
// for the moves of gen_pseudo_evasions; it plays and takes back en-passant moves.
#pragma once

#include "board/board.h"
#include "moves/list.h"

bool move_is_pseudo(int move, board_t* board);
bool quiet_is_pseudo(int move, board_t* board);
bool pseudo_is_legal(int move, board_t* board);

// All legal moves: evasions in check, otherwise gen_moves order filtered.
void gen_legal_moves(list_t* list, board_t* board);
// The number of moves gen_legal_moves lists, without building the filtered list.
int legal_move_count(board_t* board);

bool board_is_mate(const board_t* board);
bool board_is_stalemate(board_t* board);
// Draw by repetition (one earlier occurrence within the reversible plies) or by the
// fifty-move rule (clock 100 unless mated, or above 100).
bool board_is_repetition(const board_t* board);
