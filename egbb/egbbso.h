// egbbso.so: the endgame bitbase library the engine loads at run time (it never links it).
// Exports exactly two C functions, the call contract the engine's loader relies on:
//
//   load_egbb_5men(path, cache_size, load_options): sets the 3-men tables up from `path` (a
//     directory, with its trailing separator) when it holds Gaviota table files, otherwise
//     from the default tree; cache_size is Gaviota's probe cache in bytes. Maps, read-only,
//     every 4-men table file (*.vbb, README.md here) in `path` that passes its checks.
//     May be called again: the tables of the previous load are unmapped first.
//   probe_egbb_5men(side, white king, black king, piece1, square1, piece2, square2,
//     piece3, square3): side 0 White / 1 Black to move, squares a1 = 0 .. h8 = 63, pieces
//     White K 1, Q 2, R 3, B 4, N 5, P 6, Black K 7 .. P 12, 0 for an empty slot (its
//     square is not looked at; the men may stand in any slots, in any order).
//     For a legal position of three men (Gaviota) or four men (a loaded table), kings
//     included: 0 for a draw, 30000 - n when the side to move mates in n plies, n - 30000
//     when it is mated in n plies (-30000: mated now); no en passant, no castling, the
//     50-move rule ignored. EgbbNoResult (99999) for every other argument list: 2 or 5 men,
//     no table, an impossible position (men on one square, kings touching, a pawn on rank
//     1 or 8, the side not to move in check), values out of range.
//
// Probes may come from many threads at once (they take no lock on the 4-men tables); a
// load must not overlap a probe.
#pragma once

#define EGBB_EXPORT extern "C" __attribute__((visibility("default")))

const int EgbbNoResult = 99999;

EGBB_EXPORT int load_egbb_5men(const char* path, int cache_size, int load_options);
EGBB_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece1, int square1, int piece2,
                                int square2, int piece3, int square3);
