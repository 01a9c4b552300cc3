// Score-based ends of self-play games.

#include "adjudicate.h"

// Keeps three running counts of agreeing scores in the caller's state and turns them into a
// verdict after each searched ply, so one state has to follow one game in ply order. A ply that
// misses a condition sets that count back to 0, and a ply without a score resets all three.
adjudged_t adjudicate_ply(adjudication_t* state, const adjudication_rules_t& rules, int ply, bool has_score,
                          int score_white) {
    const bool white_ahead = has_score && score_white >= rules.win_cp;
    const bool black_ahead = has_score && score_white <= -rules.win_cp;
    const bool level =
        has_score && ply >= rules.draw_from_ply && score_white <= rules.draw_cp && score_white >= -rules.draw_cp;
    state->white_ahead = white_ahead ? state->white_ahead + 1 : 0;
    state->black_ahead = black_ahead ? state->black_ahead + 1 : 0;
    state->level = level ? state->level + 1 : 0;
    if (state->white_ahead >= rules.win_plies) return AdjudgedWhiteWins;
    if (state->black_ahead >= rules.win_plies) return AdjudgedBlackWins;
    if (state->level >= rules.draw_plies) return AdjudgedDraw;
    // Plies count from 0: with max_plies at 400, the search at ply 399 ends the game.
    if (ply + 1 >= rules.max_plies) return AdjudgedLength;
    return AdjudgedNone;
}

const char* adjudicate_reason(adjudged_t adjudged) {
    switch (adjudged) {
    case AdjudgedWhiteWins: return "White wins by adjudication";
    case AdjudgedBlackWins: return "Black wins by adjudication";
    case AdjudgedDraw: return "draw by adjudication";
    case AdjudgedLength: return "draw at the maximum length";
    case AdjudgedNone: break;
    }
    return "";
}
