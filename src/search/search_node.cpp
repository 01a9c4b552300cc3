// The node search below the root: search_full_node in its numbered steps, each an inline
// function of one node record, and the verification search of a null-move cut-off.

#include "board/attack.h"
#include "board/piece.h"
#include "board/value.h"
#include "eval/egbb.h"
#include "eval/eval.h"
#include "eval/recog.h"
#include "moves/move.h"
#include "moves/move_check.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "moves/pv.h"
#include "search/search.h"
#include "search/search_full.h"
#include "search/search_switch.h"
#include "search/sort.h"
#include "search/trans.h"

namespace {

constexpr int RazorMargin = 300;
constexpr int MateBoundLimit = ValueEvalLimit + 1;  // 29745: table values beyond it are mate bounds

// The quiescence check limit of a node entering the quiescence search.
int qs_limit_for(int node_type) {
    const int plies = SearchSettings.qs_check_plies;
    return node_type == NodePV ? -plies : 1 - plies;
}

// The stronger verification of a null-move cut-off: this same position searched again
// to depth - V as a separate node, without pruning or reduction, stopping at the first
// move that reaches beta. Returns the best value (0 with no move) and fills pv and
// *best_move. Kept out of line so that its iterator does not enlarge every node's frame.
__attribute__((noinline)) int search_full_verify(board_t* board, int alpha, int beta, int depth, int height,
                                                 int trans_move, uint16 pv[], int* best_move, int thread) {
    search_full_count_node(height, thread);
    pv_clear(pv);

    attack_t attack[1];
    attack_set(attack, board);
    sort_t sort[1];
    sort_init(sort, board, attack, height, trans_move, thread);

    int best_value = ValueUnknown;
    *best_move = NoMove;
    uint16 new_pv[PvSize];
    int move;
    while ((move = sort_next(sort, thread)) != NoMove) {
        bool extended = false;
        const int new_depth = search_full_new_depth(depth, move, board, false, false, false, &extended);
        search_ply_record(thread, height, move, board);
        undo_t undo[1];
        move_do(board, move, undo);
        const int value =
            -search_full_node(board, -beta, -alpha, new_depth, height + 1, new_pv, NodeAll, extended, thread);
        move_undo(board, move, undo);

        if (value > best_value) {
            best_value = value;
            pv_cat(pv, new_pv, move);
            if (value > alpha) {
                alpha = value;
                *best_move = move;
                if (value >= beta) break;
            }
        }
    }
    return best_value == ValueUnknown ? 0 : best_value;
}

// The switch's ProbCut search of a node (see search_switch.h): the value of the first
// capture that holds a null window at probcut_beta in the quiescence search and then at
// depth - ProbCutReduction, or ValueUnknown when none does. Kept out of line so that its
// iterator does not enlarge every node's frame.
__attribute__((noinline)) int search_full_probcut(board_t* board, int probcut_beta, int static_eval, int depth,
                                                  int height, uint16 pv[], int thread) {
    attack_t attack[1];
    attack_set(attack, board);
    sort_t sort[1];
    sort_init_qs(sort, board, attack, false);
    const int exchange_needed = probcut_beta - static_eval;
    int move;
    while ((move = sort_next_qs(sort)) != NoMove) {
        if (exchange_needed > 0 && !see_at_least(move, board, exchange_needed)) continue;
        search_ply_record(thread, height, move, board);
        undo_t undo[1];
        move_do(board, move, undo);
        int value =
            -search_full_qs(board, -probcut_beta, -probcut_beta + 1, 0, height + 1, pv, qs_limit_for(NodeCut), thread);
        if (value >= probcut_beta) {
            value = -search_full_node(board, -probcut_beta, -probcut_beta + 1, depth - ProbCutReduction, height + 1, pv,
                                      NodeAll, false, thread);
        }
        move_undo(board, move, undo);
        if (value >= probcut_beta) return value;
    }
    return ValueUnknown;
}

// The state of one node, shared by the steps of search_full_node: what the node was
// called with, what the table and the checkers say, and what its moves have found so
// far. Every step takes it by pointer and is inlined into search_full_node. The record
// itself only points to the node's arrays (the checkers, the iterator, the move lists),
// which stay on search_full_node's frame beside it: no call ever sees the record's
// address, so that the compiler keeps its fields in registers and sees that thread,
// height and the rest reach the recursive calls unchanged.
struct node_t {
    board_t* board;
    int alpha;   // after mate-distance pruning; raised by each better move
    int beta;    // after mate-distance pruning
    int alpha0;  // alpha before the moves: the stored bound's reference
    int depth;
    int height;
    uint16* pv;             // the node's principal variation
    int node_type;          // NodeCut turns into NodeAll once a move has failed to cut
    bool capture_extended;  // the move into the node was a capture that got its extension
    int thread;
    int trans_move;   // the table's move (or the internal search's), NoMove if none
    int trans_depth;  // the table entry's depth, bound and value (as stored), when found:
    int trans_bound;  //   BoundNone when not
    int trans_value;
    int excluded_move;       // a singular-extension search of this node: the move left out
    int singular_move;       // the table move when it is extended as singular, else NoMove
    const attack_t* attack;  // the checkers of the side to move
    bool in_check;
    int static_eval;         // with the switch on: the evaluation out of check, else ValueUnknown
    bool improving;          // with the switch on: static_eval above the one two plies up
    int best_value;          // ValueUnknown until a move, a futility value or a cut-off sets it
    int best_move;           // NoMove unless a move (or the verification's move) raised alpha
    int searched;            // moves searched, in order, in searched_moves
    uint16* searched_moves;  // 256 moves
    uint16* new_pv;          // the principal variation of the last child searched

    // The move loop (steps 13 to 19), set up by step 13.
    sort_t* sort;
    bool single_reply;      // in check with one legal evasion, which is extended
    bool history_shallow;   // a non-PV node below depth 7: late quiet moves may be pruned
    bool futility_shallow;  // a non-PV node below depth 6: quiet moves may be futile
    int prune_score;        // the history share under which a late quiet move is pruned
    bool futility_set;      // futility_value has been worked out (by the first futile kind)
    int futility_value;     // futility margin + static evaluation
    bool tactical_gate;     // no quiet move has reached the default reduction yet
};

// One move of the node's loop and the depth its child is searched to.
struct child_t {
    int move;
    int depth;              // node depth - 1, node depth when extended, less when reduced
    bool extended;          // not lowered: neither pruned nor reduced
    bool capture_extended;  // an extended capture: the child does not extend the next one
    int reduction;          // plies of the late-move scheme's reduction, 0 for none
    bool reduced;           // one ply off by the default reduction
};

// 4. Whether the endgame bitbases answer the position (*value): probed near the leaves
//    of the iteration, and right after a capture, promotion or pawn move (the moves that
//    change the table).
__attribute__((always_inline)) inline bool node_probe_bitbases(board_t* board, int height, int thread, int* value) {
    if (!egbb_is_loaded || board->total_count > 5) return false;
    const int x = (2 * SearchCurrent[thread].iteration) / 3;
    const bool conversion = board->capture_square != 0 || piece_is_pawn(board->last_mover);
    bool probe;
    if (board->total_count <= 4) {
        probe = height >= x || conversion;
    } else {
        probe = height == x || (height < x && conversion);
    }
    int bitbase_value;
    if (!probe || !probe_bitbases(board, &bitbase_value)) return false;
    *value = value_from_trans(bitbase_value, height);
    return true;
}

// 7. The transposition table: sets the table move, and outside PV nodes whether the
//    entry answers the node at once (*value).
__attribute__((always_inline)) inline bool node_probe_trans(node_t* node, int* value) {
    int trans_move = NoMove;
    entry_t* entry;
    int trans_depth, trans_bound, trans_value;
    const bool found =
        trans_retrieve(Trans, &entry, node->board->position_key, &trans_move, &trans_depth, &trans_bound, &trans_value);
    node->trans_move = trans_move;
    node->trans_depth = trans_depth;
    node->trans_bound = found ? trans_bound : BoundNone;
    node->trans_value = trans_value;
    if (!found || node->node_type == NodePV) return false;
    bool usable = trans_depth >= node->depth;
    if (!usable) {
        // A mate bound holds at any depth.
        if (trans_value <= -MateBoundLimit && (trans_bound & BoundUpper) != 0) {
            trans_bound = BoundUpper;
            usable = true;
        } else if (trans_value >= MateBoundLimit && (trans_bound & BoundLower) != 0) {
            trans_bound = BoundLower;
            usable = true;
        }
    }
    if (!usable) return false;
    *value = value_from_trans(trans_value, node->height);
    if (trans_bound == BoundExact) return true;
    if ((trans_bound & BoundLower) != 0 && *value >= node->beta) return true;
    return (trans_bound & BoundUpper) != 0 && *value <= node->alpha;
}

// 9a. With the switch on: the static evaluation out of check, recorded for the nodes two
//     plies down, and whether it improved on the one two plies up (the side to move's
//     previous node), which makes the pruning steps more careful.
__attribute__((always_inline)) inline void node_static_eval(node_t* node) {
    search_ply_t* ply = &SearchPly[node->thread][node->height];
    node->improving = false;
    if (node->in_check) {
        node->static_eval = ValueUnknown;
    } else {
        // The whole evaluation, whatever the window: the lazy exit's estimate leaves out
        // terms (mobility, king safety, passed pawns) that the pruning margins rely on.
        node->static_eval = eval(node->board, -ValueCheckmate, ValueCheckmate, node->thread);
        if (node->height >= 2) {
            const int before = ply[-2].static_eval;
            node->improving = before == ValueUnknown || node->static_eval > before;
        }
    }
    ply->static_eval = node->static_eval;
}

// 9b. Reverse futility pruning: whether a shallow non-PV node whose static evaluation
//     beats beta by a margin per ply of depth fails high without a search (*value).
__attribute__((always_inline)) inline bool node_reverse_futility(const node_t* node, int* value) {
    if (node->node_type == NodePV || node->in_check || node->depth > ReverseFutilityDepthMax) return false;
    if (value_is_mate(node->beta)) return false;
    const int margin = ReverseFutilityMargin * (node->depth - (node->improving ? 1 : 0));
    if (node->static_eval - margin < node->beta) return false;
    // Halfway between: the margin is a guess, so the fail-high value claims less.
    *value = (node->static_eval + node->beta) / 2;
    return true;
}

// 9c. With the switch's step: ProbCut, whether a capture that holds well above beta in a
//     shallower search makes the node fail high (*value).
__attribute__((always_inline)) inline bool node_probcut(const node_t* node, int* value) {
    const int depth = node->depth;
    const int beta = node->beta;
    if (node->node_type == NodePV || node->in_check || depth < ProbCutDepthMin) return false;
    if (beta >= MateBoundLimit - ProbCutMargin || beta <= -MateBoundLimit) return false;
    const int probcut_beta = beta + ProbCutMargin;
    // The table already knows the node stays below the bound at enough depth.
    if ((node->trans_bound & BoundUpper) != 0 && node->trans_depth >= depth - ProbCutReduction + 1 &&
        value_from_trans(node->trans_value, node->height) < probcut_beta) {
        return false;
    }
    const int found = search_full_probcut(node->board, probcut_beta, node->static_eval, depth, node->height,
                                          node->new_pv, node->thread);
    if (found == ValueUnknown) return false;
    trans_store(Trans, node->board->position_key, NoMove, depth - ProbCutReduction + 1, BoundLower,
                value_to_trans(found, node->height));
    *value = found;
    return true;
}

// 10. The null move: give the opponent a free move; if a reduced search still fails
//     high, so would a real move. Returns whether the node cuts off, with best_value set
//     (and, after a verification, the best move, its line and its place in
//     searched_moves); a pass alone leaves no best move for step 21 to record.
__attribute__((always_inline)) inline bool node_null_move(node_t* node) {
    const search_settings_t* s = &SearchSettings;
    board_t* board = node->board;
    const int depth = node->depth;
    const int beta = node->beta;
    const int me = board->side_to_move;
    int r = s->null_move_reduction;
    bool try_null = !node->in_check && !value_is_mate(beta) && board->piece_count[me] >= 2;
    if ((s->steps & StepNullReduction) != 0) {
        // The switch: "Fail High" tries it from a static evaluation at beta or above at
        // every depth, and the further above, the more it reduces.
        if (!try_null || (s->null_move_mode == NullMoveFailHigh && node->static_eval < beta)) return false;
        int eval_plies = node->static_eval >= beta ? (node->static_eval - beta) / NullEvalDivisor : 0;
        if (eval_plies > NullEvalPliesMax) eval_plies = NullEvalPliesMax;
        r += depth / NullDepthDivisor + eval_plies;
    } else if (try_null && s->null_move_mode == NullMoveFailHigh && depth > r + 1) {
        try_null = eval(board, node->alpha, beta, node->thread) >= beta;
    }
    if (!try_null) return false;

    search_ply_record(node->thread, node->height, NullMove, board);
    undo_t undo[1];
    move_do_null(board, undo);
    int value = -search_full_node(board, -beta, -beta + 1, depth - r - 1, node->height + 1, node->new_pv,
                                  -node->node_type, false, node->thread);
    move_undo_null(board, undo);
    if (value < beta) return false;

    const int v = s->verification_reduction;
    const bool verify = s->verification_mode != VerificationNever && v < depth &&
                        (s->verification_mode == VerificationAlways || board->piece_count[me] <= 3);
    if (!verify) {
        // Never a mate score from a pass.
        node->best_value = value > ValueEvalLimit ? ValueEvalLimit : value;
        node->best_move = NoMove;
        return true;
    }
    int move;
    value = search_full_verify(board, node->alpha, beta, depth - v, node->height, node->trans_move, node->new_pv, &move,
                               node->thread);
    if (value < beta) return false;
    node->best_value = value;
    node->best_move = move;
    pv_copy(node->pv, node->new_pv);
    node->searched_moves[0] = uint16(move);
    node->searched = move != NoMove ? 1 : 0;
    return true;
}

// 11. Razoring: far below beta near the leaves, the quiescence search decides. Whether
//     its value (*value) stands for the node.
__attribute__((always_inline)) inline bool node_razor(const node_t* node, int* value) {
    if (node->depth > 3 || node->node_type == NodePV) return false;
    if (eval(node->board, node->alpha, node->beta, node->thread) >= node->beta - RazorMargin) return false;
    *value = search_full_qs(node->board, node->alpha, node->beta, 0, node->height, node->pv, qs_limit_for(NodeCut),
                            node->thread);
    return *value < node->beta;
}

// 12. Internal iterative deepening: which move a PV node without a table move tries first
//     (with the switch's reduction step: how deep a node without a table move searches).
__attribute__((always_inline)) inline void node_deepen(node_t* node) {
    const int depth = node->depth;
    if ((SearchSettings.steps & StepIterativeReduction) != 0) {
        // The switch's internal iterative reduction: without a move to try first, the
        // node is not worth its full depth.
        if (depth >= IterativeReductionDepth && node->trans_move == NoMove) node->depth--;
        return;
    }
    if (depth < 3 || node->node_type != NodePV || node->trans_move != NoMove) return;
    const int new_depth = depth / 2 < depth - 2 ? depth / 2 : depth - 2;
    const int value = search_full_node(node->board, node->alpha, node->beta, new_depth, node->height, node->new_pv,
                                       NodePV, false, node->thread);
    if (value <= node->alpha) {
        search_full_node(node->board, -ValueCheckmate, node->beta, new_depth, node->height, node->new_pv, NodePV, false,
                         node->thread);
    }
    node->trans_move = node->new_pv[0];
}

// 12a. With the switch's step: singular extensions. Whether the table move is the only
//      move that holds the table's lower bound (node->singular_move, searched a ply
//      deeper), or several moves beat beta so that the node fails high at once (*value).
__attribute__((always_inline)) inline bool node_singular(node_t* node, int* value) {
    node->singular_move = NoMove;
    const int depth = node->depth;
    const int trans_value = node->trans_value;
    if (depth < SingularDepthMin || node->trans_move == NoMove || node->excluded_move != NoMove) return false;
    if ((node->trans_bound & BoundLower) == 0 || node->trans_depth < depth - SingularDepthSlack) return false;
    if (trans_value >= MateBoundLimit || trans_value <= -MateBoundLimit) return false;
    const int singular_beta = trans_value - SingularMargin * depth;
    search_ply_t* ply = &SearchPly[node->thread][node->height];
    ply->excluded_move = node->trans_move;
    const int singular_value = search_full_node(node->board, singular_beta - 1, singular_beta, (depth - 1) / 2,
                                                node->height, node->new_pv, NodeAll, false, node->thread);
    ply->excluded_move = NoMove;
    if (singular_value < singular_beta) {
        node->singular_move = node->trans_move;
        return false;
    }
    if (node->node_type != NodePV && singular_beta >= node->beta) {
        *value = singular_beta;
        return true;
    }
    return false;
}

// 13. The move iterator, and what the pruning steps work out once for every move.
__attribute__((always_inline)) inline void node_start_moves(node_t* node) {
    const int depth = node->depth;
    // The history and futility pruning below drop many quiet moves whatever their
    // legality: the legality test of a quiet move waits until the move needs it.
    sort_init_quiet_unscreened(node->sort, node->board, node->attack, node->height, node->trans_move, node->thread);
    node->single_reply = node->in_check && node->sort->moves.count == 1;
    const int even_depth = depth + depth % 2;
    node->history_shallow = node->node_type != NodePV && depth < 7;
    node->futility_shallow = node->node_type != NodePV && depth < 6;
    node->prune_score = (2 * SearchSettings.history_threshold) / even_depth;
    node->futility_value = ValueUnknown;
    node->futility_set = false;
    node->tactical_gate = true;
}

// 14. The depth of the move's child: extended or one ply less.
__attribute__((always_inline)) inline void node_child_depth(const node_t* node, int move, child_t* child) {
    child->move = move;
    child->capture_extended = false;
    child->depth = search_full_new_depth(node->depth, move, node->board, node->single_reply, node->node_type == NodePV,
                                         node->capture_extended, &child->capture_extended);
    if (move == node->singular_move && child->depth < node->depth) child->depth = node->depth;
    child->extended = child->depth >= node->depth;
    child->reduction = 0;
    child->reduced = false;
}

// 15. Late-move history pruning: whether a quiet move that rarely cuts, late at a shallow
//     node, is left out. The late-move scheme prunes by move count instead.
__attribute__((always_inline)) inline bool node_history_prunes(const node_t* node, const child_t* child) {
    const sort_t* sort = node->sort;
    if (SearchSettings.late_pruning) {
        return node->node_type != NodePV && !node->in_check && node->depth <= LateMovePruningDepth &&
               node->searched >= search_full_late_move_count(node->depth) && !child->extended &&
               sort->filter == StageQuiet && !search_full_is_passer_push(child->move, node->board);
    }
    return node->history_shallow && !node->in_check && node->searched >= node->depth + 1 && !child->extended &&
           sort->move_score < node->prune_score && !search_full_is_passer_push(child->move, node->board);
}

// 15a. With the switch's steps: late-move pruning by count, history pruning and exchange
//      pruning at low depth, whether the move is left out.
__attribute__((always_inline)) inline bool node_switch_prunes(const node_t* node, const child_t* child) {
    const int steps = SearchSettings.steps;
    if (node->node_type == NodePV || node->in_check || child->extended) return false;
    const int depth = node->depth;
    const int filter = node->sort->filter;
    board_t* board = node->board;
    if ((steps & StepLateMoveCount) != 0 && depth <= LateCountDepthMax && filter == StageQuiet &&
        node->searched >= (LateCountBase + depth * depth) / (node->improving ? 1 : 2) &&
        !search_full_is_passer_push(child->move, board)) {
        return true;
    }
    // A quiet move that the combined history says fails here and at the moves above.
    if ((steps & StepHistoryReduction) != 0 && depth <= HistoryPruneDepth && filter == StageQuiet &&
        node->searched > 0 && node->sort->move_history < -HistoryPruneMargin * depth &&
        !search_full_is_passer_push(child->move, board)) {
        return true;
    }
    if ((steps & StepExchangePruning) != 0 && depth <= ExchangeDepthMax && node->searched > 0) {
        if (filter == StageQuiet) return !see_at_least(child->move, board, -ExchangeQuietMargin * depth);
        if (filter == StageBadCapture) return !see_at_least(child->move, board, -ExchangeCaptureMargin * depth);
    }
    return false;
}

// 16. Futility pruning and the quiet move's legality test: whether the move is skipped,
//     as a quiet move that cannot lift the score to alpha, or as illegal. Once the
//     futility value is known, a move it drops without raising best_value changes
//     nothing, legal or not; the first one's legality is known before the evaluation,
//     whose window the moves searched in between could change.
__attribute__((always_inline)) inline bool node_futility_skips(node_t* node, const child_t* child) {
    const search_settings_t* s = &SearchSettings;
    const int move = child->move;
    board_t* board = node->board;
    const bool futile_kind = s->futility_on && node->futility_shallow && !child->extended && !node->in_check &&
                             !move_is_tactical(move, board) && !search_full_is_passer_push(move, board);
    if (futile_kind && node->futility_set && node->futility_value <= node->alpha &&
        node->futility_value <= node->best_value) {
        return true;
    }
    if (!sort_move_is_legal(node->sort, move)) return true;
    if (!futile_kind) return false;
    if (!node->futility_set) {
        const int depth = node->depth;
        const int margin = depth == 1 ? s->futility_margin : s->extended_futility_margin + 100 * (depth % 2);
        node->futility_value = margin + eval(board, node->alpha, node->beta, node->thread);
        node->futility_set = true;
    }
    if (node->futility_value > node->alpha) return false;
    if (node->futility_value > node->best_value) {
        node->best_value = node->futility_value;
        pv_clear(node->pv);
    }
    return true;
}

// 17. How much a late move is reduced. The default scheme takes one ply off a late move;
//     tactical moves pass unreduced until the first quiet move gets here, and the losing
//     captures after the quiet moves may then be reduced too. The late-move scheme
//     reduces late quiet moves and losing captures by its table, adjusted by history.
__attribute__((always_inline)) inline void node_reduce(node_t* node, child_t* child) {
    const search_settings_t* s = &SearchSettings;
    const sort_t* sort = node->sort;
    const int move = child->move;
    board_t* board = node->board;
    const int searched = node->searched;
    if (s->late_reductions) {
        if (node->depth < 3 || searched < 3 || node->in_check || child->extended ||
            (sort->filter != StageQuiet && sort->filter != StageBadCapture) ||
            search_full_is_passer_push(move, board) || move_is_check(move, board)) {
            return;
        }
        int reduction = search_full_reduction(node->node_type == NodePV, node->depth, searched);
        if (sort->filter == StageQuiet && (s->steps & StepHistoryReduction) != 0) {
            // The combined history in place of the success share: a ply less for every
            // HistoryReductionDivisor above zero, a ply more for every one below.
            int plies = sort->move_history / HistoryReductionDivisor;
            if (plies > HistoryReductionMax) plies = HistoryReductionMax;
            if (plies < -HistoryReductionMax) plies = -HistoryReductionMax;
            reduction -= plies;
        } else if (sort->filter == StageQuiet) {
            if (sort->move_score < s->late_history_threshold) {
                reduction++;
            } else if (sort->move_score >= 2 * s->late_history_threshold && reduction > 0) {
                reduction--;
            }
        }
        if (reduction > child->depth - 1) reduction = child->depth - 1;
        if (reduction < 0) reduction = 0;
        child->reduction = reduction;
        return;
    }
    if (!s->late_move_reduction || node->in_check || searched < 3 || child->extended || node->depth < 3 ||
        search_full_is_passer_push(move, board)) {
        return;
    }
    if (node->tactical_gate) {
        if (move_is_tactical(move, board)) return;
        node->tactical_gate = false;
    }
    if (node->node_type != NodePV || searched > 5) {
        child->depth--;
        child->reduced = true;
    }
}

// The child's search in the window (alpha, beta) to the depth, as a node of the type;
// the value is the node's.
__attribute__((always_inline)) inline int node_search_child(node_t* node, const child_t* child, int alpha, int beta,
                                                            int depth, int node_type) {
    return -search_full_node(node->board, -beta, -alpha, depth, node->height + 1, node->new_pv, node_type,
                             child->capture_extended, node->thread);
}

// 18. The move's value: a reduced move is tried with a null window first, and only one
//     that beats alpha earns the search at full depth (at PV nodes too); after the first
//     move a PV node tries a null window before the full one; a move that the default
//     reduction left failing high is searched again a ply deeper.
__attribute__((always_inline)) inline int node_search_move(node_t* node, const child_t* child) {
    board_t* board = node->board;
    const int alpha = node->alpha;
    const int beta = node->beta;
    const int node_type = node->node_type;
    search_ply_record(node->thread, node->height, child->move, board);
    undo_t undo[1];
    move_do(board, child->move, undo);
    if (child->depth > 0) trans_prefetch(Trans, board->position_key);
    int value;
    bool full_depth = true;  // reduction > 0 && value <= alpha: the reduced result stands
    if (child->reduction > 0) {
        value = node_search_child(node, child, alpha, alpha + 1, child->depth - child->reduction,
                                  node_type == NodePV ? NodeCut : -node_type);
        full_depth = value > alpha;
    }
    if (full_depth && (node_type != NodePV || node->best_value == ValueUnknown)) {
        value = node_search_child(node, child, alpha, beta, child->depth, -node_type);
    } else if (full_depth) {
        value = node_search_child(node, child, alpha, alpha + 1, child->depth, NodeCut);
        if (value > alpha) value = node_search_child(node, child, alpha, beta, child->depth, NodePV);
    }
    if (child->reduced && value >= beta)
        value = node_search_child(node, child, alpha, beta, child->depth + 1, -node_type);
    move_undo(board, child->move, undo);
    return value;
}

// 19. Whether the move, searched to the value, is a better move that cuts off.
__attribute__((always_inline)) inline bool node_better_move(node_t* node, int move, int value) {
    node->searched_moves[node->searched++] = uint16(move);
    if (value > node->best_value) {
        node->best_value = value;
        pv_cat(node->pv, node->new_pv, move);
        if (value > node->alpha) {
            node->best_move = move;
            node->alpha = value;
            if (value >= node->beta) return true;
        }
    }
    if (node->node_type == NodeCut) node->node_type = NodeAll;
    return false;
}

// 13 to 19. The moves, one at a time, until one cuts off or none is left.
__attribute__((always_inline)) inline void node_search_moves(node_t* node) {
    // 13. The move iterator.
    node_start_moves(node);
    // 14. Next move.
    int move;
    while ((move = sort_next(node->sort, node->thread)) != NoMove) {
        if (move == node->excluded_move) continue;
        child_t child[1];
        node_child_depth(node, move, child);
        // 15. Late-move history pruning.
        if (node_history_prunes(node, child)) continue;
        if (SearchSettings.steps != 0 && node_switch_prunes(node, child)) continue;
        // 16. Futility pruning (and the legality test of a quiet move).
        if (node_futility_skips(node, child)) continue;
        // 17. Late-move reductions.
        node_reduce(node, child);
        // 18. Search the move.
        const int value = node_search_move(node, child);
        // 19. A better move.
        if (node_better_move(node, move, value)) return;
    }
}

// 21. Killers and history of a node that found a best move: the move that cut off
//     gains, the quiet moves tried before it lose (in the gravity histories too while a
//     history step is on).
__attribute__((always_inline)) inline void node_record_history(const node_t* node) {
    const int best_move = node->best_move;
    if (best_move == NoMove) return;
    board_t* board = node->board;
    const int thread = node->thread;
    good_move(best_move, board, node->depth, node->height, thread);
    if (node->best_value < node->beta || move_is_tactical(best_move, board)) return;
    const int searched = node->searched;
    ASSERT(searched > 0 && node->searched_moves[searched - 1] == best_move);
    for (int i = 0; i < searched - 1; i++) history_bad(node->searched_moves[i], board, thread);
    history_good(best_move, board, thread);
    if ((SearchSettings.steps & StepHistoryAny) != 0) {
        history_update_cut(board, best_move, node->searched_moves, searched - 1, node->depth, node->height, thread);
    }
}

// 22. Table store: the best value as a bound of the window the node searched.
__attribute__((always_inline)) inline void node_store(const node_t* node) {
    int bound;
    if (node->best_value <= node->alpha0) {
        bound = BoundUpper;
    } else if (node->best_value >= node->beta) {
        bound = BoundLower;
    } else {
        bound = BoundExact;
    }
    trans_store(Trans, node->board->position_key, node->best_move, node->depth, bound,
                value_to_trans(node->best_value, node->height));
}

}  // namespace

int search_full_node(board_t* board, int alpha, int beta, int depth, int height, uint16 pv[], int node_type,
                     bool capture_extended, int thread) {
    ASSERT(range_is_ok(alpha, beta));
    ASSERT(height_is_ok(height));
    ASSERT(node_type == NodePV || beta == alpha + 1);

    // 1. At the horizon the quiescence search takes over.
    if (depth <= 0) {
        return search_full_qs(board, alpha, beta, 0, height, pv, qs_limit_for(node_type), thread);
    }

    // 2. Count the node (and poll).
    pv_clear(pv);
    search_full_count_node(height, thread);

    // 3. A position repeated on the path (or a fifty-move draw) is a draw.
    if (board_is_repetition(board)) return ValueDrawn;

    // 4. Endgame bitbases.
    int value;
    if (node_probe_bitbases(board, height, thread, &value)) return value;

    // 5. Recognised draws.
    if (recog_draw(board, thread)) return ValueDrawn;

    // 6. Mate-distance pruning.
    if (search_full_mate_distance(board, height, &alpha, &beta, &value)) return value;

    attack_t attack[1];
    sort_t sort[1];
    uint16 searched_moves[256];
    uint16 new_pv[PvSize];
    node_t node[1];
    node->board = board;
    node->alpha = alpha;
    node->beta = beta;
    node->alpha0 = alpha;
    node->depth = depth;
    node->height = height;
    node->pv = pv;
    node->node_type = node_type;
    node->capture_extended = capture_extended;
    node->thread = thread;
    node->attack = attack;
    node->searched_moves = searched_moves;
    node->new_pv = new_pv;
    node->sort = sort;
    node->excluded_move =
        (SearchSettings.steps & StepSingularExtension) != 0 ? SearchPly[thread][height].excluded_move : NoMove;
    node->singular_move = NoMove;

    // 7. Transposition table: the move always, a cut-off outside PV nodes. A singular
    //    search of the node leaves the table alone: its entry is the node's own.
    if (node->excluded_move != NoMove) {
        node->trans_move = NoMove;
        node->trans_depth = 0;
        node->trans_bound = BoundNone;
        node->trans_value = 0;
    } else if (node_probe_trans(node, &value)) {
        return value;
    }

    // 8. The height limit.
    if (height >= HeightMax - 1) return eval(board, alpha, beta, thread);

    // 9. Checkers.
    attack_set(attack, board);
    node->in_check = attack->checker_count != 0;
    node->best_value = ValueUnknown;
    node->best_move = NoMove;
    node->searched = 0;
    node->static_eval = ValueUnknown;
    node->improving = false;
    const bool excluded = node->excluded_move != NoMove;
    if (SearchSettings.late_move_scheme) {
        node_static_eval(node);
        if ((SearchSettings.steps & StepReverseFutility) != 0 && !excluded && node_reverse_futility(node, &value)) {
            return value;
        }
        if ((SearchSettings.steps & StepProbCut) != 0 && !excluded && node_probcut(node, &value)) return value;
    }

    // 10-11. The null move where it may be tried, razoring elsewhere (neither in a
    //        singular search, which asks about the node's other moves).
    bool cut_off = false;
    if (!excluded) {
        if (SearchSettings.null_move_mode != NullMoveNever && node_type != NodePV && depth >= 2) {
            cut_off = node_null_move(node);
        } else if (node_razor(node, &value)) {
            return value;
        }
    }

    if (!cut_off) {
        // 12. Internal iterative deepening, and the singular extension's test.
        if (!excluded) node_deepen(node);
        if ((SearchSettings.steps & StepSingularExtension) != 0 && node_singular(node, &value)) return value;

        // 13-19. The moves.
        node_search_moves(node);

        // 20. No legal move: checkmate or stalemate (nothing is stored). A singular
        //     search without another legal move fails low: the move it left out is the
        //     only one.
        if (node->best_value == ValueUnknown) {
            if (excluded) return node->alpha;
            return node->in_check ? height - ValueCheckmate : ValueDrawn;
        }
    }
    if (excluded) return node->best_value;

    // 21. Killers and history.
    node_record_history(node);

    // 22. Table store.
    node_store(node);
    return node->best_value;
}
