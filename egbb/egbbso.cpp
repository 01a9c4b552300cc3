// The exported entry points of egbbso.so: argument checks, then the 3-men answer (Gaviota,
// three.h) or the 4-men answer (this library's own tables, memory-mapped read-only).

#include "egbbso.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "index.h"
#include "men.h"
#include "score.h"
#include "set.h"
#include "tables.h"
#include "three.h"

// The 4-men tables of the last load. Written only by loads, which never overlap a probe;
// probes only read the mappings, so any number of threads may probe at once.
static table_set_t Loaded = {};

// The engine's "quit" exits while search threads may still be probing, and this library's
// destructor then runs on the exiting thread. So 4-men reads are counted in flight, and the
// destructor unmaps only once it has seen none after it raised Closing (both sides use
// sequentially consistent operations: either the probe sees Closing, or the destructor sees
// the probe). The counts sit in 64 slots of their own cache line, a probe picking one from
// its stack address, so threads rarely contend for a slot.
struct alignas(64) in_flight_t {
    std::atomic<int> count;
};
static in_flight_t InFlight[64];
static std::atomic<bool> Closing(false);

EGBB_EXPORT int load_egbb_5men(const char* path, int cache_size, int load_options) {
    (void)load_options;  // the engine always asks for everything (1); there is one mode only
    // A second load in the same mapping may find other tables: forget earlier answers.
    three_forget();
    // The probe cache gets the size asked for, but never less than 1 MiB.
    size_t cache_bytes = cache_size < (1 << 20) ? (size_t)1 << 20 : (size_t)cache_size;
    bool gaviota = tables_load(path, cache_bytes);
    int own = path != nullptr && path[0] != '\0' ? table_set_load(&Loaded, path) : (table_set_close(&Loaded), 0);
    return gaviota || own > 0 ? 1 : 0;
}

// The answer for two kings and two checked men (codes 2..6 or 8..12, squares 0..63).
static int probe_four(int side, int white_king, int black_king, const int codes[2], const int squares[2]) {
    men_t men;
    men.count = 4;
    men.side = side;
    men.man[0] = {(int8_t)white_king, KindKing, ColourWhite};
    men.man[1] = {(int8_t)black_king, KindKing, ColourBlack};
    for (int i = 0; i < 2; i++) {
        int colour = codes[i] >= 7 ? ColourBlack : ColourWhite;
        men.man[2 + i] = {(int8_t)squares[i], (int8_t)(codes[i] - 1 - 6 * colour), (int8_t)colour};
    }
    if (!men_is_placed(&men)) return EgbbNoResult;  // men on one square, a pawn on rank 1 or 8
    in_flight_t* slot = &InFlight[((uintptr_t)&men * 0x9E3779B97F4A7C15ull) >> 58];
    slot->count.fetch_add(1, std::memory_order_seq_cst);
    int code = Closing.load(std::memory_order_seq_cst) ? CodeNoTable : table_set_code(&Loaded, &men);
    slot->count.fetch_sub(1, std::memory_order_release);
    if (code == CodeNoTable) return EgbbNoResult;
    return code_to_score(code);  // CodeNone (the side not to move in check): no answer
}

EGBB_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece1, int square1, int piece2,
                                int square2, int piece3, int square3) {
    if (side != 0 && side != 1) return EgbbNoResult;
    if (white_king < 0 || white_king > 63 || black_king < 0 || black_king > 63) return EgbbNoResult;
    if (square_distance(white_king, black_king) < 2) return EgbbNoResult;  // kings touch or coincide

    // One or two of the three slots must hold a man (a queen, rook, bishop, knight or pawn).
    const int pieces[3] = {piece1, piece2, piece3};
    const int squares[3] = {square1, square2, square3};
    int codes[3], places[3], men = 0;
    for (int i = 0; i < 3; i++) {
        if (pieces[i] == 0) continue;
        if (pieces[i] < 0 || pieces[i] > 12 || pieces[i] == 1 || pieces[i] == 7) return EgbbNoResult;
        if (squares[i] < 0 || squares[i] > 63) return EgbbNoResult;
        codes[men] = pieces[i];
        places[men] = squares[i];
        men++;
    }
    if (men == 2) return probe_four(side, white_king, black_king, codes, places);
    if (men != 1) return EgbbNoResult;  // 2 or 5 men: no tables here
    int code = codes[0], square = places[0];
    if (square == white_king || square == black_king) return EgbbNoResult;
    if ((code == 6 || code == 12) && (square < 8 || square >= 56)) return EgbbNoResult;  // pawn on rank 1/8
    return three_score(side, white_king, black_king, code, square);
}

// True once no 4-men read is in flight (waits up to a second for the last ones).
static bool reads_finished() {
    for (int wait = 0; wait < 10000; wait++) {
        int busy = 0;
        for (in_flight_t& slot : InFlight) busy += slot.count.load(std::memory_order_seq_cst);
        if (busy == 0) return true;
        usleep(100);
    }
    return false;
}

// Runs when the engine closes the library (before a reload) and at process exit: Gaviota's
// files and cache are released under its lock, so a probe that is still running at exit
// finishes first and later ones answer EgbbNoResult. Likewise the 4-men tables are unmapped
// once no read is in flight, and later probes answer EgbbNoResult (a read that never ends
// leaves the mappings to the end of the process). The memo is static storage.
__attribute__((destructor)) static void egbb_unload() {
    tables_unload();
    Closing.store(true, std::memory_order_seq_cst);
    if (reads_finished()) table_set_close(&Loaded);
}
