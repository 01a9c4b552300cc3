// The node search below the root, its settings and its late-move reduction table (the
// child's depth rules are inline in search_full.h).

#include "search/search_full.h"

#include <cmath>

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
#include "search/sort.h"
#include "search/trans.h"
#include "system/option.h"

search_settings_t SearchSettings;

namespace {

constexpr int RazorMargin = 300;
constexpr int MateBoundLimit = ValueEvalLimit + 1;  // 29745: table values beyond it are mate bounds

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

    // 4. Endgame bitbases: probed near the leaves of the iteration, and right after a
    //    capture, promotion or pawn move (the moves that change the table).
    if (egbb_is_loaded && board->total_count <= 5) {
        const int x = (2 * SearchCurrent[thread].iteration) / 3;
        const bool conversion = board->capture_square != 0 || piece_is_pawn(board->last_mover);
        bool probe;
        if (board->total_count <= 4) {
            probe = height >= x || conversion;
        } else {
            probe = height == x || (height < x && conversion);
        }
        int value;
        if (probe && probe_bitbases(board, &value)) return value_from_trans(value, height);
    }

    // 5. Recognised draws.
    if (recog_draw(board, thread)) return ValueDrawn;

    // 6. Mate-distance pruning.
    {
        int value;
        if (search_full_mate_distance(board, height, &alpha, &beta, &value)) return value;
    }
    const int alpha0 = alpha;

    // 7. Transposition table: the move always, a cut-off outside PV nodes.
    int trans_move = NoMove;
    {
        entry_t* entry;
        int trans_depth, trans_bound, trans_value;
        if (trans_retrieve(Trans, &entry, board->position_key, &trans_move, &trans_depth, &trans_bound, &trans_value) &&
            node_type != NodePV) {
            bool usable = trans_depth >= depth;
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
            if (usable) {
                const int value = value_from_trans(trans_value, height);
                if (trans_bound == BoundExact) return value;
                if ((trans_bound & BoundLower) != 0 && value >= beta) return value;
                if ((trans_bound & BoundUpper) != 0 && value <= alpha) return value;
            }
        }
    }

    // 8. The height limit.
    if (height >= HeightMax - 1) return eval(board, alpha, beta, thread);

    // 9. Checkers.
    attack_t attack[1];
    attack_set(attack, board);
    const bool in_check = attack->checker_count != 0;
    const int me = board->side_to_move;

    int best_value = ValueUnknown;
    int best_move = NoMove;
    uint16 searched_moves[256];
    int searched = 0;
    uint16 new_pv[PvSize];

    const search_settings_t* s = &SearchSettings;

    if (s->null_move_mode != NullMoveNever && node_type != NodePV && depth >= 2) {
        // 10. Null move: give the opponent a free move; if a reduced search still fails
        //     high, so would a real move.
        const int r = s->null_move_reduction;
        bool try_null = !in_check && !value_is_mate(beta) && board->piece_count[me] >= 2;
        if (try_null && s->null_move_mode == NullMoveFailHigh && depth > r + 1) {
            try_null = eval(board, alpha, beta, thread) >= beta;
        }
        if (try_null) {
            undo_t undo[1];
            move_do_null(board, undo);
            int value = -search_full_node(board, -beta, -beta + 1, depth - r - 1, height + 1, new_pv, -node_type, false,
                                          thread);
            move_undo_null(board, undo);

            const int v = s->verification_reduction;
            const bool verify = s->verification_mode != VerificationNever && v < depth &&
                                (s->verification_mode == VerificationAlways || board->piece_count[me] <= 3);
            if (verify) {
                if (value >= beta) {
                    int move;
                    value =
                        search_full_verify(board, alpha, beta, depth - v, height, trans_move, new_pv, &move, thread);
                    if (value >= beta) {
                        best_value = value;
                        best_move = move;
                        pv_copy(pv, new_pv);
                        searched_moves[0] = uint16(move);
                        searched = move != NoMove ? 1 : 0;
                        goto cut_off;
                    }
                }
            } else if (value >= beta) {
                // Never a mate score from a pass.
                best_value = value > ValueEvalLimit ? ValueEvalLimit : value;
                best_move = NoMove;
                goto store;
            }
        }
    } else {
        // 11. Razoring: far below beta near the leaves, let the quiescence search decide.
        if (depth <= 3 && node_type != NodePV && eval(board, alpha, beta, thread) < beta - RazorMargin) {
            const int value = search_full_qs(board, alpha, beta, 0, height, pv, qs_limit_for(NodeCut), thread);
            if (value < beta) return value;
        }
    }

    // 12. Internal iterative deepening: a PV node without a table move finds one first.
    if (depth >= 3 && node_type == NodePV && trans_move == NoMove) {
        const int new_depth = depth / 2 < depth - 2 ? depth / 2 : depth - 2;
        int value = search_full_node(board, alpha, beta, new_depth, height, new_pv, NodePV, false, thread);
        if (value <= alpha) {
            value = search_full_node(board, -ValueCheckmate, beta, new_depth, height, new_pv, NodePV, false, thread);
        }
        trans_move = new_pv[0];
    }

    {
        // 13. The move iterator.
        sort_t sort[1];
        // The history and futility pruning below drop many quiet moves whatever their
        // legality: the legality test of a quiet move waits until the move needs it.
        sort_init_quiet_unscreened(sort, board, attack, height, trans_move, thread);
        const bool single_reply = in_check && sort->moves.count == 1;
        const int even_depth = depth + depth % 2;
        const bool l7 = node_type != NodePV && depth < 7;
        const bool l6 = node_type != NodePV && depth < 6;
        const int prune_score = (2 * s->history_threshold) / even_depth;
        int futility_value = ValueUnknown;
        bool futility_set = false;
        bool tactical_gate = true;

        // 14. Next move.
        int move;
        while ((move = sort_next(sort, thread)) != NoMove) {
            bool child_capture_extended = false;
            int new_depth = search_full_new_depth(depth, move, board, single_reply, node_type == NodePV,
                                                  capture_extended, &child_capture_extended);
            const bool extended = new_depth >= depth;

            // 15. Late-move history pruning: quiet moves that rarely cut, late at a shallow node.
            //     The late-move scheme prunes by move count instead.
            if (s->late_pruning) {
                if (node_type != NodePV && !in_check && depth <= LateMovePruningDepth &&
                    searched >= search_full_late_move_count(depth) && !extended && sort->filter == StageQuiet &&
                    !search_full_is_passer_push(move, board)) {
                    continue;
                }
            } else if (l7 && !in_check && searched >= depth + 1 && !extended && sort->move_score < prune_score &&
                       !search_full_is_passer_push(move, board)) {
                continue;
            }

            // 16. Futility pruning: a quiet move that cannot lift the score to alpha. Once the
            //     futility value is known, a move it drops without raising best_value changes
            //     nothing, legal or not; the first one's legality is known before the
            //     evaluation, whose window the moves searched in between could change.
            const bool futile_kind = s->futility_on && l6 && !extended && !in_check && !move_is_tactical(move, board) &&
                                     !search_full_is_passer_push(move, board);
            if (futile_kind && futility_set && futility_value <= alpha && futility_value <= best_value) continue;
            if (!sort_move_is_legal(sort, move)) continue;
            if (futile_kind) {
                if (!futility_set) {
                    const int margin =
                        depth == 1 ? s->futility_margin : s->extended_futility_margin + 100 * (depth % 2);
                    futility_value = margin + eval(board, alpha, beta, thread);
                    futility_set = true;
                }
                if (futility_value <= alpha) {
                    if (futility_value > best_value) {
                        best_value = futility_value;
                        pv_clear(pv);
                    }
                    continue;
                }
            }

            // 17. One-ply reduction of late moves. Tactical moves pass unreduced until the
            //     first quiet move gets here; the losing captures after the quiet moves may
            //     then be reduced too.
            bool reduced = false;
            int reduction = 0;
            if (s->late_reductions) {
                if (depth >= 3 && searched >= 3 && !in_check && !extended &&
                    (sort->filter == StageQuiet || sort->filter == StageBadCapture) &&
                    !search_full_is_passer_push(move, board) && !move_is_check(move, board)) {
                    reduction = search_full_reduction(node_type == NodePV, depth, searched);
                    if (sort->filter == StageQuiet) {
                        if (sort->move_score < s->late_history_threshold) {
                            reduction++;
                        } else if (sort->move_score >= 2 * s->late_history_threshold && reduction > 0) {
                            reduction--;
                        }
                    }
                    if (reduction > new_depth - 1) reduction = new_depth - 1;
                    if (reduction < 0) reduction = 0;
                }
            } else if (s->late_move_reduction && !in_check && searched >= 3 && !extended && depth >= 3 &&
                       !search_full_is_passer_push(move, board)) {
                bool reducible = true;
                if (tactical_gate) {
                    if (move_is_tactical(move, board)) {
                        reducible = false;
                    } else {
                        tactical_gate = false;
                    }
                }
                if (reducible && (node_type != NodePV || searched > 5)) {
                    new_depth--;
                    reduced = true;
                }
            }

            // 18. Search the move.
            undo_t undo[1];
            move_do(board, move, undo);
            if (new_depth > 0) trans_prefetch(Trans, board->position_key);
            int value;
            bool full_depth = true;  // reduction > 0 && value <= alpha: the reduced result stands
            if (reduction > 0) {
                // A reduced move is tried with a null window first; only one that beats
                // alpha earns the search at full depth (at PV nodes too).
                value = -search_full_node(board, -alpha - 1, -alpha, new_depth - reduction, height + 1, new_pv,
                                          node_type == NodePV ? NodeCut : -node_type, child_capture_extended, thread);
                full_depth = value > alpha;
            }
            if (full_depth && (node_type != NodePV || best_value == ValueUnknown)) {
                value = -search_full_node(board, -beta, -alpha, new_depth, height + 1, new_pv, -node_type,
                                          child_capture_extended, thread);
            } else if (full_depth) {
                value = -search_full_node(board, -alpha - 1, -alpha, new_depth, height + 1, new_pv, NodeCut,
                                          child_capture_extended, thread);
                if (value > alpha) {
                    value = -search_full_node(board, -beta, -alpha, new_depth, height + 1, new_pv, NodePV,
                                              child_capture_extended, thread);
                }
            }
            if (reduced && value >= beta) {
                value = -search_full_node(board, -beta, -alpha, new_depth + 1, height + 1, new_pv, -node_type,
                                          child_capture_extended, thread);
            }
            move_undo(board, move, undo);
            searched_moves[searched] = uint16(move);

            // 19. A better move.
            if (value > best_value) {
                best_value = value;
                pv_cat(pv, new_pv, move);
                if (value > alpha) {
                    best_move = move;
                    alpha = value;
                    if (value >= beta) {
                        searched++;
                        goto cut_off;
                    }
                }
            }
            searched++;
            if (node_type == NodeCut) node_type = NodeAll;
        }

        // 20. No legal move: checkmate or stalemate (nothing is stored).
        if (best_value == ValueUnknown) return in_check ? height - ValueCheckmate : ValueDrawn;
    }

cut_off:
    // 21. Killers and history.
    if (best_move != NoMove) {
        good_move(best_move, board, depth, height, thread);
        if (best_value >= beta && !move_is_tactical(best_move, board)) {
            ASSERT(searched > 0 && searched_moves[searched - 1] == best_move);
            for (int i = 0; i < searched - 1; i++) history_bad(searched_moves[i], board, thread);
            history_good(best_move, board, thread);
        }
    }

store:
    // 22. Table store.
    {
        int bound;
        if (best_value <= alpha0) {
            bound = BoundUpper;
        } else if (best_value >= beta) {
            bound = BoundLower;
        } else {
            bound = BoundExact;
        }
        trans_store(Trans, board->position_key, best_move, depth, bound, value_to_trans(best_value, height));
    }
    return best_value;
}
