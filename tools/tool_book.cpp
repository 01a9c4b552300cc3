// varn-tool book FILE FEN [MOVE...]: the book's entries for the position, in file
// order, one per line as the move the engine would play and its weight ("e1g1 12").
// An entry that matches no legal move (a key collision or a broken book) is shown
// with its move as written in the book and the word "illegal".

#include <cstdio>

#include "book/book.h"
#include "moves/move.h"
#include "tool.h"
#include "tool_position.h"

// Text of a move field in the book encoding: squares and the promotion letter.
static void raw_move_string(int raw, char string[6]) {
    int from = (raw >> 6) & 63;
    int to = raw & 63;
    int promotion = (raw >> 12) & 7;
    string[0] = char('a' + from % 8);
    string[1] = char('1' + from / 8);
    string[2] = char('a' + to % 8);
    string[3] = char('1' + to / 8);
    string[4] = promotion >= 1 && promotion <= 4 ? " nbrq"[promotion] : '\0';
    string[5] = '\0';
}

int tool_book(int argc, char* argv[]) {
    if (argc < 2) return tool_usage_error("usage: book FILE FEN [MOVE...]");
    board_t board[1];
    int status = tool_position_read(board, argc - 1, argv + 1);
    if (status != 0) return status;

    book_init();
    book_open(argv[0]);
    if (!book_is_open()) {
        fprintf(stderr, "varn-tool: cannot open book \"%s\"\n", argv[0]);
        return 2;
    }
    book_choice_t choices[256];
    int count = book_choices(board, choices, 256);
    for (int i = 0; i < count; i++) {
        char text[MoveStringSize];
        if (choices[i].move != NoMove) {
            move_to_string(choices[i].move, text, sizeof text);
            printf("%s %d\n", text, choices[i].weight);
        } else {
            raw_move_string(choices[i].raw, text);
            printf("%s %d illegal\n", text, choices[i].weight);
        }
    }
    book_close();
    return 0;
}
