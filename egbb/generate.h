// Builds one 4-men table by retrograde analysis: the exact distance to mate of every
// position, both sides to move, the 50-move rule ignored (as in Gaviota's tables).
//
// A first pass scores what one move decides: mate and stalemate, and every move that leaves
// the table (a capture into 3 men, scored by the Gaviota probe; a promotion into another
// 4-men table, read from the finished tables). It also counts each position's moves that
// stay in the table. Then distances grow one ply at a time: the positions decided at one
// distance are walked back by un-moves; a predecessor of a lost position is won one ply
// later, and a predecessor of a won position loses one move of its count, and is lost
// once no move is left and no exit saves it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "set.h"

struct generate_stats_t {
    int longest;    // plies of the longest distance to mate, won or lost
    uint64_t wins;  // positions (both sides to move) won by the side to move
    uint64_t losses;
    uint64_t draws;
    uint64_t none;  // indices with no position
};

// Builds table id into values (2 * per_side codes, White-to-move block first). The tables
// its promotions lead to must be open in `done`; the 3-men tables must be loaded
// (tables_load). Uses up to `threads` threads. False, with a reason, when an answer it
// needs is missing.
bool generate_table(int table, const table_set_t* done, int threads, uint8_t values[], generate_stats_t* stats,
                    char why[], size_t why_size);

// The code a move is worth to the side that makes it, for a move that leaves the table:
// into 3 men by a capture, or into another 4-men table by a promotion. `after` is the
// position after the move. CodeNoTable when no answer is known.
int generate_exit_code(const men_t* after, const table_set_t* done);
