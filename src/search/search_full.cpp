// The search's settings, its late-move reduction table, the first order of a thread's
// root list, and what the node and quiescence searches share: mate-distance pruning and
// the node count. The node search is in search_node.cpp, the quiescence search in
// search_qs.cpp, the root search in search_root.cpp; the child's depth rules are inline
// in search_full.h.

#include "search/search_full.h"

#include <cmath>

#include "board/board.h"
#include "board/value.h"
#include "moves/list.h"
#include "moves/move.h"
#include "search/search.h"
#include "search/search_switch.h"
#include "search/sort.h"
#include "search/trans.h"
#include "system/option.h"

search_settings_t SearchSettings;
search_ply_t SearchPly[ThreadMax][HeightMax];

namespace {

// Late-move reductions by the node's depth and the number of moves searched before the
// move, [pv][depth][moves searched], filled by search_full_reduction_init (depth 0 and
// moves 0 are never read).
sint8 Reductions[2][ReductionDepthMax][ReductionMovesMax];

int combo_mode(const char name[], const char always[], const char middle[], const char never[], int fallback) {
    const char* value = option_get_string(name);
    if (my_string_equal(value, always)) return 2;
    if (my_string_equal(value, never)) return 0;
    if (my_string_equal(value, middle)) return 1;
    return fallback;
}

}  // namespace

void search_full_settings() {
    search_settings_t* s = &SearchSettings;
    s->null_move_mode = combo_mode("NullMove Pruning", "Always", "Fail High", "Never", NullMoveFailHigh);
    s->null_move_reduction = option_get_int_in_range("NullMove Reduction");
    s->verification_mode = combo_mode("Verification Search", "Always", "Endgame", "Never", VerificationEndgame);
    s->verification_reduction = option_get_int_in_range("Verification Reduction");
    s->late_move_reduction = option_get_bool("History Pruning");
    s->history_threshold = (option_get_int_in_range("History Threshold") * 16384 + 50) / 100;
    s->futility_on = option_get_bool("Futility Pruning");
    s->futility_margin = option_get_int_in_range("Futility Margin");
    s->extended_futility_margin = option_get_int_in_range("Extended Futility Margin");
    s->delta_on = option_get_bool("Delta Pruning");
    s->delta_margin = option_get_int_in_range("Delta Margin");
    s->qs_check_plies = option_get_int_in_range("Quiescence Check Plies");
    s->late_move_scheme = option_get_bool("Varn Extended History Pruning");
    s->late_reductions = s->late_move_scheme && option_get_bool("Varn Late Move Reductions");
    s->late_pruning = s->late_move_scheme && option_get_bool("Varn Late Move Pruning");
    s->late_history_threshold = (option_get_int_in_range("Varn History Threshold") * 16384 + 50) / 100;
    s->steps = search_full_steps();
}

int search_full_steps() {
    return option_get_bool("Varn Extended History Pruning") ? option_get_int_in_range("Varn Switch Steps") : 0;
}

// ln(depth) * ln(moves) / divisor, rounded, at PV nodes with a larger divisor and rounded
// down, so that the principal line keeps most of its depth.
void search_full_reduction_init() {
    for (int depth = 1; depth < ReductionDepthMax; depth++) {
        for (int moves = 1; moves < ReductionMovesMax; moves++) {
            const double product = std::log(double(depth)) * std::log(double(moves));
            Reductions[0][depth][moves] = sint8(0.5 + product / 2.0);
            Reductions[1][depth][moves] = sint8(product / 3.0);
        }
    }
}

int search_full_reduction(bool pv, int depth, int moves_searched) {
    if (depth >= ReductionDepthMax) depth = ReductionDepthMax - 1;
    if (moves_searched >= ReductionMovesMax) moves_searched = ReductionMovesMax - 1;
    if (depth < 1 || moves_searched < 1) return 0;
    return Reductions[pv ? 1 : 0][depth][moves_searched];
}

int search_full_late_move_count(int depth) { return 3 + depth * depth; }

void search_full_init(list_t* list, board_t* board, int thread) {
    // The root is no node: the nodes two plies down find no evaluation of it.
    SearchPly[thread][0].static_eval = ValueUnknown;
    SearchPly[thread][0].move_row = ContinuationNone;
    // A search left by the poll's non-local exit can leave a singular search's mark.
    for (int height = 0; height < HeightMax; height++) SearchPly[thread][height].excluded_move = NoMove;
    // Canonical order first, so that equal sort values keep a fixed order.
    list_note(list);
    list_sort(list);

    int trans_move = NoMove;
    entry_t* entry;
    int trans_depth, trans_bound, trans_value;
    trans_retrieve(Trans, &entry, board->position_key, &trans_move, &trans_depth, &trans_bound, &trans_value);

    note_moves(list, board, 0, trans_move, thread);
    list_sort(list);
}

bool search_full_mate_distance(const board_t* board, int height, int* alpha, int* beta, int* value) {
    int lower = height - (ValueCheckmate - 2);  // no mate against us in fewer than two plies
    if (lower > *alpha) {
        if (board_is_mate(board)) lower = height - ValueCheckmate;
        if (lower > *alpha) {
            if (lower >= *beta) {
                *value = lower;
                return true;
            }
            *alpha = lower;
        }
    }
    const int upper = ValueCheckmate - 1 - height;  // no mate for us before the next ply
    if (upper < *beta) {
        if (upper <= *alpha) {
            *value = upper;
            return true;
        }
        *beta = upper;
    }
    return false;
}

void search_full_count_node(int height, int thread) {
    search_thread_t* current = &SearchCurrent[thread];
    search_control_t* info = &SearchInfo[thread];
    current->nodes++;
    if (height > current->max_height) current->max_height = height;
    if (--info->poll_countdown <= 0) {
        info->poll_countdown += info->poll_period;
        search_check(thread);
    }
}
