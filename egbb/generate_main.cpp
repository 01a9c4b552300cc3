// egbb-generate: builds the 4-men tables into a directory, or checks the tables there.
//
//   egbb-generate [--threads N] [--force] DIR [NAME...]
//       builds the named tables (all 30 when none is named) and every table they need for
//       their promotions; a table DIR already holds intact is kept unless --force is given.
//       One progress line per finished table on standard error.
//   egbb-generate --verify [--threads N] DIR [NAME...]
//       checks every position of the named tables (all that DIR holds when none is named)
//       against its successors; exit status 1 on any mismatch or missing table.
//   egbb-generate --list
//       prints the table names in build order.
//
// Captures into 3 men are scored by Debian's Gaviota tables (the tree the library uses).

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "generate.h"
#include "index.h"
#include "set.h"
#include "tables.h"
#include "verify.h"

namespace {

// Gaviota's probe cache while generating (the memo in front of it keeps every answer).
const size_t GaviotaCache = 32u << 20;

struct options_t {
    bool verify = false;
    bool force = false;
    bool list = false;
    int threads = 0;
    std::string dir;
    std::vector<int> tables;
};

// Prints how to call the program; returns the exit status for bad arguments.
int usage(const char message[]) {
    if (message != nullptr) fprintf(stderr, "egbb-generate: %s\n", message);
    fprintf(stderr,
            "usage: egbb-generate [--threads N] [--force] DIR [NAME...]\n"
            "       egbb-generate --verify [--threads N] DIR [NAME...]\n"
            "       egbb-generate --list\n");
    return 2;
}

// Reads the command line; returns 0 or an exit status.
int parse(int argc, char* argv[], options_t* options) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--verify") {
            options->verify = true;
        } else if (arg == "--force") {
            options->force = true;
        } else if (arg == "--list") {
            options->list = true;
        } else if (arg == "--threads") {
            if (i + 1 >= argc) return usage("--threads needs a number");
            options->threads = atoi(argv[++i]);
            if (options->threads < 1 || options->threads > 1024) return usage("--threads: 1 .. 1024");
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else if (options->dir.empty()) {
            options->dir = arg;
        } else {
            int id = table_find(arg.c_str());
            if (id < 0) return usage(("no table named " + arg + " (see --list)").c_str());
            options->tables.push_back(id);
        }
    }
    if (!options->list && options->dir.empty()) return usage("no directory given");
    if (options->threads == 0) {
        unsigned hardware = std::thread::hardware_concurrency();
        options->threads = hardware == 0 ? 2 : (int)hardware;
    }
    if (!options->dir.empty() && options->dir.back() != '/') options->dir += '/';
    return 0;
}

// Seconds since the start.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The tables a table's promotions lead to (each once).
std::vector<int> promotion_tables(int table) {
    std::vector<int> needed;
    const table_shape_t* shape = table_shape(table);
    for (int slot = 0; slot < 2; slot++) {
        if (shape->kind[slot] != KindPawn) continue;
        for (int kind = KindQueen; kind <= KindKnight; kind++) {
            // Any placement of the material will do: its place names the table.
            men_t men;
            men.count = 4;
            men.side = ColourWhite;
            men.man[0] = {0, KindKing, ColourWhite};
            men.man[1] = {63, KindKing, ColourBlack};
            men.man[2] = {27, (int8_t)shape->kind[0], ColourWhite};
            men.man[3] = {36, (int8_t)shape->kind[1], (int8_t)shape->colour2};
            men.man[2 + slot].kind = (int8_t)kind;
            int id = index_place(&men).table;
            bool seen = false;
            for (int n : needed) seen = seen || n == id;
            if (!seen && id >= 0) needed.push_back(id);
        }
    }
    return needed;
}

// Marks a table and, first, everything it needs.
void want(int table, std::vector<bool>* wanted) {
    if ((*wanted)[table]) return;
    (*wanted)[table] = true;
    for (int id : promotion_tables(table)) want(id, wanted);
}

// Creates the directory (and its parents) when missing.
bool make_dir(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); i++) {
        if (i < dir.size() && dir[i] != '/') continue;
        std::string prefix = dir.substr(0, i);
        if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat info;
    return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The build's shared state: which tables are waiting, running, finished.
struct schedule_t {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> state;  // 0 not wanted, 1 waiting, 2 running, 3 finished, 4 failed
    table_set_t done = {};
    int finished = 0;
    int total = 0;
    bool failed = false;
    std::string dir;
    std::chrono::steady_clock::time_point start;
};

// A waiting table whose promotion tables are all finished, -1 when none is ready, -2 when
// nothing is left to start.
int pick(schedule_t* s) {
    bool waiting = false;
    for (int id = 0; id < TableCount; id++) {
        if (s->state[id] != 1) continue;
        waiting = true;
        bool ready = true;
        for (int need : promotion_tables(id)) ready = ready && s->state[need] == 3;
        if (ready) return id;
    }
    return waiting ? -1 : -2;
}

// One builder thread: takes ready tables until none is left.
void builder(schedule_t* s, int threads_each) {
    std::vector<uint8_t> values;
    for (;;) {
        int id;
        {
            std::unique_lock<std::mutex> guard(s->lock);
            for (;;) {
                id = s->failed ? -2 : pick(s);
                if (id != -1) break;
                s->changed.wait(guard);
            }
            if (id == -2) return;
            s->state[id] = 2;
        }
        const table_shape_t* shape = table_shape(id);
        auto table_start = std::chrono::steady_clock::now();
        values.assign(2 * shape->per_side, 0);
        generate_stats_t stats;
        char why[256] = "";
        // Tables finished by other threads are only read after the lock ordered them.
        bool ok = generate_table(id, &s->done, threads_each, values.data(), &stats, why, sizeof(why)) &&
                  table_write(s->dir.c_str(), id, values.data(), stats.longest, why, sizeof(why));
        mapped_table_t mapped;
        char path[4096];
        if (ok) {
            table_path(s->dir.c_str(), id, path, sizeof(path));
            ok = table_open(path, id, &mapped, why, sizeof(why));
        }
        std::lock_guard<std::mutex> guard(s->lock);
        if (!ok) {
            fprintf(stderr, "egbb-generate: %s failed: %s\n", shape->name, why);
            s->state[id] = 4;
            s->failed = true;
        } else {
            s->done.table[id] = mapped;
            s->state[id] = 3;
            s->finished++;
            fprintf(stderr,
                    "egbb-generate: [%2d/%2d] %-5s %9llu positions, %5.1f%% won %5.1f%% lost, longest %3d plies,"
                    " %5.1f s (%.1f s in all)\n",
                    s->finished, s->total, shape->name, (unsigned long long)(2 * shape->per_side - stats.none),
                    100.0 * stats.wins / (double)(2 * shape->per_side - stats.none),
                    100.0 * stats.losses / (double)(2 * shape->per_side - stats.none), stats.longest,
                    seconds_since(table_start), seconds_since(s->start));
        }
        s->changed.notify_all();
    }
}

// Builds what the options ask for; returns the exit status.
int build(const options_t& options) {
    if (!make_dir(options.dir)) {
        fprintf(stderr, "egbb-generate: cannot create %s\n", options.dir.c_str());
        return 1;
    }
    std::vector<bool> wanted(TableCount, false);
    if (options.tables.empty()) {
        wanted.assign(TableCount, true);
    } else {
        for (int id : options.tables) want(id, &wanted);
    }
    schedule_t s;
    s.dir = options.dir;
    s.state.assign(TableCount, 0);
    s.start = std::chrono::steady_clock::now();
    for (int id = 0; id < TableCount; id++) {
        if (!wanted[id]) continue;
        char path[4096], why[256];
        table_path(options.dir.c_str(), id, path, sizeof(path));
        if (!options.force && table_open(path, id, &s.done.table[id], why, sizeof(why))) {
            s.state[id] = 3;  // already there and intact
            continue;
        }
        s.state[id] = 1;
        s.total++;
    }
    if (s.total == 0) {
        fprintf(stderr, "egbb-generate: every table asked for is in %s already\n", options.dir.c_str());
        table_set_close(&s.done);
        return 0;
    }
    fprintf(stderr, "egbb-generate: building %d table%s into %s on %d thread%s\n", s.total, s.total == 1 ? "" : "s",
            options.dir.c_str(), options.threads, options.threads == 1 ? "" : "s");
    // One builder per thread; when fewer tables are asked for, each builder's first pass
    // gets the spare threads.
    int builders = options.threads < s.total ? options.threads : s.total;
    int threads_each = options.threads / builders;
    std::vector<std::thread> pool;
    for (int b = 0; b < builders; b++) pool.emplace_back(builder, &s, threads_each);
    for (std::thread& thread : pool) thread.join();
    table_set_close(&s.done);
    if (s.failed) return 1;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    fprintf(stderr, "egbb-generate: %d table%s in %.1f s (processor time %.1f s)\n", s.finished,
            s.finished == 1 ? "" : "s", seconds_since(s.start),
            usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6);
    return 0;
}

// Checks what the options ask for; returns the exit status.
int verify(const options_t& options) {
    table_set_t set = {};
    table_set_load(&set, options.dir.c_str());
    std::vector<int> tables = options.tables;
    int missing = 0;
    if (tables.empty()) {
        for (int id = 0; id < TableCount; id++) {
            if (set.table[id].values != nullptr) {
                tables.push_back(id);
            } else {
                missing++;
            }
        }
    }
    auto start = std::chrono::steady_clock::now();
    int bad = 0;
    uint64_t positions = 0;
    for (int id : tables) {
        const table_shape_t* shape = table_shape(id);
        char why[256] = "";
        verify_stats_t stats;
        if (set.table[id].values == nullptr) {
            char path[4096];
            table_path(options.dir.c_str(), id, path, sizeof(path));
            mapped_table_t probe;
            table_open(path, id, &probe, why, sizeof(why));
            printf("%-5s refused: %s\n", shape->name, why);
            bad++;
            continue;
        }
        if (!verify_table(id, &set, options.threads, &stats, why, sizeof(why))) {
            printf("%-5s not checked: %s\n", shape->name, why);
            bad++;
            continue;
        }
        positions += stats.positions;
        if (stats.mismatches == 0) {
            printf("%-5s ok, %llu indices\n", shape->name, (unsigned long long)stats.positions);
        } else {
            printf("%-5s %llu mismatches of %llu, first: %s\n", shape->name, (unsigned long long)stats.mismatches,
                   (unsigned long long)stats.positions, stats.first);
            bad++;
        }
        fflush(stdout);
    }
    printf("checked %zu table%s, %llu indices, in %.1f s: %s", tables.size(), tables.size() == 1 ? "" : "s",
           (unsigned long long)positions, seconds_since(start), bad == 0 ? "all consistent" : "FAILED");
    if (missing > 0) printf(" (%d table%s not in the directory)", missing, missing == 1 ? "" : "s");
    printf("\n");
    table_set_close(&set);
    return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    options_t options;
    int status = parse(argc, argv, &options);
    if (status != 0) return status;
    if (options.list) {
        for (int id = 0; id < TableCount; id++) printf("%s\n", table_shape(id)->name);
        return 0;
    }
    // The Gaviota tree the library itself falls back on.
    if (!tables_load(nullptr, GaviotaCache)) {
        fprintf(stderr, "egbb-generate: no Gaviota 3-men tables (install the Debian package gaviotatb)\n");
        return 1;
    }
    status = options.verify ? verify(options) : build(options);
    tables_unload();
    return status;
}
