// egbbso.so: the endgame bitbase library the engine loads at run time (it never links it).
// Exports exactly two C functions, the call contract the engine's loader relies on:
//
//   load_egbb_5men(path, cache_size, load_options): sets the tables up from `path` (a
//     directory, with its trailing separator) when it holds Gaviota table files, otherwise
//     from the default tree; cache_size is the probe cache in bytes. May be called again.
//   probe_egbb_5men(side, white king, black king, piece1, square1, piece2, square2,
//     piece3, square3): side 0 White / 1 Black to move, squares a1 = 0 .. h8 = 63, pieces
//     White K 1, Q 2, R 3, B 4, N 5, P 6, Black K 7 .. P 12, 0 for an empty slot.
//     For a legal position of exactly three men (KQK, KRK, KBK, KNK, KPK, either colour):
//     0 for a draw, 30000 - n when the side to move mates in n plies, n - 30000 when it is
//     mated in n plies (-30000: mated now). EgbbNoResult (99999) for every other argument
//     list: more or fewer men, no table, an impossible position, values out of range.
//
// Probes may come from many threads at once; a load must not overlap a probe.
#pragma once

#define EGBB_EXPORT extern "C" __attribute__((visibility("default")))

const int EgbbNoResult = 99999;

EGBB_EXPORT int load_egbb_5men(const char* path, int cache_size, int load_options);
EGBB_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece1, int square1,
                                int piece2, int square2, int piece3, int square3);
