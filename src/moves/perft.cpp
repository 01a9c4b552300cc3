// Legal move-tree counts.

#include "moves/perft.h"

#include "board/board_check.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"

// Counts the leaves of the legal move tree by depth-first recursion on one board changed in place:
// list the moves, play one, count below it, take it back with the same undo record. Later siblings
// start from that board, so the counts depend on move_undo restoring it. The bulk variant asks for
// the number of moves at the last ply instead of playing them, and the checking variant compares
// the board with a saved copy after each unmake.
uint64 perft(board_t* board, int depth) {
    if (depth == 0) return 1;
    list_t list;
    gen_legal_moves(&list, board);
    uint64 nodes = 0;
    for (int i = 0; i < list.count; i++) {
        undo_t undo;
        move_do(board, list.moves[i], &undo);
        nodes += perft(board, depth - 1);
        move_undo(board, list.moves[i], &undo);
    }
    return nodes;
}

uint64 perft_bulk(board_t* board, int depth) {
    // At depth 1 each legal move is one leaf, so none is played; depth 0 is the position itself,
    // one leaf.
    if (depth <= 1) return depth == 1 ? uint64(legal_move_count(board)) : 1;
    list_t list;
    gen_legal_moves(&list, board);
    uint64 nodes = 0;
    for (int i = 0; i < list.count; i++) {
        undo_t undo;
        move_do(board, list.moves[i], &undo);
        nodes += perft_bulk(board, depth - 1);
        move_undo(board, list.moves[i], &undo);
    }
    return nodes;
}

static void perft_verify(const board_t* board, int move, const char when[]) {
    char message[128];
    if (board_verify(board, message, sizeof(message))) return;
    char text[MoveStringSize];
    move_to_string(move, text, sizeof(text));
    my_fatal("perft_check(): %s %s: %s\n", when, text, message);
}

// One saved copy per ply; the check path may copy boards, the plain perft does not.
static const int PerftCheckDepthMax = 32;
// Shared by all calls, so only one perft_check may run at a time; deeper plies write only higher
// slots.
static board_t PerftSaved[PerftCheckDepthMax];

static uint64 perft_check_rec(board_t* board, int depth, int ply) {
    if (depth == 0) return 1;
    // Depth 32 still fits: its last copy goes to slot 31, and ply 32 returns above with depth 0.
    if (ply >= PerftCheckDepthMax) my_fatal("perft_check(): depth too large\n");
    list_t list;
    gen_legal_moves(&list, board);
    uint64 nodes = 0;
    board_t* saved = &PerftSaved[ply];
    board_copy(saved, board);
    for (int i = 0; i < list.count; i++) {
        int move = list.moves[i];
        undo_t undo;
        move_do(board, move, &undo);
        perft_verify(board, move, "after make of");
        if (!board_is_legal(board)) {
            char text[MoveStringSize];
            move_to_string(move, text, sizeof(text));
            my_fatal("perft_check(): generated move %s leaves the king attacked\n", text);
        }
        nodes += perft_check_rec(board, depth - 1, ply + 1);
        move_undo(board, move, &undo);
        perft_verify(board, move, "after unmake of");
        if (!board_equal(board, saved)) {
            char text[MoveStringSize];
            move_to_string(move, text, sizeof(text));
            my_fatal("perft_check(): unmake of %s does not restore the board\n", text);
        }
    }
    return nodes;
}

uint64 perft_check(board_t* board, int depth) {
    // Checked first so that a fault already in the given board is not blamed on a move.
    perft_verify(board, NoMove, "at the root before");
    return perft_check_rec(board, depth, 0);
}
