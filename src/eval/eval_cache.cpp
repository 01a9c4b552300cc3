// Per-thread caches of evaluations and of king covers, and the functions over all four
// per-thread caches of the evaluation (the clear also empties the network's rings).

#include "eval/eval_cache.h"

#include "eval/material.h"
#include "eval/network_acc.h"
#include "eval/pawn.h"

thread_cache_t<eval_cache_entry_t, EvalCacheSize> EvalCache;
thread_cache_t<king_cover_entry_t, KingCoverCacheSize> KingCoverCache;

namespace {

bool fits_sint16(int x) { return x >= -32767 && x <= 32767; }

}  // namespace

int eval_cache_known(const eval_cache_entry_t* entry, uint64 key) { return entry->key == key ? entry->known : 0; }

void eval_cache_store(eval_cache_entry_t* entry, uint64 key, int known, int value, int estimate) {
    // An estimate outside 16 bits (only on boards no game reaches) is not kept.
    if (!fits_sint16(estimate)) known &= ~EvalCacheEstimate;
    if (!fits_sint16(value)) known &= ~EvalCacheValue;
    entry->key = key;
    entry->value = sint16((known & EvalCacheValue) != 0 ? value : 0);
    entry->estimate = sint16((known & EvalCacheEstimate) != 0 ? estimate : 0);
    entry->known = uint8(known);
}

bool king_cover_known(const king_cover_entry_t* entry, uint64 key) { return entry->key == key && entry->filled != 0; }

void king_cover_store(king_cover_entry_t* entry, uint64 key, int penalty) {
    entry->key = key;
    entry->penalty = penalty;
    entry->filled = 1;
}

void eval_cache_alloc_all() {
    thread_cache_alloc(&MaterialCache);
    thread_cache_alloc(&PawnCache);
    thread_cache_alloc(&EvalCache);
    thread_cache_alloc(&KingCoverCache);
}

void eval_cache_free_all() {
    thread_cache_free(&MaterialCache);
    thread_cache_free(&PawnCache);
    thread_cache_free(&EvalCache);
    thread_cache_free(&KingCoverCache);
}

void eval_cache_clear_all() {
    thread_cache_clear(&MaterialCache);
    thread_cache_clear(&PawnCache);
    thread_cache_clear(&EvalCache);
    thread_cache_clear(&KingCoverCache);
    network_acc_clear();
}
