// The 4-men tables under threads: the generator building a table with several threads
// (its first pass and its walk back from each distance run in parallel; under the thread
// sanitizer the child process reports any race), and eight threads probing the mapped
// tables at once, 4-men and 3-men positions mixed, with exactly the single-threaded answers.

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"

namespace {

typedef int (*load_function_t)(const char*, int, int);
typedef int (*probe_function_t)(int, int, int, int, int, int, int, int, int);

const int NoResult = 99999;
const int ThreadCount = 8;
#ifdef VARN_SANITIZED
const int PositionCount = 20000;
#else
const int PositionCount = 200000;
#endif

const std::string EgbbDir = VARN_EGBB_DIR;

// Probe arguments: side, kings, three (piece, square) slots.
struct probe_args_t {
    int a[9];
};

// Pseudo-random argument lists: two knights (KNNK, the table built here) or one man of
// any kind (3 men, Gaviota) on any squares, illegal ones included.
std::vector<probe_args_t> make_positions(int count) {
    std::vector<probe_args_t> positions;
    unsigned state = 99;
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (int)((state >> 8) % n);
    };
    while ((int)positions.size() < count) {
        probe_args_t p = {{next(2), next(64), next(64), 0, 0, 0, 0, 0, 0}};
        if (next(3) == 0) {
            p.a[3] = 2 + next(5);  // one White man, Q .. P
            p.a[4] = next(64);
        } else {
            p.a[3] = 5;  // White knights
            p.a[4] = next(64);
            p.a[7] = 5;
            p.a[8] = next(64);
        }
        positions.push_back(p);
    }
    return positions;
}

TEST(ThreadsEgbbTables, BuiltWithThreadsAndProbedByEightThreadsAtOnce) {
    char name[] = "/tmp/varn_vbb_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string dir = std::string(name) + "/";
    process_result_t built = process_run(EgbbDir + "egbb-generate", {"--threads", "4", dir, "knnk"}, "", 600);
    EXPECT_EQ(built.status, 0) << built.err;

    void* handle = dlopen((EgbbDir + "egbbso.so").c_str(), RTLD_LAZY);
    ASSERT_NE(handle, nullptr) << dlerror();
    load_function_t load = reinterpret_cast<load_function_t>(dlsym(handle, "load_egbb_5men"));
    probe_function_t probe = reinterpret_cast<probe_function_t>(dlsym(handle, "probe_egbb_5men"));
    ASSERT_NE(load, nullptr);
    ASSERT_NE(probe, nullptr);
    ASSERT_EQ(load(dir.c_str(), 16 << 20, 1), 1);

    std::vector<probe_args_t> positions = make_positions(PositionCount);
    std::vector<int> expected(positions.size());
    int four_men = 0;
    for (size_t i = 0; i < positions.size(); i++) {
        const int* a = positions[i].a;
        expected[i] = probe(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        if (a[7] != 0 && expected[i] != NoResult) four_men++;
    }
    EXPECT_GT(four_men, PositionCount / 3);  // most placements of the knights are legal

    // A reload empties the 3-men memo, so the threads also meet in the guarded Gaviota probe.
    ASSERT_EQ(load(dir.c_str(), 16 << 20, 1), 1);
    std::vector<int> mismatches(ThreadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; t++) {
        threads.emplace_back([t, &positions, &expected, &mismatches, probe]() {
            size_t n = positions.size();
            for (size_t k = 0; k < 2 * n; k++) {
                size_t i = (k + (size_t)t * n / ThreadCount) % n;
                const int* a = positions[i].a;
                if (probe(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]) != expected[i]) mismatches[t]++;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < ThreadCount; t++) EXPECT_EQ(mismatches[t], 0) << "thread " << t;

    load("/nonexistent/", 16 << 20, 1);  // unmaps the table before the file goes
    dlclose(handle);
    DIR* listing = opendir(dir.c_str());
    if (listing != nullptr) {
        while (dirent* entry = readdir(listing)) {
            std::string file = entry->d_name;
            if (file != "." && file != "..") unlink((dir + file).c_str());
        }
        closedir(listing);
    }
    rmdir(dir.c_str());
}

}  // namespace
