// The numbers of the modern search steps that "Varn Extended History Pruning" turns on,
// in one place so that they can be tuned; with the switch off none of them is read.
//
// A step joins the option's default only once its own sequential test at 10 s + 0.1 s
// has shown it gaining; until then it waits behind its bit (the tests, kept and dropped,
// are listed in DEVELOPING.md). Depths are plies of remaining depth, margins centipawns.
#pragma once

#include "board/board.h"
#include "search/search.h"
#include "search/search_full.h"
#include "search/sort.h"

// The steps, one bit each of "Varn Switch Steps" (SearchSettings.steps, read only while
// the switch is on). A step is on when its bit is set.
constexpr int StepReverseFutility = 1 << 0;
constexpr int StepNullReduction = 1 << 1;
constexpr int StepLateMoveCount = 1 << 2;
constexpr int StepExchangePruning = 1 << 3;
constexpr int StepIterativeReduction = 1 << 4;
constexpr int StepAspiration = 1 << 5;
constexpr int StepTimeManagement = 1 << 6;
constexpr int StepContinuationHistory = 1 << 7;
constexpr int StepHistoryReduction = 1 << 8;
constexpr int StepHistoryUpdate = 1 << 9;
// The steps that read the gravity histories of sort.h (the node records its moves for them).
constexpr int StepHistoryAny = StepContinuationHistory | StepHistoryReduction | StepHistoryUpdate;
constexpr int StepSingularExtension = 1 << 10;
constexpr int StepProbCut = 1 << 11;

// Reverse futility pruning: a non-PV node not in check whose static evaluation beats beta
// by a margin that grows with the depth is taken as failing high without a search.
constexpr int ReverseFutilityDepthMax = 7;
constexpr int ReverseFutilityMargin = 75;  // per ply of depth, one ply less when improving

// The null move's reduction grows with the depth and with how far the static evaluation
// stands above beta: R + depth / NullDepthDivisor + min((eval - beta) / NullEvalDivisor,
// NullEvalPliesMax), where R is "NullMove Reduction"; under "Fail High" the null move is
// tried only when the static evaluation reaches beta.
constexpr int NullDepthDivisor = 4;
constexpr int NullEvalDivisor = 200;
constexpr int NullEvalPliesMax = 3;

// Late-move pruning by count, beside the history pruning: at a non-PV node not in check
// of depth LateCountDepthMax or less, the quiet moves after the first
// (LateCountBase + depth * depth) / (2 - improving) searched moves are not searched.
constexpr int LateCountDepthMax = 8;
constexpr int LateCountBase = 3;

// Exchange pruning at low depth: at a non-PV node not in check, a quiet move whose
// exchange loses more than ExchangeQuietMargin a ply of depth, and a losing capture that
// loses more than ExchangeCaptureMargin a ply, are not searched (neither is extended).
constexpr int ExchangeDepthMax = 6;
constexpr int ExchangeQuietMargin = 60;
constexpr int ExchangeCaptureMargin = 100;

// Internal iterative reduction: a node of depth IterativeReductionDepth or more without
// a table move is searched a ply shallower, in place of the internal deepening search.
constexpr int IterativeReductionDepth = 4;

// The gravity histories (sort.h): a bonus of min(HistoryBonusFactor * depth * depth,
// HistoryBonusMax) for the quiet move that cuts off, the same malus for the quiet moves
// tried before it, each entry kept within +-HistoryLimit (sort.h) by the gravity rule.
// A new search halves them (the last search's cut-offs were two plies up the same game).
//   StepHistoryUpdate: the butterfly history orders the quiet moves in place of the
//     Fruit-style HistoryScore.
//   StepContinuationHistory: the counter-move and follow-up entries (indexed by the
//     moves one and two plies up the line) are added to the quiet moves' order.
//   StepHistoryReduction: the late-move reductions and the pruning read the combined
//     history (butterfly + both continuation entries, within +-3 * HistoryLimit).
constexpr int HistoryBonusFactor = 32;
constexpr int HistoryBonusMax = 2048;  // reached at depth 8

// With StepHistoryReduction: a late quiet move is reduced by its table entry less
// combined / HistoryReductionDivisor plies (within +-HistoryReductionMax), in place of the
// success-share adjustment of one ply; beside the success-share pruning, a quiet move at a
// non-PV node of depth HistoryPruneDepth or less whose combined history is below
// -HistoryPruneMargin per ply of depth is not searched.
constexpr int HistoryReductionDivisor = 8192;
constexpr int HistoryReductionMax = 2;
constexpr int HistoryPruneDepth = 3;
constexpr int HistoryPruneMargin = 4096;

// Singular extensions: at a node of depth SingularDepthMin or more whose table entry
// holds a lower bound (a depth at most SingularDepthSlack short of the node's) for its
// move, the other moves are searched to (depth - 1) / 2 with a null window at
// table value - SingularMargin * depth; when every one fails low there, the table move is
// the only good one and is searched a ply deeper. When even that lowered bound reaches
// beta, several moves beat beta and the node fails high at once (multi-cut, not at PV
// nodes).
constexpr int SingularDepthMin = 8;
constexpr int SingularDepthSlack = 3;
constexpr int SingularMargin = 2;

// Aspiration windows: from iteration AspirationDepth on, line 0 of an iteration is searched
// first in the window of +-AspirationDelta around line 0's score of the iteration before.
// A fail moves the failing side of the window out by the delta, which then doubles; after
// AspirationFailsMax fails, or once a side passes +-AspirationScoreMax, that side is open.
// A score beyond +-AspirationScoreMax (a mate, a won ending of the bitbases) gets the full
// window at once: such scores jump between iterations.
constexpr int AspirationDepth = 5;
constexpr int AspirationDelta = 16;
constexpr int AspirationFailsMax = 4;
constexpr int AspirationScoreMax = 2000;

// Time management on a clock (wtime/btime; a move time keeps its meaning). "Move
// Overhead" is kept back from the clock; the soft limit is the rest over the moves to go
// (the GUI's "movestogo", at most TimeMovesToGoMax, else TimeMovesToGo) plus
// TimeIncrementShare of the increment, TimePonderFactor more when pondering; the hard
// limit, which the poll enforces, is TimeHardFactor soft limits but never more than
// TimeHardShare of the clock after the overhead (nor is the soft limit).
constexpr int TimeMovesToGo = 25;
constexpr int TimeMovesToGoMax = 50;
constexpr double TimeIncrementShare = 0.75;
constexpr double TimePonderFactor = 1.25;
constexpr double TimeHardFactor = 4.0;
constexpr double TimeHardShare = 0.5;
// After every iteration the soft limit is scaled by the stability of the best move and by
// the trend of the score, and no further iteration starts once the time used reaches
// TimeIterationShare of the scaled limit (the next one would likely end beyond it).
// Stability: TimeChangedFactor in the iteration where line 0's move changed, less by
// TimeStableStep for every iteration it has held since, at least TimeStableFactorMin.
// Trend: 1 + TimeTrendPerCp a centipawn that line 0's score (held to +-TimeTrendClamp)
// lies below the mean of the two iterations before, within TimeTrendFactorMin ..
// TimeTrendFactorMax (a score that rose gives less time). The scaled limit never passes
// the hard one.
constexpr double TimeIterationShare = 0.6;
constexpr double TimeChangedFactor = 1.5;
constexpr double TimeStableStep = 0.15;
constexpr double TimeStableFactorMin = 0.7;
constexpr double TimeTrendPerCp = 0.01;
constexpr int TimeTrendClamp = 1000;
constexpr double TimeTrendFactorMin = 0.75;
constexpr double TimeTrendFactorMax = 1.6;

// ProbCut: at a non-PV node of depth ProbCutDepthMin or more, a capture whose exchange
// reaches (beta + ProbCutMargin) - static evaluation is tried first in the quiescence
// search and then to depth - ProbCutReduction, both with a null window at
// beta + ProbCutMargin; one that holds there makes the node fail high at once. A table
// entry deep enough that says the node is below that bound skips the step.
constexpr int ProbCutDepthMin = 5;
constexpr int ProbCutMargin = 200;
constexpr int ProbCutReduction = 4;

// What each height of a thread's current line records for the nodes below it.
struct search_ply_t {
    int static_eval;  // the node's static evaluation, ValueUnknown in check or not computed
    // The continuation row of the move made from this height (history_index, taken before
    // the move), ContinuationNone for a null move; written only while a StepHistoryAny
    // step is on, by every search that makes a move from the height (root, node, verification).
    int move_row;
    int excluded_move;  // the move a singular-extension search of the node leaves out, else NoMove
};

// Per thread and height; written by a node before it searches its children, so that a
// node reads only what its own ancestors wrote.
extern search_ply_t SearchPly[ThreadMax][HeightMax];

// Records the move about to be made from the height (before move_do), or ContinuationNone
// for a null move, while a history step reads the records.
inline void search_ply_record(int thread, int height, int move, const board_t* board) {
    if ((SearchSettings.steps & StepHistoryAny) == 0) return;
    SearchPly[thread][height].move_row = move == NullMove ? ContinuationNone : history_index(move, board);
}
