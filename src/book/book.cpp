// Opening book: lookup by binary search over the file, weighted random choice,
// decoding of the format's castling and promotion moves into legal engine moves.

#include "book/book.h"

#include <sys/stat.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "moves/move.h"
#include "moves/move_legal.h"
#include "system/option.h"

static FILE* BookFile = nullptr;
static int BookEntryCount = 0;

// Reads size bytes, most significant first.
static uint64 read_integer(int size) {
    ASSERT(BookFile != nullptr);
    ASSERT(size > 0 && size <= 8);
    uint64 n = 0;
    for (int i = 0; i < size; i++) {
        int b = fgetc(BookFile);
        if (b == EOF) {
            if (feof(BookFile)) my_fatal("read_integer(): fgetc(): EOF reached\n");
            my_fatal("read_integer(): fgetc(): %s\n", strerror(errno));
        }
        n = (n << 8) | uint64(b);
    }
    return n;
}

static void read_entry(book_entry_t* entry, int index) {
    ASSERT(index >= 0 && index < BookEntryCount);
    if (fseek(BookFile, long(index) * 16, SEEK_SET) == -1) my_fatal("read_entry(): fseek(): %s\n", strerror(errno));
    entry->key = read_integer(8);
    entry->move = uint16(read_integer(2));
    entry->weight = uint16(read_integer(2));
    entry->learn_high = uint16(read_integer(2));
    entry->learn_low = uint16(read_integer(2));
}

void book_init() {
    BookFile = nullptr;
    BookEntryCount = 0;
}

void book_open(const char path[]) {
    ASSERT(path != nullptr);
    ASSERT(BookFile == nullptr);
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return;  // no book, no message
    // A directory opens for reading on POSIX but cannot be read: treat it as missing.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        fclose(file);
        return;
    }
    BookFile = file;
    if (fseek(BookFile, 0, SEEK_END) == -1) my_fatal("book_open(): fseek(): %s\n", strerror(errno));
    long size = ftell(BookFile);
    if (size == -1) my_fatal("book_open(): ftell(): %s\n", strerror(errno));
    long count = size / 16;  // a trailing partial entry is ignored
    BookEntryCount = count > long(INT_MAX) ? INT_MAX : int(count);
}

void book_close() {
    if (BookFile != nullptr) {
        FILE* file = BookFile;
        BookFile = nullptr;
        BookEntryCount = 0;
        if (fclose(file) == EOF) my_fatal("book_close(): fclose(): %s\n", strerror(errno));
    }
}

void book_parameter() {
    book_close();
    if (option_get_bool("OwnBook")) book_open(option_get_string("BookFile"));
}

bool book_is_open() { return BookFile != nullptr; }

int book_size() { return BookEntryCount; }

// Index of the first entry whose key is not below key, or the entry count when the
// position has no entry (so that a scan from there reads nothing).
static int find_first(uint64 key) {
    int low = 0;
    int high = BookEntryCount - 1;
    book_entry_t entry;
    while (low < high) {
        int middle = low + (high - low) / 2;  // (low + high) / 2 without overflow
        read_entry(&entry, middle);
        if (entry.key < key) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    read_entry(&entry, low);
    return entry.key == key ? low : BookEntryCount;
}

// The legal move an entry stands for, or NoMove. The format writes castling as the
// king taking its own rook (e1h1, e1a1, e8h8, e8a8) and promotions as a piece
// number 1..4 (knight .. queen) in bits 12-14; the engine's promotion index is that
// number minus 1. From and to squares are 64-indices in both encodings.
static int decode_move(board_t* board, int raw) {
    int from = (raw >> 6) & 63;
    int to = raw & 63;
    int promotion = (raw >> 12) & 7;
    int king = board->side_to_move == White ? WhiteKing : BlackKing;
    if (board->squares[SquareFrom64[from]] == king) {
        if (from == 4 && to == 7) to = 6;     // e1h1 -> e1g1
        if (from == 4 && to == 0) to = 2;     // e1a1 -> e1c1
        if (from == 60 && to == 63) to = 62;  // e8h8 -> e8g8
        if (from == 60 && to == 56) to = 58;  // e8a8 -> e8c8
    }
    list_t list;
    gen_legal_moves(&list, board);
    for (int i = 0; i < list.count; i++) {
        int move = list.moves[i];
        if (((move >> 6) & 63) != from || (move & 63) != to) continue;
        if (promotion != 0) {
            bool is_promotion = ((move >> 14) & 3) == MoveKindPromotion;
            if (!is_promotion || ((move >> 12) & 3) != promotion - 1) continue;
        }
        return move;
    }
    return NoMove;
}

int book_move(board_t* board) {
    ASSERT(board != nullptr);
    if (BookFile == nullptr || BookEntryCount == 0) return NoMove;
    if (board->chess960 != 0) return NoMove;  // Polyglot books are for the standard game
    uint64 key = board->position_key;
    // One pass over the position's entries: each replaces the choice with
    // probability weight / (weights so far), so entry i wins with probability
    // weight_i / total. Entries of weight 0 are never chosen.
    int total = 0;
    int chosen = -1;
    book_entry_t entry;
    for (int index = find_first(key); index < BookEntryCount; index++) {
        read_entry(&entry, index);
        if (entry.key != key) break;
        if (total > INT_MAX - int(entry.weight)) break;  // a sum beyond int: ignore the rest
        total += entry.weight;
        int r = my_random(total);
        if (r < entry.weight) chosen = entry.move;
    }
    if (chosen < 0) return NoMove;
    return decode_move(board, chosen);
}

int book_choices(board_t* board, book_choice_t choices[], int size) {
    ASSERT(board != nullptr);
    if (BookFile == nullptr || BookEntryCount == 0) return 0;
    uint64 key = board->position_key;
    int count = 0;
    book_entry_t entry;
    for (int index = find_first(key); index < BookEntryCount && count < size; index++) {
        read_entry(&entry, index);
        if (entry.key != key) break;
        choices[count].raw = entry.move;
        choices[count].weight = entry.weight;
        choices[count].move = decode_move(board, entry.move);
        count++;
    }
    return count;
}
