// Workers, the shared counts, the output lock and the progress lines.

#include "generate.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "output_file.h"
#include "process.h"
#include "selfplay.h"

namespace {

// What the workers share; every field under lock.
struct shared_t {
    const settings_t* settings = nullptr;
    output_file_t output;
    std::mutex lock;
    std::condition_variable done;    // a worker ended
    int running = 0;                 // workers still running
    int64_t claimed = 0;             // games started or finished toward a --games target
    int64_t games = 0;               // finished games written
    int64_t positions = 0;           // records written by this run
    int64_t searched = 0;            // positions searched in the finished games
    int64_t results[3] = {0, 0, 0};  // by PackedBlackWins .. PackedWhiteWins
    int64_t rejected = 0;            // openings rejected
    int64_t faults = 0;              // games dropped for a fault
    bool failed = false;             // the run stops with an error
    double start = 0.0;
};

// A good 64-bit mix (splitmix64's finaliser), so that nearby seeds give unrelated streams.
uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

bool target_met(const shared_t& shared) {
    const settings_t& settings = *shared.settings;
    if (settings.positions > 0) return shared.output.records >= settings.positions;
    return shared.claimed >= settings.games;
}

// Under lock: whether a worker may begin another game; claims it toward a games target.
bool claim_game(shared_t* shared) {
    if (shared->failed || process_stop_signal() != 0 || target_met(*shared)) return false;
    shared->claimed++;
    return true;
}

void report_fault(shared_t* shared, const std::string& label, const std::string& reason) {
    shared->faults++;
    fprintf(stderr, "varn-datagen: %s: game dropped: %s\n", label.c_str(), reason.c_str());
    if (shared->faults >= shared->settings->max_faults) {
        fprintf(stderr, "varn-datagen: stopping after %lld faulted games\n", (long long)shared->faults);
        shared->failed = true;
    }
}

// Under lock: a finished game's positions go to the file, its counts to the totals.
void record_game(shared_t* shared, const std::string& label, const selfplay_game_t& game) {
    shared->rejected += game.rejected_openings;
    if (game.status == SelfplayFault) report_fault(shared, label, game.reason);
    if (game.status != SelfplayFinished) {
        shared->claimed--;
        return;
    }
    const int64_t before = shared->output.records;
    if (!output_append(&shared->output, game.positions)) {
        fprintf(stderr, "varn-datagen: cannot write %s\n", shared->output.path.c_str());
        shared->failed = true;
    }
    shared->positions += shared->output.records - before;
    shared->games++;
    shared->searched += game.searched;
    shared->results[game.result]++;
}

void worker_main(shared_t* shared, int index, uint64_t seed) {
    const settings_t& settings = *shared->settings;
    std::mt19937_64 rng(mix(seed + mix(uint64_t(index))));
    selfplay_engine_t engine;
    engine.label = "worker " + std::to_string(index + 1);
    while (true) {
        {
            std::lock_guard<std::mutex> hold(shared->lock);
            if (!claim_game(shared)) break;
        }
        std::string error;
        const bool was_running = engine.running;
        if (!selfplay_engine_ready(&engine, settings, &error)) {
            std::lock_guard<std::mutex> hold(shared->lock);
            shared->claimed--;
            if (process_stop_signal() != 0) break;
            report_fault(shared, engine.label, error);
            // An engine that does not even start will not start the next time either.
            if (!was_running) shared->failed = true;
            continue;
        }
        const selfplay_game_t game = selfplay_play(&engine, settings, &rng);
        std::lock_guard<std::mutex> hold(shared->lock);
        record_game(shared, engine.label, game);
    }
    selfplay_engine_stop(&engine, process_stop_signal() != 0);
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->running--;
    shared->done.notify_all();
}

// Under lock: the counts of the run so far, on one line.
void print_counts(FILE* out, const char* head, const shared_t& shared) {
    const double seconds = monotonic_now() - shared.start;
    const double rate = seconds > 0.0 ? double(shared.positions) / seconds : 0.0;
    const double kept = shared.searched > 0 ? 100.0 * double(shared.positions) / double(shared.searched) : 0.0;
    fprintf(out,
            "%s: %lld games, %lld positions (file %lld), %.1f positions/s, %.1f%% of searched positions kept, "
            "W/D/L %lld/%lld/%lld, %lld openings rejected, %lld faults, %.0f s\n",
            head, (long long)shared.games, (long long)shared.positions, (long long)shared.output.records, rate, kept,
            (long long)shared.results[PackedWhiteWins], (long long)shared.results[PackedDraw],
            (long long)shared.results[PackedBlackWins], (long long)shared.rejected, (long long)shared.faults, seconds);
    fflush(out);
}

}  // namespace

uint64_t generate_run_seed(uint64_t seed, int64_t records) {
    return records == 0 ? seed : mix(seed ^ mix(uint64_t(records)));
}

int generate_run(const settings_t& settings) {
    shared_t shared;
    shared.settings = &settings;
    std::string error;
    if (!output_open(&shared.output, settings.output, &error)) {
        fprintf(stderr, "varn-datagen: %s\n", error.c_str());
        return 1;
    }
    if (shared.output.cut_bytes != 0) {
        fprintf(stderr, "varn-datagen: %s: cut a partial record of %lld bytes at its end\n", settings.output.c_str(),
                (long long)shared.output.cut_bytes);
    }
    const uint64_t seed = generate_run_seed(settings.seed, shared.output.records_at_open);
    if (shared.output.records_at_open != 0) {
        fprintf(stderr, "varn-datagen: %s holds %lld positions; resuming with seed %llu\n", settings.output.c_str(),
                (long long)shared.output.records_at_open, (unsigned long long)seed);
    }

    process_signals_init();
    shared.start = monotonic_now();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        shared.running = settings.workers;
    }
    // Each worker's openings come from its own stream of the run's seed.
    for (int i = 0; i < settings.workers; i++) threads.emplace_back(worker_main, &shared, i, seed);
    {
        std::unique_lock<std::mutex> hold(shared.lock);
        while (shared.running > 0) {
            const auto period = std::chrono::duration<double>(settings.progress);
            if (!shared.done.wait_for(hold, period, [&] { return shared.running == 0; })) {
                print_counts(stderr, "progress", shared);
            }
        }
    }
    for (std::thread& thread : threads) thread.join();
    output_close(&shared.output);

    print_counts(stdout, "done", shared);
    const int sig = process_stop_signal();
    if (sig != 0) {
        fprintf(stderr, "varn-datagen: stopped by %s; finished games are written\n", process_signal_name(sig));
        return 128 + sig;
    }
    return shared.failed ? 1 : 0;
}
