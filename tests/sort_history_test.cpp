// The gravity histories of the switch's history steps: the gravity rule, which tables a
// cut-off writes under which bits, the continuation entries indexed by the moves one and
// two plies up the line, the quiet stage's order and combined history they give, and
// their halving at a new search and emptying at a new game.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/fen.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "search/search_full.h"
#include "search/search_switch.h"
#include "search/sort.h"
#include "support/board_tables.h"

namespace {

typedef std::vector<std::string> texts_t;

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const AfterE4Fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
// After 1. e4 e5: no capture, so that the node iterator without table move or killers
// hands out every move from its quiet stage.
const char* const AfterE5Fen = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2";

std::string text_of(int move) {
    char text[MoveStringSize];
    move_to_string(move, text, sizeof(text));
    return text;
}

// The continuation row of a move in the position it is made from.
int row_of(const char* fen, const char* text) {
    board_t board;
    board_from_fen(&board, fen);
    const int move = move_from_string(text, &board);
    EXPECT_NE(move, NoMove) << text;
    return history_index(move, &board);
}

struct walk_t {
    texts_t moves;
    std::vector<int> histories;  // sort->move_history of each move
};

// Every move of the node iterator at the height (no table move, no killers).
walk_t walk_node(board_t* board, int height) {
    attack_t attack[1];
    attack_set(attack, board);
    sort_t sort[1];
    sort_init(sort, board, attack, height, NoMove, 0);
    walk_t walk;
    int move;
    while ((move = sort_next(sort, 0)) != NoMove && walk.moves.size() < 300) {
        walk.moves.push_back(text_of(move));
        walk.histories.push_back(sort->move_history);
    }
    return walk;
}

class SortHistory : public ::testing::Test {
protected:
    void SetUp() override {
        board_tables_init();
        for (int thread : {0, 1}) {
            sort_reset(thread);
            for (int height = 0; height < 4; height++) SearchPly[thread][height].move_row = ContinuationNone;
        }
        board_from_fen(&board, AfterE5Fen);
    }
    void TearDown() override {
        SearchSettings.steps = 0;
        sort_reset(0);
        sort_reset(1);
    }
    int word(const char* text) {
        const int move = move_from_string(text, &board);
        EXPECT_NE(move, NoMove) << text;
        return move;
    }
    // A cut-off at the height by the quiet move, after the quiet moves tried before it.
    void cut(const std::string& best, const texts_t& tried, int depth, int height) {
        std::vector<uint16> moves;
        for (const std::string& text : tried) moves.push_back(uint16(word(text.c_str())));
        history_update_cut(&board, word(best.c_str()), moves.data(), int(moves.size()), depth, height, 0);
    }
    int continuation(int row, const std::string& text) {
        return ContinuationHistory[0][row][history_index(word(text.c_str()), &board)];
    }
    int butterfly(const std::string& text) { return ButterflyHistory[0][butterfly_index(word(text.c_str()), &board)]; }
    board_t board;
};

TEST(HistoryGravity, MovesTowardTheBonusAndStaysWithinTheLimit) {
    const struct {
        int entry;
        int bonus;
        int expected;
    } cases[] = {
        {0, 32, 32},
        {0, -2048, -2048},
        {8192, 2048, 9216},    // 8192 + 2048 - 8192 * 2048 / 16384
        {-8192, 2048, -5120},  // a negative entry gains more than the bonus
        {16384, 2048, 16384},  // at the limit the bonus changes nothing
        {-16384, -2048, -16384},
        {-16384, 2048, -12288},
        {16383, 2048, 16384},  // the rounding never carries past the limit
        {-16383, -2048, -16384},
        {100, -16384, -16384},  // a bonus of the whole limit goes there at once
    };
    for (const auto& c : cases) {
        EXPECT_EQ(history_gravity(c.entry, c.bonus), c.expected) << c.entry << " " << c.bonus;
    }
    // From any entry a bonus moves it strictly toward its own sign's limit, unless it
    // stands there already; a run of one bonus ends exactly at the limit.
    unsigned seed = 12345;
    for (int start : {-16384, -9000, -1, 0, 5000, 16383, 16384}) {
        int entry = start;
        for (int i = 0; i < 2000; i++) {
            seed = seed * 1103515245u + 12345u;
            const int bonus = int((seed >> 8) % 4097) - 2048;
            const int next = history_gravity(entry, bonus);
            ASSERT_GE(next, -HistoryLimit) << entry << " " << bonus;
            ASSERT_LE(next, HistoryLimit) << entry << " " << bonus;
            if (bonus > 0 && entry < HistoryLimit) {
                EXPECT_GT(next, entry) << entry << " " << bonus;
            }
            if (bonus < 0 && entry > -HistoryLimit) {
                EXPECT_LT(next, entry) << entry << " " << bonus;
            }
            entry = next;
        }
        for (int bonus : {HistoryBonusMax, -HistoryBonusMax}) {
            int run = start;
            for (int i = 0; i < 300; i++) run = history_gravity(run, bonus);
            EXPECT_EQ(run, bonus > 0 ? HistoryLimit : -HistoryLimit) << start << " " << bonus;
        }
    }
}

TEST(HistoryGravity, BonusGrowsWithTheSquareOfTheDepthUpToItsCap) {
    int last = 0;
    for (int depth = 1; depth <= 30; depth++) {
        const int bonus = history_bonus(depth);
        EXPECT_EQ(bonus, std::min(HistoryBonusFactor * depth * depth, HistoryBonusMax)) << depth;
        EXPECT_GE(bonus, last) << depth;
        last = bonus;
    }
    EXPECT_LE(HistoryBonusMax, HistoryLimit);  // the gravity rule needs |bonus| <= HistoryLimit
}

// Which tables a cut-off writes: the butterfly under bits 9 and 8, the continuation under
// bits 7 and 8, neither without them; a tactical best move writes nothing.
TEST_F(SortHistory, CutOffWritesTheTablesItsBitsRead) {
    const int counter = row_of(AfterE4Fen, "e7e5");
    const struct {
        int steps;
        bool butterfly;
        bool continuation;
    } cases[] = {
        {0, false, false},
        {StepHistoryUpdate, true, false},
        {StepContinuationHistory, false, true},
        {StepHistoryReduction, true, true},
        {StepHistoryUpdate | StepContinuationHistory, true, true},
        {StepReverseFutility | StepExchangePruning, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        sort_reset(0);
        SearchSettings.steps = c.steps;
        SearchPly[0][0].move_row = counter;
        cut("g1f3", {"a2a3"}, 5, 1);
        const int bonus = history_bonus(5);
        EXPECT_EQ(butterfly("g1f3"), c.butterfly ? bonus : 0);
        EXPECT_EQ(butterfly("a2a3"), c.butterfly ? -bonus : 0);
        EXPECT_EQ(continuation(counter, "g1f3"), c.continuation ? bonus : 0);
        EXPECT_EQ(continuation(counter, "a2a3"), c.continuation ? -bonus : 0);
        // No move above: the empty row stays empty.
        EXPECT_EQ(continuation(ContinuationNone, "g1f3"), 0);
    }
    // A capture that cuts is no quiet move: nothing changes.
    sort_reset(0);
    SearchSettings.steps = StepHistoryUpdate | StepContinuationHistory;
    board_from_fen(&board, "rnbqkbnr/ppp2ppp/8/3pp3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq d6 0 3");
    cut("e4d5", {"a2a3"}, 5, 1);
    EXPECT_EQ(butterfly("a2a3"), 0);
    EXPECT_EQ(continuation(counter, "a2a3"), 0);
}

// A cut-off after 1... e5 raises the cutting move's entry in e5's row only: at the next
// node after e5 the move comes first and the moves tried before it last, after any other
// reply the quiet stage keeps its order.
TEST_F(SortHistory, CounterMoveEntryFollowsThePreviousMove) {
    SearchSettings.steps = StepContinuationHistory;
    const int after_e5 = row_of(AfterE4Fen, "e7e5");
    const int after_c5 = row_of(AfterE4Fen, "c7c5");
    SearchPly[0][0].move_row = after_e5;
    const walk_t before = walk_node(&board, 1);
    ASSERT_GE(before.moves.size(), 20u);
    const std::string best = before.moves.back();
    const texts_t tried = {before.moves[0], before.moves[1]};
    cut(best, tried, 4, 1);
    const int bonus = history_bonus(4);
    EXPECT_EQ(continuation(after_e5, best), bonus);
    EXPECT_EQ(continuation(after_e5, tried[0]), -bonus);
    EXPECT_EQ(continuation(after_c5, best), 0);
    EXPECT_EQ(butterfly(best), 0);

    const walk_t after = walk_node(&board, 1);
    texts_t expected = {best};
    expected.insert(expected.end(), before.moves.begin() + 2, before.moves.end() - 1);
    expected.insert(expected.end(), tried.begin(), tried.end());
    EXPECT_EQ(after.moves, expected);

    SearchPly[0][0].move_row = after_c5;
    EXPECT_EQ(walk_node(&board, 1).moves, before.moves);
    // Without the bit the order is HistoryScore's, whatever the table holds.
    SearchPly[0][0].move_row = after_e5;
    SearchSettings.steps = StepHistoryReduction;
    EXPECT_EQ(walk_node(&board, 1).moves, before.moves);
}

// Two plies up stands the side's own move (1. e4): its row orders the quiet stage after
// any reply, and a cut-off writes both rows.
TEST_F(SortHistory, FollowUpEntryFollowsTheOwnMoveTwoPliesUp) {
    SearchSettings.steps = StepContinuationHistory;
    const int after_e4 = row_of(StartFen, "e2e4");
    const int after_e5 = row_of(AfterE4Fen, "e7e5");
    const int after_c5 = row_of(AfterE4Fen, "c7c5");
    SearchPly[0][0].move_row = after_e4;
    SearchPly[0][1].move_row = after_e5;
    const walk_t before = walk_node(&board, 2);
    const std::string best = before.moves.back();
    cut(best, {before.moves[0]}, 3, 2);
    EXPECT_EQ(continuation(after_e4, best), history_bonus(3));
    EXPECT_EQ(continuation(after_e5, best), history_bonus(3));

    SearchPly[0][1].move_row = after_c5;  // another reply: the follow-up entry still counts
    EXPECT_EQ(walk_node(&board, 2).moves.front(), best);
    SearchPly[0][0].move_row = ContinuationNone;  // a null move two plies up
    EXPECT_EQ(walk_node(&board, 2).moves, before.moves);
}

// Under bit 8 each quiet move's move_history is its butterfly entry plus both continuation
// entries; with the gravity history on, the butterfly entry alone orders the quiet stage.
TEST_F(SortHistory, CombinedHistoryOfEachQuietMove) {
    SearchSettings.steps = StepHistoryReduction | StepHistoryUpdate;
    const int after_e4 = row_of(StartFen, "e2e4");
    const int after_e5 = row_of(AfterE4Fen, "e7e5");
    SearchPly[0][0].move_row = after_e4;
    SearchPly[0][1].move_row = after_e5;
    cut("b1c3", {"g1f3", "d2d4"}, 6, 2);
    cut("d2d4", {"a2a3"}, 2, 2);
    ButterflyHistory[0][butterfly_index(word("h2h3"), &board)] = 5000;  // butterfly only
    const walk_t walk = walk_node(&board, 2);
    ASSERT_EQ(walk.moves.size(), walk.histories.size());
    for (size_t i = 0; i < walk.moves.size(); i++) {
        const std::string& text = walk.moves[i];
        EXPECT_EQ(walk.histories[i], butterfly(text) + continuation(after_e4, text) + continuation(after_e5, text))
            << text;
    }
    EXPECT_EQ(walk.moves[0], "h2h3");
    EXPECT_EQ(walk.moves[1], "b1c3");
    EXPECT_EQ(walk.moves.back(), "g1f3");
}

// A new search halves the gravity histories of its thread; a new game empties them.
TEST_F(SortHistory, NewSearchHalvesNewGameEmpties) {
    SearchSettings.steps = StepHistoryReduction;
    const int after_e5 = row_of(AfterE4Fen, "e7e5");
    SearchPly[0][0].move_row = after_e5;
    for (int i = 0; i < 20; i++) cut("g1f3", {"a2a3"}, 10, 1);
    SearchPly[1][0].move_row = after_e5;
    history_update_cut(&board, word("g1f3"), nullptr, 0, 1, 1, 1);  // thread 1: one cut at depth 1
    const int up = butterfly("g1f3");
    const int down = continuation(after_e5, "a2a3");
    ASSERT_GT(up, 0);
    ASSERT_LT(down, 0);
    sort_clear(0);
    EXPECT_EQ(butterfly("g1f3"), up / 2);
    EXPECT_EQ(continuation(after_e5, "g1f3"), up / 2);
    EXPECT_EQ(continuation(after_e5, "a2a3"), down / 2);
    EXPECT_EQ(ContinuationHistory[1][after_e5][history_index(word("g1f3"), &board)], history_bonus(1));
    sort_reset(0);
    EXPECT_EQ(butterfly("g1f3"), 0);
    EXPECT_EQ(continuation(after_e5, "a2a3"), 0);
    EXPECT_EQ(ContinuationHistory[1][after_e5][history_index(word("g1f3"), &board)], history_bonus(1));
}

}  // namespace
