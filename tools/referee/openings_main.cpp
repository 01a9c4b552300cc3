// varn-openings: makes a large openings file for varn-referee out of engine walks and
// short random lines, each kept only when a longer search scores it near level (walk.h).
// Exit status 0 when the file was written, 1 when the engine kept failing or too few
// candidates were kept, 2 on a bad argument, 128 + the signal's number when stopped.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "rng.h"
#include "rules.h"
#include "uci.h"
#include "walk.h"

namespace {

const char Usage[] =
    "usage: varn-openings --engine CMD --output FILE [flags]\n"
    "  --engine CMD          the UCI engine that walks and scores the lines (one thread, node counts)\n"
    "  --option \"Name=value\" a UCI option, sent after OwnBook=false and Hash=16 (repeatable)\n"
    "  --output FILE         the openings file to write (replaced)\n"
    "  --walks N             engine walks to keep (default 3200)\n"
    "  --randoms N           random lines to keep (default 1800)\n"
    "  --seed N              the seed of every random choice (default 1)\n"
    "  --concurrency K       engines at work at once (default 1)\n"
    "  --walk-nodes N        node count of each MultiPV search of a walk (default 30000)\n"
    "  --check-nodes N       node count of the search that scores a line (default 500000)\n"
    "  --window CP           a walk draws among the moves within CP of the best (default 40)\n"
    "  --keep-walk CP        a walk is kept when its score is within +-CP (default 60)\n"
    "  --keep-random CP      a random line is kept when its score is within +-CP (default 80)\n"
    "  --help                this text\n";

// The program's settings.
struct openings_config_t {
    engine_config_t engine;
    std::string output;
    int targets[2] = {3200, 1800};  // by walk_kind_t
    uint64_t seed = 1;
    int concurrency = 1;
    walk_settings_t settings;
    std::string command;  // the command line, for the file's header
};

// A whole-text integer within the bounds.
bool parse_int(const char* text, long low, long high, int* value) {
    char* end = nullptr;
    const long number = strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < low || number > high) return false;
    *value = int(number);
    return true;
}

// The command line as it was typed, arguments with blanks in quotes.
std::string command_text(int argc, char* argv[]) {
    std::string text;
    for (int i = 0; i < argc; i++) {
        std::string word = argv[i];
        if (word.find_first_of(" \t\"'") != std::string::npos) word = "\"" + word + "\"";
        text += (i > 0 ? " " : "") + word;
    }
    return text;
}

// False with a message on a bad argument; false with an empty message for --help.
bool parse_args(int argc, char* argv[], openings_config_t* config, std::string* error) {
    config->engine.options = {"OwnBook=false", "Hash=16"};
    config->engine.name = "engine";
    config->command = command_text(argc, argv);
    for (int i = 1; i < argc; i++) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") return false;
        if (i + 1 >= argc) {
            *error = "missing value after " + flag;
            return false;
        }
        const char* value = argv[++i];
        bool ok = true;
        int number = 0;
        walk_settings_t& s = config->settings;
        if (flag == "--engine") {
            config->engine.command = value;
        } else if (flag == "--option") {
            config->engine.options.push_back(value);
        } else if (flag == "--output") {
            config->output = value;
        } else if (flag == "--walks") {
            ok = parse_int(value, 0, 1000000, &config->targets[WalkEngine]);
        } else if (flag == "--randoms") {
            ok = parse_int(value, 0, 1000000, &config->targets[WalkRandom]);
        } else if (flag == "--seed") {
            ok = parse_int(value, 0, 2147483647, &number);
            config->seed = uint64_t(number);
        } else if (flag == "--concurrency") {
            ok = parse_int(value, 1, 64, &config->concurrency);
        } else if (flag == "--walk-nodes") {
            ok = parse_int(value, 1, 2000000000, &s.walk_nodes);
        } else if (flag == "--check-nodes") {
            ok = parse_int(value, 1, 2000000000, &s.check_nodes);
        } else if (flag == "--window") {
            ok = parse_int(value, 0, 1000, &s.window_cp);
        } else if (flag == "--keep-walk") {
            ok = parse_int(value, 0, 30000, &s.keep_walk_cp);
        } else if (flag == "--keep-random") {
            ok = parse_int(value, 0, 30000, &s.keep_random_cp);
        } else {
            *error = "unknown argument \"" + flag + "\"";
            return false;
        }
        if (!ok) {
            *error = "bad value for " + flag;
            return false;
        }
    }
    if (config->engine.command.empty()) *error = "missing --engine";
    if (config->output.empty()) *error = "missing --output";
    return error->empty();
}

// The counts of one kind's candidates, in candidate order.
struct kind_counts_t {
    int made = 0;        // candidates looked at
    int kept = 0;        // in the set
    int off_level = 0;   // scored beyond the limit (or not scored)
    int same = 0;        // near level, but ending where a kept line ends
    int unplayable = 0;  // the game ended on the way, or the engine had no move
};

// What the engines share while one kind's lines are made. Candidates are numbered and
// made in any order, but taken in number order: the set is the first `target` candidates
// that pass, whatever the number of engines.
struct openings_shared_t {
    const openings_config_t* config;
    std::vector<child_t>* engines;
    walk_kind_t kind = WalkEngine;
    int target = 0;
    int candidate_limit = 0;  // a safety stop for an engine that never scores near level
    std::atomic<int> next{0};
    std::atomic<bool> done{false};    // the target is reached: make no more candidates
    std::atomic<bool> failed{false};  // an engine kept failing, or a stop signal came
    double started = 0.0;
    std::mutex lock;                                 // guards everything below
    std::vector<std::unique_ptr<walk_line_t>> made;  // by candidate number, null until made
    size_t taken = 0;                                // candidates taken in order so far
    std::set<std::string> keys;                      // final positions of the kept lines
    std::vector<walk_line_t> kept;                   // every kind's kept lines, in order
    kind_counts_t counts[2];
};

const char* const KindName[2] = {"walk", "random"};

// Takes the candidates made in number order so far into the set.
void take_in_order(openings_shared_t* shared) {
    kind_counts_t& counts = shared->counts[shared->kind];
    while (!shared->done && shared->taken < shared->made.size() && shared->made[shared->taken]) {
        const walk_line_t& line = *shared->made[shared->taken];
        counts.made++;
        if (line.key.empty()) {
            counts.unplayable++;
        } else if (!line.kept) {
            counts.off_level++;
        } else if (!shared->keys.insert(line.key).second) {
            counts.same++;
        } else {
            shared->kept.push_back(line);
            counts.kept++;
            if (counts.kept >= shared->target) shared->done = true;
        }
        shared->made[shared->taken].reset();
        shared->taken++;
        if (counts.made % 250 == 0) {
            fprintf(stderr, "%s: %d made, %d kept, %d off level, %d same position, %d unplayable, %.0f s\n",
                    KindName[shared->kind], counts.made, counts.kept, counts.off_level, counts.same, counts.unplayable,
                    monotonic_now() - shared->started);
        }
    }
}

// Starts (or starts again) one engine with the settings.
bool engine_ready(const openings_config_t& config, child_t* engine, int number) {
    child_kill(engine);
    engine->label = "engine " + std::to_string(number);
    return uci_start(engine, config.engine, 10.0, false) == FaultNone;
}

// One engine's work: candidates until the target is reached. A failed candidate is made
// again on a fresh engine, three times at most.
void worker(openings_shared_t* shared, int number) {
    child_t* engine = &(*shared->engines)[size_t(number)];
    while (!shared->done && !shared->failed) {
        const int index = shared->next.fetch_add(1);
        if (index >= shared->candidate_limit) return;
        auto line = std::make_unique<walk_line_t>();
        bool made = false;
        for (int attempt = 0; attempt < 3 && !made && process_stop_signal() == 0; attempt++) {
            if (engine->pid < 0 && !engine_ready(*shared->config, engine, number)) continue;
            made = walk_make(engine, shared->config->settings, shared->config->seed, shared->kind, index, line.get());
            if (!made) child_kill(engine);
        }
        if (!made) {
            shared->failed = true;
            return;
        }
        std::lock_guard<std::mutex> hold(shared->lock);
        if (size_t(index) >= shared->made.size()) shared->made.resize(size_t(index) + 1);
        shared->made[size_t(index)] = std::move(line);
        take_in_order(shared);
    }
}

// Makes one kind's lines on every engine.
void make_kind(openings_shared_t* shared, walk_kind_t kind) {
    shared->kind = kind;
    shared->target = shared->config->targets[kind];
    shared->candidate_limit = 20 * shared->target + 1000;
    shared->next = 0;
    shared->done = shared->target == 0;
    shared->made.clear();
    shared->taken = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < shared->config->concurrency; i++) threads.emplace_back(worker, shared, i);
    for (std::thread& thread : threads) thread.join();
}

// The lines in an order shuffled by the seed, so that the first lines of the file mix both
// kinds; each with its kind and White's score as a comment.
bool write_file(const openings_config_t& config, const openings_shared_t& shared, double seconds) {
    std::vector<const walk_line_t*> order;
    for (const walk_line_t& line : shared.kept) order.push_back(&line);
    rng_t rng = rng_make(config.seed ^ 0x5DEECE66Dull);
    for (size_t i = order.size(); i > 1; i--) std::swap(order[i - 1], order[size_t(rng_below(&rng, int(i)))]);

    FILE* file = fopen(config.output.c_str(), "w");
    if (file == nullptr) return false;
    const walk_settings_t& s = config.settings;
    const kind_counts_t* counts = shared.counts;
    std::string options;
    for (const std::string& option : config.engine.options) options += (options.empty() ? "" : ", ") + option;
    fprintf(file, "# Openings for varn-referee, made by varn-openings: %d engine walks and %d short random lines,\n",
            counts[WalkEngine].kept, counts[WalkRandom].kept);
    fprintf(file, "# in an order shuffled by the seed %llu.\n", (unsigned long long)config.seed);
    fprintf(file,
            "# walk: %d to %d plies from the start position; at each ply the engine (options %s, one\n"
            "#   thread) searches MultiPV %d to %d at go nodes %d, and a move within %d cp of the best\n"
            "#   is drawn, its weight halved every %.0f cp behind the best.\n",
            s.walk_plies_min, s.walk_plies_max, options.c_str(), s.multipv_min, s.multipv_max, s.walk_nodes,
            s.window_cp, s.halving_cp);
    fprintf(file, "# random: %d to %d uniformly random legal plies from the start position.\n", s.random_plies_min,
            s.random_plies_max);
    fprintf(file,
            "# Every line was scored by the engine at go nodes %d (fresh hash) and kept when the score\n"
            "#   was within +-%d cp (walk) or +-%d cp (random); no two lines end in the same position.\n",
            s.check_nodes, s.keep_walk_cp, s.keep_random_cp);
    for (int kind = 0; kind < 2; kind++) {
        fprintf(file, "# %s: %d candidates, %d kept, %d off level, %d ending in a kept position, %d unplayable.\n",
                KindName[kind], counts[kind].made, counts[kind].kept, counts[kind].off_level, counts[kind].same,
                counts[kind].unplayable);
    }
    fprintf(file, "# Made in %.0f s by: %s\n", seconds, config.command.c_str());
    fprintf(file, "# Each line: the moves, then its kind and the score from White's side in centipawns.\n");
    for (const walk_line_t* line : order) {
        std::string moves;
        for (const std::string& move : line->moves) moves += (moves.empty() ? "" : " ") + move;
        fprintf(file, "%s # %s %+d\n", moves.c_str(), KindName[line->kind], line->white_score);
    }
    return fclose(file) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    openings_config_t config;
    std::string error;
    if (!parse_args(argc, argv, &config, &error)) {
        if (error.empty()) {
            fputs(Usage, stdout);
            return 0;
        }
        fprintf(stderr, "varn-openings: %s (see varn-openings --help)\n", error.c_str());
        return 2;
    }
    if (!command_is_runnable(config.engine.command)) {
        fprintf(stderr, "varn-openings: cannot run engine \"%s\"\n", config.engine.command.c_str());
        return 2;
    }
    rules_init();
    process_signals_init();
    std::vector<child_t> engines(size_t(config.concurrency));
    openings_shared_t shared;
    shared.config = &config;
    shared.engines = &engines;
    shared.started = monotonic_now();
    make_kind(&shared, WalkEngine);
    if (!shared.failed) make_kind(&shared, WalkRandom);
    for (child_t& engine : engines) child_stop(&engine, 1.0);
    const double seconds = monotonic_now() - shared.started;
    if (process_stop_signal() != 0) {
        fprintf(stderr, "varn-openings: stopped by %s, nothing written\n", process_signal_name(process_stop_signal()));
        return 128 + process_stop_signal();
    }
    if (shared.failed) {
        fprintf(stderr, "varn-openings: the engine kept failing, nothing written\n");
        return 1;
    }
    for (int kind = 0; kind < 2; kind++) {
        if (shared.counts[kind].kept < config.targets[kind]) {
            fprintf(stderr, "varn-openings: only %d of %d %s lines were kept, nothing written\n",
                    shared.counts[kind].kept, config.targets[kind], KindName[kind]);
            return 1;
        }
    }
    if (!write_file(config, shared, seconds)) {
        fprintf(stderr, "varn-openings: cannot write %s\n", config.output.c_str());
        return 2;
    }
    fprintf(stderr, "varn-openings: %d walks and %d random lines in %s, %.0f s\n", shared.counts[WalkEngine].kept,
            shared.counts[WalkRandom].kept, config.output.c_str(), seconds);
    return 0;
}
