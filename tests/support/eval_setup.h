// In-process set-up for the evaluation tests: the engine's start-up tables and the
// evaluation's caches for thread 0, positions from FEN, and option changes applied the
// way "setoption" applies them.
#pragma once

#include <string>

#include "board/board.h"
#include "eval/eval.h"

// Builds every table once (start-up order of the engine, then the deferred part).
void eval_setup();

// Sets an option and re-reads every evaluation weight, then empties thread 0's caches
// so that no entry computed under the old weights is reused.
void eval_set_option(const char name[], const char value[]);

// Every evaluation option back to its default (and the caches emptied).
void eval_reset_options();

// Loads a FEN into a board (fatal for a bad FEN, as in the engine).
void eval_load(board_t* board, const std::string& fen);

// Evaluates the FEN with a full window on thread 0, optionally with the breakdown.
int eval_fen(const std::string& fen, eval_breakdown_t* breakdown = nullptr);

// The colour-flipped mirror of a FEN: colours swapped, ranks mirrored, side to move
// swapped, castling rights swapped, en-passant square mirrored.
std::string fen_mirror(const std::string& fen);
