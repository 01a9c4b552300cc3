// Position evaluation: a tapered score (opening and endgame parts blended by the
// material phase) of piece-square sums, material, pawn structure, tempo, trapped-piece
// patterns, piece activity, king safety and passed pawns, scaled toward a draw by the
// endgame rules, in centipawns for the side to move.
//
// Invariants and hazards:
// - `eval` allocates nothing and leaves the board unchanged; it touches only the
//   caches of its own `thread`, so threads evaluate in parallel without locks.
// - `eval` answers from the cache of evaluations (eval_cache.h) when it holds the
//   position, with exactly what the evaluation would return for the window;
//   `eval_explain` always evaluates.
// - The weights and tables below are written by eval_init / eval_parameter between
//   searches only; during a search they are read-only.
// - The result lies within +-ValueEvalLimit, except when the lazy exit fires: that
//   estimate is returned unscaled and unclamped.
// - With "Varn Network Evaluation" on, the network's score takes the place of the
//   hand-written terms (eval_network.h): no lazy exit then, the draw scales on top. The
//   cache of evaluations never mixes the two: every setoption line empties it.
#pragma once

#include "board/board.h"

extern int PieceActivityWeight;  // "Piece Activity", base 256
extern int KingSafetyWeight;     // "King Safety", base 256
extern int PassedPawnWeight;     // "Passed Pawns", base 256
extern bool LazyEvalOn;          // "Varn Lazy Eval"
extern int LazyEvalMargin;       // "Varn Lazy Eval Margin", centipawns
extern bool KingShieldRuleOn;    // "Varn King Safety"
extern int KingSafetyMargin;     // "Varn King Safety Margin": read, used by no term

// Attack units of a piece bearing on the enemy king's area, by PieceOrder (pawn, knight,
// bishop, rook, queen, king): minor 1, rook 2, queen 4.
inline constexpr int KingAttackUnit[6] = {0, 1, 1, 2, 4, 0};

// One term as the evaluation adds it: White minus Black, opening and endgame.
struct eval_term_t {
    int opening;
    int endgame;
};

// What each step of `eval` contributed, filled only when asked for (the developer
// tool); every field is written by the evaluation's own steps.
struct eval_breakdown_t {
    eval_term_t pst;
    eval_term_t material;
    eval_term_t pawns;
    eval_term_t tempo;
    eval_term_t patterns;
    eval_term_t activity;     // weighted by PieceActivityWeight
    eval_term_t king_safety;  // opening only, weighted by KingSafetyWeight
    eval_term_t passed;       // weighted by PassedPawnWeight
    eval_term_t total;        // the two sums that are blended
    int phase;
    int material_scale[2];  // the scales of the material entry
    int scale[2];           // the working scales after every rule that ran
    bool early_draw;        // both scales 0 after the early rules: returned 0
    bool lazy_exit;         // the lazy exit returned its estimate
    int value;              // what eval returned
};

void eval_init();
// Reads the weights and settings from the options and empties every per-thread cache of
// the evaluation (eval_cache_clear_all), whatever changed.
void eval_parameter();

int eval(board_t* board, int alpha, int beta, int thread);

// The same evaluation, also filling *breakdown (nullptr gives plain `eval`).
int eval_explain(const board_t* board, int alpha, int beta, int thread, eval_breakdown_t* breakdown);
