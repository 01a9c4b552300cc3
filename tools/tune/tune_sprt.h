// The sequential test of a match in progress, from the referee's game lines: engine 1's
// wins, draws and losses, its score and Elo with the 95% margin, and the log-likelihood
// ratio of the trinomial GSPRT for elo1 against elo0 (logistic Elo), with the bounds of
// alpha = beta = 0.05: accept H1 at LLR >= ln(19), H0 at LLR <= -ln(19).
#pragma once

#include <string>

struct tune_sprt_t {
    int wins = 0, draws = 0, losses = 0;
    double score = 0.0, elo = 0.0, margin = 0.0, llr = 0.0;
};

// LLR = N (s1 - s0) (2 s - s0 - s1) / (2 var), s the mean score, var the per-game
// variance of the score, s0 and s1 the scores the two Elo bounds imply. 0 while the
// variance is 0.
double tune_sprt_llr(int wins, int draws, int losses, double elo0, double elo1);

// Counts engine 1's results in the referee's game lines ("game 7: A vs B: 1-0 {...}").
tune_sprt_t tune_sprt_of_lines(const std::string& text, const std::string& engine1, double elo0, double elo1);

// varn-tune sprt ELO0 ELO1 FILE NAME1
int tune_sprt_command(int argc, char* argv[]);
