// varn-tool probe [--path DIR/] FEN [MOVE...]: loads the bitbase library the engine's way
// (DIR/ + "egbbso.so", 16 MiB cache), plays the moves on the position and prints the probe's
// answer for the result as a bare number on the last line (99999 when unanswered).
// Exit status 0 when the library loaded, 1 when it did not, 2 for bad arguments.

#include <cstdio>
#include <cstring>
#include <string>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/pawn_bit.h"
#include "board/piece.h"
#include "board/random.h"
#include "board/square.h"
#include "board/vector.h"
#include "eval/egbb.h"
#include "eval/value.h"
#include "interface/option.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "tool.h"

#ifndef VARN_BUILD_EGBB_DIR
#define VARN_BUILD_EGBB_DIR "./"
#endif

// Text of the shape of a coordinate move: e2e4, e7e8q.
static bool looks_like_move(const char text[]) {
    size_t length = strlen(text);
    if (length != 4 && length != 5) return false;
    for (int i = 0; i < 4; i += 2) {
        if (text[i] < 'a' || text[i] > 'h' || text[i + 1] < '1' || text[i + 1] > '8') return false;
    }
    return length == 4 || strchr("qrbn", text[4]) != nullptr;
}

// Plays one move given as text. Only the basics are checked (a man of the side to move
// on the from-square, no own man and no king on the to-square, the mover's king safe
// afterwards); the move is otherwise trusted to be legal.
static bool play_move(board_t* board, const char text[]) {
    int move = looks_like_move(text) ? move_from_string(text, board) : NoMove;
    if (move == NoMove) return false;
    int piece = board->squares[move_from(move)];
    int target = board->squares[move_to(move)];
    if (piece == Empty || !piece_is_colour(piece, board->side_to_move)) return false;
    if (target != Empty && (piece_is_colour(target, board->side_to_move) || piece_is_king(target))) return false;
    undo_t undo;
    move_do(board, move, &undo);
    if (!board_is_legal(board)) {
        move_undo(board, move, &undo);
        return false;
    }
    return true;
}

int tool_probe(int argc, char* argv[]) {
    const char* path = VARN_BUILD_EGBB_DIR;
    int arg = 0;
    if (arg < argc && strcmp(argv[arg], "--path") == 0) {
        if (arg + 1 >= argc) return tool_usage_error("probe: --path needs a directory (with its trailing /)");
        path = argv[arg + 1];
        arg += 2;
    }
    if (arg >= argc) return tool_usage_error("probe: a FEN is needed");

    // The FEN is one argument; when it was passed unquoted, its fields follow as separate
    // arguments up to the first move.
    std::string fen = argv[arg++];
    for (int fields = 1; fields < 6 && arg < argc && !looks_like_move(argv[arg]); fields++) {
        fen += " ";
        fen += argv[arg++];
    }

    option_init();
    square_init();
    piece_init();
    pawn_init_bit();
    value_init();
    vector_init();
    attack_init();
    move_do_init();
    random_init();
    hash_init();

    board_t board;
    board_from_fen(&board, fen.c_str());  // a malformed FEN is fatal, with its position
    for (; arg < argc; arg++) {
        if (!play_move(&board, argv[arg])) {
            return tool_usage_error((std::string("probe: illegal move \"") + argv[arg] + "\"").c_str());
        }
    }

    egbb_load(path, 16777216);  // prints "EgbbProbe not Loaded!" when it fails
    char text[FenSize];
    board_to_fen(&board, text, sizeof(text));
    printf("position %s\n", text);
    printf("library %s%s %s\n", path, "egbbso.so", egbb_is_loaded ? "loaded" : "not loaded");
    int score = ProbeNoResult;
    bool answered = egbb_is_loaded && probe_bitbases(&board, &score);
    if (answered && value_is_mate(score)) {
        printf("%s in %d plies\n", score > 0 ? "side to move mates" : "side to move is mated",
               score > 0 ? ValueCheckmate - score : ValueCheckmate + score);
    } else if (answered) {
        printf("%s\n", score == 0 ? "draw" : "score");
    } else {
        printf("no answer\n");
    }
    printf("%d\n", answered ? score : ProbeNoResult);
    return egbb_is_loaded ? 0 : 1;
}
