// varn-tool eval: the static evaluation of a position with its terms, from the
// evaluation's own breakdown.
//
//   varn-tool eval [--option "Name=value"]... [--lazy ALPHA BETA] FEN [MOVE...]
//
// Prints one line per term (White minus Black, opening and endgame), the phase, both
// draw scales, and last "eval N" from the side to move's view. Without --lazy the
// window is full, so the lazy exit cannot fire.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/pst.h"
#include "board/value.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "interface/startup.h"
#include "system/option.h"
#include "tool.h"
#include "tool_position.h"

namespace {

board_t ToolBoard;

// A whole decimal number in the text, nothing else.
bool parse_int(const char text[], int* value) {
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < -1000000 || v > 1000000) return false;
    *value = int(v);
    return true;
}

void print_term(const char name[], const eval_term_t& term) {
    printf("%-13s opening %6d  endgame %6d\n", name, term.opening, term.endgame);
}

void print_skipped(const char name[]) { printf("%-13s skipped by the lazy exit\n", name); }

}  // namespace

int tool_eval(int argc, char* argv[]) {
    tool_engine_init();  // options exist from here on; later inits do not reset them
    int alpha = -ValueCheckmate;
    int beta = ValueCheckmate;
    int arg = 0;
    while (arg < argc && strncmp(argv[arg], "--", 2) == 0) {
        if (strcmp(argv[arg], "--option") == 0) {
            if (arg + 1 >= argc) return tool_usage_error("--option needs \"Name=value\"");
            const std::string setting = argv[arg + 1];
            const size_t equal = setting.find('=');
            if (equal == std::string::npos) return tool_usage_error("--option needs \"Name=value\"");
            const std::string name = setting.substr(0, equal);
            if (!option_set(name.c_str(), setting.c_str() + equal + 1)) {
                return tool_usage_error(("unknown option \"" + name + "\"").c_str());
            }
            arg += 2;
        } else if (strcmp(argv[arg], "--lazy") == 0) {
            if (arg + 2 >= argc || !parse_int(argv[arg + 1], &alpha) || !parse_int(argv[arg + 2], &beta)) {
                return tool_usage_error("--lazy needs two integers ALPHA BETA");
            }
            arg += 3;
        } else {
            return tool_usage_error(("unknown flag \"" + std::string(argv[arg]) + "\"").c_str());
        }
    }

    // The evaluation's share of the engine's deferred initialisation, after the options.
    startup_eval_init();

    const int status = tool_position_read(&ToolBoard, argc - arg, argv + arg);
    if (status != 0) return status;

    eval_breakdown_t out;
    const int value = eval_explain(&ToolBoard, alpha, beta, 0, &out);

    print_term("material", out.material);
    print_term("piece-square", out.pst);
    print_term("pawns", out.pawns);
    if (out.early_draw) {
        printf("%-13s both scales 0 after the endgame rules: a draw\n", "draw");
    } else {
        print_term("tempo", out.tempo);
        print_term("patterns", out.patterns);
        if (out.lazy_exit) {
            print_skipped("activity");
            print_skipped("king safety");
            print_skipped("passed pawns");
        } else {
            print_term("activity", out.activity);
            print_term("king safety", out.king_safety);
            print_term("passed pawns", out.passed);
        }
        print_term("total", out.total);
    }
    printf("%-13s %d of 256 toward the endgame\n", "phase", out.phase);
    printf("%-13s white %2d/16  black %2d/16  (material entry: white %d, black %d)\n", "draw scales", out.scale[White],
           out.scale[Black], out.material_scale[White], out.material_scale[Black]);
    if (out.lazy_exit) printf("%-13s fired: estimate outside [%d, %d] by the margin\n", "lazy exit", alpha, beta);
    printf("eval %d\n", value);
    return 0;
}
