// bench_threads: what more search threads buy. Six middlegame positions are searched to
// a fixed depth (each its own, or DEPTH for all) through the engine's own "go" path on 1, 2, 4 and 8 threads, each run
// from a cleared transposition table and empty evaluation caches, and the median of
// several runs is printed per position and thread count:
//   - time to depth, and its speed-up over one thread (time on 1 thread / time on N);
//   - nodes per second of all threads together, and its ratio to one thread;
//   - nodes searched relative to one thread (the extra work the shared table does not save).
//
//   bench_threads [DEPTH [RUNS]]
//
// The search's protocol lines go to /dev/null and it polls an empty pipe for input.

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "eval/eval_cache.h"
#include "interface/go.h"
#include "interface/startup.h"
#include "moves/move.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/trans.h"
#include "system/option.h"
#include "system/util.h"

namespace {

constexpr int RunsDefault = 3;
const char* const HashMiB = "64";
const int ThreadCounts[] = {1, 2, 4, 8};
constexpr int ThreadCountTotal = int(sizeof(ThreadCounts) / sizeof(ThreadCounts[0]));

// Each position with the depth that one thread reaches in about 1.5 to 3 seconds.
struct bench_position_t {
    const char* fen;
    int depth;
};

const bench_position_t Positions[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 10},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 12},
    {"r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8", 12},
    {"2r2rk1/pp1bqppp/2n1p3/3pP3/3P4/P1NB1N2/1P3PPP/2RQR1K1 b - - 0 17", 13},
    {"r2q1rk1/1b2bppp/p2p1n2/1p1Pp3/4P3/2N1BN2/PPQ2PPP/R4RK1 w - - 0 14", 12},
    {"r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1", 12},
};
constexpr int PositionTotal = int(sizeof(Positions) / sizeof(Positions[0]));

// One search's figures.
struct run_t {
    double seconds;
    double nodes;
};

// The medians of a position's runs on one thread count.
struct figure_t {
    double seconds;
    double nodes;
    double nps;
};

// Where the search's own input and output go while it runs, and the saved originals.
struct quiet_io_t {
    int saved_out;
    int saved_in;
    int null_out;
    int empty_in[2];
};

// A whole number from low to high, or -1.
int parse_count(const char text[], int low, int high) {
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return -1;
    return int(v);
}

// The engine's start-up as the command loop does it, with one thread, a 64 MiB table and no book.
void engine_init() {
    option_init();
    startup_tables_init();
    trans_init(Trans);
    option_set("Hash", HashMiB);
    option_set("OwnBook", "false");
    option_set("Number of Threads", "1");
    NumberThreads = 1;
    trans_alloc(Trans);
    startup_eval_init();
    go_reset();
    search_clear();
    search_flag_set(&SearchInput.threads_exit, false);
    start_suspend_threads();
}

// The thread-count change of "setoption name Number of Threads": the workers end, the
// per-thread caches are rebuilt for the new number, and the new workers start.
void set_threads(int threads) {
    char value[16];
    snprintf(value, sizeof(value), "%d", threads);
    option_set("Number of Threads", value);
    exit_threads();
    eval_cache_free_all();
    NumberThreads = threads;
    eval_cache_alloc_all();
    search_clear();
    start_suspend_threads();
}

// Sends the search's output to /dev/null and its input polls to a pipe that stays empty.
bool quiet_begin(quiet_io_t* io) {
    fflush(stdout);
    io->saved_out = dup(STDOUT_FILENO);
    io->saved_in = dup(STDIN_FILENO);
    io->null_out = open("/dev/null", O_WRONLY);
    if (io->saved_out < 0 || io->saved_in < 0 || io->null_out < 0 || pipe(io->empty_in) != 0) return false;
    return true;
}

// One search to the depth from a cold table and cold caches; the wall time and all threads' nodes.
run_t search_once(quiet_io_t* io, const char fen[], int depth) {
    board_from_fen(&SearchInput.position, fen);
    trans_clear(Trans);
    eval_cache_free_all();
    eval_cache_alloc_all();
    char line[32];
    snprintf(line, sizeof(line), "go depth %d", depth);

    dup2(io->null_out, STDOUT_FILENO);
    dup2(io->empty_in[0], STDIN_FILENO);
    const double start = now_real();
    go_run(line);
    const double seconds = now_real() - start;
    dup2(io->saved_in, STDIN_FILENO);
    dup2(io->saved_out, STDOUT_FILENO);

    double nodes = 0.0;
    for (int thread = 0; thread < NumberThreads; thread++) nodes += double(SearchCurrent[thread].nodes);
    return {seconds, nodes};
}

// The median of the values (the middle one, or the mean of the middle two).
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Prints through the saved standard output, unbuffered, whatever the search did to fd 1.
FILE* report_stream(const quiet_io_t* io) {
    FILE* out = fdopen(dup(io->saved_out), "w");
    if (out != nullptr) setvbuf(out, nullptr, _IONBF, 0);
    return out;
}

}  // namespace

// Runs every position on every thread count and prints the table.
int main(int argc, char* argv[]) {
    int depth = 0;  // 0: each position's own depth
    int runs = RunsDefault;
    if (argc > 3 || (argc > 1 && (depth = parse_count(argv[1], 1, 63)) < 0) ||
        (argc > 2 && (runs = parse_count(argv[2], 1, 99)) < 0)) {
        fprintf(stderr, "usage: bench_threads [DEPTH (1-63) [RUNS (1-99)]]\n");
        return 2;
    }

    util_init();
    engine_init();
    quiet_io_t io;
    if (!quiet_begin(&io)) {
        fprintf(stderr, "bench_threads: cannot redirect the search's input and output\n");
        return 2;
    }
    FILE* out = report_stream(&io);
    if (out == nullptr) return 2;

    const unsigned hardware = std::thread::hardware_concurrency();
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    fprintf(out, "Search threads: %d middlegame positions, each searched by \"go depth D\" (D below), %s MiB table\n",
            PositionTotal, HashMiB);
    fprintf(out, "cleared and evaluation caches emptied before every run; median of %d run%s.\n", runs,
            runs == 1 ? "" : "s");
    double load[3] = {0.0, 0.0, 0.0};
    getloadavg(load, 3);
    fprintf(out, "Machine: %u hardware threads (std::thread::hardware_concurrency), %ld processors online,\n", hardware,
            online);
    fprintf(out, "load average %.1f at the start (other processes share the processors and lower the figures).\n",
            load[0]);
    fprintf(out, "  time    wall-clock seconds to finish the depth (all threads stop with the main one)\n");
    fprintf(out, "  speed   time-to-depth speed-up: time on 1 thread / time on N threads\n");
    fprintf(out, "  knps    thousands of nodes per second, all threads together\n");
    fprintf(out, "  nps x   nodes per second on N threads / on 1 thread\n");
    fprintf(out, "  nodes x nodes searched on N threads / on 1 thread (work the threads duplicate)\n\n");

    figure_t figures[PositionTotal][ThreadCountTotal];
    for (int t = 0; t < ThreadCountTotal; t++) {
        set_threads(ThreadCounts[t]);
        for (int p = 0; p < PositionTotal; p++) {
            std::vector<double> seconds, nodes, nps;
            for (int r = 0; r < runs; r++) {
                const run_t run = search_once(&io, Positions[p].fen, depth > 0 ? depth : Positions[p].depth);
                seconds.push_back(run.seconds);
                nodes.push_back(run.nodes);
                nps.push_back(run.seconds > 0.0 ? run.nodes / run.seconds : 0.0);
            }
            figures[p][t] = {median(seconds), median(nodes), median(nps)};
        }
    }
    exit_threads();

    fprintf(out, "%-12s", "pos  threads");
    for (int t = 0; t < ThreadCountTotal; t++) fprintf(out, " %7d", ThreadCounts[t]);
    fprintf(out, "\n");
    for (int p = 0; p < PositionTotal; p++) {
        const figure_t* one = &figures[p][0];
        fprintf(out, "%d D%-2d %-6s", p + 1, depth > 0 ? depth : Positions[p].depth, "time");
        for (int t = 0; t < ThreadCountTotal; t++) fprintf(out, " %7.3f", figures[p][t].seconds);
        fprintf(out, "\n%-5s %-6s", "", "speed");
        for (int t = 0; t < ThreadCountTotal; t++) fprintf(out, " %7.2f", one->seconds / figures[p][t].seconds);
        fprintf(out, "\n%-5s %-6s", "", "knps");
        for (int t = 0; t < ThreadCountTotal; t++) fprintf(out, " %7.0f", figures[p][t].nps / 1000.0);
        fprintf(out, "\n%-5s %-6s", "", "nps x");
        for (int t = 0; t < ThreadCountTotal; t++) fprintf(out, " %7.2f", figures[p][t].nps / one->nps);
        fprintf(out, "\n%-5s %-6s", "", "nodes x");
        for (int t = 0; t < ThreadCountTotal; t++) fprintf(out, " %7.2f", figures[p][t].nodes / one->nodes);
        fprintf(out, "\n");
    }

    // Over all positions: total time and total nodes, and the geometric mean of the speed-ups.
    if (getloadavg(load, 3) > 0) fprintf(out, "\nload average %.1f at the end\n", load[0]);
    fprintf(out, "\n%-12s", "all");
    for (int t = 0; t < ThreadCountTotal; t++) fprintf(out, " %7d", ThreadCounts[t]);
    double total_seconds[ThreadCountTotal] = {};
    double total_nodes[ThreadCountTotal] = {};
    double log_speed[ThreadCountTotal] = {};
    for (int t = 0; t < ThreadCountTotal; t++) {
        for (int p = 0; p < PositionTotal; p++) {
            total_seconds[t] += figures[p][t].seconds;
            total_nodes[t] += figures[p][t].nodes;
            log_speed[t] += std::log(figures[p][0].seconds / figures[p][t].seconds);
        }
    }
    fprintf(out, "\n%-12s", "time");
    for (int t = 0; t < ThreadCountTotal; t++) fprintf(out, " %7.2f", total_seconds[t]);
    fprintf(out, "\n%-12s", "speed");
    for (int t = 0; t < ThreadCountTotal; t++) fprintf(out, " %7.2f", total_seconds[0] / total_seconds[t]);
    fprintf(out, "\n%-12s", "speed gmean");
    for (int t = 0; t < ThreadCountTotal; t++) fprintf(out, " %7.2f", std::exp(log_speed[t] / PositionTotal));
    fprintf(out, "\n%-12s", "knps");
    for (int t = 0; t < ThreadCountTotal; t++) fprintf(out, " %7.0f", total_nodes[t] / total_seconds[t] / 1000.0);
    fprintf(out, "\n%-12s", "nps x");
    for (int t = 0; t < ThreadCountTotal; t++) {
        fprintf(out, " %7.2f", (total_nodes[t] / total_seconds[t]) / (total_nodes[0] / total_seconds[0]));
    }
    fprintf(out, "\n%-12s", "nodes x");
    for (int t = 0; t < ThreadCountTotal; t++) fprintf(out, " %7.2f", total_nodes[t] / total_nodes[0]);
    fprintf(out, "\n");
    fclose(out);
    return 0;
}
