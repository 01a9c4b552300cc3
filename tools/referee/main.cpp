// varn-referee: plays games between two UCI engines and reports results and faults.
// Exit status 0 when every game was played (whatever the faults), 2 on bad arguments,
// 128 + the signal's number (130 for SIGINT, 143 for SIGTERM) when a signal stopped it.

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "args.h"
#include "match.h"
#include "openings.h"
#include "process.h"
#include "rules.h"

// The most games of a sequential test without --games.
static const int SprtGamesDefault = 100000;

// One line on standard error and the status of a bad argument.
static int usage_error(const std::string& message) {
    fprintf(stderr, "varn-referee: %s (see varn-referee --help)\n", message.c_str());
    return 2;
}

int main(int argc, char* argv[]) {
    referee_config_t config;
    std::string error;
    if (!args_parse(argc, argv, &config, &error)) {
        if (!error.empty()) return usage_error(error);
        fputs(args_usage(), stdout);
        return 0;
    }
    for (int e = 0; e < 2; e++) {
        if (!command_is_runnable(config.engines[e].command)) {
            return usage_error("cannot run engine " + std::to_string(e + 1) + ": \"" + config.engines[e].command +
                               "\"");
        }
    }

    rules_init();
    rules_set_chess960(config.chess960);
    std::vector<opening_t> openings;
    if (!openings_read(config.openings_path, &openings, &error)) return usage_error(error);
    if (config.games == 0) config.games = config.sprt.on ? SprtGamesDefault : 2 * int(openings.size());

    FILE* pgn = nullptr;
    if (!config.pgn_path.empty()) {
        pgn = fopen(config.pgn_path.c_str(), "w");
        if (pgn == nullptr) return usage_error("cannot write " + config.pgn_path);
    }

    FILE* positions = nullptr;
    if (!config.positions_path.empty()) {
        positions = fopen(config.positions_path.c_str(), "w");
        if (positions == nullptr) return usage_error("cannot write " + config.positions_path);
    }

    if (config.openings_random && !config.seed_given) config.seed = uint64_t(time(nullptr)) % 2147483648u;
    if (config.openings_random) {
        printf("openings: %d from %s, random order (seed %llu), from place %d\n", int(openings.size()),
               config.openings_path.c_str(), (unsigned long long)config.seed,
               config.openings_start % int(openings.size()));
    } else {
        printf("openings: %d from %s, file order, from place %d\n", int(openings.size()), config.openings_path.c_str(),
               config.openings_start % int(openings.size()));
    }
    fflush(stdout);

    process_signals_init();
    match_totals_t totals = match_run(config, openings, stdout, pgn, positions);
    if (pgn != nullptr) fclose(pgn);
    if (positions != nullptr) fclose(positions);
    match_print_summary(config, totals, stdout);
    fflush(stdout);
    return totals.stop_signal != 0 ? 128 + totals.stop_signal : 0;
}
