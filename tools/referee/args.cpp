// Command-line flags of varn-referee.

#include "args.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifndef VARN_REFEREE_OPENINGS
// Reads the referee's command line into a referee_config_t in one pass, then settles what depends
// on several flags. values_of says how many values a flag needs, args_parse makes sure they are
// there before reading them, and a chain of branches stores them through number parsers that
// accept only whole texts. --sprt alone may take more values than listed, so parse_sprt reports
// how far to advance. What must not depend on the order of the flags waits until after the loop:
// the required commands, display names, the clash of --depth and --nodes, and the Chess960
// additions.
#define VARN_REFEREE_OPENINGS "tools/referee/openings.txt"
#endif
#ifndef VARN_REFEREE_OPENINGS960
// Both paths are guarded so that the build can define its own. They must be string literals,
// because Usage joins them to the text around them at compile time.
#define VARN_REFEREE_OPENINGS960 "tools/referee/openings960.txt"
#endif

// Kept in step by hand with the table in values_of and the branches in args_parse: a new flag
// needs an entry in all three.
static const char Usage[] =
    "usage: varn-referee --engine1 CMD --engine2 CMD [flags]\n"
    "  --engine1 CMD, --engine2 CMD  shell command lines that start the two UCI engines\n"
    "  --name1 NAME, --name2 NAME    display names (default: the program's file name)\n"
    "  --option1 \"Name=value\"        UCI option for engine 1 (repeatable; \"Name\" alone for a button)\n"
    "  --option2 \"Name=value\"        UCI option for engine 2 (repeatable)\n"
    "  --option \"Name=value\"         UCI option for both engines (repeatable)\n"
    "  --openings FILE               openings, one a line (default " VARN_REFEREE_OPENINGS
    ")\n"
    "  --games N                     games to play (default: two per opening, colours swapped)\n"
    "  --concurrency K               games played at once (default 1)\n"
    "  --tc BASE+INC                 clock in seconds, BASE also as M:SS (default 10+0.1)\n"
    "  --grace SECONDS               a mover silent for its clock plus this long has hung (default 5)\n"
    "  --start-timeout SECONDS       time allowed for uciok and for each readyok (default 10)\n"
    "  --time-margin MS              clock overstep still accepted (default 0)\n"
    "  --max-plies N                 draw after N plies, opening included (default 500)\n"
    "  --pgn FILE                    write every game to FILE in PGN (the file is replaced)\n"
    "  --event TEXT                  PGN Event header (default \"varn-referee match\")\n"
    "  --resign MOVES CP             adjudicate a loss when a side's own score stays <= -CP for MOVES moves\n"
    "  --draw PLY MOVES CP           adjudicate a draw from ply PLY once both scores stay within +-CP\n"
    "                                for MOVES moves each\n"
    "  --sprt ELO0 ELO1 [ALPHA BETA] sequential test of engine 1 being ELO1 rather than ELO0 stronger\n"
    "                                (logistic Elo, game pairs; ALPHA and BETA default 0.05): the match\n"
    "                                stops when H0 or H1 is accepted, --games (default 100000) at most\n"
    "  --depth N                     every move searches to depth N (\"go depth N\"), no clock\n"
    "  --nodes N                     every move searches N nodes (\"go nodes N\"), no clock\n"
    "  --positions FILE              write each game's positions after the opening as \"FEN | RESULT\"\n"
    "  --progress N                  the progress line (score, Elo, faults; LLR) every N games, 0: none\n"
    "                                (default 10)\n"
    "  --openings-order ORDER        \"file\" (default) or \"random\": the openings shuffled by --seed\n"
    "  --seed N                      the seed of the random order (default: from the clock, printed)\n"
    "  --openings-start N            the first game pair takes the opening at place N (from 0) of the\n"
    "                                order, the next pairs the ones after it (default 0)\n"
    "  --log                         copy the UCI traffic and the engines' standard error to stderr\n"
    "  --chess960                    Fischer random chess: start positions from the openings file\n"
    "                                (default " VARN_REFEREE_OPENINGS960
    ") read and every move checked\n"
    "                                by Chess960 rules, UCI_Chess960 set on both engines\n"
    "  --help                        this text\n";

const char* args_usage() { return Usage; }

// A whole-text integer within the bounds.
static bool parse_int(const char* text, long low, long high, int* value) {
    // strtol signals overflow through errno and leaves it alone on success, so an old error has to
    // be cleared first.
    errno = 0;
    char* end = nullptr;
    long number = strtol(text, &end, 10);
    // Where long has 64 bits, "3000000000" is read without an error, and only the high bound stops
    // it before the cast to int. The callers' bounds all fit an int.
    if (errno != 0 || end == text || *end != '\0' || number < low || number > high) return false;
    *value = int(number);
    return true;
}

// A whole-text non-negative decimal number.
static bool parse_double(const char* text, double* value) {
    errno = 0;
    char* end = nullptr;
    double number = strtod(text, &end);
    // Zero passes, which --grace and --time-margin allow; --start-timeout adds its own test. The
    // negated comparison also refuses "nan".
    if (errno != 0 || end == text || *end != '\0' || !(number >= 0.0) || number > 1e9) return false;
    *value = number;
    return true;
}

// A whole-text decimal number of either sign.
static bool parse_signed(const char* text, double low, double high, double* value) {
    errno = 0;
    char* end = nullptr;
    double number = strtod(text, &end);
    // Both bounds are inclusive, so -1000 and 1000 are accepted as Elo values. A NaN fails both
    // comparisons and is refused.
    if (errno != 0 || end == text || *end != '\0' || !(number >= low && number <= high)) return false;
    *value = number;
    return true;
}

// --sprt ELO0 ELO1 [ALPHA BETA]: the error rates are there when the next two arguments
// are numbers. Returns the number of values taken, 0 on a bad value.
static int parse_sprt(int argc, char* argv[], int i, sprt_config_t* sprt) {
    // The first two values are known to exist, since values_of lists two for --sprt and args_parse
    // has checked them. ELO1 must be strictly greater: "0 5" passes, "5 5" and "5 0" do not.
    if (!parse_signed(argv[i + 1], -1000.0, 1000.0, &sprt->elo0) ||
        !parse_signed(argv[i + 2], -1000.0, 1000.0, &sprt->elo1) || !(sprt->elo1 > sprt->elo0)) {
        return 0;
    }
    sprt->on = true;
    double alpha, beta;
    // Looking ahead finds the optional pair: in "--sprt 0 5 --games 100" the text "--games" is no
    // number, so two values are taken. A single number after ELO1 is not taken either, and
    // args_parse then reports it as an unknown argument.
    if (i + 4 < argc && parse_signed(argv[i + 3], 0.0, 1.0, &alpha) && parse_signed(argv[i + 4], 0.0, 1.0, &beta)) {
        // The range above only recognises a pair; this narrower one judges it. "0.05 0.6" is
        // recognised and refused as a bad value, while "0.05 1.5" is not seen as a pair at all.
        if (!(alpha > 0.0 && alpha < 0.5 && beta > 0.0 && beta < 0.5)) return 0;
        sprt->alpha = alpha;
        sprt->beta = beta;
        return 4;
    }
    return 2;
}

// Number of values the flag takes, -1 for a flag that does not exist.
static int values_of(const std::string& flag) {
    // For --sprt the number is the minimum. A flag listed here without a branch in args_parse
    // would be accepted and do nothing, as ok starts out true.
    static const struct {
        const char* flag;
        int values;
    } Flags[] = {
        {"--engine1", 1},
        {"--engine2", 1},
        {"--name1", 1},
        {"--name2", 1},
        {"--option1", 1},
        {"--option2", 1},
        {"--option", 1},
        {"--openings", 1},
        {"--games", 1},
        {"--concurrency", 1},
        {"--tc", 1},
        {"--grace", 1},
        {"--start-timeout", 1},
        {"--time-margin", 1},
        {"--max-plies", 1},
        {"--pgn", 1},
        {"--event", 1},
        {"--resign", 2},
        {"--draw", 3},
        {"--log", 0},
        {"--sprt", 2},
        {"--chess960", 0},
        {"--depth", 1},
        {"--positions", 1},
        {"--nodes", 1},
        {"--progress", 1},
        {"--openings-order", 1},
        {"--seed", 1},
        {"--openings-start", 1},
    };
    for (const auto& entry : Flags) {
        if (flag == entry.flag) return entry.values;
    }
    // Distinct from 0, which is a known flag without values.
    return -1;
}

// The file name of the command's program, the default display name.
static std::string default_name(const std::string& command) {
    size_t start = command.find_first_not_of(" \t");
    // A command of blanks only has no program to name, so a fixed word stands in.
    if (start == std::string::npos) return "engine";
    size_t end = command.find_first_of(" \t", start);
    // substr wants a length, hence end - start; npos takes the rest when no arguments follow.
    // "build/release/varn -x" gives "build/release/varn" here and "varn" after the last slash is
    // cut.
    std::string program = command.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

// Each flag takes a fixed number of values (values_of); the loop checks they are there first.
bool args_parse(int argc, char* argv[], referee_config_t* config, std::string* error) {
    // Set before the loop so that --openings can replace it. openings_given remembers that it did,
    // so the Chess960 default further down does not displace a file the user chose.
    config->openings_path = VARN_REFEREE_OPENINGS;
    bool named[2] = {false, false};
    bool openings_given = false;
    for (int i = 1; i < argc; i++) {
        std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            // An empty message marks help, so any text the caller's string already held has to go.
            error->clear();
            return false;
        }
        int needed = values_of(flag);
        if (needed < 0) {
            *error = "unknown argument \"" + flag + "\"";
            return false;
        }
        // With argc 5 and --draw at i = 3, 3 + 3 >= 5 ends the parse before its branch would read
        // past the arguments. With needed 0 the test cannot hold, as i < argc.
        if (i + needed >= argc) {
            *error = "missing value after " + flag;
            return false;
        }
        // For a flag without values in last place this is argv[argc], a null pointer, so the --log
        // and --chess960 branches must not use it.
        const char* value = argv[i + 1];
        bool ok = true;
        if (flag == "--engine1" || flag == "--engine2") {
            // The comparison gives 0 or 1 and serves as the index: engine 1 is engines[0], engine
            // 2 is engines[1]. The name and option branches work the same way.
            config->engines[flag == "--engine2"].command = value;
            ok = value[0] != '\0';
        } else if (flag == "--name1" || flag == "--name2") {
            config->engines[flag == "--name2"].name = value;
            named[flag == "--name2"] = true;
            ok = value[0] != '\0';
        } else if (flag == "--option1" || flag == "--option2") {
            config->engines[flag == "--option2"].options.push_back(value);
            ok = value[0] != '\0' && value[0] != '=';
        } else if (flag == "--option") {
            // Appended to both lists where it is met, so each engine keeps the command line's
            // order between --option and its own options.
            config->engines[0].options.push_back(value);
            config->engines[1].options.push_back(value);
            ok = value[0] != '\0' && value[0] != '=';
        } else if (flag == "--openings") {
            config->openings_path = value;
            openings_given = true;
        } else if (flag == "--games") {
            ok = parse_int(value, 1, 1000000, &config->games);
        } else if (flag == "--concurrency") {
            ok = parse_int(value, 1, 64, &config->concurrency);
        } else if (flag == "--tc") {
            ok = tc_parse(value, &config->tc);
        } else if (flag == "--grace") {
            ok = parse_double(value, &config->grace_seconds);
        } else if (flag == "--start-timeout") {
            ok = parse_double(value, &config->start_timeout) && config->start_timeout > 0.0;
        } else if (flag == "--time-margin") {
            ok = parse_double(value, &config->time_margin_ms);
        } else if (flag == "--max-plies") {
            ok = parse_int(value, 1, 3000, &config->max_plies);
        } else if (flag == "--pgn") {
            config->pgn_path = value;
            ok = value[0] != '\0';
        } else if (flag == "--event") {
            config->event = value;
        } else if (flag == "--resign") {
            // Reading argv[i + 2] relies on values_of listing two values. MOVES starts at 1
            // because a stored 0 means the rule is off.
            ok = parse_int(argv[i + 1], 1, 1000, &config->resign_moves) &&
                 parse_int(argv[i + 2], 1, 100000, &config->resign_cp);
        } else if (flag == "--draw") {
            // PLY and CP may be 0, for a rule that applies from the start or wants scores of
            // exactly zero, but MOVES may not, since 0 switches the rule off.
            ok = parse_int(argv[i + 1], 0, 100000, &config->draw_from_ply) &&
                 parse_int(argv[i + 2], 1, 1000, &config->draw_moves) &&
                 parse_int(argv[i + 3], 0, 100000, &config->draw_cp);
        } else if (flag == "--depth") {
            ok = parse_int(value, 1, 100, &config->depth);
        } else if (flag == "--nodes") {
            ok = parse_int(value, 1, 2000000000, &config->nodes);
        } else if (flag == "--positions") {
            config->positions_path = value;
            ok = value[0] != '\0';
        } else if (flag == "--progress") {
            ok = parse_int(value, 0, 1000000, &config->progress);
        } else if (flag == "--openings-order") {
            config->openings_random = strcmp(value, "random") == 0;
            // Any word but the two known ones fails. "file" after an earlier "random" switches the
            // shuffle off again.
            ok = config->openings_random || strcmp(value, "file") == 0;
        } else if (flag == "--seed") {
            int seed = 0;
            ok = parse_int(value, 0, 2147483647, &seed);
            config->seed = uint64_t(seed);
            // Recorded apart from the number because 0 is a valid seed and also the field's
            // starting value.
            config->seed_given = true;
        } else if (flag == "--openings-start") {
            ok = parse_int(value, 0, 100000000, &config->openings_start);
        } else if (flag == "--log") {
            config->log = true;
        } else if (flag == "--chess960") {
            config->chess960 = true;
        } else if (flag == "--sprt") {
            const int taken = parse_sprt(argc, argv, i, &config->sprt);
            ok = taken != 0;
            // Replaces the listed minimum of 2 by the count really taken, so that given error
            // rates are skipped and not read as flags.
            needed = taken;
        }
        if (!ok) {
            *error = "bad value for " + flag;
            return false;
        }
        // Together with the loop's i++ this lands on the next flag: --draw at i = 3 continues at
        // 7.
        i += needed;
    }
    for (int e = 0; e < 2; e++) {
        if (config->engines[e].command.empty()) {
            *error = e == 0 ? "missing --engine1" : "missing --engine2";
            return false;
        }
        // Waits until the loop is over because --name1 may stand before or after --engine1.
        if (!named[e]) config->engines[e].name = default_name(config->engines[e].command);
    }
    // Both fields start at 0 and their flags accept 1 and up, so > 0 means the flag came.
    if (config->depth > 0 && config->nodes > 0) {
        *error = "--depth and --nodes exclude each other";
        return false;
    }
    if (config->chess960) {
        // Sent before the engine's own options, so that those may still override it.
        for (int e = 0; e < 2; e++) {
            config->engines[e].options.insert(config->engines[e].options.begin(), "UCI_Chess960=true");
        }
        if (!openings_given) config->openings_path = VARN_REFEREE_OPENINGS960;
    }
    // Runs after the default names are filled in: "a/varn" and "b/varn" both yield "varn" and
    // become "varn (1)" and "varn (2)". Equal names given by flags get the suffixes too.
    if (config->engines[0].name == config->engines[1].name) {
        config->engines[0].name += " (1)";
        config->engines[1].name += " (2)";
    }
    return true;
}
