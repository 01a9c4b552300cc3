// The sequential probability ratio test of a match: after every finished pair of games
// (one opening, colours swapped) the log-likelihood ratio of "engine 1 is elo1 stronger"
// against "engine 1 is elo0 stronger" is compared with the bounds set by the error rates
// alpha (accepting H1 when H0 holds) and beta (accepting H0 when H1 holds); the match
// stops once either bound is crossed.
//
// Elo here is logistic Elo: a difference e means an expected score of 1 / (1 + 10^(-e/400)).
// The ratio is the generalized SPRT in its normal approximation: with N samples of mean
// m and variance v, and s0, s1 the scores of elo0 and elo1,
//     LLR = N (s1 - s0) (2 m - s0 - s1) / (2 v).
// sprt_llr_pairs takes the samples as game pairs (the pentanomial model: a pair scores
// 0, 1/2, 1, 3/2 or 2 points, counted as the mean per game of the pair), which keeps the
// correlation of two games from one opening out of the variance; sprt_llr_games takes
// single games (the trinomial model: 1, 1/2, 0). Samples without variance (all results
// alike) give 0.
#pragma once

#include <string>

struct sprt_config_t {
    bool on = false;
    double elo0 = 0.0;
    double elo1 = 0.0;
    double alpha = 0.05;
    double beta = 0.05;
};

constexpr int SprtContinue = 0;
constexpr int SprtAcceptH0 = -1;
constexpr int SprtAcceptH1 = +1;

// Expected score of the logistic Elo difference.
double sprt_score_of_elo(double elo);

// The log-likelihood ratio from game pairs: pairs[k] pairs scored k/2 points (k 0..4).
double sprt_llr_pairs(const int pairs[5], double elo0, double elo1);
// The same from single games.
double sprt_llr_games(int wins, int draws, int losses, double elo0, double elo1);

// The bounds: lower = ln(beta / (1 - alpha)), upper = ln((1 - beta) / alpha).
void sprt_bounds(double alpha, double beta, double* lower, double* upper);
// SprtAcceptH1 at or above the upper bound, SprtAcceptH0 at or below the lower one.
int sprt_decide(double llr, double lower, double upper);

// The running state of a match's test: pair scores by the 0-based game index.
struct sprt_state_t {
    int pairs[5] = {};
    int decision = SprtContinue;
    int decided_at_games = 0;  // games finished when the decision fell
};

// "sprt: 20 games, 10 pairs [0 3 4 2 1]: LLR 0.31 (-2.94, 2.94) elo0 0 elo1 20: continue"
std::string sprt_line(const sprt_config_t& config, const sprt_state_t& state, int games);
