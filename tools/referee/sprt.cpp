// The sequential test's arithmetic: scores of Elo differences, the log-likelihood ratio
// from pairs and from games, the bounds and the decision.

#include "sprt.h"

#include <cmath>
#include <cstdio>

namespace {

// Samples that were all the same carry no variance and the normal approximation has no
// answer for them: the ratio stays 0 (no decision) until the results differ.
double llr_of(double n, double mean, double variance, double elo0, double elo1) {
    // The variance test is negated so that a NaN variance also ends here, before the division
    // below.
    if (n <= 0.0 || !(variance > 1e-12)) return 0.0;
    const double s0 = sprt_score_of_elo(elo0);
    const double s1 = sprt_score_of_elo(elo1);
    // The sign depends on which side of the midpoint of s0 and s1 the mean lies. With elo0 0 and
    // elo1 20 the scores are 0.5 and about 0.5288, so a mean above about 0.5144 favours H1.
    return n * (s1 - s0) * (2.0 * mean - s0 - s1) / (2.0 * variance);
}

}  // namespace

double sprt_score_of_elo(double elo) { return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0)); }

// For [0 3 4 2 1], n is 10 and sum is 0.75 + 2 + 1.5 + 1 = 5.25, so the mean is 0.525 and the
// variance 0.055625.
double sprt_llr_pairs(const int pairs[5], double elo0, double elo1) {
    double n = 0.0, sum = 0.0;
    for (int k = 0; k < 5; k++) {
        n += pairs[k];
        // The divisor must stay a double: k / 4 in integers would turn every score below a full 2
        // points into 0.
        sum += pairs[k] * (k / 4.0);
    }
    if (n <= 0.0) return 0.0;
    const double mean = sum / n;
    double variance = 0.0;
    for (int k = 0; k < 5; k++) variance += pairs[k] * (k / 4.0 - mean) * (k / 4.0 - mean);
    variance /= n;
    return llr_of(n, mean, variance, elo0, elo1);
}

double sprt_llr_games(int wins, int draws, int losses, double elo0, double elo1) {
    // Converting wins first makes the whole sum floating point, so large counts cannot overflow an
    // int.
    const double n = double(wins) + draws + losses;
    if (n <= 0.0) return 0.0;
    const double mean = (wins + 0.5 * draws) / n;
    const double variance =
        (wins * (1.0 - mean) * (1.0 - mean) + draws * (0.5 - mean) * (0.5 - mean) + losses * mean * mean) / n;
    return llr_of(n, mean, variance, elo0, elo1);
}

// Both rates must lie strictly between 0 and 1, with a sum below 1 to keep lower under upper.
// Rates of 0.05 give about -2.94 and 2.94.
void sprt_bounds(double alpha, double beta, double* lower, double* upper) {
    *lower = std::log(beta / (1.0 - alpha));
    *upper = std::log((1.0 - beta) / alpha);
}

int sprt_decide(double llr, double lower, double upper) {
    if (llr >= upper) return SprtAcceptH1;
    if (llr <= lower) return SprtAcceptH0;
    return SprtContinue;
}

std::string sprt_line(const sprt_config_t& config, const sprt_state_t& state, int games) {
    double lower, upper;
    sprt_bounds(config.alpha, config.beta, &lower, &upper);
    const double llr = sprt_llr_pairs(state.pairs, config.elo0, config.elo1);
    const int pair_count = state.pairs[0] + state.pairs[1] + state.pairs[2] + state.pairs[3] + state.pairs[4];
    // The verdict comes from the stored decision, not from the ratio just computed, so the two can
    // differ if pairs are added after the decision.
    const char* result = state.decision == SprtAcceptH1   ? "H1 accepted"
                         : state.decision == SprtAcceptH0 ? "H0 accepted"
                                                          : "continue";
    char text[256];
    snprintf(text, sizeof(text), "sprt: %d games, %d pairs [%d %d %d %d %d]: LLR %.2f (%.2f, %.2f) elo0 %g elo1 %g: %s",
             games, pair_count, state.pairs[0], state.pairs[1], state.pairs[2], state.pairs[3], state.pairs[4], llr,
             lower, upper, config.elo0, config.elo1, result);
    return text;
}
