// Endgame bitbases: the engine's side of the outside library "egbbso.so", opened at run time
// with the system's dynamic loader from the directory of the option "Bitbases Path".
//
// The library exports "load_egbb_5men"(path, cache bytes, 1) and "probe_egbb_5men"(side,
// White king, Black king, piece 1, square 1, piece 2, square 2, piece 3, square 3), squares
// as 64-indices (a1 = 0), pieces as White K 1 Q 2 R 3 B 4 N 5 P 6, Black K 7 .. P 12, 0 for
// an empty slot. Its answer is a score for the side to move relative to the probed position
// (the search reads it with value_from_trans), or ProbeNoResult.
//
// Hazards: loading happens on the main thread between searches only; probes may come from
// every search thread at once without a lock (the library must accept that). A failed load
// leaves no library open and egbb_is_loaded false.
#pragma once

#include "board/board.h"

const int ProbeNoResult = 99999;

// True after a successful load; set from the result of every load attempt.
extern bool egbb_is_loaded;

// Closes any open library, opens path + "egbbso.so" (the path ends with its separator),
// looks up both functions and calls the load function with (path, cache_size, 1).
// 1 on success; 0 when the name does not fit in 256 bytes, the file does not open, or a
// function is missing (the library is then closed again).
int LoadEgbbLibrary(const char path[], unsigned int cache_size);

// LoadEgbbLibrary, then egbb_is_loaded = the result, and the notice "EgbbProbe not Loaded!"
// on standard output when it failed. Start-up calls it with the built-in path and size.
void egbb_load(const char path[], unsigned int cache_size);
// The setoption reload: egbb_load with the options "Bitbases Path" and "Bitbases Cache Size"
// (MiB as sent, times 1048576; negative counts as 0 and above 1024 as 1024, so that the
// byte count cannot overflow).
void egbb_parameter();

// Asks the library for the position: true when it answered, *score then holds the answer.
// False (and *score = ProbeNoResult) when no library is loaded, when it has no answer, or
// when the position has more than five men.
bool probe_bitbases(const board_t* board, int* score);
