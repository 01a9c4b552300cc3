// The root search of one line of one thread, and the write-back of its line into the table.

#include "board/board.h"
#include "board/value.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/pv.h"
#include "search/search.h"
#include "search/search_driver.h"
#include "search/search_full.h"
#include "search/search_switch.h"
#include "search/trans.h"

namespace {

constexpr int RootFailLow = -ValueCheckmate;  // list score of a move known only to be <= alpha

// Stores the moves of a line from its deepest position back to the first, as move-only
// entries: they never overwrite a searched result, only fill in a missing move.
void search_full_store_pv(const uint16 pv[], board_t* board) {
    const int move = pv[0];
    if (move == NoMove || move == NullMove) return;
    undo_t undo[1];
    move_do(board, move, undo);
    search_full_store_pv(pv + 1, board);
    move_undo(board, move, undo);
    trans_store(Trans, board->position_key, move, DepthLowest, BoundNone, RootFailLow);
}

// The move is the first move of one of the thread's earlier lines of this iteration.
bool root_move_taken(int move, int line, int thread) {
    for (int l = 0; l < line; l++) {
        if (SearchBest[thread][l].pv[0] == move) return true;
    }
    return false;
}

}  // namespace

int search_full_root(list_t* list, board_t* board, int depth, bool first_iteration, int thread) {
    ASSERT(list_is_ok(list));
    ASSERT(depth >= 1 && depth <= DepthHighest);

    // 1. The root counts as a node (it never polls).
    SearchCurrent[thread].nodes++;
    SearchInfo[thread].poll_countdown--;
    const int line = SearchCurrent[thread].line_index;
    root_progress_t* root = &SearchRoot[thread];

    // 2. A new iteration forgets the scores of the last one (they only ordered the list).
    if (line == 0) {
        for (int i = 0; i < list->count; i++) list->values[i] = sint16(ValueUnknown);
    }
    int best = ValueUnknown;
    int alpha = -ValueCheckmate;
    const bool single_reply = board_is_check(board) && list->count == 1;

    // 3. Every root move (each line takes a first move of its own).
    uint16 new_pv[PvSize];
    for (int i = 0; i < list->count; i++) {
        const int move = list->moves[i];
        if (line > 0 && root_move_taken(move, line, thread)) continue;

        root->depth = depth;
        root->move = move;
        root->move_index = i;
        root->move_total = list->count;
        search_update_root(thread);

        bool capture_extended = false;
        const int new_depth = search_full_new_depth(depth, move, board, single_reply, true, false, &capture_extended);

        search_ply_record(thread, 0, move, board);
        undo_t undo[1];
        move_do(board, move, undo);
        int value;
        if (first_iteration || best == ValueUnknown) {
            value = -search_full_node(board, -ValueCheckmate, -alpha, new_depth, 1, new_pv, NodePV, capture_extended,
                                      thread);
        } else {
            value =
                -search_full_node(board, -alpha - 1, -alpha, new_depth, 1, new_pv, NodeCut, capture_extended, thread);
            if (value > alpha) {
                // A new best move is emerging: the stop rules wait for it.
                root->best_changed = true;
                root->obvious_move = false;
                root->limit_reached = false;
                search_update_root(thread);
                value = -search_full_node(board, -ValueCheckmate, -alpha, new_depth, 1, new_pv, NodePV,
                                          capture_extended, thread);
            }
        }
        move_undo(board, move, undo);

        list->values[i] = sint16(value <= alpha ? RootFailLow : value);

        // Every score recorded here comes from a window reaching 30000: it is exact.
        if (value > best && (best == ValueUnknown || value > alpha)) {
            search_line_t* best_line = &SearchBest[thread][line];
            best_line->move = move;
            best_line->value = value;
            best_line->bound = BoundExact;
            best_line->depth = depth;
            pv_cat(best_line->pv, new_pv, move);
            search_update_best(thread);
        }
        if (value > best) {
            best = value;
            if (value > alpha && !first_iteration) alpha = value;
        }
    }

    // 4. Best first for the next iteration; moves that failed low keep their order.
    list_sort(list);

    // 5. The line goes back into the table, so that the next iteration meets it first.
    const uint16* pv = SearchBest[thread][line].pv;
    if (pv[0] != NoMove && pv[0] != NullMove) {
        undo_t undo[1];
        move_do(board, pv[0], undo);
        search_full_store_pv(pv + 1, board);
        move_undo(board, pv[0], undo);
        trans_store(Trans, board->position_key, pv[0], DepthLowest, BoundNone, RootFailLow);
    }
    return best;
}
