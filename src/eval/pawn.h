// Pawn structure: doubled, isolated, backward and candidate pawns scored from the
// pawns alone, plus the facts the position evaluation needs later (passed-pawn
// files, second-rank pawns, the lead pawn of a one-file pawn group), cached per
// pawn key. Also the rank interpolation `quad` shared by the pawn terms.
//
// Invariants and hazards:
// - A thread cache (thread_cache.h): each search thread owns table `thread`; no locks, no
//   sharing. eval_cache.h allocates, releases and empties it with the evaluation's other
//   caches. A lock of 0 marks an empty slot, and is the lock of key 0, the board without
//   pawns, whose entry is all zero: an empty slot answers for it exactly.
// - Everything is computed from the board's rank sets (pawn_file_bits) with table
//   look-ups; files 3 and 12 of those sets are always empty, so f - 1 and f + 1 are
//   safe on the a- and h-files.
// - A change of "Pawn Structure" empties every cache (pawn_parameter), as a change of
//   anything the evaluation reads does (eval_parameter).
#pragma once

#include "board/board.h"
#include "eval/thread_cache.h"
#include "system/util.h"

const int SecondRankPawnFlag = 1;  // pawn_info_t::flags[colour]

const int PawnCacheSize = 16384;

struct pawn_info_t {
    uint32 lock;     // high 32 bits of the pawn key
    sint16 opening;  // structure score White minus Black, weighted
    sint16 endgame;
    uint8 flags[2];               // SecondRankPawnFlag per colour
    uint8 passed_files[2];        // file set per colour: bit f - FileA holds a passed pawn
    uint8 single_file_square[2];  // lead pawn of a lone unopposed file group, else 0
};

extern thread_cache_t<pawn_info_t, PawnCacheSize> PawnCache;

extern int PawnStructureWeight;  // "Pawn Structure" on base 256
extern int QuadRankWeight[16];   // by relative rank index: 26, 77, 154, 256 on ranks 4..7

// min on ranks 1..3 (and 8) rising to max on the seventh rank.
inline int quad(int min, int max, int rank) { return min + ((max - min) * QuadRankWeight[rank] + 128) / 256; }

void pawn_init();
void pawn_parameter();

void pawn_get_info(pawn_info_t* info, const board_t* board, int thread);

// Computes an entry from the board's pawns without a cache (`lock` left 0).
void pawn_comp_info(pawn_info_t* info, const board_t* board);

// Probe and hit counts of one thread's cache since its last clear (for the benchmark).
void pawn_stats(int thread, uint64* probes, uint64* hits);
