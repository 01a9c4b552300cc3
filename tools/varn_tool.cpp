// varn-tool: the developer tool. Dispatches to one subcommand per source file.

#include <cstdio>
#include <cstring>

#include "tool.h"

// Subcommands; each is defined in its own tools/tool_<name>.cpp.
static const tool_command_t Commands[] = {
    {"perft", tool_perft, "perft [--check] [--chess960] DEPTH FEN [MOVE...]   leaf count of the legal move tree"},
    {"divide", tool_divide,
     "divide [--check] [--chess960] DEPTH FEN [MOVE...]  leaf count per legal move, then the total"},
    {"key", tool_key, "key [--chess960] FEN [MOVE...]        position key (Polyglot book key) in hex"},
    {"fen", tool_fen, "fen [--chess960] FEN [MOVE...]        FEN after the moves"},
    {"probe", tool_probe, "probe [--path DIR/] FEN [MOVE...]   bitbase answer for the position (99999: none)"},
    {"eval", tool_eval,
     "eval [--option \"Name=value\"]... [--lazy ALPHA BETA] FEN [MOVE...]  static evaluation by term"},
    {"bench", tool_bench,
     "bench [DEPTH] [--option \"N=V\"]...     the search's node-count signature over fixed positions"},
    {"network", tool_network,
     "network material|random [--hidden H] [--seed N] OUT | check FILE  write or check a network file"},
    {"book", tool_book, "book FILE FEN [MOVE...]               the book's entries for the position: move weight"},
    {nullptr, nullptr, nullptr},
};

// Prints the message to stderr and hands back 2, the status main also gives for a missing or
// unknown command, so a caller can return this result directly as its own exit status.
int tool_usage_error(const char message[]) {
    fprintf(stderr, "varn-tool: %s\n", message);
    return 2;
}

static void print_usage(FILE* out) {
    fprintf(out, "usage: varn-tool COMMAND ARGS...\n");
    // The row with the null name ends the walk here and in main, so it must stay last: a row after
    // it would be neither listed nor run.
    for (const tool_command_t* c = Commands; c->name != nullptr; c++) fprintf(out, "  %s\n", c->usage);
}

int main(int argc, char* argv[]) {
    // Must come before argv[1] is compared: with no arguments argv[1] is null, which strcmp cannot
    // take.
    if (argc < 2) {
        print_usage(stderr);
        return 2;
    }
    for (const tool_command_t* c = Commands; c->name != nullptr; c++) {
        // The match is exact and case-sensitive. The subcommand gets its own arguments only: for
        // "varn-tool perft 3 FEN" argc is 4, so tool_perft receives 2 and its argv[0] is "3", not
        // a program name. Its result becomes the exit status.
        if (strcmp(argv[1], c->name) == 0) return c->run(argc - 2, argv + 2);
    }
    // Reached when no row matched; the command list is not printed here, unlike in the case
    // without arguments.
    fprintf(stderr, "varn-tool: unknown command \"%s\"\n", argv[1]);
    return 2;
}
