// The data generator's settings and the command line that sets them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adjudicate.h"

// The strongest settings of the engine, sent before any --option (which may override them).
extern const char* const SettingsDefaultOptions[];
extern const int SettingsDefaultOptionCount;

struct settings_t {
    std::string engine = "build/release/varn";  // shell command line of the engine
    std::vector<std::string> options;           // "Name=value" sent in order (defaults first)
    int nodes = 5000;                           // "go nodes N" for every move of a game
    int opening_nodes = 20000;                  // "go nodes N" of the opening's check
    int opening_cp = 400;                       // an opening scored beyond +-this is rejected
    int random_plies_min = 8;                   // random legal plies of every opening
    int random_plies_max = 10;
    int min_ply = 16;             // positions before this game ply are not written
    int workers = 0;              // threads, each with its engine; 0 until parsed: the cores given
    std::string output;           // the positions file (appended to)
    int64_t positions = 0;        // target of records in the file (0: none)
    int64_t games = 0;            // target of games written in this run (0: none)
    uint64_t seed = 1;            // the run's seed (a resumed run derives its own from it)
    double timeout = 60.0;        // seconds a search may take before the engine has hung
    double start_timeout = 10.0;  // seconds for uciok and each readyok
    double progress = 10.0;       // seconds between progress lines
    int max_faults = 20;          // the run stops after this many faulted games
    bool log = false;             // copy the UCI traffic and the engines' stderr to stderr
    adjudication_rules_t rules;
    // --dump FILE [--limit N]: print the records of FILE instead of generating.
    std::string dump;
    int64_t limit = -1;
};

// Number of processors this process may run on (its affinity mask), at least 1.
int settings_cores();

// Parses the arguments; false with a one-line message on a bad or missing argument.
// "--help" returns false with an empty message (the caller prints the usage).
bool settings_parse(int argc, char* argv[], settings_t* settings, std::string* error);

// The usage text listing every flag.
const char* settings_usage();
