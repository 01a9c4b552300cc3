// The consistency check of a finished table: every stored code must be what one move
// decides from the codes of its successors (the best of them for the side to move, one ply
// further), mate and stalemate must be scored by the rules, captures by the Gaviota probe
// and promotions by the tables they lead to, and every index without a position marked so.
// It shares only the small board and its move generator with the generator, not the
// distance loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "set.h"

struct verify_stats_t {
    uint64_t positions;  // indices checked (both sides to move)
    uint64_t mismatches;
    char first[160];  // FEN, stored and expected code of the first mismatch, "" when none
};

// What the side to move gets by one move: the best code over the legal moves (CodeMatedNow
// for mate, CodeDraw for stalemate), CodeNone for no position, CodeNoTable when a successor
// has no known answer. Successors inside 4-men tables are read from `set`.
int verify_expected(const men_t* men, const table_set_t* set);

// Checks every index of table id, which must be open in `set` with the tables its
// promotions lead to; uses up to `threads` threads. False, with a reason, when a needed
// answer is missing (the check could not be made).
bool verify_table(int table, const table_set_t* set, int threads, verify_stats_t* stats, char why[], size_t why_size);
