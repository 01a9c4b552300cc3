// Moves and un-moves on the small board: the legal moves of a position (captures and
// promotions, under-promotions included), and the moves that can have led to it without
// a capture or a promotion (the moves retrograde analysis walks back).
// There is no castling and no en passant: the tables hold neither.
#pragma once

#include "men.h"

// More than any position of four men has (two queens and a king: 62).
const int MovesMax = 80;

struct move_t {
    int8_t man;       // index of the moving man
    int8_t to;        // destination square
    int8_t promote;   // kind the pawn becomes, 0 (KindKing, never a promotion) when none
    int8_t captured;  // index of the captured man, -1 when none
};

// A move taken back: man `man` returns to square `from`.
struct unmove_t {
    int8_t man;
    int8_t from;
};

// The legal moves of the side to move; returns their number.
int men_moves(const men_t* men, move_t moves[]);
// For a side to move that is not in check and has no pinned man: the number of legal moves
// that neither capture nor promote (counted, not listed), with the legal captures and
// promotions listed in exits[] (*exit_count of them). Returns -1, and lists nothing, for a
// side in check or with a pinned man: men_moves then does the work.
int men_count_quiet(const men_t* men, move_t exits[], int* exit_count);
// The position after a move (captured man removed, pawn promoted, other side to move).
void men_play(const men_t* men, const move_t* move, men_t* after);
// The moves by which the side not to move can have reached this position from a legal one
// without capturing or promoting; returns their number.
int men_unmoves(const men_t* men, unmove_t unmoves[]);
// The position before an un-move (the other side to move).
void men_unplay(const men_t* men, const unmove_t* unmove, men_t* before);
