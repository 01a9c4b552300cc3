// Move list operations.

#include "moves/list.h"

#include "moves/move.h"

bool list_is_ok(const list_t* list) { return list != nullptr && list->count >= 0 && list->count < ListSize; }

// Closes the gap by shifting, so the order is kept and the next move lands on pos: a loop that
// removes while walking forward must test pos again.
void list_remove(list_t* list, int pos) {
    ASSERT(pos >= 0 && pos < list->count);
    for (int i = pos; i < list->count - 1; i++) {
        list->moves[i] = list->moves[i + 1];
        list->values[i] = list->values[i + 1];
    }
    list->count--;
}

void list_copy(list_t* dst, const list_t* src) {
    dst->count = src->count;
    for (int i = 0; i < src->count; i++) {
        dst->moves[i] = src->moves[i];
        dst->values[i] = src->values[i];
    }
}

// Insertion sort from the end with a sentinel below every value: a move moves
// up only past strictly greater values, so equal values keep their order.
void list_sort(list_t* list) {
    int count = list->count;
    // No sint16 is below -32768, so the strict test below fails here at the latest and the scan
    // cannot run past count.
    list->values[count] = -32768;
    for (int i = count - 2; i >= 0; i--) {
        uint16 move = list->moves[i];
        sint16 value = list->values[i];
        int j = i;
        // With values 3, 7, 5 the 7 stays before the 5, then 3 passes both and stops at the
        // sentinel, giving 7, 5, 3.
        while (list->values[j + 1] > value) {
            list->moves[j] = list->moves[j + 1];
            list->values[j] = list->values[j + 1];
            j++;
        }
        list->moves[j] = move;
        list->values[j] = value;
    }
}

bool list_contain(const list_t* list, int move) {
    for (int i = 0; i < list->count; i++) {
        if (list->moves[i] == move) return true;
    }
    return false;
}

void list_filter(list_t* list, board_t* board, bool (*test)(int move, board_t* board), bool keep) {
    int kept = 0;
    for (int i = 0; i < list->count; i++) {
        int move = list->moves[i];
        // kept never exceeds i, so compacting in place overwrites no move still to be tested.
        if (test(move, board) == keep) {
            list->moves[kept] = list->moves[i];
            list->values[kept] = list->values[i];
            kept++;
        }
    }
    list->count = kept;
}

// move_order is at most 16383, so the negated value fits 16 bits and stays above list_sort's
// sentinel.
void list_note(list_t* list) {
    for (int i = 0; i < list->count; i++) list->values[i] = sint16(-move_order(list->moves[i]));
}
