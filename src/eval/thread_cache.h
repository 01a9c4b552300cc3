// A per-thread cache of evaluation work: for each search thread a table of Size entries
// (a power of two), picked by the low 32 bits of a 64-bit key. The material, pawn,
// evaluation and king-cover caches are all one of these; eval_cache.h empties all four.
//
// Invariants and hazards:
// - Thread t owns table t; nothing is shared, so no lock. A thread passes only its own
//   number, and the table of a thread beyond the count allocated must not be read.
// - An entry that is all zero bytes is an empty slot: thread_cache_clear zeroes every
//   table. The entry type must say that zero is "nothing known" for every key it may be
//   asked about (a lock or key field that happens to be 0 matches an empty slot).
// - A table exists for the threads_count() threads of the last thread_cache_alloc, and
//   for no other (thread_cache_free releases every one), so that a changed thread count
//   never leaves a stale table behind.
// - A miss overwrites the slot: the newest entry replaces whatever was there.
#pragma once

#include <cstring>

#include "system/thread_count.h"
#include "system/util.h"

template <typename Entry, int Size>
struct thread_cache_t {
    static_assert(Size > 0 && (Size & (Size - 1)) == 0, "a cache's size must be a power of two");
    // One line a thread, so that the counters of two threads never share a cache line.
    struct alignas(64) per_thread_t {
        Entry* table;   // Size entries, or null
        uint64 probes;  // thread_cache_probe's counts since the last clear (for the benchmark)
        uint64 hits;
    };
    per_thread_t thread[ThreadMax];
};

// Empties every table that exists and resets its counts.
template <typename Entry, int Size>
void thread_cache_clear(thread_cache_t<Entry, Size>* cache) {
    for (auto& t : cache->thread) {
        if (t.table != nullptr) memset(static_cast<void*>(t.table), 0, sizeof(Entry) * Size);
        t.probes = 0;
        t.hits = 0;
    }
}

// A table for each of the threads_count() threads (thread 0 always), each empty.
template <typename Entry, int Size>
void thread_cache_alloc(thread_cache_t<Entry, Size>* cache) {
    const int threads = threads_count();
    for (int thread = 0; thread < threads; thread++) {
        auto& t = cache->thread[thread];
        if (t.table == nullptr) t.table = static_cast<Entry*>(my_malloc(sizeof(Entry) * Size));
    }
    thread_cache_clear(cache);
}

// Releases every table (all ThreadMax slots, so a changed thread count cannot leak one).
template <typename Entry, int Size>
void thread_cache_free(thread_cache_t<Entry, Size>* cache) {
    for (auto& t : cache->thread) {
        if (t.table != nullptr) my_free(t.table);
        t.table = nullptr;
    }
}

// The slot of the key in the thread's table.
template <typename Entry, int Size>
inline Entry* thread_cache_slot(thread_cache_t<Entry, Size>* cache, uint64 key, int thread) {
    ASSERT(thread >= 0 && thread < ThreadMax);
    ASSERT(cache->thread[thread].table != nullptr);
    return &cache->thread[thread].table[uint32(key) & uint32(Size - 1)];
}

// For entries checked by a lock, the key's high 32 bits (Entry::lock): *out is the slot's
// entry when its lock matches, else compute(slot) fills the slot, which is then locked
// and copied. Counted in the thread's probes and hits.
template <typename Entry, int Size, typename Compute>
inline void thread_cache_probe(thread_cache_t<Entry, Size>* cache, uint64 key, int thread, Entry* out,
                               Compute compute) {
    ASSERT(thread >= 0 && thread < ThreadMax);
    auto& t = cache->thread[thread];
    ASSERT(t.table != nullptr);
    const uint32 lock = uint32(key >> 32);
    Entry* entry = &t.table[uint32(key) & uint32(Size - 1)];
    t.probes++;
    if (entry->lock == lock) {
        t.hits++;
        *out = *entry;
        return;
    }
    compute(entry);
    entry->lock = lock;
    *out = *entry;
}

// The thread's probe and hit counts since the last clear.
template <typename Entry, int Size>
void thread_cache_stats(const thread_cache_t<Entry, Size>* cache, int thread, uint64* probes, uint64* hits) {
    ASSERT(thread >= 0 && thread < ThreadMax);
    *probes = cache->thread[thread].probes;
    *hits = cache->thread[thread].hits;
}
