// The generation run: one thread per worker, each with its own engine playing game after
// game; every finished game's positions appended to the file at once under one lock; a
// progress line on standard error every few seconds; the target checked before each game.
//
// Stopping: the target reached, too many faulted games, an engine that cannot start, a
// failed write, or a first SIGINT / SIGTERM / SIGHUP (the referee library's stop request:
// games under way are dropped, finished ones are already on disk; a second signal kills
// the engines and ends the program at once). Games in flight when the target is reached
// are finished and written, so a positions target is passed by a few games at most.
#pragma once

#include <cstdint>

#include "settings.h"

// The seed of a run that starts with `records` records in the file: the given seed for
// an empty file, and for a resumed one a seed of its own, so that its openings differ.
uint64_t generate_run_seed(uint64_t seed, int64_t records);

// Runs the generation to its end; returns the exit status: 0 when the target was met,
// 1 when the run stopped on faults or an error, 128 + the signal's number after a signal.
int generate_run(const settings_t& settings);
