// bench_egbb_tables [DIR/]: probe speed of the bitbase library on 4-men positions, from the
// tables in DIR (default: build/bitbases/ beside this build, where "make bitbases" puts
// them). The library is loaded the engine's way from this build's egbb/ directory, then
// pointed at DIR. Prints probes per second on 1 and on 8 threads, through the library's
// entry point with prepared arguments and through the engine's probe_bitbases on boards.
// Positions: legal 4-men positions of every material, both colours, both sides to move,
// from a fixed pseudo-random walk; every table is touched at random places, as a search
// that reaches many endings would.

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/egbb_bench.h"
#include "common/fen_cells.h"
#include "eval/egbb.h"
#include "interface/startup.h"

#ifndef VARN_BUILD_EGBB_DIR
#define VARN_BUILD_EGBB_DIR "./"
#endif

namespace {

const int ThreadsMany = 8;
const int PositionCount = 1000000;
const int Rounds = 5;
const int BoardCount = 256;  // boards per thread for the engine-side figure (33 KB each)

struct probe_args_t {
    int side, white_king, black_king, piece[2], square[2];
};

// Answered 4-men positions: two men of codes 2..6 / 8..12 (any colours), kings apart.
std::vector<probe_args_t> make_positions(egbb_bench_probe_t probe, int count) {
    std::vector<probe_args_t> positions;
    unsigned state = 4;
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (int)((state >> 8) % n);
    };
    int tries = 0;
    while ((int)positions.size() < count && tries < 50 * count) {
        tries++;
        probe_args_t p;
        p.side = next(2);
        p.white_king = next(64);
        p.black_king = next(64);
        for (int i = 0; i < 2; i++) {
            p.piece[i] = 2 + next(5) + 6 * next(2);
            p.square[i] = next(64);
        }
        if (probe(p.side, p.white_king, p.black_king, p.piece[0], p.square[0], p.piece[1], p.square[1], 0, 0) ==
            ProbeNoResult) {
            continue;
        }
        positions.push_back(p);
    }
    return positions;
}

// Probes per second of `threads` threads, each over all positions `rounds` times (from its
// own starting point); *checksum sums one thread's answers.
double run_library(egbb_bench_probe_t probe, const std::vector<probe_args_t>& positions, int threads,
                   long long* checksum) {
    std::vector<long long> sums(threads, 0);
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        pool.emplace_back([&, t]() {
            long long sum = 0;
            size_t n = positions.size();
            for (int round = 0; round < Rounds; round++) {
                for (size_t k = 0; k < n; k++) {
                    const probe_args_t& p = positions[(k + (size_t)t * n / threads) % n];
                    sum += probe(p.side, p.white_king, p.black_king, p.piece[0], p.square[0], p.piece[1], p.square[1],
                                 0, 0);
                }
            }
            sums[t] = sum;
        });
    }
    for (std::thread& thread : pool) thread.join();
    double seconds = egbb_bench_seconds_since(start);
    *checksum = sums[0] / Rounds;
    return (double)positions.size() * Rounds * threads / seconds;
}

// FEN of a probe's position.
std::string fen_of(const probe_args_t& p) {
    static const char Letters[] = " KQRBNPkqrbnp";
    char cells[64] = {};
    cells[p.white_king] = 'K';
    cells[p.black_king] = 'k';
    for (int i = 0; i < 2; i++) cells[p.square[i]] = Letters[p.piece[i]];
    return fen_from_cells(cells, p.side);
}

}  // namespace

int main(int argc, char* argv[]) {
    startup_tables_init();
    std::string library_dir = VARN_BUILD_EGBB_DIR;
    std::string tables = argc > 1 ? argv[1] : library_dir + "../../bitbases/";
    if (tables.back() != '/') tables += '/';

    egbb_bench_library_t library;
    if (!egbb_bench_open("bench_egbb_tables", library_dir, &library)) return 1;
    egbb_bench_load_t load = library.load;
    egbb_bench_probe_t probe = library.probe;
    auto load_start = std::chrono::steady_clock::now();
    load(tables.c_str(), 16 << 20, 1);
    double load_seconds = egbb_bench_seconds_since(load_start);

    std::vector<probe_args_t> positions = make_positions(probe, PositionCount);
    if (positions.size() < 1000) {
        fprintf(stderr, "bench_egbb_tables: no 4-men tables in %s (make bitbases)\n", tables.c_str());
        return 1;
    }
    printf("bench_egbb_tables: %s, load (tables mapped and checked) %.2f s, %zu answered 4-men positions\n",
           tables.c_str(), load_seconds, positions.size());
    for (int threads : {1, ThreadsMany}) {
        long long checksum = 0;
        double rate = run_library(probe, positions, threads, &checksum);
        printf("library, %d thread%s: %.0f probes/s (checksum %lld)\n", threads, threads == 1 ? "" : "s", rate,
               checksum);
    }
    std::vector<std::string> fens;
    for (int i = 0; i < BoardCount; i++) fens.push_back(fen_of(positions[(size_t)i * positions.size() / BoardCount]));
    for (int threads : {1, ThreadsMany}) {
        double rate = egbb_bench_engine_rate(fens, threads, 500);
        printf("probe_bitbases, %d thread%s, %d boards each: %.0f probes/s\n", threads, threads == 1 ? "" : "s",
               BoardCount, rate);
    }
    dlclose(library.handle);
    return 0;
}
