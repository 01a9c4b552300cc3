// Material evaluation: everything that follows from the piece counts alone (the
// balance for opening and endgame, the game phase, the recognised small endgames,
// the per-side draw scales and a few rule flags), cached per material key.
//
// Invariants and hazards:
// - A thread cache (thread_cache.h): each search thread owns table `thread`; nothing is
//   shared, so no lock. A thread must only ever pass its own number. eval_cache.h
//   allocates, releases and empties it with the evaluation's other caches.
// - An entry depends on the counts, on MaterialWeight / ExchangeBonus and on the
//   parameter table; material_parameter empties the cache when one of the two options
//   changes, eval_parameter when anything does.
// - A lock of 0 marks an empty slot; a miss simply overwrites the slot.
#pragma once

#include "board/board.h"
#include "eval/thread_cache.h"
#include "system/util.h"

// Recognised material configurations (White's men named first, then Black's).
enum {
    KindNone = 0,
    KindKK = 1,
    KindKBK = 2,
    KindKKB = 3,
    KindKNK = 4,
    KindKKN = 5,
    KindKPK = 6,
    KindKKP = 7,
    KindKQKQ = 8,
    KindKQKP = 9,
    KindKPKQ = 10,
    KindKRKR = 11,
    KindKRKP = 12,
    KindKPKR = 13,
    KindKBKB = 14,
    KindKBKP = 15,
    KindKPKB = 16,
    KindKBPK = 17,
    KindKKBP = 18,
    KindKNKN = 19,
    KindKNKP = 20,
    KindKPKN = 21,
    KindKNPK = 22,
    KindKKNP = 23,
    KindKRPKR = 24,
    KindKRKRP = 25,
    KindKBPKB = 26,
    KindKBKBP = 27,
};

// material_info_t::flags
const int DrawRecogFlag = 1;     // the draw recognisers may know this ending
const int BishopEndingFlag = 2;  // one bishop each, nothing else but pawns

// material_info_t::colour_flags[colour]
const int BishopPawnsOnlyFlag = 1;  // only bishops and pawns, at least one pawn
const int PawnsVsPieceFlag = 2;     // at most one bishop plus pawns, opponent has a piece
const int KnightPawnFlag = 4;       // exactly knight and pawn, opponent has a piece
const int KingDangerFlag = 8;       // opponent has a queen and another piece: king safety on
// The flags that bring a draw scale rule to the colour (all but KingDangerFlag).
const int ScaleRuleFlags = BishopPawnsOnlyFlag | PawnsVsPieceFlag | KnightPawnFlag;

const int MaterialCacheSize = 256;

struct material_info_t {
    uint32 lock;            // high 32 bits of the material key
    uint8 kind;             // Kind* above
    uint8 flags;            // DrawRecogFlag, BishopEndingFlag
    uint8 colour_flags[2];  // per colour, *Flag above
    uint8 scale[2];         // draw scale in sixteenths, applied when that colour is ahead
    sint16 phase;           // 0 all pieces on the board .. 256 none left
    sint16 opening;         // balance White minus Black, weighted
    sint16 endgame;
};

extern thread_cache_t<material_info_t, MaterialCacheSize> MaterialCache;

extern int MaterialWeight;  // "Material" as a weight on base 256
extern int ExchangeBonus;   // "Varn Exchange Bonus", centipawns

void material_init();
void material_parameter();

// Probe and hit counts of one thread's cache since its last clear (for the benchmark).
void material_stats(int thread, uint64* probes, uint64* hits);

void material_get_info(material_info_t* info, const board_t* board, int thread);

// Computes an entry from the counts without touching any cache (the cache fill and the
// tests use it). `lock` is left 0.
void material_comp_info(material_info_t* info, const board_t* board);
