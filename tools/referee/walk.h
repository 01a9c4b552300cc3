// The opening lines varn-openings makes, one candidate at a time:
//   - an engine walk: from the start position, for a given number of plies, the engine is
//     asked for several best lines (MultiPV) at a small node count and one of the moves
//     whose score is within a window of the best is drawn, a move further behind the best
//     less often, so that the lines look like real openings and still differ;
//   - a random line: a few uniformly random legal moves.
// Every candidate is then scored by a longer search of its final position and kept only
// when that score is near level. The same seed and candidate number give the same line
// (the engine's table and histories are cleared before each walk and each check, so an
// engine on one thread at a node count searches the same tree whatever came before).
// Hazard: an engine that is not deterministic at a node count (several threads, a clock
// limit) gives other lines on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rng.h"
#include "rules.h"
#include "uci.h"

// How the walks are made and the candidates checked.
struct walk_settings_t {
    int walk_plies_min = 8, walk_plies_max = 14;     // plies of an engine walk
    int multipv_min = 4, multipv_max = 6;            // MultiPV asked for at each ply
    int walk_nodes = 30000;                          // node count of a walk's search
    int window_cp = 40;                              // a move within this of the best may be drawn
    double halving_cp = 20.0;                        // its weight halves every this many centipawns behind
    int random_plies_min = 4, random_plies_max = 6;  // plies of a random line
    int check_nodes = 500000;                        // node count of the search that scores a candidate
    int keep_walk_cp = 60;                           // a walk is kept when |score| is at most this
    int keep_random_cp = 80;                         // a random line likewise
    double wait_seconds = 120.0;                     // an engine silent this long after "go" has hung
};

enum walk_kind_t { WalkEngine, WalkRandom };

// A candidate line and its verdict.
struct walk_line_t {
    walk_kind_t kind = WalkEngine;
    std::vector<std::string> moves;  // coordinate moves from the start position
    std::string key;                 // the final position: FEN placement, side, castling, en passant
    bool scored = false;             // the check search answered
    int score = 0;                   // the check's score for the side to move, centipawns
    int white_score = 0;             // the same from White's side
    bool kept = false;               // scored and near level by its kind's limit
};

// The weight of a move behind_cp centipawns below the best line: 2^(-behind / halving)
// within the window, 0 outside it (and for a negative behind, which is the best itself: 1).
double walk_weight(int behind_cp, int window_cp, double halving_cp);

// The index of the line drawn among the engine's lines by their weights (lines without a
// move are passed over); -1 when there is none.
int walk_choose(const std::vector<uci_pv_line_t>& lines, int window_cp, double halving_cp, rng_t* rng);

// The generator of candidate `index` of a kind for a seed: every candidate draws its own
// numbers, so candidates can be made in any order and on any number of engines.
rng_t walk_rng(uint64_t seed, walk_kind_t kind, int index);

// Plays `plies` uniformly random legal moves on the position, appending their texts;
// false when the game ends on the way (mate, stalemate, a draw by the rules).
bool walk_random_moves(referee_position_t* position, int plies, rng_t* rng, std::vector<std::string>* moves);

// The key of a position for telling lines apart: the first four fields of its FEN.
std::string walk_position_key(const referee_position_t* position);

// Makes and checks candidate `index` of the kind with the engine (started and set up by
// the caller). False when the engine failed (crashed, hung or was stopped): the line is
// then unusable and the engine should be started again.
bool walk_make(child_t* engine, const walk_settings_t& settings, uint64_t seed, walk_kind_t kind, int index,
               walk_line_t* line);

// "position startpos moves ..." for the moves.
std::string walk_position_line(const std::vector<std::string>& moves);
