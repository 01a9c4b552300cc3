// The weakened engine's settings and its choice among the best lines: budgets grow with
// the rating, the choice never takes a line beyond the loss margin (nor a mated line while
// a sound one exists), favours better lines, and depends on the seed alone; its thinking time
// on a clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/value.h"
#include "moves/move.h"
#include "search/search.h"
#include "search/search_strength.h"

namespace {

// Lines with moves 1, 2, 3, ... and the given values.
std::vector<search_line_t> lines_of(const std::vector<int>& values) {
    std::vector<search_line_t> lines(values.size());
    for (size_t i = 0; i < values.size(); i++) {
        lines[i].move = int(i) + 100;
        lines[i].value = values[i];
        lines[i].bound = 0;
        lines[i].depth = 3;
        lines[i].pv[0] = NoMove;
    }
    return lines;
}

strength_t strength(int temperature, int max_loss) {
    strength_t s;
    s.nodes = 1000;
    s.lines = 4;
    s.temperature = temperature;
    s.max_loss = max_loss;
    return s;
}

}  // namespace

TEST(SearchStrength, BudgetsGrowWithTheRatingAndStayInRange) {
    strength_t last = strength_of_elo(StrengthEloMin);
    EXPECT_EQ(strength_of_elo(0).nodes, last.nodes) << "ratings below the range are its lowest";
    EXPECT_EQ(strength_of_elo(-100000).nodes, last.nodes);
    for (int elo = StrengthEloMin + 25; elo <= StrengthEloMax; elo += 25) {
        const strength_t s = strength_of_elo(elo);
        EXPECT_GT(s.nodes, last.nodes) << elo;
        EXPECT_LE(s.temperature, last.temperature) << elo;
        EXPECT_LE(s.max_loss, last.max_loss) << elo;
        EXPECT_GE(s.lines, 2) << elo;
        EXPECT_LE(s.lines, MultiPVMax) << elo;
        last = s;
    }
    EXPECT_EQ(strength_of_elo(100000).nodes, last.nodes) << "ratings above the range are its highest";
}

// Which lines may be played: a table of line values, margins and the indices allowed.
TEST(SearchStrength, ChoiceStaysWithinTheLossMargin) {
    const int mate_in_2 = ValueCheckmate - 3;
    const int mated_in_2 = -ValueCheckmate + 4;
    const struct {
        std::vector<int> values;
        int temperature, max_loss;
        std::vector<int> allowed;
    } cases[] = {
        {{30}, 50, 100, {0}},
        {{30, 20, -80, -500}, 50, 100, {0, 1}},
        {{30, 20, -70, -500}, 50, 100, {0, 1, 2}},
        {{0, 0, 0, 0}, 50, 0, {0, 1, 2, 3}},
        {{100, 99, 98}, 0, 0, {0}},  // no freedom at all: the best line only
        {{mate_in_2, 150, 100}, 50, 100, {0}},
        {{mate_in_2, mate_in_2 - 2, 100}, 50, 100, {0, 1}},
        {{-20, mated_in_2, mated_in_2}, 500, 1000, {0}},
        {{mated_in_2, mated_in_2 + 2}, 50, 100, {0, 1}},  // every line is lost: any of them
        // A later line may score above an earlier one: the margin counts from the best.
        {{10, 200, 150, 20}, 50, 60, {1, 2}},
    };
    for (const auto& c : cases) {
        const std::vector<search_line_t> lines = lines_of(c.values);
        const strength_t s = strength(c.temperature, c.max_loss);
        std::map<int, int> seen;
        for (uint64 seed = 1; seed <= 400; seed++) seen[strength_choose(lines.data(), int(lines.size()), &s, seed)]++;
        for (const auto& [index, count] : seen) {
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), index), c.allowed.end())
                << "line " << index << " chosen " << count << " times; values[0] = " << c.values[0];
        }
        EXPECT_EQ(seen.size(), c.allowed.size()) << "some allowed line is never chosen; values[0] = " << c.values[0];
    }
}

// Better lines are chosen more often, about as exp(-loss / temperature) says.
TEST(SearchStrength, BetterLinesAreChosenMoreOften) {
    const std::vector<search_line_t> lines = lines_of({50, 20, 20, -10});
    const strength_t s = strength(30, 100);
    int count[4] = {0, 0, 0, 0};
    const int draws = 20000;
    for (uint64 seed = 0; seed < uint64(draws); seed++) count[strength_choose(lines.data(), 4, &s, seed * 7919)]++;
    // Weights 1, e^-1, e^-1, e^-2 (sum 1.871): shares 0.534, 0.197, 0.197, 0.072.
    EXPECT_NEAR(count[0] / double(draws), 0.534, 0.02);
    EXPECT_NEAR(count[1] / double(draws), 0.197, 0.02);
    EXPECT_NEAR(count[2] / double(draws), 0.197, 0.02);
    EXPECT_NEAR(count[3] / double(draws), 0.072, 0.015);
}

// The choice is a function of the seed: the same seed the same line, and the position's
// key changes the seed of a move.
TEST(SearchStrength, ChoiceDependsOnTheSeedAlone) {
    const std::vector<search_line_t> lines = lines_of({0, 0, 0, 0});
    const strength_t s = strength(50, 100);
    int differ = 0;
    for (uint64 seed = 1; seed <= 200; seed++) {
        const int first = strength_choose(lines.data(), 4, &s, seed);
        EXPECT_EQ(strength_choose(lines.data(), 4, &s, seed), first);
        EXPECT_EQ(strength_seed(seed, 0x1234), strength_seed(seed, 0x1234));
        if (strength_seed(seed, 0x1234) != strength_seed(seed, 0x1235)) differ++;
    }
    EXPECT_EQ(differ, 200);
    EXPECT_NE(strength_seed(1, 0x1234), strength_seed(2, 0x1234));
}

// The weakened engine's thinking time on a clock: a share of the time planned for the
// move between the two bounds, never beyond the hard limit, repeatable for a seed and
// spread over the range from one seed to the next.
TEST(SearchStrength, ThinkingTimeIsAShareOfThePlannedTimeWithinTheHardLimit) {
    const struct {
        double soft, hard;
    } cases[] = {{1.0, 5.0}, {1.87, 28.0}, {10.0, 10.0}, {2.0, 1.0}, {2.0, 0.3}, {0.0, 0.0}, {0.5, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("soft " + std::to_string(c.soft) + ", hard " + std::to_string(c.hard));
        std::set<double> seen;
        double sum = 0.0;
        const int draws = 2000;
        for (uint64 seed = 1; seed <= uint64(draws); seed++) {
            const double time = strength_think_time(c.soft, c.hard, seed * 0x9E3779B9ull);
            EXPECT_EQ(strength_think_time(c.soft, c.hard, seed * 0x9E3779B9ull), time);
            EXPECT_LE(time, c.hard);
            EXPECT_GE(time, std::min(StrengthThinkShareMin * c.soft, c.hard));
            EXPECT_LE(time, StrengthThinkShareMax * c.soft);
            seen.insert(time);
            sum += time;
        }
        if (StrengthThinkShareMax * c.soft <= c.hard && c.soft > 0.0) {
            // Uniform over the shares: the mean is their middle, and hardly two draws agree.
            const double middle = (StrengthThinkShareMin + StrengthThinkShareMax) / 2.0 * c.soft;
            EXPECT_NEAR(sum / draws, middle, 0.02 * c.soft);
            EXPECT_GE(seen.size(), size_t(draws - 5));
        }
    }
}
