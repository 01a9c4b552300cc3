// The fit: the evaluation's whole parameter table (board/pst.h and eval/eval_param.h)
// as one vector of named ints, the engine's own static evaluation of every position
// with a given table, the mean squared error between the win probability a score maps
// to and the game result, and its minimisation.
//
// Win probability of a score s (centipawns, White's view): 1 / (1 + 10^(-K s / 400)).
// K is fitted first (for the starting table), then held.
//
// The minimisation works in rounds. Each round evaluates every position with the
// table and, for each parameter being fitted, with the parameter moved down and up by
// its step: the difference gives each position's score slope in that parameter (the
// evaluation is close to linear in its numbers). On that linear model of the scores
// Adam descends the error with a step of its own per parameter, inside a trust
// region around the round's table; the rounded result is evaluated for real, kept if
// the real error fell, else the region is halved. The table is written after every
// kept round, so an interrupted fit resumes from it.
//
// Two guards against fitting the games rather than chess. A penalty, lambda times the
// sum over the fitted numbers of ((value - hand-set) / size)^2 (size the hand-set
// magnitude, at least 8), is added to the error the rounds lower, pulling every number
// back toward its hand-set value by as much as the data fails to support it. And a
// hold-out set (positions of other games) is scored after every round with its own K:
// with holdout_stop a round that does not lower the hold-out error ends the fit, the
// table before it kept.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "board/pst.h"
#include "eval/eval_param.h"
#include "tune_data.h"

// The whole table: the evaluation's numbers and the piece-square numbers.
struct tune_table_t {
    eval_param_t eval;
    pst_param_t pst;
};

// The hand-set table.
tune_table_t tune_table_default();

// Number of parameters, and each one's name and place in a table.
int tune_param_count();
const char* tune_param_name(int index);
int* tune_param_slot(tune_table_t* table, int index);
int tune_param_value(const tune_table_t& table, int index);
// Index of a name, -1 when there is none.
int tune_param_find(const std::string& name);
// The range a fitted value is held in: draw scales 0..16, material values 2/3 to 3/2
// of the hand-set ones, other magnitudes 0 to 3 times the hand-set value plus 20, the
// numbers the hand-set table leaves at 0 within +-100.
void tune_param_range(int index, int* low, int* high);

// Makes the table the evaluation's: EvalParam, PstParam, the piece-square table
// rebuilt, the material and pawn caches of every thread cleared.
void tune_table_apply(const tune_table_t& table);

// The static evaluation (full window, White's view) of every position with the table,
// on `threads` threads (the engine must have caches for that many: tune_engine_init).
void tune_scores(const tune_table_t& table, const std::vector<tune_position_t>& positions, int threads,
                 std::vector<float>* scores);

// Mean squared error of the mapped scores against the results.
double tune_error(const std::vector<float>& scores, const std::vector<tune_position_t>& positions, double k);

// The K of least error for the scores (golden-section search).
double tune_fit_k(const std::vector<float>& scores, const std::vector<tune_position_t>& positions);

struct tune_options_t {
    int threads = 1;
    int rounds = 5;
    int iterations = 400;                                   // Adam steps on the linear model per round
    double k = 0.0;                                         // 0: fit it first
    double region = 0.25;                                   // trust region of a round, as a share of each number's size
    double lambda = 0.0;                                    // weight of the pull toward the hand-set values
    const std::vector<tune_position_t>* holdout = nullptr;  // scored after every round, or none
    bool holdout_stop = false;                              // a round must lower the hold-out error
    std::vector<int> active;                                // parameters fitted (empty: all)
    std::string write_dir;  // "": write nothing; else the source folder to write after each round
    std::string command;    // how the fit was run, written into the table's files
    FILE* log = nullptr;    // progress lines, or nothing
};

// Fits the table in place; returns the real error of the final table (with *k_used the K).
double tune_fit(tune_table_t* table, const std::vector<tune_position_t>& positions, const tune_options_t& options,
                double* k_used);

// The penalty of a table's distance from the hand-set one (see above), over the
// parameters `active` (every one when empty).
double tune_penalty(const tune_table_t& table, const std::vector<int>& active, double lambda);

// varn-tune error [--resume DIR] [--threads T] FILE...: each file's K and error for the
// hand-set table and, with --resume, for the table in DIR (with its own K and with the
// hand-set table's).
int tune_error_command(int argc, char* argv[]);

// The table as the two C++ sources the build compiles in: DIR/eval/eval_tuned.cpp and
// DIR/board/pst_tuned.cpp; and back (resume). False with a message on a file error or
// when a file lacks a parameter.
bool tune_write_table(const tune_table_t& table, const std::string& dir, const std::string& note, std::string* error);
bool tune_read_table(const std::string& dir, tune_table_t* table, std::string* error);

const char* tune_fit_usage();
int tune_fit_command(int argc, char* argv[]);
