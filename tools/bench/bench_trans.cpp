// Cost of one probe followed by one store of the same key, as the node search
// does it, on tables of several sizes with random keys (so most accesses miss
// the processor caches), on one thread and on several threads at once.

#include <pthread.h>
#include <cstdio>

#include "search/trans.h"
#include "system/option.h"
#include "system/thread_count.h"
#include "system/util.h"

namespace {

constexpr int PairsPerThread = 4000000;

struct bench_thread_t {
    uint64 seed;
    uint64 key_mask;  // all bits: random keys; few bits: a small, cache-resident key set
    uint64 key_base;  // added to masked keys, so that threads use clusters of their own
    uint64 checksum;  // keeps the probes from being optimised away
};

void* bench_run(void* arg) {
    bench_thread_t* bench = static_cast<bench_thread_t*>(arg);
    uint64 state = bench->seed;
    uint64 checksum = 0;
    for (int i = 0; i < PairsPerThread; i++) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        uint64 key = ((state ^ (state >> 29)) & bench->key_mask) + bench->key_base;
        entry_t* entry;
        int move = 0, depth = 0, bound = 0, value = 0;
        if (trans_retrieve(Trans, &entry, key, &move, &depth, &bound, &value)) checksum += uint64(value);
        trans_store(Trans, key, int(key & 0xFFF) | 0x1000, int(key >> 58), BoundLower, int(key >> 48) & 0x3FF);
    }
    bench->checksum = checksum;
    return nullptr;
}

double run(int threads, uint64 key_mask) {
    pthread_t handles[ThreadMax];
    bench_thread_t benches[ThreadMax];
    double start = now_real();
    for (int t = 0; t < threads; t++) {
        uint64 base = key_mask == ~0ULL ? 0 : uint64(t) << 16;
        benches[t] = {0x1234567ULL * uint64(t + 1), key_mask, base, 0};
        pthread_create(&handles[t], nullptr, bench_run, &benches[t]);
    }
    for (int t = 0; t < threads; t++) pthread_join(handles[t], nullptr);
    return now_real() - start;
}

}  // namespace

int main() {
    option_init();
    trans_init(Trans);
    const char* sizes[] = {"4", "16", "256"};
    const int thread_counts[] = {1, 4};
    printf("probe+store pairs, %d per thread\n", PairsPerThread);
    for (const char* size : sizes) {
        option_set("Hash", size);
        trans_alloc(Trans);
        trans_inc_date(Trans);
        run(1, ~0ULL);  // warm the table (page faults) before timing
        for (int threads : thread_counts) {
            trans_inc_date(Trans);
            double seconds = run(threads, ~0ULL);
            double pairs = double(PairsPerThread) * threads;
            printf(
                "Hash %4s MiB, %d thread%s, random keys  : %6.1f ns per probe+store per thread, %6.1f M pairs/s "
                "total\n",
                size, threads, threads == 1 ? " " : "s", seconds * 1e9 / double(PairsPerThread), pairs / seconds / 1e6);
        }
        trans_free(Trans);
    }
    // 4096 clusters per thread, each thread its own (the low 12 bits vary, the thread
    // number sits above them): the table's own cost without memory misses, plus the
    // cost of the statistics counters that all threads share.
    option_set("Hash", "16");
    trans_alloc(Trans);
    for (int threads : thread_counts) {
        trans_inc_date(Trans);
        double seconds = run(threads, 0xFFF0000000000FFFULL);
        printf("Hash   16 MiB, %d thread%s, 4096 clusters: %6.1f ns per probe+store per thread\n", threads,
               threads == 1 ? " " : "s", seconds * 1e9 / double(PairsPerThread));
    }
    trans_free(Trans);
    return 0;
}
