// bench_eval: evaluation speed on one thread over a fixed set of positions (a few
// opening, middle-game and endgame positions and deterministic random walks from them).
// Prints evaluations per second
//   - warm: the material and pawn caches already hold every position's entries;
//   - cold: the caches emptied before each pass, so every new pawn structure and
//     material configuration is computed (the pass's hit rate is printed with it);
//   - warm with a narrow window, where the lazy exit may fire;
// with the caches' hit rates, and a checksum of the values so runs can be compared.
// Times are the thread's processor time.

#include <cstdio>
#include <ctime>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/pst.h"
#include "board/value.h"
#include "eval/eval.h"
#include "eval/eval_cache.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "interface/startup.h"
#include "moves/list.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "system/option.h"

namespace {

const char* const Seeds[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
    "r2q1rk1/1b2bppp/p2p1n2/1p1Pp3/4P3/2N1BN2/PPQ2PPP/R4RK1 w - - 0 14",
    "2r2rk1/pp1bqppp/2n1p3/3pP3/3P4/P1NB1N2/1P3PPP/2RQR1K1 b - - 0 17",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "4rrk1/pp3ppp/2p5/3p4/3P1q2/2PB4/PP3PPP/R4RK1 w - - 0 20",
    "8/5pk1/6p1/3B4/8/6P1/5PK1/3b4 w - - 0 40",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 50",
    "6k1/5p2/6p1/8/7P/6P1/5PK1/3R4 w - - 0 45",
    "3r2k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 30",
};

const int WalksPerSeed = 8;
const int WalkLength = 16;
const double MinSeconds = 1.0;  // each figure runs at least this much processor time

// Boards are large (their key stacks), so the set stays at about 1500 positions.
board_t Boards[WalksPerSeed * WalkLength * 12 + 16];

uint32 next_random(uint32* state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

void engine_init() {
    option_init();
    startup_tables_init();
    startup_eval_init();
}

// The seeds and every position of the walks from them.
int build_positions() {
    int n = 0;
    uint32 seed = 2024;
    for (const char* fen : Seeds) {
        board_from_fen(&Boards[n++], fen);
        for (int w = 0; w < WalksPerSeed; w++) {
            board_t board;
            board_from_fen(&board, fen);
            for (int ply = 0; ply < WalkLength; ply++) {
                list_t list;
                gen_legal_moves(&list, &board);
                if (list.count == 0) break;
                undo_t undo;
                move_do(&board, list.moves[next_random(&seed) % uint32(list.count)], &undo);
                board_copy(&Boards[n++], &board);
            }
        }
    }
    return n;
}

// Processor time of this thread: other processes on a shared machine do not count.
double now() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct figure_t {
    double evals_per_second;
    double material_hit_rate;
    double pawn_hit_rate;
    long long checksum;
};

// Runs passes over the positions until MinSeconds have passed; `cold` empties the
// caches before every pass (outside the timed part).
figure_t measure(int count, bool cold, int alpha, int beta) {
    figure_t f = {0, 0, 0, 0};
    double elapsed = 0;
    long long evals = 0;
    uint64 mat_probes = 0, mat_hits = 0, pawn_probes = 0, pawn_hits = 0;
    if (!cold) {
        for (int i = 0; i < count; i++) eval(&Boards[i], alpha, beta, 0);  // fill the caches
    }
    while (elapsed < MinSeconds) {
        uint64 mp0, mh0, pp0, ph0;
        // Every pass evaluates: the figures are the evaluation's, not its cache's.
        if (cold) {
            eval_cache_clear_all();
        } else {
            thread_cache_clear(&EvalCache);
            thread_cache_clear(&KingCoverCache);
        }
        material_stats(0, &mp0, &mh0);
        pawn_stats(0, &pp0, &ph0);
        const double start = now();
        for (int i = 0; i < count; i++) f.checksum += eval(&Boards[i], alpha, beta, 0);
        elapsed += now() - start;
        evals += count;
        uint64 mp1, mh1, pp1, ph1;
        material_stats(0, &mp1, &mh1);
        pawn_stats(0, &pp1, &ph1);
        mat_probes += mp1 - mp0;
        mat_hits += mh1 - mh0;
        pawn_probes += pp1 - pp0;
        pawn_hits += ph1 - ph0;
    }
    f.evals_per_second = double(evals) / elapsed;
    f.material_hit_rate = mat_probes == 0 ? 0 : 100.0 * double(mat_hits) / double(mat_probes);
    f.pawn_hit_rate = pawn_probes == 0 ? 0 : 100.0 * double(pawn_hits) / double(pawn_probes);
    return f;
}

void print(const char name[], const figure_t& f) {
    printf("%-26s %12.0f evals/s   material hits %5.1f%%   pawn hits %5.1f%%\n", name, f.evals_per_second,
           f.material_hit_rate, f.pawn_hit_rate);
}

}  // namespace

int main() {
    engine_init();
    const int count = build_positions();
    printf("bench_eval: %d positions, single thread\n", count);
    const figure_t warm = measure(count, false, -ValueCheckmate, ValueCheckmate);
    print("warm, full window", warm);
    const figure_t cold = measure(count, true, -ValueCheckmate, ValueCheckmate);
    print("cold, full window", cold);
    const figure_t lazy = measure(count, false, -1, 1);
    print("warm, window [-1, 1]", lazy);
    // Per pass the checksums differ only by the number of passes; one pass's sum:
    long long one_pass = 0;
    for (int i = 0; i < count; i++) one_pass += eval(&Boards[i], -ValueCheckmate, ValueCheckmate, 0);
    printf("checksum of one full-window pass: %lld\n", one_pass);
    return 0;
}
