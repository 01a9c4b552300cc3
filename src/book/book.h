// Opening book in the Polyglot book-file format: 16-byte big-endian entries
// (key, move, weight, learn) sorted by key. The file is read in place with seeks,
// one entry at a time; nothing of it is held in memory.
//
// Invariants and hazards: only the main thread opens, closes and reads the book,
// and only between searches. The entry count is taken from the file size when the
// book is opened; a file that shrinks while open makes a read meet its end, which
// is fatal ("read_integer(): fgetc(): EOF reached"). A book move is always one of
// the position's legal moves (or NoMove): entries are matched against
// gen_legal_moves, so a broken book or a key collision cannot play an illegal move.
#pragma once

#include "board/board.h"
#include "system/util.h"

struct book_entry_t {
    uint64 key;
    uint16 move;    // to-square bits 0-5, from-square bits 6-11, promotion piece bits 12-14
    uint16 weight;  // relative frequency
    uint16 learn_high;
    uint16 learn_low;
};

// One entry of a position, as the engine would play it.
struct book_choice_t {
    int move;  // the legal move it decodes to, or NoMove when no legal move matches
    int raw;   // the entry's move field in the book encoding
    int weight;
};

void book_init();                   // no book open
void book_open(const char path[]);  // a missing or unreadable file simply means no book
void book_close();
void book_parameter();  // re-open from "OwnBook" and "BookFile"
bool book_is_open();
int book_size();  // number of whole entries of the open book (0 if none)

// A weighted random choice among the position's entries (my_random), or NoMove.
int book_move(board_t* board);

// The position's entries in file order, at most size of them; returns how many.
int book_choices(board_t* board, book_choice_t choices[], int size);
