// The referee's settings and the command line that sets them.
#pragma once

#include <cstdint>
#include <string>

#include "clock.h"
#include "sprt.h"
#include "uci.h"

struct referee_config_t {
    engine_config_t engines[2];   // engine 1 and engine 2
    std::string openings_path;    // the openings file
    int games = 0;                // 0: two games (one per colour) for every opening
    int concurrency = 1;          // games played at once
    time_control_t tc;            // 10+0.1 unless --tc
    double grace_seconds = 5.0;   // a mover silent for its clock plus this long has hung
    double start_timeout = 10.0;  // seconds for each of uciok and readyok
    double time_margin_ms = 0.0;  // overstep of the clock still accepted
    int max_plies = 500;          // plies from the start position, opening included; then a draw
    std::string pgn_path;         // "" for no PGN
    std::string event = "varn-referee match";
    int resign_moves = 0;          // 0: off; else a side whose own score stayed <= -resign_cp
    int resign_cp = 0;             //   for this many of its moves in a row loses
    int draw_moves = 0;            // 0: off; else a draw once both sides' scores stayed within
    int draw_cp = 0;               //   +-draw_cp for this many moves each in a row,
    int draw_from_ply = 0;         //   not before this ply
    bool log = false;              // copy the UCI traffic and the engines' stderr to stderr
    bool chess960 = false;         // Chess960: openings by Chess960 rules, UCI_Chess960 set on both engines
    sprt_config_t sprt;            // --sprt: stop when the sequential test decides
    int depth = 0;                 // > 0: every move is "go depth N", the clocks are not used
    int nodes = 0;                 // > 0: every move is "go nodes N", the clocks are not used
    std::string positions_path;    // "" for none; else every game's positions with its result
    int progress = 10;             // the progress line (and the sequential test's) every this many games, 0: never
    bool openings_random = false;  // openings in an order shuffled by seed, not in file order
    bool seed_given = false;       // --seed came; else a random order takes a seed from the clock
    uint64_t seed = 0;             // the shuffle's seed
    int openings_start = 0;        // the first game pair takes the opening at this place of the order
};

// Parses the arguments; false with a one-line message on any bad or missing argument.
// "--help" returns false with an empty message (the caller prints the usage).
bool args_parse(int argc, char* argv[], referee_config_t* config, std::string* error);

// The usage text listing every flag.
const char* args_usage();
