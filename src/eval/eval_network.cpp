// The network evaluation's steps: draw scales, the network, scale and clamp.

#include "eval/eval_network.h"

#include "board/value.h"
#include "eval/material.h"
#include "eval/network.h"
#include "eval/network_acc.h"
#include "eval/pawn.h"
#include "eval/scale.h"

namespace {

int clamp_eval(int score) {
    if (score > ValueEvalLimit) return ValueEvalLimit;
    if (score < -ValueEvalLimit) return -ValueEvalLimit;
    return score;
}

}  // namespace

int eval_network(const board_t* board, int thread, eval_breakdown_t* out) {
    if (out != nullptr) *out = eval_breakdown_t();
    if (!NetworkScaleOn) {
        const int score = clamp_eval(network_evaluate(board, thread));
        if (out != nullptr) out->value = score;
        return score;
    }

    // 1. The draw scales of the material entry and the early rules; a dead draw for both
    //    sides ends here, before the network is asked.
    material_info_t mat;
    pawn_info_t pawn;
    material_get_info(&mat, board, thread);
    pawn_get_info(&pawn, board, thread);
    int w[2] = {mat.scale[0], mat.scale[1]};
    eval_early_scale(board, &mat, &pawn, w);
    if (out != nullptr) {
        out->phase = mat.phase;
        out->material_scale[0] = mat.scale[0];
        out->material_scale[1] = mat.scale[1];
    }
    if (w[0] == 0 && w[1] == 0) {
        if (out != nullptr) out->early_draw = true;
        return ValueDrawn;
    }

    // 2. The network, White's point of view, scaled as the hand-written score is: each
    //    side's scale limits only its own advantage.
    int score = network_evaluate(board, thread);
    if (board->side_to_move != White) score = -score;
    eval_late_scale(board, &mat, w);
    const int scale = score > 0 ? w[White] : w[Black];
    if (scale != 16) score = int(sint64(score) * scale / 16);

    // 3. Clamp, back to the side to move.
    score = clamp_eval(score);
    if (board->side_to_move != White) score = -score;
    if (out != nullptr) {
        out->scale[0] = w[0];
        out->scale[1] = w[1];
        out->value = score;
    }
    return score;
}
