// Several threads probing and storing the shared transposition table at once,
// without a lock. The thread sanitizer run checks that no access is a data race;
// the assertions check what the slot encoding guarantees under that race.

#include <gtest/gtest.h>

#include <pthread.h>
#include <atomic>

#include "search/trans.h"
#include "system/option.h"

namespace {

#ifdef VARN_SANITIZED
constexpr int Rounds = 20000;
#else
constexpr int Rounds = 400000;
#endif
constexpr int ThreadCount = 8;

// Every store writes fields derived from one 16-bit seed, so a reader can tell
// whether move, depth, bound and value came from a single store.
int seed_move(int seed) { return seed; }
int seed_depth(int seed) { return seed % 64; }
int seed_bound(int seed) { return seed % 4; }
int seed_value(int seed) { return 30000 - seed; }

struct worker_t {
    int number;
    bool shared_clusters;     // all threads hammer the same few clusters
    std::atomic<int>* mixed;  // probes whose fields did not come from one store
    int own_hits;
    int own_misses;
};

uint64 next_random(uint64* state) {
    *state ^= *state << 13;
    *state ^= *state >> 7;
    *state ^= *state << 17;
    return *state;
}

void* worker_run(void* arg) {
    worker_t* worker = static_cast<worker_t*>(arg);
    uint64 state = 0x9E3779B97F4A7C15ULL * uint64(worker->number + 1);
    for (int round = 0; round < Rounds; round++) {
        uint64 r = next_random(&state);
        uint64 key;
        if (worker->shared_clusters) {
            key = (r & 0xFFFF000000000000ULL) | (r & 7);  // 8 overlapping clusters for everyone
        } else {
            // Own slot indices: index = 8 * thread number + 128 * k with one key per
            // index, so the four-slot clusters of different threads never overlap.
            uint64 index = uint64(worker->number) * 8 + 128 * (r % 1000);
            key = (uint64(worker->number + 1) << 48) | index;
        }
        // Never 0: a NoMove store would legitimately keep another store's move.
        int seed = 0x1000 | (worker->shared_clusters ? int(r >> 20) & 0xFFF : int(key & 0xFFF));
        trans_store(Trans, key, seed_move(seed), seed_depth(seed), seed_bound(seed), seed_value(seed));

        entry_t* entry;
        int move, depth, bound, value;
        if (trans_retrieve(Trans, &entry, key, &move, &depth, &bound, &value)) {
            int s = move;
            if (depth != seed_depth(s) || bound != seed_bound(s) || value != seed_value(s)) {
                worker->mixed->fetch_add(1, std::memory_order_relaxed);
            }
            if (!worker->shared_clusters) worker->own_hits += move == (0x1000 | int(key & 0xFFF));
        } else if (!worker->shared_clusters) {
            worker->own_misses++;
        }
    }
    return nullptr;
}

void run_workers(bool shared_clusters, std::atomic<int>* mixed, worker_t workers[]) {
    pthread_t threads[ThreadCount];
    for (int i = 0; i < ThreadCount; i++) {
        workers[i] = {i, shared_clusters, mixed, 0, 0};
        ASSERT_EQ(pthread_create(&threads[i], nullptr, worker_run, &workers[i]), 0);
    }
    for (int i = 0; i < ThreadCount; i++) pthread_join(threads[i], nullptr);
}

class ThreadsTrans : public ::testing::Test {
protected:
    void SetUp() override {
        option_init();
        option_set("Hash", "4");
        trans_init(Trans);
        trans_alloc(Trans);
        trans_inc_date(Trans);
    }
    void TearDown() override { trans_free(Trans); }
};

// All threads fight over the same eight clusters. A probe may find a key whose
// data word another thread wrote, but the data word itself is never torn.
TEST_F(ThreadsTrans, SharedClustersNeverTearTheDataWord) {
    std::atomic<int> mixed{0};
    worker_t workers[ThreadCount];
    run_workers(true, &mixed, workers);
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_TRUE(trans_is_ok(Trans));
    // Every probe and store is counted, also when threads count at once.
    EXPECT_EQ(trans_counts(Trans).write_count, uint64(ThreadCount) * Rounds);
    EXPECT_EQ(trans_counts(Trans).read_count, uint64(ThreadCount) * Rounds);
    EXPECT_LE(trans_counts(Trans).read_hits, trans_counts(Trans).read_count);
    EXPECT_LE(trans_counts(Trans).write_hits + trans_counts(Trans).write_overwrites, trans_counts(Trans).write_count);
}

// Threads on disjoint clusters of the same table never disturb each other:
// every probe right after a store finds exactly what this thread stored.
TEST_F(ThreadsTrans, DisjointClustersKeepEveryThreadsEntries) {
    std::atomic<int> mixed{0};
    worker_t workers[ThreadCount];
    run_workers(false, &mixed, workers);
    EXPECT_EQ(mixed.load(), 0);
    for (int i = 0; i < ThreadCount; i++) {
        EXPECT_EQ(workers[i].own_misses, 0) << "thread " << i;
        EXPECT_EQ(workers[i].own_hits, Rounds) << "thread " << i;
    }
}

}  // namespace
