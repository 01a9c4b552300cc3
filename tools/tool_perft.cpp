// varn-tool perft / divide: legal move-tree counts of a position.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "moves/perft.h"
#include "tool.h"
#include "tool_position.h"

// Counts legal move trees from the command line, as one number or split by root move. Both
// subcommands let read_depth take the depth and flags, pass the remaining arguments to
// tool_position_read, which fills the shared ToolBoard, and then count through tool_count. They
// hand it the same check flag, so the split and the single number come from the same counting
// routine. Bad arguments end either one before it prints a count.
static board_t ToolBoard;

// Reads the flags --check and --chess960 before or after DEPTH; returns the index of
// the first position argument, or -1.
static int read_depth(int argc, char* argv[], int* depth, bool* check, bool* chess960) {
    int arg = 0;
    *check = false;
    *chess960 = false;
    // arg is captured by reference, so the two calls continue one scan: in "--check 5 --chess960
    // startpos" the first stops at 5, the second at startpos, and 3 is returned.
    auto read_flags = [&]() {
        for (; arg < argc; arg++) {
            if (strcmp(argv[arg], "--check") == 0) {
                *check = true;
            } else if (strcmp(argv[arg], "--chess960") == 0) {
                *chess960 = true;
            } else {
                break;
            }
        }
    };
    read_flags();
    if (arg >= argc) return -1;
    char* end = nullptr;
    long value = strtol(argv[arg], &end, 10);
    // The end pointer must reach the terminator, so "5x" is refused instead of being read as 5.
    if (end == argv[arg] || *end != '\0' || value < 0 || value > 20) return -1;
    *depth = int(value);
    arg++;
    read_flags();
    return arg;
}

static uint64 tool_count(board_t* board, int depth, bool check) {
    if (check) return perft_check(board, depth);
    return perft_bulk(board, depth);
}

int tool_perft(int argc, char* argv[]) {
    int depth = 0;
    bool check = false, chess960 = false;
    int arg = read_depth(argc, argv, &depth, &check, &chess960);
    if (arg < 0) return tool_usage_error("perft: bad depth (usage: perft [--check] [--chess960] DEPTH FEN [MOVE...])");
    int status = tool_position_read(&ToolBoard, argc - arg, argv + arg, chess960);
    if (status != 0) return status;
    printf("%" PRIu64 "\n", tool_count(&ToolBoard, depth, check));
    return 0;
}

int tool_divide(int argc, char* argv[]) {
    int depth = 0;
    bool check = false, chess960 = false;
    int arg = read_depth(argc, argv, &depth, &check, &chess960);
    // Depth 0 is refused here though perft takes it: divide plays the first ply itself and counts
    // the rest to depth - 1.
    if (arg < 0 || depth < 1)
        return tool_usage_error("divide: bad depth (usage: divide [--check] [--chess960] DEPTH FEN [MOVE...])");
    int status = tool_position_read(&ToolBoard, argc - arg, argv + arg, chess960);
    if (status != 0) return status;
    list_t list;
    gen_legal_moves(&list, &ToolBoard);
    uint64 total = 0;
    for (int i = 0; i < list.count; i++) {
        int move = list.moves[i];
        undo_t undo;
        move_do(&ToolBoard, move, &undo);
        uint64 nodes = tool_count(&ToolBoard, depth - 1, check);
        move_undo(&ToolBoard, move, &undo);
        char text[MoveStringSize];
        move_to_string(move, text, sizeof(text));
        printf("%s: %" PRIu64 "\n", text, nodes);
        total += nodes;
    }
    printf("total: %" PRIu64 "\n", total);
    return 0;
}
