// Fuzz target: Polyglot book files. The input is written to a file, which is opened as
// the book; then the book is asked for its entries and for a move in a few positions (the
// opening moves the project's test book holds, a position where castling is written as
// the king taking its rook, one with promotions). Every answer must be NoMove or a legal
// move of the position, and the weighted choice must be one of the position's entries.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/fen.h"
#include "book/book.h"
#include "engine_setup.h"
#include "harness.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"

namespace {

struct book_position_t {
    const char* fen;
    const char* moves;  // played from the FEN, blank-separated
};

const book_position_t Positions[] = {
    {StartFen, ""},
    {StartFen, "e2e4"},
    {StartFen, "d2d4"},
    {StartFen, "c2c4"},
    {StartFen, "g1f3"},
    {StartFen, "e2e4 e7e5"},
    {StartFen, "e2e4 c7c5"},
    {StartFen, "d2d4 d7d5"},
    {StartFen, "d2d4 g8f6 c2c4"},
    {StartFen, "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5"},      // White may castle short
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", ""},     // both castlings, both colours
    {"1n2k3/P1P5/8/8/8/8/5p1p/4K1N1 w - - 0 1", ""},  // promotions and captures
};

char BookPath[] = "/tmp/varn-fuzz-book-XXXXXX";
int BookDescriptor = -1;

void set_up(board_t* board, const book_position_t* position) {
    board_from_fen(board, position->fen);
    char text[64];
    strncpy(text, position->moves, sizeof text - 1);
    text[sizeof text - 1] = '\0';
    for (char* word = strtok(text, " "); word != nullptr; word = strtok(nullptr, " ")) {
        const int move = move_from_string(word, board);
        undo_t undo;
        move_do(board, move, &undo);
    }
}

void check_position(board_t* board) {
    list_t legal;
    gen_legal_moves(&legal, board);

    book_choice_t choices[256];
    const int count = book_choices(board, choices, 256);
    int total_weight = 0;
    for (int i = 0; i < count; i++) {
        const int move = choices[i].move;
        if (move != NoMove && !list_contain(&legal, move))
            harness_fail("book entry %04x decoded to an illegal move", choices[i].raw);
        total_weight += choices[i].weight;
    }

    const int chosen = book_move(board);
    if (chosen == NoMove) return;
    if (!list_contain(&legal, chosen)) harness_fail("book_move chose an illegal move");
    bool among = false;
    for (int i = 0; i < count; i++) among = among || (choices[i].move == chosen && choices[i].weight > 0);
    // book_choices stops at 256 entries; the choice is only checked when it saw them all.
    if (!among && count < 256 && total_weight > 0) harness_fail("book_move chose a move of no entry with weight");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_init();
    book_init();
    BookDescriptor = mkstemp(BookPath);
    if (BookDescriptor < 0) harness_fail("cannot make the book file %s", BookPath);
    atexit([] { unlink(BookPath); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(BookDescriptor, 0) != 0 || pwrite(BookDescriptor, data, size, 0) != ssize_t(size))
        harness_fail("cannot write the book file");
    srand(1);
    book_open(BookPath);
    if (!book_is_open()) harness_fail("the book file did not open");
    if (book_size() != int(size / 16)) harness_fail("book of %zu bytes has %d entries", size, book_size());
    for (const book_position_t& position : Positions) {
        board_t board;
        set_up(&board, &position);
        check_position(&board);
    }
    book_close();
    return 0;
}
