// varn-tool bench: the search's signature. A fixed list of positions (openings,
// middlegames, endgames, tactics) searched by one thread to a fixed depth, each with a
// cleared 16 MiB table, cleared move-order histories and the book off, through the
// engine's own "go" path.
//
//   varn-tool bench [DEPTH] [--option "Name=value"]...
//
// Each --option sets an engine option (as "setoption name Name value value" would) after
// the bench's own settings, so that a search behind an option has a signature too.
//
// Prints each position's best move and node count, then "Nodes searched: N" and the
// speed. The node count depends only on the search and the evaluation, so it changes
// exactly when what they do changes; commits that change it say the new number.

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interface/go.h"
#include "interface/startup.h"
#include "moves/move.h"
#include "search/search.h"
#include "search/sort.h"
#include "search/trans.h"
#include "system/option.h"
#include "system/thread_count.h"
#include "system/util.h"
#include "tool.h"
#include "tool_position.h"

namespace {

constexpr int BenchDepthDefault = 8;

// Each entry is what the position command would take: "startpos" or a FEN, then moves.
const char* const BenchPositions[] = {
    // Openings and their first middlegames, reached by well-known lines.
    "startpos",
    "startpos e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8",
    "startpos e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6",
    "startpos d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 g1f3 b8d7",
    "startpos d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6 g1f3 e8g8 f1e2 e7e5 e1g1 b8c6 d4d5 c6e7",
    "startpos e2e4 e7e6 d2d4 d7d5 b1c3 g8f6 c1g5 f8e7 e4e5 f6d7 g5e7 d8e7 f2f4",
    "startpos e2e4 c7c6 d2d4 d7d5 b1c3 d5e4 c3e4 c8f5 e4g3 f5g6 h2h4 h7h6 g1f3 b8d7",
    "startpos c2c4 e7e5 b1c3 g8f6 g1f3 b8c6 g2g3 d7d5 c4d5 f6d5 f1g2 d5b6",
    "startpos d2d4 g8f6 c2c4 e7e6 b1c3 f8b4 e2e3 e8g8 f1d3 d7d5 g1f3 c7c5 e1g1",
    "startpos e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6 d2d4 e5d4 c3d4 c5b4 c1d2",
    "startpos e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 d2d4 g8f6 g1f3 c8f5",
    "startpos d2d4 f7f5 g2g3 g8f6 f1g2 g7g6 g1f3 f8g7 e1g1 e8g8 c2c4 d7d6",
    // Middlegames.
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - - 0 1",
    "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - - 0 1",
    "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1",
    // Tactics.
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1",
    "6k1/6p1/6K1/8/8/8/8/7R w - - 0 1",
    // Endgames.
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/p1p5/1p5p/1P5p/8/PPP2K1p/4R1rk w - - 0 1",
    "8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1",
    "2r3k1/5ppp/8/8/8/8/5PPP/2R3K1 w - - 0 1",
    "8/3r4/8/3k4/8/8/3PK3/3R4 w - - 0 1",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "5k2/8/5K2/5P2/8/8/8/8 w - - 0 1",
    "8/8/3k4/8/2KP4/8/8/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/4KBN1 w - - 0 1",
    "8/8/4k3/8/8/8/8/3QK3 w - - 0 1",
    "8/8/8/8/8/2k5/2p5/2K5 b - - 0 1",
};

// A whole number from 1 to 63.
bool parse_depth(const char text[], int* depth) {
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > 63) return false;
    *depth = int(v);
    return true;
}

// "Name=value" (the name may hold spaces) set as an option; false for a malformed text
// or an unknown name.
bool set_option_text(const char text[]) {
    const char* equals = strchr(text, '=');
    if (equals == nullptr || equals == text) return false;
    const std::string name(text, size_t(equals - text));
    return option_set(name.c_str(), equals + 1);
}

// Splits a bench entry into words for tool_position_read.
std::vector<std::string> split_words(const char text[]) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = text;; p++) {
        if (*p == ' ' || *p == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return words;
}

// The engine's side of the start-up that a search needs: the deferred initialisation
// with one thread, a 16 MiB table, no book and the default options otherwise.
void bench_engine_init() {
    tool_engine_init();
    option_set("Hash", "16");
    option_set("OwnBook", "false");
    option_set("Number of Threads", "1");
    NumberThreads = 1;
    trans_init(Trans);
    trans_alloc(Trans);
    startup_eval_init();
    go_reset();
}

}  // namespace

int tool_bench(int argc, char* argv[]) {
    static const char Usage[] = "usage: varn-tool bench [DEPTH] [--option \"Name=value\"]...";
    int depth = BenchDepthDefault;
    bool depth_given = false;
    std::vector<const char*> options;
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], "--option") == 0) {
            if (i + 1 >= argc) return tool_usage_error(Usage);
            options.push_back(argv[++i]);
        } else if (!depth_given) {
            if (!parse_depth(argv[i], &depth)) return tool_usage_error("DEPTH must be 1 to 63");
            depth_given = true;
        } else {
            return tool_usage_error(Usage);
        }
    }

    bench_engine_init();
    for (const char* text : options) {
        if (!set_option_text(text)) {
            fprintf(stderr, "varn-tool: bench: unknown option or not Name=value: \"%s\"\n", text);
            return 2;
        }
    }
    // The evaluation reads its options when a setoption line ends, not at each search.
    startup_parameters_reread();

    // The search writes its protocol lines to standard output and polls standard input;
    // during the bench both go elsewhere: output to /dev/null, input to a pipe that never
    // carries a byte. The tool's own lines go to the saved standard output.
    fflush(stdout);
    const int saved_out = dup(STDOUT_FILENO);
    const int saved_in = dup(STDIN_FILENO);
    int quiet_in[2];
    FILE* const null_out = fopen("/dev/null", "w");
    if (saved_out < 0 || null_out == nullptr || pipe(quiet_in) != 0) {
        fprintf(stderr, "varn-tool: bench: cannot redirect the search's input and output\n");
        return 2;
    }
    FILE* out = fdopen(saved_out, "w");
    setvbuf(out, nullptr, _IONBF, 0);

    sint64 total_nodes = 0;
    double total_time = 0.0;
    int index = 0;
    for (const char* entry : BenchPositions) {
        index++;
        std::vector<std::string> words = split_words(entry);
        std::vector<char*> args;
        for (std::string& w : words) args.push_back(&w[0]);
        const int status = tool_position_read(&SearchInput.position, int(args.size()), args.data());
        if (status != 0) return status;

        char line[64];
        snprintf(line, sizeof(line), "go depth %d", depth);
        trans_clear(Trans);
        sort_reset(0);

        dup2(fileno(null_out), STDOUT_FILENO);
        dup2(quiet_in[0], STDIN_FILENO);
        const double start = now_real();
        go_run(line);
        const double time = now_real() - start;
        dup2(saved_in, STDIN_FILENO);
        dup2(saved_out, STDOUT_FILENO);

        char move_string[MoveStringSize];
        move_to_string(SearchBest[0][0].move, move_string, MoveStringSize);
        const sint64 nodes = SearchCurrent[0].nodes;
        fprintf(out, "position %2d  bestmove %-5s  nodes %10lld\n", index,
                SearchBest[0][0].move == 0 ? "0000" : move_string, (long long)nodes);
        total_nodes += nodes;
        total_time += time;
    }

    fprintf(out, "\nNodes searched: %lld\n", (long long)total_nodes);
    fprintf(out, "Nodes/second: %.0f\n", total_time > 0.0 ? double(total_nodes) / total_time : 0.0);
    fprintf(out, "Time: %.3f s\n", total_time);
    fclose(null_out);
    close(quiet_in[0]);
    close(quiet_in[1]);
    fclose(out);
    return 0;
}
