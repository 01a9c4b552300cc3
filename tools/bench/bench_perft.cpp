// Perft speed, single thread: leaves per second of the start position to depth 6 and
// of the second suite position to depth 5, with make/unmake at every node and with
// the last ply counted from the length of the legal move list. When Debian's
// stockfish is installed, its "go perft 6" from the start position is timed in the
// same run (it counts the last ply from its move list too) and the ratio printed.
// Each figure is the best of three runs.

#include <unistd.h>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/pst.h"
#include "interface/startup.h"
#include "moves/perft.h"
#include "system/option.h"
#include "system/util.h"

static void tables_init() {
    option_init();
    startup_tables_init();
    pst_init();
}

struct bench_case_t {
    const char* name;
    const char* fen;
    int depth;
};

static board_t BenchBoard;

// The machine may be shared: every figure is the best of this many runs.
static const int BenchRuns = 3;

// Runs one count BenchRuns times and prints the fastest; returns leaves per second.
static double bench_run(const bench_case_t* c, bool bulk) {
    uint64 leaves = 0;
    double seconds = 0.0;
    for (int run = 0; run < BenchRuns; run++) {
        board_from_fen(&BenchBoard, c->fen);
        double start = now_real();
        leaves = bulk ? perft_bulk(&BenchBoard, c->depth) : perft(&BenchBoard, c->depth);
        double elapsed = now_real() - start;
        if (run == 0 || elapsed < seconds) seconds = elapsed;
    }
    double rate = seconds > 0 ? double(leaves) / seconds : 0.0;
    printf("%-10s depth %d %-22s %12" PRIu64 " leaves %7.3f s %8.1f M leaves/s\n", c->name, c->depth,
           bulk ? "(last ply counted)" : "(make/unmake all)", leaves, seconds, rate / 1e6);
    return rate;
}

// Best-of-three wall time of stockfish answering "go perft DEPTH" from the start
// position, process start included; the leaf count it printed goes to *nodes.
static double stockfish_time(const char* path, int depth, uint64* nodes) {
    char command[256];
    snprintf(command, sizeof(command), "printf 'position startpos\\ngo perft %d\\nquit\\n' | %s", depth, path);
    double best = 0.0;
    for (int run = 0; run < BenchRuns; run++) {
        double start = now_real();
        FILE* pipe = popen(command, "r");
        if (pipe == nullptr) return 0.0;
        char line[256];
        while (fgets(line, sizeof(line), pipe) != nullptr) {
            if (strncmp(line, "Nodes searched: ", 16) == 0) *nodes = strtoull(line + 16, nullptr, 10);
        }
        pclose(pipe);
        double elapsed = now_real() - start;
        if (run == 0 || elapsed < best) best = elapsed;
    }
    return best;
}

// Stockfish's leaves per second at the depth, its start-up (timed with "go perft 1")
// taken off; 0 when it is not installed.
static double stockfish_rate(int depth, uint64 expected) {
    const char* paths[] = {"/usr/games/stockfish", "/usr/bin/stockfish", nullptr};
    const char* path = nullptr;
    for (const char** p = paths; *p != nullptr; p++) {
        if (access(*p, X_OK) == 0) path = *p;
    }
    if (path == nullptr) {
        printf("stockfish  not installed (apt-get install stockfish) - no ratio\n");
        return 0.0;
    }
    uint64 nodes = 0, ignored = 0;
    double startup = stockfish_time(path, 1, &ignored);
    double total = stockfish_time(path, depth, &nodes);
    double seconds = total - startup;
    double rate = seconds > 0 ? double(nodes) / seconds : 0.0;
    printf("stockfish  depth %d %-22s %12" PRIu64 " leaves %7.3f s %8.1f M leaves/s (start-up %.3f s taken off)%s\n",
           depth, "(last ply counted)", nodes, seconds, rate / 1e6, startup,
           nodes == expected ? "" : " COUNT MISMATCH");
    return rate;
}

int main() {
    tables_init();
    const bench_case_t cases[] = {
        {"startpos", StartFen, 6},
        {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
    };
    double start_bulk = 0.0;
    for (const bench_case_t& c : cases) {
        bench_run(&c, false);
        double rate = bench_run(&c, true);
        if (&c == &cases[0]) start_bulk = rate;
    }
    double stockfish = stockfish_rate(6, 119060324);
    if (stockfish > 0 && start_bulk > 0) {
        printf("ratio      varn / stockfish, startpos depth 6, last ply counted: %.3f\n", start_bulk / stockfish);
    }
    return 0;
}
