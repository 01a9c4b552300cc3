// varn-tool key / fen: the position key and the FEN of a position after moves.

#include <cinttypes>
#include <cstdio>

#include "board/fen.h"
#include "tool.h"
#include "tool_position.h"

static board_t ToolBoard;

int tool_key(int argc, char* argv[]) {
    int status = tool_position_read(&ToolBoard, argc, argv);
    if (status != 0) return status;
    printf("%016" PRIx64 "\n", ToolBoard.position_key);
    return 0;
}

int tool_fen(int argc, char* argv[]) {
    int status = tool_position_read(&ToolBoard, argc, argv);
    if (status != 0) return status;
    char fen[FenSize];
    board_to_fen(&ToolBoard, fen, sizeof(fen));
    printf("%s\n", fen);
    return 0;
}
