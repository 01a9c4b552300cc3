// Reading "FEN [MOVE...]" for the tool's subcommands.

#include "tool_position.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/pst.h"
#include "interface/startup.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "system/option.h"
#include "tool.h"

// Turns command-line words into a board on which the given moves have been played, bringing up the
// engine's tables first. tool_position_read assembles one FEN string, loads it, then accepts a
// move only if its text equals that of a legal move in the current position. Moves are never taken
// back, and after a bad one the board keeps those before it, so callers must check the status
// first.
void tool_engine_init() {
    // tool_eval and tool_bench set options after their own call, and tool_position_read calls
    // again later; the guard keeps option_init from running after those settings.
    static bool done = false;
    if (done) return;
    done = true;
    option_init();
    startup_tables_init();
    pst_init();
}

// Coordinate move text: a1..h8 twice and an optional promotion letter.
static bool looks_like_move(const char text[]) {
    size_t len = strlen(text);
    if (len != 4 && len != 5) return false;
    return text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8' && text[2] >= 'a' && text[2] <= 'h' &&
           text[3] >= '1' && text[3] <= '8';
}

int tool_position_read(board_t* board, int argc, char* argv[], bool chess960) {
    tool_engine_init();
    if (argc >= 1 && strcmp(argv[0], "--chess960") == 0) {
        chess960 = true;
        argc--, argv++;
    }
    if (argc < 1) return tool_usage_error("missing FEN");
    int arg = 0;
    std::string fen;
    if (strcmp(argv[0], "startpos") == 0) {
        fen = StartFen;
        arg = 1;
    } else {
        fen = argv[0];
        arg = 1;
        // A FEN given word by word: up to five more fields that are not move texts.
        if (strchr(argv[0], ' ') == nullptr) {
            // Given the words "... w - - e2e4", the loop takes three fields and stops at e2e4, so
            // a shortened FEN does not swallow the first move.
            for (int field = 0;
                 field < 5 && arg < argc && !looks_like_move(argv[arg]) && strcmp(argv[arg], "moves") != 0; field++) {
                fen += ' ';
                fen += argv[arg++];
            }
        }
    }
    board_from_fen(board, fen.c_str(), chess960);

    if (arg < argc && strcmp(argv[arg], "moves") == 0) arg++;
    for (; arg < argc; arg++) {
        list_t list;
        gen_legal_moves(&list, board);
        int move = NoMove;
        for (int i = 0; i < list.count; i++) {
            char text[MoveStringSize];
            move_to_string(list.moves[i], text, sizeof(text));
            if (strcmp(text, argv[arg]) == 0) move = list.moves[i];
        }
        if (move == NoMove) {
            fprintf(stderr, "varn-tool: illegal move \"%s\"\n", argv[arg]);
            return 2;
        }
        // Tested before each move_do, while the board can still take another key.
        if (board_key_stack_full(board)) return tool_usage_error("too many moves for the key stack");
        undo_t undo;
        move_do(board, move, &undo);
    }
    return 0;
}
