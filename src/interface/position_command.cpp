// The "position" command on the engine's root board.

#include "interface/position_command.h"

#include <cstring>

#include "board/fen.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "search/search.h"
#include "system/option.h"

static constexpr int LineSize = 65536;  // the command loop's longest line plus its end

// Plays the move texts of the list on the board until the end of the line, a
// text that is not a legal move, or a full key stack.
static void play_moves(board_t* board, const char* text) {
    undo_t undo[1];  // scratch record: these moves are never taken back
    const char* p = text;
    while (*p == ' ') p++;  // also blanks before the first move
    while (*p != '\0') {
        // Four characters, and a fifth (the promotion letter) unless a blank or the
        // end follows. A shorter piece at the end of the line ends the list.
        char move_string[6];
        int length = 0;
        while (length < 4 && p[length] != '\0') length++;
        if (length < 4) return;
        memcpy(move_string, p, 4);
        if (p[4] != ' ' && p[4] != '\0') {
            move_string[4] = p[4];
            length = 5;
        }
        move_string[length] = '\0';
        p += length;

        int move = move_from_string(move_string, board);
        if (move == NoMove) return;
        list_t legal;
        gen_legal_moves(&legal, board);
        if (!list_contain(&legal, move)) return;
        if (board_key_stack_full(board)) return;
        move_do(board, move, undo);

        while (*p == ' ') p++;
    }
}

void parse_position(const char string[]) {
    const char* fen = strstr(string, "fen ");
    const char* moves = strstr(string, "moves ");
    board_t* board = &SearchInput.position;
    const bool chess960 = option_get_bool("UCI_Chess960");

    if (fen == nullptr) {
        board_from_fen(board, StartFen, chess960);
    } else {
        // The FEN runs from after "fen " to the end of the line, or to the character
        // just before "moves " (which is cut off) when that comes later.
        fen += 4;
        size_t size = strlen(fen);
        if (moves != nullptr && moves > fen) size = size_t(moves - 1 - fen);
        if (moves != nullptr && moves == fen) size = 0;  // "fen moves ...": an empty FEN
        char fen_text[LineSize];
        if (size >= sizeof fen_text) size = sizeof fen_text - 1;
        memcpy(fen_text, fen, size);
        fen_text[size] = '\0';
        board_from_fen(board, fen_text, chess960);
    }

    if (moves != nullptr) play_moves(board, moves + 6);
}
