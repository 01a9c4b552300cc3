// Position evaluation: the twelve steps from the cached material and pawn terms to the
// scaled, clamped score for the side to move.

#include "eval/eval.h"
#include "eval/eval_param.h"

#include "board/piece.h"

#include "board/value.h"
#include "eval/activity.h"
#include "eval/eval_cache.h"
#include "eval/eval_network.h"
#include "eval/king.h"
#include "eval/material.h"
#include "eval/network.h"
#include "eval/passer.h"
#include "eval/pattern.h"
#include "eval/pawn.h"
#include "eval/scale.h"
#include "system/option.h"

int PieceActivityWeight = 256;
int KingSafetyWeight = 256;
int PassedPawnWeight = 256;
bool LazyEvalOn = true;
int LazyEvalMargin = 200;
bool KingShieldRuleOn = false;
int KingSafetyMargin = 1700;

void eval_init() { eval_parameter(); }

void eval_parameter() {
    eval_cache_clear_all();  // whatever changed below, no cached entry of any kind survives it
    PieceActivityWeight = option_get_weight("Piece Activity");
    KingSafetyWeight = option_get_weight("King Safety");
    PassedPawnWeight = option_get_weight("Passed Pawns");
    LazyEvalOn = option_get_bool("Varn Lazy Eval");
    LazyEvalMargin = option_get_int_in_range("Varn Lazy Eval Margin");
    KingShieldRuleOn = option_get_bool("Varn King Safety");
    KingSafetyMargin = option_get_int_in_range("Varn King Safety Margin");
    network_parameter();

    // The table in use.
    EvalParam = option_get_bool("Varn Tuned Evaluation") ? EvalParamTuned : EvalParamDefault;
}

namespace {

// x weighted by one of the option weights on base 256. At the default weight, 256, the
// product is x itself and is skipped.
inline int weighted(int x, int weight) { return weight == 256 ? x : x * weight / 256; }

// The lazy exit's test of its estimate against the window.
inline bool lazy_exit_fires(int estimate, int alpha, int beta) {
    return estimate - LazyEvalMargin >= beta || estimate + LazyEvalMargin <= alpha;
}

// The evaluation; *known says what of it the cache may keep (EvalCacheValue,
// EvalCacheEstimate) and *estimate is the lazy exit's estimate when it was tested.
int eval_steps(const board_t* board, int alpha, int beta, int thread, eval_breakdown_t* out, int* known, int* estimate);

}  // namespace

int eval(board_t* board, int alpha, int beta, int thread) {
    const uint64 key = board->position_key;
    eval_cache_entry_t* entry = thread_cache_slot(&EvalCache, key, thread);
    const int cached = eval_cache_known(entry, key);
    const bool estimate_answers = (cached & EvalCacheEstimate) != 0 && lazy_exit_fires(entry->estimate, alpha, beta);
    // A hit skips the material and pawn caches too: their entries are functions of the
    // position and the settings (a new weight empties them), so which of them survive
    // changes no answer.
    if (estimate_answers) return entry->estimate;
    if ((cached & EvalCacheValue) != 0) return entry->value;
    int known = 0, estimate = 0;
    const int value = eval_steps(board, alpha, beta, thread, nullptr, &known, &estimate);
    eval_cache_store(entry, key, known, value, estimate);
    return value;
}

int eval_explain(const board_t* board, int alpha, int beta, int thread, eval_breakdown_t* out) {
    int known = 0, estimate = 0;
    return eval_steps(board, alpha, beta, thread, out, &known, &estimate);
}

namespace {

int eval_steps(const board_t* board, int alpha, int beta, int thread, eval_breakdown_t* out, int* known,
               int* estimate) {
    *known = EvalCacheValue;
    if (NetworkEvalOn) return eval_network(board, thread, out);
    // 1. Cached material and pawn terms on top of the board's piece-square sums.
    material_info_t mat;
    pawn_info_t pawn;
    material_get_info(&mat, board, thread);
    pawn_get_info(&pawn, board, thread);
    int opening = board->pst_opening + mat.opening + pawn.opening;
    int endgame = board->pst_endgame + mat.endgame + pawn.endgame;
    const int phase = mat.phase;
    int w[2] = {mat.scale[0], mat.scale[1]};
    if (out != nullptr) {
        *out = eval_breakdown_t();
        out->pst = {board->pst_opening, board->pst_endgame};
        out->material = {mat.opening, mat.endgame};
        out->pawns = {pawn.opening, pawn.endgame};
        out->phase = phase;
        out->material_scale[0] = mat.scale[0];
        out->material_scale[1] = mat.scale[1];
    }

    // 2. Early draw scaling; a dead draw for both sides ends here.
    eval_early_scale(board, &mat, &pawn, w);
    if (w[0] == 0 && w[1] == 0) {
        if (out != nullptr) {
            out->scale[0] = out->scale[1] = 0;
            out->total = {opening, endgame};
            out->early_draw = true;
            out->value = ValueDrawn;
        }
        return ValueDrawn;
    }

    // 3. Tempo for the side to move.
    const int tempo_opening = board->side_to_move == 0 ? EvalParam.tempo_opening : -EvalParam.tempo_opening;
    const int tempo_endgame = board->side_to_move == 0 ? EvalParam.tempo_endgame : -EvalParam.tempo_endgame;
    opening += tempo_opening;
    endgame += tempo_endgame;

    // 4. Trapped and blocked pieces.
    eval_term_t patterns = {0, 0};
    eval_patterns(board, &patterns);
    opening += patterns.opening;
    endgame += patterns.endgame;
    if (out != nullptr) {
        out->tempo = {tempo_opening, tempo_endgame};
        out->patterns = patterns;
        out->scale[0] = w[0];
        out->scale[1] = w[1];
    }

    // 5. Lazy exit: with pieces on both sides, a cheap total far outside the window
    //    cannot be brought back by the remaining terms often enough to pay for them.
    if (LazyEvalOn && board->piece_count[0] >= 4 && board->piece_count[1] >= 4) {
        int s = ((256 - phase) * opening + phase * endgame) / 256;
        if (board->side_to_move != 0) s = -s;
        *estimate = s;
        *known = EvalCacheValue | EvalCacheEstimate;
        if (lazy_exit_fires(s, alpha, beta)) {
            *known = EvalCacheEstimate;
            if (out != nullptr) {
                out->total = {opening, endgame};
                out->lazy_exit = true;
                out->value = s;
            }
            return s;
        }
    }

    // 6. Piece activity.
    int act_op[2], act_eg[2];
    king_attackers_t attackers[2];
    eval_activity(board, &mat, &pawn, act_op, act_eg, attackers);
    const int activity_opening = weighted(act_op[0] - act_op[1], PieceActivityWeight);
    const int activity_endgame = weighted(act_eg[0] - act_eg[1], PieceActivityWeight);

    // 7. King safety (opening only).
    int k[2];
    eval_king_safety(board, &mat, attackers, thread, k);
    const int king_opening = weighted(k[0] - k[1], KingSafetyWeight);

    // 8. Passed pawns.
    int po[2], pe[2];
    eval_passers(board, &pawn, po, pe);
    const int passed_opening = weighted(po[0] - po[1], PassedPawnWeight);
    const int passed_endgame = weighted(pe[0] - pe[1], PassedPawnWeight);

    // 9. Blend by phase.
    opening += activity_opening + king_opening + passed_opening;
    endgame += activity_endgame + passed_endgame;
    const int raw = (256 - phase) * opening + phase * endgame;
    int score = raw / 256;

    // 10. Late draw scaling (opposite-coloured bishops).
    eval_late_scale(board, &mat, w);

    // 11. Each side's scale limits only its own advantage. (A score of 0 stays 0 under any
    //     scale, and most positions keep the full scale of 16: no product then.)
    const int scale = score > 0 ? w[White] : w[Black];
    if (scale != 16) score = score * scale / 16;

    // 12. Clamp and turn to the side to move's view.
    if (score > ValueEvalLimit) score = ValueEvalLimit;
    if (score < -ValueEvalLimit) score = -ValueEvalLimit;
    if (board->side_to_move != 0) score = -score;

    if (out != nullptr) {
        out->activity = {activity_opening, activity_endgame};
        out->king_safety = {king_opening, 0};
        out->passed = {passed_opening, passed_endgame};
        out->total = {opening, endgame};
        out->scale[0] = w[0];
        out->scale[1] = w[1];
        out->value = score;
    }
    return score;
}

}  // namespace
