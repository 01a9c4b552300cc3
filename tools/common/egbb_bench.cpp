// The bitbase benchmarks' shared steps.

#include "common/egbb_bench.h"

#include <dlfcn.h>

#include <cstdio>
#include <thread>

#include "board/board.h"
#include "board/fen.h"
#include "eval/egbb.h"

// `dir` goes straight in front of the file name, so it has to end in a slash or be empty: "bb/"
// opens "bb/egbbso.so".
bool egbb_bench_open(const char program[], const std::string& dir, egbb_bench_library_t* library) {
    if (LoadEgbbLibrary(dir.c_str(), 16u << 20) == 0) {
        fprintf(stderr, "%s: cannot load %segbbso.so\n", program, dir.c_str());
        return false;
    }
    library->handle = dlopen((dir + "egbbso.so").c_str(), RTLD_LAZY);
    if (library->handle == nullptr) {
        fprintf(stderr, "%s: cannot map %segbbso.so: %s\n", program, dir.c_str(), dlerror());
        return false;
    }
    // dlsym returns an untyped address, so these casts hold only while both typedefs match the
    // library's real signatures.
    library->load = reinterpret_cast<egbb_bench_load_t>(dlsym(library->handle, "load_egbb_5men"));
    library->probe = reinterpret_cast<egbb_bench_probe_t>(dlsym(library->handle, "probe_egbb_5men"));
    if (library->load == nullptr || library->probe == nullptr) {
        fprintf(stderr, "%s: %segbbso.so lacks load_egbb_5men or probe_egbb_5men\n", program, dir.c_str());
        return false;
    }
    return true;
}

double egbb_bench_seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double egbb_bench_engine_rate(const std::vector<std::string>& fens, int threads, int rounds) {
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        // Capturing by reference works because `fens` and `rounds` outlive the workers, which are
        // all joined before the return.
        pool.emplace_back([&]() {
            std::vector<board_t> boards(fens.size());
            for (size_t i = 0; i < fens.size(); i++) board_from_fen(&boards[i], fens[i].c_str());
            int score = 0;
            for (int round = 0; round < rounds; round++) {
                // The result and score are ignored, so a position without an answer still counts
                // as one probe.
                for (const board_t& board : boards) probe_bitbases(&board, &score);
            }
        });
    }
    for (std::thread& thread : pool) thread.join();
    // Casting first keeps the whole product in double, clear of int overflow. 1000 boards, 100
    // rounds and 4 threads in 0.5 s give 800000.
    return (double)fens.size() * rounds * threads / egbb_bench_seconds_since(start);
}
