// Per-thread caches of evaluations and of king covers.

#include "eval/eval_cache.h"

#include <cstring>

#include "system/thread_count.h"

namespace {

// Zeroed at start-up: generation 0 is never the current one, so every slot starts empty.
eval_cache_entry_t EvalCacheTable[ThreadMax][EvalCacheSize];
king_cover_entry_t KingCoverTable[ThreadMax][KingCoverCacheSize];
uint16 EvalCacheGeneration = 1;

bool fits_sint16(int x) { return x >= -32767 && x <= 32767; }

}  // namespace

eval_cache_entry_t* eval_cache_slot(uint64 key, int thread) {
    ASSERT(thread >= 0 && thread < ThreadMax);
    return &EvalCacheTable[thread][uint32(key) & (EvalCacheSize - 1)];
}

int eval_cache_known(const eval_cache_entry_t* entry, uint64 key) {
    return entry->key == key && entry->generation == EvalCacheGeneration ? entry->known : 0;
}

void eval_cache_store(eval_cache_entry_t* entry, uint64 key, int known, int value, int estimate) {
    // An estimate outside 16 bits (only on boards no game reaches) is not kept.
    if (!fits_sint16(estimate)) known &= ~EvalCacheEstimate;
    if (!fits_sint16(value)) known &= ~EvalCacheValue;
    entry->key = key;
    entry->value = sint16((known & EvalCacheValue) != 0 ? value : 0);
    entry->estimate = sint16((known & EvalCacheEstimate) != 0 ? estimate : 0);
    entry->generation = EvalCacheGeneration;
    entry->known = uint8(known);
}

king_cover_entry_t* king_cover_slot(uint64 key, int thread) {
    ASSERT(thread >= 0 && thread < ThreadMax);
    return &KingCoverTable[thread][uint32(key) & (KingCoverCacheSize - 1)];
}

bool king_cover_known(const king_cover_entry_t* entry, uint64 key) {
    return entry->key == key && entry->generation == EvalCacheGeneration;
}

void king_cover_store(king_cover_entry_t* entry, uint64 key, int penalty) {
    entry->key = key;
    entry->penalty = penalty;
    entry->generation = EvalCacheGeneration;
}

void eval_cache_clear() {
    EvalCacheGeneration++;
    if (EvalCacheGeneration == 0) {  // wrapped: entries of generation 1 and on could match again
        memset(EvalCacheTable, 0, sizeof(EvalCacheTable));
        memset(KingCoverTable, 0, sizeof(KingCoverTable));
        EvalCacheGeneration = 1;
    }
}
