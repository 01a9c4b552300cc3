// Per-thread cache of evaluations by position key.
//
// A search evaluates the same position many times: at one node for the null-move, razoring
// and futility tests, again in the next iteration, and through transpositions of captures
// in the quiescence search. An entry keeps what one evaluation of a position learnt: its full
// value, and the cheap estimate that the lazy exit compares with the window. The lazy exit
// depends on the window, so a value it returned is kept as the estimate, never as the full
// value; the caller decides from the entry what the evaluation would return for its window.
//
// Invariants and hazards:
// - Each search thread owns table `thread`; no locks, no sharing.
// - Entries match on the whole 64-bit position key, as the transposition table does.
// - eval_cache_clear() empties every table at once (a new generation). It must run, between
//   searches, whenever anything the evaluation reads changes: its weights, its parameter
//   table, the piece-square table, the lazy-exit settings.
#pragma once

#include "board/board.h"
#include "system/util.h"

const int EvalCacheSize = 8192;  // entries per thread, 16 bytes each

const int EvalCacheValue = 1;     // eval_cache_entry_t::known: `value` holds the full evaluation
const int EvalCacheEstimate = 2;  // `estimate` holds the lazy exit's estimate

struct eval_cache_entry_t {
    uint64 key;
    sint16 value;
    sint16 estimate;
    uint16 generation;
    uint8 known;
    uint8 unused;
};

// The slot of the position in the table of `thread`.
eval_cache_entry_t* eval_cache_slot(uint64 key, int thread);

// The fields of `known` that hold for the position with this key (0 for another position
// or an entry of an older generation).
int eval_cache_known(const eval_cache_entry_t* entry, uint64 key);

// Records what an evaluation learnt in the slot: the estimate when the lazy exit tested
// one, the full value unless the lazy exit returned that estimate.
void eval_cache_store(eval_cache_entry_t* entry, uint64 key, int known, int value, int estimate);

void eval_cache_clear();
