// Match statistics: score, Elo difference and its 95% error margin.
#pragma once

#include <string>

struct elo_estimate_t {
    int games = 0;
    double score = 0.0;   // mean points per game, 0 .. 1
    double elo = 0.0;     // Elo difference implied by the score (infinite at 0 or 1)
    double margin = 0.0;  // half the width of the 95% interval, in Elo (may be infinite)
};

// Elo difference of a player with these wins, draws and losses, and its 95% margin.
elo_estimate_t elo_estimate(int wins, int draws, int losses);

// Elo difference of a mean score by the logistic model: -400 log10(1/score - 1).
double elo_from_score(double score);

// "+12.3 +/- 45.6", with "inf" where a value is infinite and "n/a" for no games.
std::string elo_text(const elo_estimate_t& estimate);
