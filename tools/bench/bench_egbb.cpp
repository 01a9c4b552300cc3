// bench_egbb: probe cost of the bitbase library, loaded the engine's way from the build's
// egbb/ directory. Prints probes per second for
//   - cold probes (every position new to the library: the guarded Gaviota probe) and warm
//     probes (answers already memoised), on 1 and on 8 threads, through the library's own
//     entry point with prepared arguments;
//   - the engine's probe_bitbases on prepared boards (warm), on 1 and on 8 threads.
// Positions are legal-looking 3-men positions from a fixed pseudo-random walk.

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

struct probe_args_t {
    int side, white_king, black_king, piece, square;
};

const int Threads = 8;
const int CachePositions = 400000;  // cold probes per run, split between the threads
const int WarmRounds = 20;          // passes over the same positions when warm
const int BoardCount = 64;          // boards per thread for the engine-side figure

// Distinct positions: kings apart, the extra man (library codes 2..6, 8..12) elsewhere,
// pawns off the back ranks. Some have the side not to move in check; the tables refuse
// those, at the cost of a probe like any other.
std::vector<probe_args_t> make_positions(int count) {
    std::vector<probe_args_t> positions;
    std::vector<bool> seen(2 * 64 * 64 * 13 * 64, false);
    unsigned state = 2024;
    while ((int)positions.size() < count) {
        state = state * 1103515245u + 12345u;
        unsigned r = state;
        state = state * 1103515245u + 12345u;
        probe_args_t p;
        p.side = (int)(r >> 31);
        p.white_king = (int)((r >> 8) & 63);
        p.black_king = (int)((r >> 14) & 63);
        p.square = (int)((r >> 20) & 63);
        p.piece = (int)((state >> 16) % 10);
        p.piece = p.piece < 5 ? p.piece + 2 : p.piece + 3;
        int df = std::abs((p.white_king & 7) - (p.black_king & 7));
        int dr = std::abs((p.white_king >> 3) - (p.black_king >> 3));
        if ((df > dr ? df : dr) < 2 || p.square == p.white_king || p.square == p.black_king) continue;
        if ((p.piece == 6 || p.piece == 12) && (p.square < 8 || p.square >= 56)) continue;
        size_t key = (((size_t)(p.side * 64 + p.white_king) * 64 + p.black_king) * 13 + p.piece) * 64 + p.square;
        if (seen[key]) continue;
        seen[key] = true;
        positions.push_back(p);
    }
    return positions;
}

// Runs `threads` threads over the positions (thread t takes every threads-th one, `rounds`
// times) and returns probes per second; *checksum sums the answers.
double run_library(egbb_bench_probe_t probe, const std::vector<probe_args_t>& positions, int threads, int rounds,
                   long long* checksum) {
    std::vector<long long> sums(threads, 0);
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        pool.emplace_back([&, t]() {
            long long sum = 0;
            for (int round = 0; round < rounds; round++) {
                for (size_t i = t; i < positions.size(); i += threads) {
                    const probe_args_t& p = positions[i];
                    sum += probe(p.side, p.white_king, p.black_king, p.piece, p.square, 0, 0, 0, 0);
                }
            }
            sums[t] = sum;
        });
    }
    for (std::thread& thread : pool) thread.join();
    double seconds = egbb_bench_seconds_since(start);
    *checksum = 0;
    for (long long s : sums) *checksum += s;
    return (double)positions.size() * rounds / seconds;
}

}  // namespace

int main() {
    startup_tables_init();

    std::string dir = VARN_BUILD_EGBB_DIR;
    egbb_bench_library_t library;
    if (!egbb_bench_open("bench_egbb", dir, &library)) return 1;
    egbb_bench_load_t load = library.load;
    egbb_bench_probe_t probe = library.probe;

    std::vector<probe_args_t> positions = make_positions(CachePositions);
    printf("bench_egbb: %s, %d distinct 3-men positions, 16 MiB cache\n", dir.c_str(), CachePositions);
    for (int threads : {1, Threads}) {
        long long cold_sum = 0, warm_sum = 0;
        load(dir.c_str(), 16 << 20, 1);  // a fresh memo: every first probe goes to the tables
        double cold = run_library(probe, positions, threads, 1, &cold_sum);
        double warm = run_library(probe, positions, threads, WarmRounds, &warm_sum);
        printf(
            "library, %d thread%s: cold %.0f probes/s, warm %.0f probes/s over all positions"
            " (checksums %lld %lld)\n",
            threads, threads == 1 ? "" : "s", cold, warm, cold_sum, warm_sum / WarmRounds);
    }

    // Engine side: FEN of the first positions that are legal boards (side not to move safe).
    std::vector<std::string> fens;
    for (const probe_args_t& p : positions) {
        if ((int)fens.size() == BoardCount) break;
        if (probe(p.side, p.white_king, p.black_king, p.piece, p.square, 0, 0, 0, 0) == ProbeNoResult) continue;
        static const char Letters[] = " KQRBNPkqrbnp";
        char cells[64] = {};
        cells[p.white_king] = 'K';
        cells[p.black_king] = 'k';
        cells[p.square] = Letters[p.piece];
        fens.push_back(fen_from_cells(cells, p.side));
    }
    for (int threads : {1, Threads}) {
        double rate = egbb_bench_engine_rate(fens, threads, 200000);
        printf("probe_bitbases, %d thread%s, %d boards each (warm): %.0f probes/s\n", threads, threads == 1 ? "" : "s",
               (int)fens.size(), rate);
    }
    dlclose(library.handle);
    return 0;
}
