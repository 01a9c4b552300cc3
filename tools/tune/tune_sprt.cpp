// The trinomial GSPRT over a referee's game lines.

#include "tune_sprt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tune.h"

namespace {

// Turns a referee's game log into a sequential test verdict. The command reads the whole file, the
// line parser tallies results for engine 1 and derives score, Elo and margin, and the tally then
// goes through the likelihood formula. The two helpers here are inverses, mapping Elo to expected
// score and back.
double expected_score(double elo) { return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0)); }

double elo_of(double score) { return -400.0 * std::log10(1.0 / score - 1.0); }

}  // namespace

double tune_sprt_llr(int wins, int draws, int losses, double elo0, double elo1) {
    const double n = double(wins + draws + losses);
    if (n == 0.0) return 0.0;
    const double w = wins / n, d = draws / n;
    const double s = w + d / 2.0;
    // Mean of the squared score minus the squared mean. With 30 wins, 40 draws and 30 losses: 0.3
    // + 0.1 - 0.25 = 0.15.
    const double var = w + d / 4.0 - s * s;
    // All games ending alike give zero variance, which would divide by zero below.
    if (var <= 0.0) return 0.0;
    const double s0 = expected_score(elo0), s1 = expected_score(elo1);
    return n * (s1 - s0) * (2.0 * s - s0 - s1) / (2.0 * var);
}

tune_sprt_t tune_sprt_of_lines(const std::string& text, const std::string& engine1, double elo0, double elo1) {
    tune_sprt_t t;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "game ") != 0) continue;
        const size_t colon = line.find(": ");
        const size_t vs = line.find(" vs ", colon);
        // A failed first search makes the second fail too, so both are tested before any substr.
        if (colon == std::string::npos || vs == std::string::npos) continue;
        const std::string white = line.substr(colon + 2, vs - colon - 2);
        const size_t result_at = line.find(": ", vs);
        if (result_at == std::string::npos) continue;
        const std::string result = line.substr(result_at + 2, line.find(' ', result_at + 2) - result_at - 2);
        const bool engine1_white = white == engine1;
        // White's name alone decides engine 1's colour. Equal truth values mean a win: 1-0 as
        // White, or 0-1 as Black.
        if (result == "1/2-1/2") {
            t.draws++;
        } else if ((result == "1-0") == engine1_white) {
            t.wins++;
        } else {
            t.losses++;
        }
    }
    const int n = t.wins + t.draws + t.losses;
    if (n > 0) {
        const double w = double(t.wins) / n, d = double(t.draws) / n, l = double(t.losses) / n;
        t.score = w + d / 2.0;
        // Standard error of the mean score, hence the division by n inside the root.
        const double sigma = std::sqrt(
            (w * (1 - t.score) * (1 - t.score) + d * (0.5 - t.score) * (0.5 - t.score) + l * t.score * t.score) / n);
        // A score of 0 or 1 has no finite Elo, so elo keeps its 0.
        if (t.score > 0.0 && t.score < 1.0) t.elo = elo_of(t.score);
        const double hi = t.score + 1.96 * sigma, lo = t.score - 1.96 * sigma;
        // Half the interval's width in Elo. Three wins and a loss score 0.75 with sigma about
        // 0.217, so hi passes 1 and the margin is infinite.
        t.margin = hi < 1.0 && lo > 0.0 ? (elo_of(hi) - elo_of(lo)) / 2.0 : INFINITY;
    }
    t.llr = tune_sprt_llr(t.wins, t.draws, t.losses, elo0, elo1);
    return t;
}

int tune_sprt_command(int argc, char* argv[]) {
    if (argc != 4) return tune_usage_error("sprt needs ELO0 ELO1 FILE NAME1");
    const double elo0 = atof(argv[0]), elo1 = atof(argv[1]);
    std::ifstream in(argv[2]);
    if (!in) return tune_usage_error((std::string("cannot read ") + argv[2]).c_str());
    std::stringstream text;
    text << in.rdbuf();
    const tune_sprt_t t = tune_sprt_of_lines(text.str(), argv[3], elo0, elo1);
    // ln(0.95 / 0.05), about 2.94.
    const double bound = std::log(19.0);
    printf("%d games: %d wins, %d draws, %d losses, score %.1f%%, elo %+.1f +/- %.1f\n", t.wins + t.draws + t.losses,
           t.wins, t.draws, t.losses, 100.0 * t.score, t.elo, t.margin);
    printf("LLR %.2f (%.2f, %.2f) for elo0 %g elo1 %g: %s\n", t.llr, -bound, bound, elo0, elo1,
           t.llr >= bound    ? "H1 accepted"
           : t.llr <= -bound ? "H0 accepted"
                             : "continue");
    return 0;
}
