// Transposition table: sizing, clearing, dating, probe, store and the fill report.

#include "search/trans.h"

#include <new>

#include "system/option.h"
#include "system/util.h"

trans Trans[1];

static constexpr int TransNoMove = 0;  // the move word NoMove

// Packing of the data word; see the layout in trans.h.
static inline uint64 data_pack(int move, int depth, int date, int bound, int value, uint32 mark) {
    return uint64(uint16(move)) | (uint64(uint8(sint8(depth))) << 16) | (uint64(date & 15) << 24) |
           (uint64(bound & 3) << 28) | (uint64(uint16(sint16(value))) << 32) | (uint64(uint16(mark)) << 48);
}

static inline int data_move(uint64 data) { return int(data & 0xFFFF); }
static inline int data_depth(uint64 data) { return int(sint8(uint8(data >> 16))); }
static inline int data_date(uint64 data) { return int((data >> 24) & 15); }
static inline int data_bound(uint64 data) { return int((data >> 28) & 3); }
static inline int data_value(uint64 data) { return int(sint16(uint16(data >> 32))); }
static inline uint32 data_mark(uint64 data) { return uint32(data >> 48); }

// The highest clear mark; the next clear rewrites the table and starts again at 1.
static constexpr uint32 ClearMarkMax = 0xFFFF;

// The data word of an empty slot. Its mark 0 is never a table's current mark, so a
// rewritten slot and a slot of an older clear are one and the same empty slot.
static constexpr uint64 EmptyData = uint64(uint8(sint8(TransDepthEmpty))) << 16;

// The one way a slot is read: its two words, or those of an empty slot when an
// older clear emptied it (see "Clearing by mark" in trans.h).
static inline void slot_load(const trans* trans, const entry_t* slot, uint64* key, uint64* data) {
    uint64 d = slot->data.load(std::memory_order_relaxed);
    uint64 k = slot->key.load(std::memory_order_relaxed);
    if (data_mark(d) != trans->clear_mark) {
        k = 0;
        d = EmptyData;
    }
    *key = k;
    *data = d;
}

// The calling thread's stripe of the statistics, given out in order of first use.
// Counting in one shared place would make every probe of every thread write the
// same cache line (several times slower with four threads, see bench_trans).
static std::atomic<int> NextStripe{0};
static thread_local int Stripe = -1;

static inline trans_counters_t* my_stripe(trans* trans) {
    if (Stripe < 0) Stripe = NextStripe.fetch_add(1, std::memory_order_relaxed) % TransStripeCount;
    return &trans->stripes[Stripe];
}

// A relaxed atomic increment: exact, also when two threads share a stripe.
template <typename T>
static inline void counter_inc(std::atomic<T>* counter) {
    counter->fetch_add(1, std::memory_order_relaxed);
}

static void set_date(trans* trans, int date) {
    ASSERT(date >= 0 && date < TransDateCount);
    trans->date = date;
    for (int d = 0; d < TransDateCount; d++) trans->date_lag[d] = (date - d + TransDateCount) % TransDateCount;
    for (trans_counters_t& stripe : trans->stripes) {
        stripe.date_fill.store(0, std::memory_order_relaxed);
        stripe.read_count.store(0, std::memory_order_relaxed);
        stripe.read_hits.store(0, std::memory_order_relaxed);
        stripe.write_count.store(0, std::memory_order_relaxed);
        stripe.write_hits.store(0, std::memory_order_relaxed);
        stripe.write_overwrites.store(0, std::memory_order_relaxed);
    }
}

void trans_init(trans* trans) {
    trans->table = nullptr;
    trans->entry_count = 0;
    trans->index_mask = 0;
    trans->clear_mark = ClearMarkMax;  // the first clear of a table rewrites it
    set_date(trans, 0);
}

// Budget: "Hash" MiB, 16 MiB below 4 (compared as unsigned, so a negative text
// also counts as large) and at most the declared maximum, so that the 32-bit
// arithmetic below cannot overflow (1024 MiB is 2^30 bytes).
uint32 trans_entry_count_for(int hash_mib) {
    uint32 mib = uint32(hash_mib);
    if (mib < uint32(TransHashMin)) mib = 16;
    if (mib > uint32(TransHashMax)) mib = uint32(TransHashMax);
    uint32 budget = mib * 1048576U;
    uint32 size = 1;  // largest power of two not above the budget
    while (size * 2 != 0 && size * 2 <= budget) size *= 2;
    uint32 base = size / sizeof(entry_t);
    return base + TransClusterSize - 1;
}

void trans_alloc(trans* trans) {
    ASSERT(trans->table == nullptr);
    uint32 entry_count = trans_entry_count_for(option_get_int("Hash"));
    uint32 base = entry_count - (TransClusterSize - 1);
    trans->table = static_cast<entry_t*>(my_malloc_large(size_t(entry_count) * sizeof(entry_t)));
    for (uint32 i = 0; i < entry_count; i++) new (&trans->table[i]) entry_t;  // start the atomics' lifetime
    trans->entry_count = entry_count;
    trans->index_mask = base - 1;
    trans->clear_mark = ClearMarkMax;  // fresh memory: the clear below rewrites every slot
    trans_clear(trans);
}

void trans_free(trans* trans) {
    my_free(trans->table);  // entry_t is trivially destructible
    trans->table = nullptr;
    trans->entry_count = 0;
    trans->index_mask = 0;
}

// A new mark empties every slot at once; the table itself is rewritten only when the
// mark would wrap (and after allocation), so that no slot of an old clear can ever
// carry the current mark.
void trans_clear(trans* trans) {
    set_date(trans, 0);
    if (trans->clear_mark >= ClearMarkMax) {
        for (uint32 i = 0; i < trans->entry_count; i++) {
            trans->table[i].key.store(0, std::memory_order_relaxed);
            trans->table[i].data.store(EmptyData, std::memory_order_relaxed);
        }
        trans->clear_mark = 0;
    }
    trans->clear_mark++;
}

void trans_inc_date(trans* trans) { set_date(trans, (trans->date + 1) % TransDateCount); }

bool trans_retrieve(trans* trans, entry_t** entry, uint64 key, int* move, int* depth, int* bound, int* value) {
    ASSERT(trans_is_ok(trans));
    trans_counters_t* counters = my_stripe(trans);
    counter_inc(&counters->read_count);
    entry_t* cluster = trans->table + (key & trans->index_mask);
    for (int i = 0; i < TransClusterSize; i++) {
        entry_t* slot = cluster + i;
        uint64 slot_key, data;
        slot_load(trans, slot, &slot_key, &data);
        if (slot_key != key) continue;
        counter_inc(&counters->read_hits);
        *entry = slot;
        *move = data_move(data);
        *depth = data_depth(data);
        *bound = data_bound(data);
        *value = data_value(data);
        return true;
    }
    return false;
}

void trans_store(trans* trans, uint64 key, int move, int depth, int bound, int value) {
    ASSERT(trans_is_ok(trans));
    ASSERT(depth >= -127 && depth <= 63);
    ASSERT(bound >= BoundNone && bound <= BoundExact);
    ASSERT(value >= -32768 && value <= 32767);
    trans_counters_t* counters = my_stripe(trans);
    counter_inc(&counters->write_count);
    const int date = trans->date;
    entry_t* cluster = trans->table + (key & trans->index_mask);

    // 1. The key is present: refresh its slot.
    for (int i = 0; i < TransClusterSize; i++) {
        entry_t* slot = cluster + i;
        uint64 slot_key, old;
        slot_load(trans, slot, &slot_key, &old);
        if (slot_key != key) continue;
        counter_inc(&counters->write_hits);
        if (data_date(old) != date) counter_inc(&counters->date_fill);
        uint64 data;
        if (data_depth(old) > depth) {
            // A deeper result stays; only a missing move is filled in.
            int new_move = data_move(old) == TransNoMove ? move : data_move(old);
            data = data_pack(new_move, data_depth(old), date, data_bound(old), data_value(old), trans->clear_mark);
        } else {
            int new_move = move == TransNoMove ? data_move(old) : move;
            data = data_pack(new_move, depth, date, bound, value, trans->clear_mark);
        }
        slot->data.store(data, std::memory_order_relaxed);
        return;
    }

    // 2. Replace the slot of highest score: oldest date first, then shallowest
    // depth, then fewest bound bits; the first slot wins ties.
    entry_t* victim = cluster;
    int victim_date = 0;
    int best_score = 0;
    for (int i = 0; i < TransClusterSize; i++) {
        uint64 slot_key, data;
        slot_load(trans, cluster + i, &slot_key, &data);
        int slot_date = data_date(data);
        int score = (trans->date_lag[slot_date] * 256 - data_depth(data)) * 4 - data_bound(data);
        if (i == 0 || score > best_score) {
            victim = cluster + i;
            victim_date = slot_date;
            best_score = score;
        }
    }
    if (victim_date == date) {
        counter_inc(&counters->write_overwrites);
    } else {
        counter_inc(&counters->date_fill);
    }
    victim->key.store(key, std::memory_order_relaxed);
    victim->data.store(data_pack(move, depth, date, bound, value, trans->clear_mark), std::memory_order_relaxed);
}

trans_counts_t trans_counts(const trans* trans) {
    trans_counts_t counts = {0, 0, 0, 0, 0, 0};
    for (const trans_counters_t& stripe : trans->stripes) {
        counts.date_fill += stripe.date_fill.load(std::memory_order_relaxed);
        counts.read_count += stripe.read_count.load(std::memory_order_relaxed);
        counts.read_hits += stripe.read_hits.load(std::memory_order_relaxed);
        counts.write_count += stripe.write_count.load(std::memory_order_relaxed);
        counts.write_hits += stripe.write_hits.load(std::memory_order_relaxed);
        counts.write_overwrites += stripe.write_overwrites.load(std::memory_order_relaxed);
    }
    return counts;
}

void trans_stats(const trans* trans) {
    ASSERT(trans_is_ok(trans));
    double full = double(trans_counts(trans).date_fill) / double(trans->entry_count) * 1000.0;
    send("info hashfull %.0f", full);
}

bool trans_is_ok(const trans* trans) {
    if (trans == nullptr || trans->table == nullptr) return false;
    if (trans->entry_count == 0 || trans->index_mask == 0 || trans->index_mask >= trans->entry_count) return false;
    if (trans->date < 0 || trans->date >= TransDateCount) return false;
    if (trans->clear_mark < 1 || trans->clear_mark > ClearMarkMax) return false;
    for (int d = 0; d < TransDateCount; d++) {
        if (trans->date_lag[d] != (trans->date - d + TransDateCount) % TransDateCount) return false;
    }
    return true;
}

trans_slot_t trans_slot_read(const trans* trans, const entry_t* entry) {
    trans_slot_t slot;
    uint64 data;
    slot_load(trans, entry, &slot.key, &data);
    slot.move = data_move(data);
    slot.depth = data_depth(data);
    slot.date = data_date(data);
    slot.bound = data_bound(data);
    slot.value = data_value(data);
    return slot;
}

trans_slot_t trans_slot_read(const entry_t* entry) { return trans_slot_read(Trans, entry); }
