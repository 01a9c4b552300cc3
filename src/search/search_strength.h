// A weaker Varn for people ("UCI_LimitStrength" with "UCI_Elo"): a small node budget a
// move, several best lines searched at once, and a seeded random choice among those
// lines that favours the better ones and never plays one far below the best.
//
// The choice is a pure function of the lines and the seed, so the same seed, position
// and search give the same move: a test (or a player) can repeat a game.
#pragma once

#include "search/search.h"
#include "system/util.h"

// What one playing strength searches and how freely it chooses.
struct strength_t {
    sint64 nodes;     // node budget of a move (all threads together)
    int lines;        // best lines searched to choose among
    int temperature;  // centipawns: a line this much below the best is e times less likely
    int max_loss;     // centipawns: lines further below the best are never played
};

constexpr int StrengthEloMin = 1350;
constexpr int StrengthEloMax = 1850;

// The settings of a strength on the public rating scale (held to the range above).
strength_t strength_of_elo(int elo);
// The seed of one move's choice: the session's seed mixed with the position's key.
uint64 strength_seed(uint64 session_seed, uint64 position_key);
// The weakened engine's thinking time on a clock, in seconds from the start of its search:
// a share of the time the full-strength engine would plan for the move (its soft time),
// drawn from StrengthThinkShareMin .. StrengthThinkShareMax by the seed, and never beyond
// the hard time (which keeps "Move Overhead" and a part of the clock back).
constexpr double StrengthThinkShareMin = 0.3;
constexpr double StrengthThinkShareMax = 0.9;
double strength_think_time(double soft_time, double hard_time, uint64 seed);
// Index of the line to play among lines[0 .. count - 1] (count >= 1; line 0 is the best
// line found, each later line the best of the moves the earlier lines left).
int strength_choose(const search_line_t lines[], int count, const strength_t* strength, uint64 seed);
