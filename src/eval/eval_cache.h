// Per-thread caches of evaluation work: whole evaluations by position key, and the pawn
// cover of a king by pawns, king square and castling rights.
//
// A search evaluates the same position many times: at one node for the null-move, razoring
// and futility tests, again in the next iteration, and through transpositions of captures
// in the quiescence search. An entry keeps what one evaluation of a position learnt: its full
// value, and the cheap estimate that the lazy exit compares with the window. The lazy exit
// depends on the window, so a value it returned is kept as the estimate, never as the full
// value; the caller decides from the entry what the evaluation would return for its window.
//
// Both are thread caches (thread_cache.h), as the material and pawn caches are; the
// functions at the end allocate, release and empty all four together.
//
// Invariants and hazards:
// - Each search thread owns table `thread`; no locks, no sharing.
// - Entries match on the whole 64-bit position key, as the transposition table does. An
//   empty slot (all zero) knows nothing: `known` is 0, and a king cover's `filled` is 0.
// - eval_cache_clear_all() empties every per-thread cache of the evaluation. It must run,
//   between searches, whenever anything the evaluation reads changes: its weights, its
//   parameter table, the piece-square table, the lazy-exit and king-safety settings
//   (eval_parameter, which every re-reading of the options ends with, calls it).
#pragma once

#include "board/board.h"
#include "eval/thread_cache.h"
#include "system/util.h"

const int EvalCacheSize = 8192;  // entries per thread, 16 bytes each

const int EvalCacheValue = 1;     // eval_cache_entry_t::known: `value` holds the full evaluation
const int EvalCacheEstimate = 2;  // `estimate` holds the lazy exit's estimate

struct eval_cache_entry_t {
    uint64 key;
    sint16 value;
    sint16 estimate;
    uint8 known;  // EvalCacheValue, EvalCacheEstimate; 0 in an empty slot
};
static_assert(sizeof(eval_cache_entry_t) == 16, "an evaluation cache entry must stay 16 bytes");

extern thread_cache_t<eval_cache_entry_t, EvalCacheSize> EvalCache;

// The fields of `known` that hold for the position with this key (0 for another position
// or an empty slot).
int eval_cache_known(const eval_cache_entry_t* entry, uint64 key);

// Records what an evaluation learnt in the slot: the estimate when the lazy exit tested
// one, the full value unless the lazy exit returned that estimate.
void eval_cache_store(eval_cache_entry_t* entry, uint64 key, int known, int value, int estimate);

// King cover: the shelter and storm penalty of one king (king safety's first two steps)
// depends only on the pawns, the king's square and its side's castling rights, which stay
// the same over long stretches of a search while the pieces move. It is kept weighted by
// the parameter king_cover, as king safety subtracts it (a new table comes with
// eval_cache_clear_all, as for the storm weights inside the penalty), by the key
// pawn key ^ the king's piece-square key ^ the key of its side's rights (hash.h): the
// numbers of the position key, so two different inputs share a key no more often than two
// positions share a transposition entry.
const int KingCoverCacheSize = 4096;  // entries per thread, 16 bytes each

struct king_cover_entry_t {
    uint64 key;
    sint32 penalty;
    uint32 filled;  // 1 once stored: an empty slot's key 0 holds no penalty
};
static_assert(sizeof(king_cover_entry_t) == 16, "a king cover entry must stay 16 bytes");

extern thread_cache_t<king_cover_entry_t, KingCoverCacheSize> KingCoverCache;

// The entry holds the penalty of this key.
bool king_cover_known(const king_cover_entry_t* entry, uint64 key);
void king_cover_store(king_cover_entry_t* entry, uint64 key, int penalty);

// Every per-thread cache of the evaluation: material, pawns, whole evaluations and king
// covers. alloc: tables for the threads_count() threads, all empty (at start-up and after
// a change of the thread count, after free). free: every table released. clear: every
// table emptied, and the network's accumulator rings with them (network_acc.h: those
// exist for every thread and live with the network), at every re-reading of the options,
// "Clear Hash", a new game and a tuner's new numbers.
void eval_cache_alloc_all();
void eval_cache_free_all();
void eval_cache_clear_all();
