// Transposition table: one global table `Trans` shared by every search thread
// without a lock. A probe or a store touches one cluster of four consecutive
// 16-byte slots chosen by the low bits of the position key.
//
// Slot layout (16 bytes, two 64-bit words, each a relaxed std::atomic):
//   key  : the full 64-bit position key; 0 in an empty slot
//   data : bits  0-15 move (NoMove 0 if none)
//          bits 16-23 depth, signed 8-bit (-128 empty, -127 DepthLowest = PV move only)
//          bits 24-27 date (0..15)
//          bits 28-29 bound (BoundNone/Upper/Lower/Exact)
//          bits 32-47 value, signed 16-bit, in the table convention (value_to_trans)
//          bits 48-63 clear mark: the table's clear_mark when the slot was written
//
// Clearing by mark: trans_clear does not rewrite the table; it gives the table a new
// clear_mark, and every slot whose mark differs reads as an empty slot (key 0, NoMove,
// depth -128, date 0, BoundNone), exactly what a rewritten slot would hold. Probes,
// stores and trans_slot_read all see a slot through that one rule (slot_load in
// trans.cpp), so a search after a clear makes the same choices as after a full rewrite.
// Only when the 16-bit mark would wrap is the table rewritten (every 65535th clear).
//
// Hazards: threads race on slots by design. Every slot access is a relaxed
// atomic load or store of a whole word, so there is no data race in the C++
// memory model, but a reader may see the key of one store together with the
// data of another (the two words are written separately). Move, depth, date,
// bound and value always come from one store (they share a word). Callers must
// treat the move as untrusted (check pseudo-legality and legality before
// playing it) and accept that a score may belong to another position. The
// statistics are relaxed atomic increments in a per-thread stripe; date_fill is
// only as exact as the race on a slot allows (two threads may count one slot).
//
// Sizing, clearing, freeing and dating (trans_alloc, trans_clear, trans_free,
// trans_inc_date) must only run while no search thread is searching.
#pragma once

#include <atomic>

#include "system/thread_count.h"
#include "system/util.h"

constexpr int TransClusterSize = 4;  // slots examined per key
constexpr int TransDateCount = 16;   // dates wrap modulo 16
constexpr int TransHashMin = 4;      // below this many MiB "Hash" means the 16 MiB default
constexpr int TransHashMax = 1024;   // the declared maximum of the "Hash" option, in MiB

constexpr int BoundNone = 0;
constexpr int BoundUpper = 1;  // true score <= value
constexpr int BoundLower = 2;  // true score >= value
constexpr int BoundExact = 3;  // BoundUpper | BoundLower

constexpr int TransDepthEmpty = -128;  // depth of an empty slot

struct entry_t {
    std::atomic<uint64> key;
    std::atomic<uint64> data;  // move, depth, date, bound and value packed (see above)
};

static_assert(sizeof(entry_t) == 16, "a table slot must stay 16 bytes");
static_assert(std::atomic<uint64>::is_always_lock_free, "slot words must be lock-free atomics");

// The statistics, one copy per stripe. Each thread counts in its own stripe (its
// own cache line), so that counting costs no traffic between processors; the
// figures of the table are the sums over the stripes (trans_counts).
struct alignas(64) trans_counters_t {
    std::atomic<sint64> date_fill;         // slots stamped with the current date since it was set
    std::atomic<uint64> read_count;        // probes
    std::atomic<uint64> read_hits;         // probes that found their key
    std::atomic<uint64> write_count;       // stores
    std::atomic<uint64> write_hits;        // stores that found their key
    std::atomic<uint64> write_overwrites;  // stores that evicted an entry of the current date
};

constexpr int TransStripeCount = ThreadMax;  // one per search thread

struct trans {
    entry_t* table;                // entry_count slots, or null when no table is allocated
    uint32 entry_count;            // a power of two plus 3 (the last cluster runs past the mask)
    uint32 index_mask;             // the power of two minus 1
    int date;                      // current date, 0..15
    uint32 clear_mark;             // 1..65535: slots written with another mark are empty
    int date_lag[TransDateCount];  // date_lag[d] = (date - d) mod 16
    trans_counters_t stripes[TransStripeCount];
};

// The statistics of the current date, summed over the stripes.
struct trans_counts_t {
    sint64 date_fill;
    uint64 read_count, read_hits, write_count, write_hits, write_overwrites;
};

extern trans Trans[1];

void trans_init(trans* trans);   // empty record, no memory
void trans_alloc(trans* trans);  // size from option "Hash", then clear
void trans_free(trans* trans);
void trans_clear(trans* trans);  // date 0, statistics 0, every slot empty (a new clear mark)
void trans_inc_date(trans* trans);

// Probe: true when a slot of the key's cluster holds the full key; the outputs then
// receive its slot, move, depth, bound and value. On a miss the outputs are untouched.
bool trans_retrieve(trans* trans, entry_t** entry, uint64 key, int* move, int* depth, int* bound, int* value);
// Starts loading the key's cluster (two cache lines at most) into the cache. The search
// calls it right after making a move, so that the child's probe finds the slots there.
inline void trans_prefetch(const trans* trans, uint64 key) {
    const entry_t* cluster = trans->table + (key & trans->index_mask);
    __builtin_prefetch(cluster);
    __builtin_prefetch(reinterpret_cast<const char*>(cluster) + 63);
}
// Store: refresh the slot of the key, or replace the least valuable slot of the cluster.
// depth must lie in -127..63 and value in the 16-bit range (table convention).
void trans_store(trans* trans, uint64 key, int move, int depth, int bound, int value);

void trans_stats(const trans* trans);  // sends "info hashfull N" (per mille touched this date)
trans_counts_t trans_counts(const trans* trans);
bool trans_is_ok(const trans* trans);

// The number of slots trans_alloc makes for a "Hash" value in MiB (also out of range).
uint32 trans_entry_count_for(int hash_mib);

// Fields of a slot as one reader sees them (one relaxed load of each word).
struct trans_slot_t {
    uint64 key;
    int move;
    int depth;
    int date;
    int bound;
    int value;
};
// A slot that an older clear emptied reads as empty.
trans_slot_t trans_slot_read(const trans* trans, const entry_t* entry);
// The same for a slot of the engine's one table, Trans.
trans_slot_t trans_slot_read(const entry_t* entry);
