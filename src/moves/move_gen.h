// Pseudo-legal move generation (legal except that the mover's king may be left
// attacked). Every generator sets count to 0, appends in a fixed order and leaves
// values alone; the stable move sort of the search relies on that order:
//   gen_moves:       pieces in piece-list order (king first; sliders ray by ray, quiet
//                    squares nearest first, then the capture), then pawns in pawn-list
//                    order (capture to the lower file, to the higher file, push, double
//                    push), then en passant (higher-file pawn first), then castling;
//   gen_captures:    captures, every promotion (queen, knight, rook, bishop) and en passant;
//   gen_quiet_moves: the rest: quiet piece moves, non-promoting pushes, castling.
// gen_moves and gen_quiet_moves require the side to move not to be in check.
#pragma once

#include "board/board.h"
#include "moves/list.h"

void gen_moves(list_t* list, const board_t* board);
void gen_captures(list_t* list, const board_t* board);
void gen_quiet_moves(list_t* list, const board_t* board);

// Appends the pawn move, or its four promotions when it reaches the last rank.
void add_pawn_move(list_t* list, int from, int to);
// Appends the promotions of a pawn move word: queen, knight, rook, bishop.
void add_promote(list_t* list, int move);
