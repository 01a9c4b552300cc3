// varn-tool: developer subcommands over the engine's own modules.
// Each subcommand gets the arguments after its name and returns the exit status:
// 0 on success, 2 for bad arguments (after a one-line message on standard error).
#pragma once

struct tool_command_t {
    const char* name;
    int (*run)(int argc, char* argv[]);
    const char* usage;
};

// Prints "varn-tool: <message>" on standard error and returns 2.
int tool_usage_error(const char message[]);

// Subcommands of the board module (tool_perft.cpp, tool_key.cpp).
int tool_perft(int argc, char* argv[]);
int tool_divide(int argc, char* argv[]);
int tool_key(int argc, char* argv[]);
int tool_fen(int argc, char* argv[]);
// tool_probe.cpp: the bitbase probe of a position, loaded the engine's way.
int tool_probe(int argc, char* argv[]);
// tool_eval.cpp: the static evaluation with its terms.
int tool_eval(int argc, char* argv[]);

// tool_network.cpp: network files without training (the placeholder, test networks), and their check.
int tool_network(int argc, char* argv[]);

// Subcommand of the book module (tool_book.cpp).
int tool_book(int argc, char* argv[]);

// tool_bench.cpp: the search's node-count signature.
int tool_bench(int argc, char* argv[]);
