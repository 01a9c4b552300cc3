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

// One line of the root search in the window (alpha0, beta): (-ValueCheckmate,
// +ValueCheckmate) but for the aspiration windows of line 0. Returns the line's best score;
// at or below alpha0 it is an upper bound, at or above beta a lower bound.
int root_search_window(list_t* list, board_t* board, int depth, bool first_iteration, int alpha0, int beta,
                       int thread) {
    ASSERT(list_is_ok(list));
    ASSERT(depth >= 1 && depth <= DepthHighest);
    ASSERT(range_is_ok(alpha0, beta));

    // 1. The root counts as a node (it never polls).
    SearchCurrent[thread].nodes++;
    SearchInfo[thread].poll_countdown--;
    const int line = SearchCurrent[thread].line_index;
    root_progress_t* root = &SearchRoot[thread];

    // 2. A new iteration (or a new window of its line 0) forgets the scores of the last
    //    one (they only ordered the list).
    if (line == 0) {
        for (int i = 0; i < list->count; i++) list->values[i] = sint16(ValueUnknown);
    }
    int best = ValueUnknown;
    int alpha = alpha0;
    const bool open_below = alpha0 <= -ValueCheckmate;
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
            value = -search_full_node(board, -beta, -alpha, new_depth, 1, new_pv, NodePV, capture_extended, thread);
        } else {
            value =
                -search_full_node(board, -alpha - 1, -alpha, new_depth, 1, new_pv, NodeCut, capture_extended, thread);
            if (value > alpha) {
                // A new best move is emerging: the stop rules wait for it.
                root->best_changed = true;
                root->obvious_move = false;
                root->limit_reached = false;
                search_update_root(thread);
                value = -search_full_node(board, -beta, -alpha, new_depth, 1, new_pv, NodePV, capture_extended, thread);
            }
        }
        move_undo(board, move, undo);

        list->values[i] = sint16(value <= alpha ? RootFailLow : value);

        // A score recorded here comes from a window reaching 30000 (exact), or fails high
        // (the window's top is its lower bound). The first move of a window with a bottom
        // becomes the line only when it beats that bottom.
        const bool fail_high = value >= beta;
        if (value > best && (value > alpha || (best == ValueUnknown && open_below))) {
            search_line_t* best_line = &SearchBest[thread][line];
            best_line->move = move;
            best_line->value = fail_high ? beta : value;
            best_line->bound = fail_high ? BoundLower : BoundExact;
            best_line->depth = depth;
            pv_cat(best_line->pv, new_pv, move);
            search_update_best(thread);
        }
        if (value > best) {
            best = value;
            if (value > alpha && !first_iteration) alpha = value;
        }
        // The root cuts off: the wider window searches the rest.
        if (fail_high) break;
    }

    // 4. Every move failed low in a window with a bottom: the line of the iteration before
    //    stays, its move still the answer, now with the window's bottom as its upper bound.
    if (best != ValueUnknown && best <= alpha0 && !open_below) {
        search_line_t* kept = &SearchBest[thread][line];
        kept->value = alpha0;
        kept->bound = BoundUpper;
        kept->depth = depth;
        search_update_best(thread);
    }

    // 5. Best first for the next iteration; moves that failed low keep their order.
    list_sort(list);

    // 6. The line goes back into the table, so that the next iteration meets it first.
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

// Line 0 gets aspiration windows: the step is on, the iteration is deep enough, and the
// iteration before left an exact score that is no mate nor a won ending.
bool root_aspires(int depth, int thread) {
    const search_line_t* last = &SearchBest[thread][0];
    return (SearchSettings.steps & StepAspiration) != 0 && SearchCurrent[thread].line_index == 0 &&
           depth >= AspirationDepth && last->depth == depth - 1 && last->bound == BoundExact && last->move != NoMove &&
           last->value >= -AspirationScoreMax && last->value <= AspirationScoreMax;
}

// The window's side after a fail: moved out by delta, or open.
int root_window_side(int bound, int delta, int fails, int open) {
    const int moved = open > 0 ? bound + delta : bound - delta;
    if (fails >= AspirationFailsMax || moved > AspirationScoreMax || moved < -AspirationScoreMax) return open;
    return moved;
}

}  // namespace

int search_full_root(list_t* list, board_t* board, int depth, bool first_iteration, int thread) {
    if (!root_aspires(depth, thread)) {
        return root_search_window(list, board, depth, first_iteration, -ValueCheckmate, ValueCheckmate, thread);
    }
    // The window moves out on the side that failed until it holds the score; a fully open
    // window always does.
    const int last = SearchBest[thread][0].value;
    int delta = AspirationDelta;
    int alpha = last - delta;
    int beta = last + delta;
    for (int fails = 1;; fails++) {
        const int value = root_search_window(list, board, depth, false, alpha, beta, thread);
        if ((value > alpha && value < beta) || value == ValueUnknown) return value;
        if (value <= alpha) {
            alpha = root_window_side(alpha, delta, fails, -ValueCheckmate);
        } else {
            beta = root_window_side(beta, delta, fails, ValueCheckmate);
        }
        delta *= 2;
    }
}
