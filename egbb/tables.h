// The Gaviota layer of egbbso.so: finds the table files, sets up Debian's probing library
// with its cache, and probes it for distance to mate.
//
// Hazard: the Gaviota probe keeps unguarded state of its own (concurrent probes return wrong
// answers), so every call into it, set-up and tear-down included, runs under one mutex that
// this module owns. Callers need no lock of their own.
#pragma once

#include <cstddef>

// One man for tables_probe: Gaviota's piece kind (tb_PAWN .. tb_KING) and square (a1 = 0).
struct tables_man_t {
    unsigned kind;
    unsigned square;
};

// Answers of tables_probe.
enum tables_result_t {
    TablesUnknown,  // no table for this material, or no tables at all
    TablesIllegal,  // the position cannot arise (the side not to move is in check)
    TablesDraw,
    TablesWhiteMates,
    TablesBlackMates,
};

// (Re)initialises from `path` when that directory holds Gaviota table files, otherwise from
// the default tree; the probe cache gets cache_bytes. Safe to call again: tears down first.
// Returns true when at least one table was found.
bool tables_load(const char path[], size_t cache_bytes);
// Releases the tables and the cache; later probes answer TablesUnknown.
void tables_unload();

// Probes a position given as White's and Black's men, each list starting with its king and
// holding at most 5 men. The caller has checked squares and kinds; *plies gets the distance
// to mate counted from this position for TablesWhiteMates / TablesBlackMates.
tables_result_t tables_probe(int side_to_move, const tables_man_t white[], int white_count, const tables_man_t black[],
                             int black_count, int* plies);
