// The weakened search's budget and its choice among the best lines.

#include "search/search_strength.h"

#include <cmath>

#include "board/value.h"
#include "moves/move.h"

namespace {

// Anchor strengths: the budget grows geometrically with the rating, the freedom of choice
// shrinks; between two anchors the node budget is interpolated on a log scale and the
// margins linearly.
struct strength_anchor_t {
    int elo;
    double nodes;
    int temperature;
    int max_loss;
};

constexpr strength_anchor_t Anchors[] = {
    {1350, 3100.0, 39, 113}, {1475, 5460.0, 31, 94},  {1600, 10300.0, 25, 76},
    {1725, 20400.0, 20, 60}, {1850, 40600.0, 15, 45},
};
constexpr int AnchorCount = int(sizeof(Anchors) / sizeof(Anchors[0]));
constexpr int StrengthLines = 4;
// Mate scores count as this many centipawns when lines are compared: a line that still
// wins heavily may replace a mate, a line that gets mated never replaces a sound one.
constexpr int MateAsCentipawns = 2000;

int clamp_value(int value) {
    if (value > MateAsCentipawns) return MateAsCentipawns;
    if (value < -MateAsCentipawns) return -MateAsCentipawns;
    return value;
}

// splitmix64: a well-mixed 64-bit step, so that nearby seeds give unrelated choices.
uint64 mix64(uint64 x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

strength_t strength_of_elo(int elo) {
    if (elo < StrengthEloMin) elo = StrengthEloMin;
    if (elo > StrengthEloMax) elo = StrengthEloMax;
    int i = 0;
    while (i < AnchorCount - 2 && elo > Anchors[i + 1].elo) i++;
    const strength_anchor_t& a = Anchors[i];
    const strength_anchor_t& b = Anchors[i + 1];
    const double t = double(elo - a.elo) / double(b.elo - a.elo);

    strength_t strength;
    strength.nodes = sint64(std::exp(std::log(a.nodes) + t * (std::log(b.nodes) - std::log(a.nodes))) + 0.5);
    strength.lines = StrengthLines;
    strength.temperature = int(a.temperature + t * (b.temperature - a.temperature) + 0.5);
    strength.max_loss = int(a.max_loss + t * (b.max_loss - a.max_loss) + 0.5);
    return strength;
}

uint64 strength_seed(uint64 session_seed, uint64 position_key) { return mix64(mix64(session_seed) ^ position_key); }

double strength_think_time(double soft_time, double hard_time, uint64 seed) {
    // A draw of its own, apart from the one that chooses the line (mixed once more).
    const double u = double(mix64(seed ^ 0x5851F42D4C957F2Dull) >> 11) / double(uint64(1) << 53);
    const double share = StrengthThinkShareMin + (StrengthThinkShareMax - StrengthThinkShareMin) * u;
    double time = share * soft_time;
    if (time > hard_time) time = hard_time;
    return time > 0.0 ? time : 0.0;
}

int strength_choose(const search_line_t lines[], int count, const strength_t* strength, uint64 seed) {
    ASSERT(count >= 1);
    int best = clamp_value(lines[0].value);
    for (int i = 1; i < count; i++) {
        if (lines[i].move != NoMove && clamp_value(lines[i].value) > best) best = clamp_value(lines[i].value);
    }

    // Weights exp(-loss / temperature) over the lines within the loss margin.
    double weights[MultiPVMax];
    double total = 0.0;
    const double temperature = strength->temperature > 0 ? double(strength->temperature) : 1.0;
    for (int i = 0; i < count; i++) {
        weights[i] = 0.0;
        if (lines[i].move == NoMove) continue;
        const int loss = best - clamp_value(lines[i].value);
        if (loss > strength->max_loss) continue;
        weights[i] = std::exp(-double(loss) / temperature);
        total += weights[i];
    }
    if (total <= 0.0) return 0;

    // 53 random bits as a fraction of the total weight.
    const double r = double(mix64(seed) >> 11) * (1.0 / 9007199254740992.0) * total;
    double sum = 0.0;
    int last = 0;
    for (int i = 0; i < count; i++) {
        if (weights[i] <= 0.0) continue;
        sum += weights[i];
        last = i;
        if (r < sum) return i;
    }
    return last;
}
