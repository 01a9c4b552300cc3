// varn-tool probe [--path DIR/] FEN [MOVE...]: loads the bitbase library the engine's way
// (DIR/ + "egbbso.so", 16 MiB cache), plays the moves on the position and prints the probe's
// answer for the result as a bare number on the last line (99999 when unanswered).
// Exit status 0 when the library loaded, 1 when it did not, 2 for bad arguments.

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/fen.h"
#include "board/value.h"
#include "eval/egbb.h"
#include "tool.h"
#include "tool_position.h"

#ifndef VARN_BUILD_EGBB_DIR
#define VARN_BUILD_EGBB_DIR "./"
#endif

static board_t ProbeBoard;

int tool_probe(int argc, char* argv[]) {
    const char* path = VARN_BUILD_EGBB_DIR;  // where this build puts the library
    if (argc >= 1 && strcmp(argv[0], "--path") == 0) {
        if (argc < 2) return tool_usage_error("probe: --path needs a directory (with its trailing /)");
        path = argv[1];
        argc -= 2;
        argv += 2;
    }
    int status = tool_position_read(&ProbeBoard, argc, argv);
    if (status != 0) return status;

    egbb_load(path, 16777216);  // prints "EgbbProbe not Loaded!" when it fails
    char fen[FenSize];
    board_to_fen(&ProbeBoard, fen, sizeof(fen));
    printf("position %s\n", fen);
    printf("library %segbbso.so %s\n", path, egbb_is_loaded ? "loaded" : "not loaded");

    int score = ProbeNoResult;
    bool answered = egbb_is_loaded && probe_bitbases(&ProbeBoard, &score);
    if (!answered) {
        printf("no answer\n");
    } else if (value_is_mate(score)) {
        int plies = score > 0 ? ValueCheckmate - score : ValueCheckmate + score;
        printf("the side to move %s in %d plies\n", score > 0 ? "mates" : "is mated", plies);
    } else {
        printf("%s\n", score == 0 ? "draw" : "endgame score");
    }
    printf("%d\n", answered ? score : ProbeNoResult);
    return egbb_is_loaded ? 0 : 1;
}
