// Cost of one probe followed by one store of the same key, as the node search
// does it, on tables of several sizes with random keys (so most accesses miss
// the processor caches), on one thread and on several threads at once.

#include <cstdio>
#include <pthread.h>

#include "interface/option.h"
#include "interface/util.h"
#include "search/trans.h"

namespace {

constexpr int PairsPerThread = 4000000;

struct bench_thread_t {
    uint64 seed;
    uint64 checksum;  // keeps the probes from being optimised away
};

void* bench_run(void* arg) {
    bench_thread_t* bench = static_cast<bench_thread_t*>(arg);
    uint64 state = bench->seed;
    uint64 checksum = 0;
    for (int i = 0; i < PairsPerThread; i++) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        uint64 key = state ^ (state >> 29);
        entry_t* entry;
        int move = 0, depth = 0, bound = 0, value = 0;
        if (trans_retrieve(Trans, &entry, key, &move, &depth, &bound, &value)) checksum += uint64(value);
        trans_store(Trans, key, int(key & 0xFFF) | 0x1000, int(key >> 58), BoundLower, int(key >> 48) & 0x3FF);
    }
    bench->checksum = checksum;
    return nullptr;
}

double run(int threads) {
    pthread_t handles[16];
    bench_thread_t benches[16];
    double start = now_real();
    for (int t = 0; t < threads; t++) {
        benches[t] = {0x1234567ULL * uint64(t + 1), 0};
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
    printf("probe+store pairs, %d per thread, random keys\n", PairsPerThread);
    for (const char* size : sizes) {
        option_set("Hash", size);
        trans_alloc(Trans);
        trans_inc_date(Trans);
        run(1);  // warm the table (page faults) before timing
        for (int threads : thread_counts) {
            trans_inc_date(Trans);
            double seconds = run(threads);
            double pairs = double(PairsPerThread) * threads;
            printf("Hash %4s MiB, %d thread%s: %6.1f ns per probe+store per thread, %6.1f M pairs/s total\n",
                   size, threads, threads == 1 ? " " : "s", seconds * 1e9 / double(PairsPerThread),
                   pairs / seconds / 1e6);
        }
        trans_free(Trans);
    }
    return 0;
}
