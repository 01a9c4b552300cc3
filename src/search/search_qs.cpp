// The quiescence search: stand pat, then captures and promotions (quiet checks in its
// first plies), all evasions in check, with delta pruning. No table access.

#include "board/attack.h"
#include "board/piece.h"
#include "board/square.h"
#include "board/value.h"
#include "eval/eval.h"
#include "eval/recog.h"
#include "moves/move.h"
#include "moves/move_check.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "moves/pv.h"
#include "search/search.h"
#include "search/search_full.h"
#include "search/sort.h"

namespace {

constexpr int CornerSquares[4] = {A1, H1, A8, H8};
constexpr int DeltaPromotion = 900;  // what a promotion adds at most, beyond the capture

// A lone king in a corner, not in check, whose every neighbouring square is off the board
// or attacked: the side to move has no move at all, whatever the evaluation says.
bool corner_stalemate(const board_t* board) {
    const int me = board->side_to_move;
    if (board->piece_count[me] != 1 || board->pawn_count[me] != 0) return false;
    const int king = king_square(board, me);
    bool corner = false;
    for (int square : CornerSquares) corner |= king == square;
    if (!corner) return false;

    const int opp = colour_opp(me);
    for (const int* inc = KingInc; *inc != 0; inc++) {
        const int to = king + *inc;
        const int piece = board->squares[to];
        if (piece == OffBoard || piece_is_colour(piece, me)) continue;  // blocked
        if (!is_attacked(board, to, opp)) return false;                 // an escape
    }
    return true;
}

// A move that may change the game too much to be pruned on material alone: checks, pawn
// moves to the seventh or eighth rank, queen captures, and captures of an enemy pawn on
// the mover's first two ranks (a pawn about to promote).
bool delta_exempt(int move, board_t* board) {
    const int me = board->side_to_move;
    const int from = move_from(move);
    const int to = move_to(move);
    if (piece_is_pawn(board->squares[from]) && square_rank_rel(to, me) >= Rank7) return true;
    const int victim = board->squares[to];
    if (piece_is_queen(victim)) return true;
    if (piece_is_pawn(victim) && square_rank_rel(to, me) <= Rank2) return true;
    return move_is_check(move, board);
}

}  // namespace

int search_full_qs(board_t* board, int alpha, int beta, int depth, int height, uint16 pv[], int check_limit,
                   int thread) {
    ASSERT(range_is_ok(alpha, beta));
    ASSERT(height_is_ok(height));

    // 1. Count the node (and poll).
    pv_clear(pv);
    search_full_count_node(height, thread);

    // 2. Draws.
    if (board_is_repetition(board) || recog_draw(board, thread)) return ValueDrawn;

    // 3. Mate-distance pruning.
    {
        int value;
        if (search_full_mate_distance(board, height, &alpha, &beta, &value)) return value;
    }

    // 4. Checkers.
    attack_t attack[1];
    attack_set(attack, board);
    const bool in_check = attack->checker_count != 0;

    // 5. The height limit.
    if (height >= HeightMax - 1) return eval(board, alpha, beta, thread);

    const search_settings_t* s = &SearchSettings;
    int best_value;
    int futility_base = 0;
    if (!in_check) {
        // 6. Stand pat: the side to move need not capture.
        if (corner_stalemate(board)) return ValueDrawn;
        const int value = eval(board, alpha, beta, thread);
        if (value > alpha) {
            if (value >= beta) return value;
            alpha = value;
        }
        best_value = value;
        if (s->delta_on) futility_base = value + s->delta_margin;
    } else {
        // 7. In check every evasion is tried; no stand pat.
        best_value = ValueUnknown;
    }

    // 8. The iterator; delta pruning only in null windows out of check.
    const int extension = in_check ? 1 : 0;
    sort_t sort[1];
    sort_init_qs(sort, board, attack, depth + extension >= check_limit);
    const int new_depth = depth + extension - 1;
    const bool delta = s->delta_on && !in_check && beta == alpha + 1;

    // 9. The moves.
    uint16 new_pv[PvSize];
    int move;
    while ((move = sort_next_qs_unscreened(sort)) != NoMove) {
        // Delta pruning drops a capture or promotion that cannot lift the score to alpha,
        // unless it is exempt. A dropped move counts only as a value for best_value, and
        // only if it passes the iterator's screen. The quiet checks of the last stage are
        // left alone: each legal one gives check, so each is exempt.
        bool pruned = false;
        int delta_value = 0;
        if (delta && sort->filter == StageCaptureQS) {
            delta_value = futility_base;
            if (move_is_en_passant(move)) {
                delta_value += ValuePawn;
            } else {
                delta_value += ValuePiece[board->squares[move_to(move)]];
            }
            if (move_is_promote(move)) delta_value += DeltaPromotion;
            pruned = delta_value <= alpha;
        }
        if (pruned && delta_value <= best_value) {
            // Dropped or not, such a move changes nothing unless it is exempt: the screen
            // (often an exchange) is paid only then. The exemptions (a check costs a test)
            // are asked only of a move that would go.
            if (!delta_exempt(move, board) || !sort_screen_qs(sort, move)) continue;
        } else {
            if (!sort_screen_qs(sort, move)) continue;
            if (pruned && !delta_exempt(move, board)) {
                best_value = delta_value;  // above best_value here
                pv_clear(pv);
                continue;
            }
        }

        undo_t undo[1];
        move_do(board, move, undo);
        const int value = -search_full_qs(board, -beta, -alpha, new_depth, height + 1, new_pv, check_limit, thread);
        move_undo(board, move, undo);

        if (value > best_value) {
            best_value = value;
            pv_cat(pv, new_pv, move);
            if (value > alpha) {
                if (value >= beta) return value;
                alpha = value;
            }
        }
    }

    // 10. In check with no legal evasion: mated.
    if (best_value == ValueUnknown) return height - ValueCheckmate;
    return best_value;
}
