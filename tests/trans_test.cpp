// Transposition table: sizing from "Hash", probe and store rules, replacement,
// dates and the fill report.

#include <gtest/gtest.h>

#include <string>

#include "search/trans.h"
#include "support/fd_capture.h"
#include "system/option.h"

namespace {

std::string hashfull_line(const trans* table) {
    fd_capture_t output;
    EXPECT_TRUE(fd_capture_begin(&output, 1));
    trans_stats(table);
    std::string text = fd_capture_drain(&output);
    fd_capture_end(&output);
    return text;
}

// A fresh 4 MiB table (262144 + 3 slots) for each test.
class TransTest : public ::testing::Test {
protected:
    void SetUp() override {
        option_init();
        option_set("Hash", "4");
        trans_init(Trans);
        trans_alloc(Trans);
    }
    void TearDown() override { trans_free(Trans); }

    // Keys that share the first slot index and differ in their high bits.
    uint64 cluster_key(uint64 index, uint64 tag) const { return (tag << 40) | index; }
};

struct sizing_case_t {
    int hash_mib;
    uint32 entry_count;
};

TEST(TransSizing, SlotsFromHashMegabytes) {
    const sizing_case_t cases[] = {
        {0, 1048579},     {3, 1048579},       {4, 262147},      {5, 262147},
        {16, 1048579},    {64, 4194307},      {1000, 33554435}, {1024, 67108867},
        {1025, 67108867}, {100000, 67108867}, {-1, 67108867},   {-2147483647, 67108867},
    };
    for (const sizing_case_t& c : cases) {
        EXPECT_EQ(trans_entry_count_for(c.hash_mib), c.entry_count) << "Hash " << c.hash_mib;
    }
}

TEST(TransSizing, AllocReadsHashOption) {
    option_init();
    trans_init(Trans);
    EXPECT_FALSE(trans_is_ok(Trans));
    EXPECT_EQ(Trans->table, nullptr);

    option_set("Hash", "16");
    trans_alloc(Trans);
    EXPECT_TRUE(trans_is_ok(Trans));
    EXPECT_EQ(Trans->entry_count, 1048579u);
    EXPECT_EQ(Trans->index_mask, 1048575u);
    trans_free(Trans);
    EXPECT_EQ(Trans->table, nullptr);
    EXPECT_EQ(Trans->entry_count, 0u);
    EXPECT_EQ(Trans->index_mask, 0u);

    option_set("Hash", "2");
    trans_alloc(Trans);
    EXPECT_EQ(Trans->entry_count, 1048579u);
    trans_free(Trans);
}

// A value far above the declared maximum is clamped to 1024 MiB: the sizing
// neither overflows 32 bits nor allocates a wrong size, and the whole table is usable.
TEST(TransSizing, HashFarAboveMaximumIsClamped) {
    option_init();
    option_set("Hash", "100000");
    trans_init(Trans);
    trans_alloc(Trans);
    EXPECT_EQ(Trans->entry_count, 67108867u);
    EXPECT_EQ(Trans->index_mask, 67108863u);
    const uint64 last = 0xABCD000000000000ULL | Trans->index_mask;  // the very last cluster
    trans_store(Trans, last, 0x1234, 7, BoundExact, -55);
    entry_t* entry;
    int move = 0, depth = 0, bound = 0, value = 0;
    EXPECT_TRUE(trans_retrieve(Trans, &entry, last, &move, &depth, &bound, &value));
    EXPECT_EQ(move, 0x1234);
    EXPECT_EQ(value, -55);
    trans_free(Trans);
}

TEST_F(TransTest, ClearedTableIsEmpty) {
    EXPECT_TRUE(trans_is_ok(Trans));
    EXPECT_EQ(Trans->entry_count, 262147u);
    EXPECT_EQ(Trans->index_mask, 262143u);
    EXPECT_EQ(Trans->date, 0);
    for (uint32 i = 0; i < Trans->entry_count; i += 997) {
        trans_slot_t slot = trans_slot_read(&Trans->table[i]);
        EXPECT_EQ(slot.key, 0u);
        EXPECT_EQ(slot.move, 0);
        EXPECT_EQ(slot.depth, -128);
        EXPECT_EQ(slot.date, 0);
        EXPECT_EQ(slot.bound, BoundNone);
    }
    EXPECT_EQ(hashfull_line(Trans), "info hashfull 0\n");
}

TEST_F(TransTest, StoreThenProbeGivesFieldsBack) {
    struct field_case_t {
        uint64 key;
        int move, depth, bound, value;
    } cases[] = {
        {0x463B96181691FC9CULL, 0x0B1C, 12, BoundExact, 35},
        {0x0000000000000001ULL, 0xFFFF, 63, BoundLower, 32767},
        {0xFFFFFFFFFFFFFFFFULL, 0x8000, -127, BoundNone, -30000},
        {0x123456789ABCDEF0ULL, 0, 1, BoundUpper, -32768},
    };
    for (const field_case_t& c : cases) trans_store(Trans, c.key, c.move, c.depth, c.bound, c.value);
    for (const field_case_t& c : cases) {
        entry_t* entry = nullptr;
        int move = -1, depth = -1, bound = -1, value = -1;
        ASSERT_TRUE(trans_retrieve(Trans, &entry, c.key, &move, &depth, &bound, &value)) << c.key;
        EXPECT_EQ(move, c.move);
        EXPECT_EQ(depth, c.depth);
        EXPECT_EQ(bound, c.bound);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(trans_slot_read(entry).key, c.key);
    }
}

TEST_F(TransTest, MissLeavesOutputsAndNeverReturnsAnotherKey) {
    uint64 key = cluster_key(77, 1);
    trans_store(Trans, key, 0x0123, 5, BoundExact, 10);
    entry_t* entry = nullptr;
    int move = 9, depth = 9, bound = 9, value = 9;
    // Same cluster, other high bits; and a key differing in the lowest index bit.
    EXPECT_FALSE(trans_retrieve(Trans, &entry, cluster_key(77, 2), &move, &depth, &bound, &value));
    EXPECT_FALSE(trans_retrieve(Trans, &entry, key ^ (1ULL << 63), &move, &depth, &bound, &value));
    EXPECT_FALSE(trans_retrieve(Trans, &entry, cluster_key(78, 1), &move, &depth, &bound, &value));
    EXPECT_EQ(move, 9);
    EXPECT_EQ(depth, 9);
    EXPECT_EQ(bound, 9);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(trans_counts(Trans).read_count, 3u);
    EXPECT_EQ(trans_counts(Trans).read_hits, 0u);
}

// The rules for a store that finds its key, as a table of (old entry, new store, result).
TEST_F(TransTest, StoreOverPresentKey) {
    struct rule_case_t {
        const char* what;
        int old_move, old_depth, old_bound, old_value;
        int new_move, new_depth, new_bound, new_value;
        int move, depth, bound, value;
    } cases[] = {
        {"deeper old keeps score, fills a missing move", 0, 8, BoundLower, 40, 0x0222, 3, BoundExact, -5, 0x0222, 8,
         BoundLower, 40},
        {"deeper old keeps its move", 0x0111, 8, BoundLower, 40, 0x0222, 3, BoundExact, -5, 0x0111, 8, BoundLower, 40},
        {"equal depth replaces", 0x0111, 5, BoundLower, 40, 0x0222, 5, BoundUpper, -5, 0x0222, 5, BoundUpper, -5},
        {"NoMove keeps the old move, takes the rest", 0x0111, 2, BoundLower, 40, 0, 6, BoundExact, 17, 0x0111, 6,
         BoundExact, 17},
        {"PV move never destroys a score", 0x0111, 1, BoundUpper, -300, 0x0333, -127, BoundNone, -30000, 0x0111, 1,
         BoundUpper, -300},
        {"PV move fills a missing move", 0, 4, BoundExact, 12, 0x0333, -127, BoundNone, -30000, 0x0333, 4, BoundExact,
         12},
        {"search result replaces a PV entry", 0x0333, -127, BoundNone, -30000, 0x0444, 1, BoundLower, 99, 0x0444, 1,
         BoundLower, 99},
    };
    uint64 key = 0x5555000000001000ULL;
    for (const rule_case_t& c : cases) {
        trans_clear(Trans);
        trans_store(Trans, key, c.old_move, c.old_depth, c.old_bound, c.old_value);
        trans_inc_date(Trans);  // the hit must refresh the date
        trans_store(Trans, key, c.new_move, c.new_depth, c.new_bound, c.new_value);
        entry_t* entry = nullptr;
        int move, depth, bound, value;
        ASSERT_TRUE(trans_retrieve(Trans, &entry, key, &move, &depth, &bound, &value)) << c.what;
        EXPECT_EQ(move, c.move) << c.what;
        EXPECT_EQ(depth, c.depth) << c.what;
        EXPECT_EQ(bound, c.bound) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(trans_slot_read(entry).date, 1) << c.what;
        EXPECT_EQ(trans_counts(Trans).write_hits, 1u) << c.what;
        EXPECT_EQ(trans_counts(Trans).date_fill, 1) << c.what;  // refreshed from date 0 to date 1
        // Only one slot of the cluster holds the key.
        int holders = 0;
        for (int i = 0; i < TransClusterSize; i++) {
            holders += trans_slot_read(&Trans->table[(key & Trans->index_mask) + i]).key == key;
        }
        EXPECT_EQ(holders, 1) << c.what;
    }
}

// With the four slots of a cluster full, the fifth key evicts the slot of highest
// (lag * 256 - depth) * 4 - bound, the first of equal scores.
TEST_F(TransTest, ReplacementChoosesVictim) {
    struct slot_setup_t {
        int depth, bound, age;  // age: how many dates before the current one it was stored
    };
    struct victim_case_t {
        const char* what;
        slot_setup_t slots[4];
        int victim;
    } cases[] = {
        {"shallowest", {{5, BoundExact, 0}, {2, BoundExact, 0}, {9, BoundExact, 0}, {3, BoundExact, 0}}, 1},
        {"lowest bound among equal depths",
         {{4, BoundExact, 0}, {4, BoundLower, 0}, {4, BoundUpper, 0}, {4, BoundExact, 0}},
         2},
        {"complete tie: first slot",
         {{4, BoundLower, 0}, {4, BoundLower, 0}, {4, BoundLower, 0}, {4, BoundLower, 0}},
         0},
        {"older date before shallower",
         {{1, BoundNone, 0}, {60, BoundExact, 1}, {1, BoundNone, 0}, {2, BoundExact, 0}},
         1},
        {"oldest of several dates",
         {{10, BoundExact, 2}, {1, BoundNone, 0}, {10, BoundExact, 3}, {10, BoundExact, 1}},
         2},
        {"PV-only entry before a depth-1 entry",
         {{1, BoundUpper, 0}, {-127, BoundNone, 0}, {3, BoundExact, 0}, {1, BoundNone, 0}},
         1},
    };
    const uint64 index = 4242;
    for (const victim_case_t& c : cases) {
        trans_clear(Trans);
        // Occupy the four slots in cluster order at date 0 with principal-variation
        // placeholders, then give each slot its case fields at its own date by a
        // store that hits its key (which refreshes the date).
        for (int i = 0; i < 4; i++) trans_store(Trans, cluster_key(index, uint64(i + 1)), 0, -127, BoundNone, 0);
        for (int date = 0; date <= 3; date++) {
            while (Trans->date != date) trans_inc_date(Trans);
            for (int i = 0; i < 4; i++) {
                if (3 - c.slots[i].age != date) continue;
                trans_store(Trans, cluster_key(index, uint64(i + 1)), 0x0100 + i, c.slots[i].depth, c.slots[i].bound,
                            i);
            }
        }
        for (int i = 0; i < 4; i++) {
            trans_slot_t slot = trans_slot_read(&Trans->table[index + i]);
            ASSERT_EQ(slot.key, cluster_key(index, uint64(i + 1))) << c.what;
            ASSERT_EQ(slot.date, 3 - c.slots[i].age) << c.what;
            ASSERT_EQ(slot.depth, c.slots[i].depth) << c.what;
        }
        // Bring the date to 3 (the current date of the case) without touching slots.
        while (Trans->date != 3) trans_inc_date(Trans);
        trans_store(Trans, cluster_key(index, 99), 0x0999, 7, BoundExact, 0);
        for (int i = 0; i < 4; i++) {
            uint64 expected = i == c.victim ? cluster_key(index, 99) : cluster_key(index, uint64(i + 1));
            EXPECT_EQ(trans_slot_read(&Trans->table[index + i]).key, expected) << c.what << " slot " << i;
        }
    }
}

TEST_F(TransTest, EmptySlotsFillInClusterOrder) {
    const uint64 index = 9000;
    for (int i = 0; i < 4; i++) {
        trans_store(Trans, cluster_key(index, uint64(i + 1)), 0x0200 + i, 60, BoundExact, 0);
        EXPECT_EQ(trans_slot_read(&Trans->table[index + i]).key, cluster_key(index, uint64(i + 1)));
    }
    // The neighbouring cluster overlaps: index + 1 starts at slot index + 1.
    trans_store(Trans, cluster_key(index + 1, 50), 0x0300, 1, BoundExact, 0);
    EXPECT_EQ(trans_slot_read(&Trans->table[index + 4]).key, cluster_key(index + 1, 50));
}

TEST_F(TransTest, LastClusterRunsPastTheMask) {
    const uint64 index = Trans->index_mask;
    for (int i = 0; i < 4; i++) trans_store(Trans, cluster_key(index, uint64(i + 1)), 0x0400 + i, 3, BoundLower, i);
    for (int i = 0; i < 4; i++) {
        entry_t* entry;
        int move, depth, bound, value;
        ASSERT_TRUE(trans_retrieve(Trans, &entry, cluster_key(index, uint64(i + 1)), &move, &depth, &bound, &value));
        EXPECT_EQ(entry, &Trans->table[index + i]);
        EXPECT_EQ(value, i);
    }
}

TEST_F(TransTest, StatisticsAndFillReport) {
    trans_inc_date(Trans);  // a search begins: date 1
    const int fresh = 1000;
    for (int i = 0; i < fresh; i++) trans_store(Trans, uint64(i) * 7919 + 1, 0, 3, BoundExact, 0);
    EXPECT_EQ(trans_counts(Trans).write_count, uint64(fresh));
    EXPECT_EQ(trans_counts(Trans).write_hits, 0u);
    EXPECT_EQ(trans_counts(Trans).date_fill, fresh);
    EXPECT_EQ(trans_counts(Trans).write_overwrites, 0u);
    // Re-storing the same keys at the same date refreshes nothing new.
    for (int i = 0; i < 10; i++) trans_store(Trans, uint64(i) * 7919 + 1, 0, 4, BoundExact, 0);
    EXPECT_EQ(trans_counts(Trans).write_hits, 10u);
    EXPECT_EQ(trans_counts(Trans).date_fill, fresh);
    // 1000 of 262147 slots: 3.81 per mille.
    EXPECT_EQ(hashfull_line(Trans), "info hashfull 4\n");

    // An eviction of a current-date entry counts as an overwrite, not as fill.
    const uint64 index = 123456;
    for (int i = 0; i < 5; i++) trans_store(Trans, cluster_key(index, uint64(i + 1)), 0, 2, BoundExact, 0);
    EXPECT_EQ(trans_counts(Trans).write_overwrites, 1u);

    trans_inc_date(Trans);
    EXPECT_EQ(Trans->date, 2);
    EXPECT_EQ(trans_counts(Trans).date_fill, 0);
    EXPECT_EQ(trans_counts(Trans).write_count, 0u);
    EXPECT_EQ(trans_counts(Trans).write_hits, 0u);
    EXPECT_EQ(trans_counts(Trans).write_overwrites, 0u);
    EXPECT_EQ(trans_counts(Trans).read_count, 0u);
    EXPECT_EQ(hashfull_line(Trans), "info hashfull 0\n");
    // An old entry refreshed by a hit counts as touched by this search.
    trans_store(Trans, 1, 0, 5, BoundExact, 0);
    EXPECT_EQ(trans_counts(Trans).write_hits, 1u);
    EXPECT_EQ(trans_counts(Trans).date_fill, 1);
}

TEST_F(TransTest, DatesWrapAndLagsFollow) {
    for (int step = 1; step <= 17; step++) {
        trans_inc_date(Trans);
        EXPECT_EQ(Trans->date, step % 16);
        EXPECT_TRUE(trans_is_ok(Trans));
        for (int d = 0; d < 16; d++) EXPECT_EQ(Trans->date_lag[d], ((step % 16) - d + 16) % 16);
    }
    // The invariant check sees a lag table that does not match the date.
    Trans->date_lag[5] = (Trans->date_lag[5] + 1) % 16;
    EXPECT_FALSE(trans_is_ok(Trans));
    trans_inc_date(Trans);  // recomputes the lags
    EXPECT_TRUE(trans_is_ok(Trans));

    trans_store(Trans, 42, 0x0101, 3, BoundExact, 1);
    trans_clear(Trans);
    EXPECT_EQ(Trans->date, 0);
    entry_t* entry;
    int move, depth, bound, value;
    EXPECT_FALSE(trans_retrieve(Trans, &entry, 42, &move, &depth, &bound, &value));
}

// A clear empties every slot without rewriting the table: after it, each slot that held
// an entry reads exactly as a slot of a fresh table, probes miss, and a store chooses its
// victim as in a fresh table. The same holds across the wrap of the clear mark (the
// table is then rewritten), so that no entry of an old clear can come back.
TEST_F(TransTest, ClearEmptiesEverySlotAlsoAcrossTheMarkWrap) {
    const uint64 index = 4321;
    for (int clears : {1, 65534, 65535, 65536, 70000}) {
        for (int i = 0; i < 4; i++)
            trans_store(Trans, cluster_key(index, uint64(i + 1)), 0x0101 + i, 10 + i, BoundExact, i);
        trans_store(Trans, 0, 0x0202, 7, BoundLower, 3);  // the key an empty slot holds
        for (int c = 0; c < clears; c++) trans_clear(Trans);
        ASSERT_TRUE(trans_is_ok(Trans)) << clears;
        for (int i = 0; i < 8; i++) {
            trans_slot_t slot = trans_slot_read(&Trans->table[index + i]);
            EXPECT_EQ(slot.key, 0u) << clears << " slot " << i;
            EXPECT_EQ(slot.move, 0) << clears << " slot " << i;
            EXPECT_EQ(slot.depth, -128) << clears << " slot " << i;
            EXPECT_EQ(slot.date, 0) << clears << " slot " << i;
            EXPECT_EQ(slot.bound, BoundNone) << clears << " slot " << i;
        }
        entry_t* entry;
        int move = 9, depth = 9, bound = 9, value = 9;
        for (int i = 0; i < 4; i++) {
            EXPECT_FALSE(
                trans_retrieve(Trans, &entry, cluster_key(index, uint64(i + 1)), &move, &depth, &bound, &value));
        }
        // Key 0 finds an empty slot, as in a fresh table: no move, no depth.
        ASSERT_TRUE(trans_retrieve(Trans, &entry, 0, &move, &depth, &bound, &value)) << clears;
        EXPECT_EQ(move, 0);
        EXPECT_EQ(depth, -128);
        EXPECT_EQ(bound, BoundNone);
        // Four new keys fill the cluster's four slots in order, as in a fresh table.
        for (int i = 0; i < 4; i++) trans_store(Trans, cluster_key(index, uint64(i + 11)), 0x0303, 1, BoundUpper, 0);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(trans_slot_read(&Trans->table[index + i]).key, cluster_key(index, uint64(i + 11))) << clears;
        }
        trans_clear(Trans);
    }
}

}  // namespace
