// In-process set-up for the evaluation tests.

#include "support/eval_setup.h"

#include <cctype>
#include <sstream>

#include "board/fen.h"
#include "board/pst.h"
#include "board/value.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "interface/startup.h"
#include "system/option.h"

namespace {

// Set before the start-up calls run and never cleared, so the tables are built on the first
// eval_setup only.
bool Ready = false;

// Call it after option_set, since the weights are taken from the option values.
void reread_weights() {
    pawn_parameter();
    material_parameter();
    pst_init();
    eval_parameter();  // empties the caches
}

}  // namespace

void eval_setup() {
    if (Ready) return;
    Ready = true;
    option_init();
    startup_tables_init();
    startup_eval_init();
}

void eval_set_option(const char name[], const char value[]) {
    eval_setup();
    option_set(name, value);
    reread_weights();
}

void eval_reset_options() {
    eval_setup();
    static const char* const Defaults[][2] = {
        {"Material", "100"},           {"Piece Activity", "100"},           {"Piece Square Activity", "100"},
        {"King Safety", "100"},        {"Pawn Structure", "100"},           {"Passed Pawns", "100"},
        {"Varn Lazy Eval", "true"},    {"Varn Lazy Eval Margin", "200"},    {"Varn Exchange Bonus", "20"},
        {"Varn King Safety", "false"}, {"Varn King Safety Margin", "1700"}, {"Varn Tuned Evaluation", "false"},
    };
    // All twelve values are stored first and the weights re-read once, where eval_set_option would
    // re-read them after each.
    for (const auto& d : Defaults) option_set(d[0], d[1]);
    reread_weights();
}

void eval_load(board_t* board, const std::string& fen) {
    eval_setup();
    board_from_fen(board, fen.c_str());
}

int eval_fen(const std::string& fen, eval_breakdown_t* breakdown) {
    static board_t board;
    eval_load(&board, fen);
    return eval_explain(&board, -ValueCheckmate, ValueCheckmate, 0, breakdown);
}

std::string fen_mirror(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castle, ep, rest;
    in >> placement >> side >> castle >> ep;
    // The rest keeps its leading space, so the clocks " 0 1" can be appended unchanged at the end.
    std::getline(in, rest);

    // Ranks in reverse order, every piece letter in the other case.
    std::string ranks[8];
    // Index of the rank being filled; the placement may hold at most seven slashes, as ranks has
    // eight entries.
    int n = 0;
    for (char ch : placement) {
        if (ch == '/') {
            n++;
            continue;
        }
        // Digits pass through toupper unchanged, so the counts of empty squares survive: "4P3"
        // becomes "4p3".
        ranks[n] += char(isupper(static_cast<unsigned char>(ch)) ? tolower(ch) : toupper(ch));
    }
    std::string out;
    for (int i = n; i >= 0; i--) {
        out += ranks[i];
        if (i > 0) out += '/';
    }
    out += side == "w" ? " b " : " w ";

    // Castling letters swap case and keep the order K, Q, k, q.
    if (castle == "-") {
        out += "-";
    } else {
        std::string swapped;
        // Black's letters are looked up first because they become White's, which lead the field:
        // "Kq" gives "Qk".
        for (const char want : {'k', 'q', 'K', 'Q'}) {
            if (castle.find(want) != std::string::npos) swapped += char(isupper(want) ? tolower(want) : toupper(want));
        }
        out += swapped.empty() ? "-" : swapped;
    }
    out += ' ';
    if (ep == "-") {
        out += "-";
    } else {
        out += ep[0];
        // Ranks r and 9 - r change places while the file stays: for "e3", '8' - '3' is 5 and '1' +
        // 5 is '6', so "e6".
        out += char('1' + ('8' - ep[1]));
    }
    out += rest;
    return out;
}
