// A match: the schedule of games over the openings, games played K at a time, one
// output line per finished game, the PGN file and the summary.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "args.h"
#include "game.h"
#include "openings.h"
#include "sprt.h"

// Results and faults by engine (index 0: engine 1).
struct match_totals_t {
    int games = 0;
    int wins = 0, draws = 0, losses = 0;  // of engine 1
    int faults[2][5] = {};                // [engine][engine_fault_t]
    sprt_state_t sprt;                    // with --sprt: the pairs and the decision
    int unfinished = 0;                   // games cut off by a stop (not in games)
    int stop_signal = 0;                  // the signal that stopped the match, 0 if none
};

// The place in the openings' order and engine 1's colour of the 0-based game index: the
// places in turn, each played twice in a row, engine 1 White in the first game of the pair.
// The match takes the opening at place (place + --openings-start) mod count of its order.
void match_schedule(int index, int opening_count, int* opening, int* white_engine);

// Adds a finished game to the totals (an unfinished one only to the unfinished count).
void match_tally(match_totals_t* totals, const game_record_t& record);

// "illegal 0, crash 1, hang 0, time 0": the fault counts of an engine (0 or 1).
std::string match_faults_text(const match_totals_t& totals, int engine);

// The progress line after a finished game: "progress: 20 games, A: 8 wins, 6 draws,
// 6 losses, score 55.0%, elo +34.9 +/- 120.3 (95%); faults of A: illegal 0, crash 0, hang 0,
// time 0; faults of B: illegal 0, crash 1, hang 0, time 0".
std::string match_progress_line(const referee_config_t& config, const match_totals_t& totals);

// "game 3: A vs B: 1-0 {White mates} 57 plies".
std::string match_game_line(const game_record_t& record);

// With --sprt: adds a finished game to its pair (game index / 2; pair_half_points and
// pair_games hold engine 1's half-points and games of each pair so far) and, when the
// pair is complete and nothing is decided yet, counts it and decides. True when the
// decision fell with this game.
bool match_sprt_add(const sprt_config_t& config, match_totals_t* totals, int index, const game_record_t& record,
                    std::vector<int>* pair_half_points, std::vector<int>* pair_games);

// Plays every game of the match (with --sprt: until the test decides, the games already
// under way still finished and reported), writing the game lines to out as games end, the
// PGN (in game order) to pgn when it is not null and each game's positions (as games end)
// to positions when that is not null; every --progress games the progress line and under
// --sprt the test's line. A stop signal (process_signals_init) ends it early:
// no game starts after it, the games under way are reported unfinished, and the totals
// hold the finished games and the signal.
match_totals_t match_run(const referee_config_t& config, const std::vector<opening_t>& openings, FILE* out, FILE* pgn,
                         FILE* positions = nullptr);

// The summary: games, engine 1's wins, draws, losses and score, its Elo difference with
// the 95% margin, and the fault counts of each engine; under --sprt the test's line (its
// LLR and bounds) and the decision; after a stop, the line
// "stopped by SIGTERM: 2 unfinished games not counted".
void match_print_summary(const referee_config_t& config, const match_totals_t& totals, FILE* out);
