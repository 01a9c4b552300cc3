// Command-line flags of varn-datagen: a table of the flags, each with its own setter.

#include "settings.h"

#include <sched.h>
#include <cerrno>
#include <cstdlib>

// Turns the command line into a settings_t by looking each argument up in one table, whose rows
// carry a small setter that checks and stores the value. settings_parse walks the arguments once
// and keeps the --option values aside in parse_state_t. Only after the last argument does it join
// them behind the defaults, fill in the worker count and check that the flags fit together. The
// setters report failure by a bool alone, and settings_parse words the message. Fields without a
// flag, such as opening_cp and min_ply, keep the values settings_t starts with.
const char* const SettingsDefaultOptions[] = {
    "Varn Extended History Pruning=true",
    "Varn Tuned Evaluation=true",
    "OwnBook=false",
    "Hash=16",
    "Number of Threads=1",
};
// Derived from the array, so it follows when an entry is added. The extern declaration in
// settings.h matters: without it a const at namespace scope would be local to this file.
const int SettingsDefaultOptionCount = int(sizeof(SettingsDefaultOptions) / sizeof(SettingsDefaultOptions[0]));

static const char Usage[] =
    "usage: varn-datagen --output FILE (--positions N | --games N) [flags]\n"
    "       varn-datagen --dump FILE [--limit N]\n"
    "  --engine CMD            shell command line of the UCI engine (default build/release/varn)\n"
    "  --option \"Name=value\"   UCI option, after the defaults (repeatable; \"Name\" alone for a button)\n"
    "  --no-default-options    send only the --option flags, not the strongest settings\n"
    "  --nodes N               nodes per move, \"go nodes N\" (default 5000)\n"
    "  --opening-nodes N       nodes of the search that checks an opening (default 20000)\n"
    "  --workers K             games played at once, one engine each (default: the cores given)\n"
    "  --output FILE           the positions file, 32 bytes a record, appended to\n"
    "  --positions N           play until FILE holds at least N records (resumes a file)\n"
    "  --games N               play N games that end without a fault in this run\n"
    "  --seed S                seed of the random openings (default 1)\n"
    "  --timeout SECONDS       a search silent this long has hung (default 60)\n"
    "  --start-timeout SECONDS time allowed for uciok and for each readyok (default 10)\n"
    "  --progress SECONDS      time between progress lines on standard error (default 10)\n"
    "  --max-faults N          stop the run after N faulted games (default 20)\n"
    "  --log                   copy the UCI traffic and the engines' standard error to stderr\n"
    "  --dump FILE             print the records of FILE as \"FEN | SCORE | RESULT\"\n"
    "  --limit N               with --dump: the first N records only\n"
    "  --help                  this text\n";

const char* settings_usage() { return Usage; }

int settings_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // A failed call, for instance when the kernel's mask is larger than cpu_set_t, falls back to
    // one processor instead of failing the run.
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

namespace {

// A whole-text integer within the bounds.
bool parse_integer(const char* text, long long low, long long high, long long* value) {
    // strtoll reports overflow through errno and does not clear it on success, so a value left by
    // an earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long number = strtoll(text, &end, 10);
    // end == text means no digits were read, and a character left at end means trailing text:
    // "5e3" stops at the e and is refused. Leading blanks pass, as strtoll skips them. *value is
    // untouched on failure.
    if (errno != 0 || end == text || *end != '\0' || number < low || number > high) return false;
    *value = number;
    return true;
}

// An int field within the bounds.
bool set_int(int* field, const char* text, long long low, long long high) {
    long long number = 0;
    // The cast below keeps the number only while the caller's bounds fit an int; the largest one
    // in the table is 2000000000, under 2147483647.
    if (!parse_integer(text, low, high, &number)) return false;
    *field = int(number);
    return true;
}

// An int64 field within the bounds.
bool set_int64(int64_t* field, const char* text, long long low, long long high) {
    long long number = 0;
    if (!parse_integer(text, low, high, &number)) return false;
    *field = int64_t(number);
    return true;
}

// Counts of positions or games: 1 .. 10^12.
const long long CountMax = 1000000000000LL;

// A whole-text positive number of seconds.
bool set_seconds(double* field, const char* text) {
    errno = 0;
    char* end = nullptr;
    const double number = strtod(text, &end);
    // Written as !(number > 0.0) so that "nan", which strtod accepts, is refused as well; "inf"
    // fails the upper bound.
    if (errno != 0 || end == text || *end != '\0' || !(number > 0.0) || number > 1e6) return false;
    *field = number;
    return true;
}

// A file name or command line: any text but the empty one.
bool set_text(std::string* field, const char* text) {
    *field = text;
    // The field is already overwritten here, so a refused value leaves it empty; settings_parse
    // gives up at that point.
    return text[0] != '\0';
}

// What the command line sets besides the settings themselves.
struct parse_state_t {
    settings_t* settings;
    bool defaults = true;              // send the strongest settings before the given options
    // Kept apart from settings->options because the defaults go first and --no-default-options may
    // still follow an --option.
    std::vector<std::string> options;  // the --option values in order
};

// Every flag: whether it takes a value, and what the value does (false: a bad value).
struct flag_t {
    const char* name;
    bool takes_value;
    // A plain function pointer, so the table's lambdas cannot capture and reach everything through
    // state. For a flag that takes no value, value is an empty string, not null.
    bool (*apply)(parse_state_t* state, const char* value);
};

// A new flag needs a row here and a line in Usage, which is not built from this table.
const flag_t Flags[] = {
    {"--engine", true, [](parse_state_t* p, const char* v) { return set_text(&p->settings->engine, v); }},
    {"--option", true,
     [](parse_state_t* p, const char* v) {
         p->options.push_back(v);
         // A bare name is accepted, but there must be a name: "=16" and the empty text are
         // refused.
         return v[0] != '\0' && v[0] != '=';
     }},
    {"--no-default-options", false,
     [](parse_state_t* p, const char*) {
         p->defaults = false;
         return true;
     }},
    {"--nodes", true, [](parse_state_t* p, const char* v) { return set_int(&p->settings->nodes, v, 1, 2000000000); }},
    {"--opening-nodes", true,
     [](parse_state_t* p, const char* v) { return set_int(&p->settings->opening_nodes, v, 1, 2000000000); }},
    {"--workers", true, [](parse_state_t* p, const char* v) { return set_int(&p->settings->workers, v, 1, 256); }},
    {"--output", true, [](parse_state_t* p, const char* v) { return set_text(&p->settings->output, v); }},
    {"--positions", true,
     [](parse_state_t* p, const char* v) { return set_int64(&p->settings->positions, v, 1, CountMax); }},
    {"--games", true, [](parse_state_t* p, const char* v) { return set_int64(&p->settings->games, v, 1, CountMax); }},
    {"--seed", true,
     [](parse_state_t* p, const char* v) {
         int64_t seed = 0;
         // Parsed as a signed number from 0 up, so a negative seed is refused instead of wrapping
         // to a huge unsigned one.
         const bool ok = set_int64(&seed, v, 0, INT64_MAX);
         p->settings->seed = uint64_t(seed);
         return ok;
     }},
    {"--timeout", true, [](parse_state_t* p, const char* v) { return set_seconds(&p->settings->timeout, v); }},
    {"--start-timeout", true,
     [](parse_state_t* p, const char* v) { return set_seconds(&p->settings->start_timeout, v); }},
    {"--progress", true, [](parse_state_t* p, const char* v) { return set_seconds(&p->settings->progress, v); }},
    {"--max-faults", true,
     [](parse_state_t* p, const char* v) { return set_int(&p->settings->max_faults, v, 1, 1000000); }},
    {"--log", false,
     [](parse_state_t* p, const char*) {
         p->settings->log = true;
         return true;
     }},
    {"--dump", true, [](parse_state_t* p, const char* v) { return set_text(&p->settings->dump, v); }},
    {"--limit", true, [](parse_state_t* p, const char* v) { return set_int64(&p->settings->limit, v, 0, INT64_MAX); }},
};

const flag_t* find_flag(const std::string& name) {
    for (const flag_t& flag : Flags) {
        if (name == flag.name) return &flag;
    }
    return nullptr;
}

// The combinations of flags that make a run (or a dump).
bool check_settings(const settings_t& settings, std::string* error) {
    // A dump needs neither an output file nor a target, so generating flags given beside it are
    // not checked against each other.
    if (!settings.dump.empty()) return true;
    // limit starts at -1, so even "--limit 0" counts as given. The targets accept 1 and up, so > 0
    // means given, and the two comparisons are equal when both flags or neither came.
    if (settings.limit >= 0) {
        *error = "--limit goes with --dump";
    } else if (settings.output.empty()) {
        *error = "missing --output";
    } else if ((settings.positions > 0) == (settings.games > 0)) {
        *error = "give one of --positions and --games";
    }
    // Relies on settings_parse having cleared the message; old text in it would make good settings
    // look refused.
    return error->empty();
}

}  // namespace

bool settings_parse(int argc, char* argv[], settings_t* settings, std::string* error) {
    error->clear();
    parse_state_t state;
    state.settings = settings;
    for (int i = 1; i < argc; i++) {
        const std::string name = argv[i];
        // Ends the parse with the message still empty, which is how the caller tells help from an
        // error. A bad argument before --help is reported first.
        if (name == "--help" || name == "-h") return false;
        const flag_t* flag = find_flag(name);
        if (flag == nullptr) {
            *error = "unknown argument \"" + name + "\"";
            return false;
        }
        if (flag->takes_value && i + 1 >= argc) {
            *error = "missing value after " + name;
            return false;
        }
        // The next argument is taken whatever it looks like, so "--output --log" names a file
        // "--log". The ++i keeps the loop from reading the value as a flag.
        const char* value = flag->takes_value ? argv[++i] : "";
        if (!flag->apply(&state, value)) {
            *error = "bad value for " + name;
            return false;
        }
    }
    settings->options.clear();
    if (state.defaults) {
        settings->options.assign(SettingsDefaultOptions, SettingsDefaultOptions + SettingsDefaultOptionCount);
    }
    settings->options.insert(settings->options.end(), state.options.begin(), state.options.end());
    // --workers refuses 0, so 0 here means the flag did not come.
    if (settings->workers == 0) settings->workers = settings_cores();
    return check_settings(*settings, error);
}
