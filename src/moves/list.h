// list_t: a fixed-capacity move list with one 16-bit sort value per move, a plain
// value kept on the stack. At most ListSize - 1 = 255 moves: list_sort writes a
// sentinel at position count. Generators append at count and leave values alone.
// Capacity is not checked (no chess position has more than 218 moves).
#pragma once

#include "board/board.h"
#include "system/util.h"

const int ListSize = 256;

struct list_t {
    sint32 count;
    uint16 moves[ListSize];
    sint16 values[ListSize];
};

inline void list_clear(list_t* list) { list->count = 0; }
inline void list_add(list_t* list, int move) { list->moves[list->count++] = uint16(move); }
inline int list_size(const list_t* list) { return list->count; }
inline int list_move(const list_t* list, int pos) { return list->moves[pos]; }
inline int list_value(const list_t* list, int pos) { return list->values[pos]; }

bool list_is_ok(const list_t* list);
void list_remove(list_t* list, int pos);
void list_copy(list_t* dst, const list_t* src);
// Stable sort by value, highest first.
void list_sort(list_t* list);
bool list_contain(const list_t* list, int move);
// Keeps, in order, exactly the moves for which test(move, board) == keep.
void list_filter(list_t* list, board_t* board, bool (*test)(int move, board_t* board), bool keep);
// value = -move_order(move), so that list_sort yields the canonical ascending order.
void list_note(list_t* list);
