// The UCI option table: every value is kept as text and converted by its reader.

#include "system/option.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/util.h"

namespace {

struct uci_option_t {
    const char* name;
    bool listed;
    const char* default_value;
    const char* type_name;
    const char* extra;  // range text for spin, choices for combo, empty otherwise
    const char* value;  // owned copy, set by option_init
};

// Table order is the order of the "uci" listing. Ended by a record without a name.
uci_option_t OptionTable[] = {
    {"Hash", true, "16", "spin", "min 4 max 1024", nullptr},
    {"Search Time", true, "0", "spin", "min 0 max 3600", nullptr},
    {"Search Depth", true, "0", "spin", "min 0 max 20", nullptr},
    {"Ponder", true, "false", "check", "", nullptr},
    {"OwnBook", true, "true", "check", "", nullptr},
    {"BookFile", true, "performance.bin", "string", "", nullptr},
    {"Bitbases Path", true, "c:/egbb/", "string", "", nullptr},
    {"Bitbases Cache Size", true, "16", "spin", "min 16 max 1024", nullptr},
    {"MultiPV", true, "1", "spin", "min 1 max 10", nullptr},
    {"NullMove Pruning", true, "Always", "combo", "var Always var Fail High var Never", nullptr},
    {"NullMove Reduction", true, "3", "spin", "min 1 max 4", nullptr},
    {"Verification Search", true, "Always", "combo", "var Always var Endgame var Never", nullptr},
    {"Verification Reduction", true, "5", "spin", "min 1 max 6", nullptr},
    {"History Pruning", true, "true", "check", "", nullptr},
    {"History Threshold", true, "70", "spin", "min 0 max 100", nullptr},
    {"Futility Pruning", true, "true", "check", "", nullptr},
    {"Futility Margin", true, "100", "spin", "min 0 max 500", nullptr},
    {"Extended Futility Margin", true, "200", "spin", "min 0 max 900", nullptr},
    {"Delta Pruning", true, "true", "check", "", nullptr},
    {"Delta Margin", true, "50", "spin", "min 0 max 500", nullptr},
    {"Quiescence Check Plies", true, "1", "spin", "min 0 max 2", nullptr},
    {"Material", true, "100", "spin", "min 0 max 400", nullptr},
    {"Piece Activity", true, "100", "spin", "min 0 max 400", nullptr},
    {"Piece Square Activity", true, "100", "spin", "min 0 max 400", nullptr},
    {"King Safety", true, "100", "spin", "min 0 max 400", nullptr},
    {"Pawn Structure", true, "100", "spin", "min 0 max 400", nullptr},
    {"Passed Pawns", true, "100", "spin", "min 0 max 400", nullptr},
    {"Varn Lazy Eval", true, "true", "check", "", nullptr},
    {"Varn Lazy Eval Margin", true, "200", "spin", "min 0 max 900", nullptr},
    {"Varn Exchange Bonus", false, "20", "spin", "min 0 max 100", nullptr},
    {"Varn King Safety", true, "false", "check", "", nullptr},
    {"Varn King Safety Margin", true, "1700", "spin", "min 500 max 3000", nullptr},
    {"Varn Extended History Pruning", true, "false", "check", "", nullptr},
    {"Varn History Threshold", false, "40", "spin", "min 0 max 100", nullptr},
    // The two halves of the late-move scheme, each on its own so that games can measure
    // one against the scheme without it; they act only while the scheme is on. The
    // move-count pruning lost in games against the history pruning it replaces, so it
    // is off unless asked for.
    {"Varn Late Move Reductions", false, "true", "check", "", nullptr},
    {"Varn Late Move Pruning", false, "false", "check", "", nullptr},
    // The modern search steps of the switch, one bit each (search_switch.h): the default
    // is the steps that games kept; games that measure a step set the bits themselves.
    {"Varn Switch Steps", false, "1696", "spin", "min 0 max 65535", nullptr},
    {"Number of Threads", true, "1", "spin", "min 1 max 16", nullptr},
    // What GUIs and test tools send beyond the options above.
    {"Clear Hash", true, "", "button", "", nullptr},
    {"Move Overhead", true, "1000", "spin", "min 0 max 5000", nullptr},
    {"UCI_AnalyseMode", true, "false", "check", "", nullptr},
    {"UCI_LimitStrength", true, "false", "check", "", nullptr},
    {"UCI_Elo", true, "1600", "spin", "min 1350 max 1850", nullptr},
    {"Varn Strength Seed", false, "0", "spin", "min 0 max 2147483647", nullptr},
    // Fischer random chess: positions are read and played by Chess960 castling rules,
    // castling is written as the king taking its own rook, and the book is not used.
    {"UCI_Chess960", true, "false", "check", "", nullptr},
    {"Varn Tuned Evaluation", true, "false", "check", "", nullptr},
    // The network evaluation, and the file of its network: empty for the one built into
    // the engine. The draw scales of the hand-written evaluation stay on top of the
    // network unless the hidden switch turns them off (for games that measure them).
    {"Varn Network Evaluation", true, "false", "check", "", nullptr},
    {"EvalFile", true, "", "string", "", nullptr},
    {"Varn Network Draw Scaling", false, "true", "check", "", nullptr},
    // Win, draw and loss chances per mille after the score of every best line.
    {"UCI_ShowWDL", true, "false", "check", "", nullptr},
    {nullptr, false, nullptr, nullptr, nullptr, nullptr},
};

// First record whose name equals the wanted one ignoring case; null when there is none.
uci_option_t* option_find(const char name[]) {
    ASSERT(name != nullptr);
    for (uci_option_t* opt = OptionTable; opt->name != nullptr; opt++) {
        if (my_string_equal(opt->name, name)) return opt;
    }
    return nullptr;
}

}  // namespace

void option_init() {
    for (uci_option_t* opt = OptionTable; opt->name != nullptr; opt++) {
        my_string_set(&opt->value, opt->default_value);
    }
}

void option_list() {
    for (const uci_option_t* opt = OptionTable; opt->name != nullptr; opt++) {
        if (!opt->listed) continue;
        if (strcmp(opt->type_name, "button") == 0) {
            send("option name %s type button", opt->name);  // a button has no value
        } else if (strcmp(opt->type_name, "string") == 0 && my_string_empty(opt->value)) {
            send("option name %s type string default <empty>", opt->name);  // no blank at the end of the line
        } else if (!my_string_empty(opt->extra)) {
            send("option name %s type %s default %s %s", opt->name, opt->type_name, opt->value, opt->extra);
        } else {
            send("option name %s type %s default %s", opt->name, opt->type_name, opt->value);
        }
    }
}

bool option_set(const char name[], const char value[]) {
    ASSERT(value != nullptr);
    uci_option_t* opt = option_find(name);
    if (opt == nullptr) return false;
    my_string_set(&opt->value, value);
    return true;
}

const char* option_get(const char name[]) {
    const uci_option_t* opt = option_find(name);
    if (opt == nullptr) my_fatal("option_get(): unknown option \"%s\"\n", name);
    return opt->value;
}

const char* option_get_string(const char name[]) { return option_get(name); }

// The leading decimal integer, as atoi reads it; values beyond int saturate instead of
// overflowing (atoi has no defined result there).
int option_get_int(const char name[]) {
    long value = strtol(option_get(name), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

int option_get_int_in_range(const char name[]) {
    const uci_option_t* opt = option_find(name);
    if (opt == nullptr) my_fatal("option_get(): unknown option \"%s\"\n", name);
    int value = option_get_int(name);
    int min, max;
    if (sscanf(opt->extra, "min %d max %d", &min, &max) == 2) {
        if (value < min) value = min;
        if (value > max) value = max;
    }
    return value;
}

int option_get_weight(const char name[]) { return (option_get_int_in_range(name) * 256 + 50) / 100; }

bool option_get_bool(const char name[]) {
    const char* value = option_get(name);
    return my_string_equal(value, "true") || my_string_equal(value, "yes") || my_string_equal(value, "1");
}
