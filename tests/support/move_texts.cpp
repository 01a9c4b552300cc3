// Move-list helpers for the move tests.

#include "support/move_texts.h"

#include "moves/move.h"
#include "moves/move_legal.h"

std::vector<std::string> move_texts(const list_t* list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->count; i++) {
        char text[MoveStringSize];
        move_to_string(list->moves[i], text, sizeof(text));
        texts.push_back(text);
    }
    return texts;
}

// Compares texts instead of parsing, so the move returned is the generator's own value for this
// board. The text must match move_to_string's spelling exactly, letter case included.
int legal_move(board_t* board, const std::string& text) {
    list_t list;
    gen_legal_moves(&list, board);
    for (int i = 0; i < list.count; i++) {
        char buffer[MoveStringSize];
        move_to_string(list.moves[i], buffer, sizeof(buffer));
        if (text == buffer) return list.moves[i];
    }
    return NoMove;
}
