// The position evaluation with the network in place of the hand-written terms ("Varn
// Network Evaluation"): the network's score for the side to move, with the endgame draw
// scales of the material entry and the scale rules on top unless "Varn Network Draw
// Scaling" (hidden) is off, clamped to +-ValueEvalLimit. There is no lazy exit.
#pragma once

#include "board/board.h"
#include "eval/eval.h"

// What eval_steps returns with the network on; fills *out when it is not null (the
// value, the scales and the early draw; the hand-written terms stay 0).
int eval_network(const board_t* board, int thread, eval_breakdown_t* out);
