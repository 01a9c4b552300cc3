// What the two bitbase benchmarks (tools/bench/bench_egbb.cpp, bench_egbb_tables.cpp)
// share: the library opened the engine's way and its own entry points beside it, and the
// engine's probe timed on boards. The figures are wall-clock rates; nothing here is checked.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// The library's entry points: load(path, cache bytes, options) and probe(side, white
// king, black king, then up to three (piece code, square) pairs, 0 for none).
typedef int (*egbb_bench_load_t)(const char*, int, int);
typedef int (*egbb_bench_probe_t)(int, int, int, int, int, int, int, int, int);

struct egbb_bench_library_t {
    void* handle;  // dlopen's handle of <dir>egbbso.so, for dlclose
    egbb_bench_load_t load;
    egbb_bench_probe_t probe;
};

// Loads <dir>egbbso.so for the engine (LoadEgbbLibrary, 16 MiB cache), then maps the same
// file again (the same mapping as the engine's handle) for its own entry points. False,
// after a line on standard error naming `program`, when either fails.
bool egbb_bench_open(const char program[], const std::string& dir, egbb_bench_library_t* library);

// Seconds since `start` on the steady clock.
double egbb_bench_seconds_since(std::chrono::steady_clock::time_point start);

// The engine's probe_bitbases on boards set up once per thread (a FEN set-up per board,
// negligible beside the probes): `threads` threads each probe every board `rounds` times.
// Returns probes per second, all threads together.
double egbb_bench_engine_rate(const std::vector<std::string>& fens, int threads, int rounds);
