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
// Capacity: no position that set-up accepts (at most 16 men a side) comes near the
// list's 255 moves (reachable positions have at most 218 legal moves; a search over
// fifteen-queen placements found at most 241 pseudo-legal ones); debug builds assert it.
#pragma once

#include "board/board.h"
#include "moves/list.h"

void gen_moves(list_t* list, const board_t* board);
void gen_captures(list_t* list, const board_t* board);
void gen_quiet_moves(list_t* list, const board_t* board);

// For counting the legal moves without listing them all (the last ply of a perft),
// gen_moves in two parts (the side to move not in check):
//   gen_count_men:         the number of moves gen_moves lists for the men other than the
//                          king, en passant left out;
//   gen_king_and_specials: the rest of gen_moves' list, in its order: the king's steps,
//                          then en passant and castling.
int gen_count_men(const board_t* board);
void gen_king_and_specials(list_t* list, const board_t* board);

// Appends the pawn move, or its four promotions when it reaches the last rank.
void add_pawn_move(list_t* list, int from, int to);
// Appends the promotions of a pawn move word: queen, knight, rook, bishop.
void add_promote(list_t* list, int move);
// Appends the castling moves of the side to move (king side first) that the rights, the
// empty squares and the attacks on the squares the king passes over allow; whether the
// king's destination is attacked is left to the legality test (pseudo_is_legal).
void add_castling(list_t* list, const board_t* board);
