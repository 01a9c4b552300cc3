// Ending self-play games early from the scores the engine reports, so that no time goes
// on positions whose result is already clear:
//   - a win once the scores have agreed for WinPlies consecutive plies that one side wins
//     by at least WinCp (mate scores count as beyond any threshold): the side to move
//     at or above +WinCp and its opponent, the ply before, at or below -WinCp, and so on;
//   - a draw once DrawPlies consecutive plies, all searched at game ply DrawFromPly or
//     later, scored within +-DrawCp;
//   - a draw once the game reaches MaxPlies plies.
// A search that reported no score breaks every run. The rules of chess themselves (mate,
// stalemate, dead material, fifty moves, repetition) are the referee library's.
#pragma once

struct adjudication_rules_t {
    int win_cp = 1000;
    int win_plies = 4;
    int draw_cp = 10;
    int draw_plies = 10;
    int draw_from_ply = 80;
    int max_plies = 400;
};

// The runs of scores so far; zero at the start of a game.
struct adjudication_t {
    int white_ahead = 0;  // consecutive plies scored at or beyond win_cp for White
    int black_ahead = 0;  // the same for Black
    int level = 0;        // consecutive plies within +-draw_cp, from draw_from_ply on
};

// AdjudgedLength: the draw at max_plies.
enum adjudged_t { AdjudgedNone, AdjudgedWhiteWins, AdjudgedBlackWins, AdjudgedDraw, AdjudgedLength };

// Takes the search of the position at game ply `ply` (before its move), its score from
// White's point of view (mates as +-30000 or beyond the threshold anyway), and tells
// whether the game is decided once that move is played (the game then has ply + 1 plies).
adjudged_t adjudicate_ply(adjudication_t* state, const adjudication_rules_t& rules, int ply, bool has_score,
                          int score_white);

// "White wins by adjudication", ... ("" for AdjudgedNone).
const char* adjudicate_reason(adjudged_t adjudged);
