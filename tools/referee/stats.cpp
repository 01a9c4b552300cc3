// Elo from a match result.
//
// Each game scores x = 1, 1/2 or 0 for the player. Over N = W + D + L games the mean is
// mu = (W + D/2) / N; the per-game variance of the trinomial score is
//     sigma^2 = (W (1 - mu)^2 + D (1/2 - mu)^2 + L (0 - mu)^2) / N,
// and the standard error of the mean is sigma / sqrt(N). The 95% interval of the mean
// is mu +- 1.95996 sigma / sqrt(N). The logistic model turns a mean score into an
// Elo difference, elo(mu) = -400 log10(1/mu - 1); the reported margin is half the
// width of the interval mapped through it, (elo(mu + d) - elo(mu - d)) / 2, which is
// infinite once either end leaves (0, 1).

#include "stats.h"

#include <cmath>
#include <cstdio>
#include <limits>

double elo_from_score(double score) {
    if (score <= 0.0) return -std::numeric_limits<double>::infinity();
    if (score >= 1.0) return std::numeric_limits<double>::infinity();
    return -400.0 * std::log10(1.0 / score - 1.0);
}

elo_estimate_t elo_estimate(int wins, int draws, int losses) {
    elo_estimate_t estimate;
    int n = wins + draws + losses;
    estimate.games = n;
    if (n == 0) return estimate;
    double mu = (wins + 0.5 * draws) / n;
    double variance = (wins * (1.0 - mu) * (1.0 - mu) + draws * (0.5 - mu) * (0.5 - mu) + losses * mu * mu) / n;
    double delta = 1.959963984540054 * std::sqrt(variance / n);
    estimate.score = mu;
    estimate.elo = elo_from_score(mu);
    estimate.margin = (elo_from_score(mu + delta) - elo_from_score(mu - delta)) / 2.0;
    return estimate;
}

// Signed value with one decimal, or "inf".
static std::string signed_text(double value) {
    if (std::isinf(value)) return value > 0 ? "+inf" : "-inf";
    char text[32];
    snprintf(text, sizeof(text), "%+.1f", value == 0.0 ? 0.0 : value);  // no "-0.0"
    return text;
}

std::string elo_text(const elo_estimate_t& estimate) {
    if (estimate.games == 0) return "n/a";
    std::string margin;
    if (std::isinf(estimate.margin) || std::isnan(estimate.margin)) {
        margin = "inf";
    } else {
        char text[32];
        snprintf(text, sizeof(text), "%.1f", estimate.margin);
        margin = text;
    }
    return signed_text(estimate.elo) + " +/- " + margin;
}
