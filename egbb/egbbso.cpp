// The exported entry points of egbbso.so: argument checks, the score scale, and a lock-free
// memo of every 3-men answer in front of the guarded Gaviota probe.

#include "egbbso.h"

#include <gtb-probe.h>

#include <atomic>
#include <cstdint>

#include "tables.h"

// The engine's score scale: mate at n plies from the probed position is 30000 - n.
static const int ScoreMate = 30000;

// Library piece codes 1..12 -> Gaviota kinds; index 0 (an empty slot) is unused.
static const unsigned CodeKind[13] = {tb_NOPIECE, tb_KING, tb_QUEEN, tb_ROOK, tb_BISHOP, tb_KNIGHT, tb_PAWN,
                                      tb_KING,    tb_QUEEN, tb_ROOK, tb_BISHOP, tb_KNIGHT, tb_PAWN};

// The memo holds one answer per 3-men position: side to move (2) x White king (64) x Black king
// (64) x the extra man's code (10 non-king codes) x its square (64) = 5 242 880 slots of 16 bits,
// 10 MiB in zero-filled static storage (untouched pages cost nothing). Slot values:
// 0 not probed yet, 1 .. 60001 the score + 30001, MemoNoResult a position the tables reject.
// Slots are written once with the answer Gaviota gave, so a relaxed load sees either 0 or that
// final value; a race only means two threads probe the same position, both correctly.
static const int MemoSize = 2 * 64 * 64 * 10 * 64;
static const uint16_t MemoUnknown = 0;
static const uint16_t MemoNoResult = 65535;
static std::atomic<uint16_t> Memo[MemoSize];
static std::atomic<bool> MemoUsed(false);  // some slot may be filled

// Memo slot of a checked 3-men position (code 2..6 or 8..12).
static int memo_index(int side, int white_king, int black_king, int code, int square) {
    int code_index = code < 7 ? code - 2 : code - 3;  // 0..4 White, 5..9 Black
    return (((side * 64 + white_king) * 64 + black_king) * 10 + code_index) * 64 + square;
}

// Chebyshev distance between two squares a1 = 0 .. h8 = 63.
static int square_distance(int a, int b) {
    int file = (a & 7) - (b & 7), rank = (a >> 3) - (b >> 3);
    if (file < 0) file = -file;
    if (rank < 0) rank = -rank;
    return file > rank ? file : rank;
}

// The full probe of a checked 3-men position, straight from the tables.
static int probe_tables(int side, int white_king, int black_king, int code, int square, bool* known) {
    tables_man_t white[2] = {{tb_KING, (unsigned)white_king}, {0, 0}};
    tables_man_t black[2] = {{tb_KING, (unsigned)black_king}, {0, 0}};
    int white_count = 1, black_count = 1;
    tables_man_t man = {CodeKind[code], (unsigned)square};
    if (code < 7) {
        white[white_count++] = man;
    } else {
        black[black_count++] = man;
    }
    int plies = 0;
    *known = true;
    switch (tables_probe(side, white, white_count, black, black_count, &plies)) {
        case TablesDraw: return 0;
        case TablesWhiteMates: return side == 0 ? ScoreMate - plies : plies - ScoreMate;
        case TablesBlackMates: return side == 1 ? ScoreMate - plies : plies - ScoreMate;
        case TablesIllegal: return EgbbNoResult;
        case TablesUnknown: break;
    }
    *known = false;  // no table: not memoised, a reload may bring one
    return EgbbNoResult;
}

EGBB_EXPORT int load_egbb_5men(const char* path, int cache_size, int load_options) {
    (void)load_options;  // the engine always asks for everything (1); there is one mode only
    if (MemoUsed.load(std::memory_order_relaxed)) {
        // A second load in the same mapping may find other tables: forget earlier answers.
        for (int i = 0; i < MemoSize; i++) Memo[i].store(MemoUnknown, std::memory_order_relaxed);
        MemoUsed.store(false, std::memory_order_relaxed);
    }
    // The probe cache gets the size asked for, but never less than 1 MiB.
    size_t cache_bytes = cache_size < (1 << 20) ? (size_t)1 << 20 : (size_t)cache_size;
    return tables_load(path, cache_bytes) ? 1 : 0;
}

EGBB_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece1, int square1,
                                int piece2, int square2, int piece3, int square3) {
    if (side != 0 && side != 1) return EgbbNoResult;
    if (white_king < 0 || white_king > 63 || black_king < 0 || black_king > 63) return EgbbNoResult;
    if (square_distance(white_king, black_king) < 2) return EgbbNoResult;  // kings touch or coincide

    // Exactly one of the three slots must hold a man (a queen, rook, bishop, knight or pawn).
    const int pieces[3] = {piece1, piece2, piece3};
    const int squares[3] = {square1, square2, square3};
    int code = 0, square = 0, men = 0;
    for (int i = 0; i < 3; i++) {
        if (pieces[i] == 0) continue;
        if (pieces[i] < 0 || pieces[i] > 12 || pieces[i] == 1 || pieces[i] == 7) return EgbbNoResult;
        if (squares[i] < 0 || squares[i] > 63) return EgbbNoResult;
        code = pieces[i];
        square = squares[i];
        men++;
    }
    if (men != 1) return EgbbNoResult;  // 2, 4 or 5 men: no tables here
    if (square == white_king || square == black_king) return EgbbNoResult;
    if ((code == 6 || code == 12) && (square < 8 || square >= 56)) return EgbbNoResult;  // pawn on rank 1/8

    int index = memo_index(side, white_king, black_king, code, square);
    uint16_t slot = Memo[index].load(std::memory_order_relaxed);
    if (slot == MemoNoResult) return EgbbNoResult;
    if (slot != MemoUnknown) return (int)slot - (ScoreMate + 1);

    bool known = false;
    int score = probe_tables(side, white_king, black_king, code, square, &known);
    if (known) {
        MemoUsed.store(true, std::memory_order_relaxed);
        Memo[index].store(score == EgbbNoResult ? MemoNoResult : (uint16_t)(score + ScoreMate + 1),
                          std::memory_order_relaxed);
    }
    return score;
}

// Runs when the engine closes the library (before a reload) and at process exit: Gaviota's
// files and cache are released under its lock, so a probe that is still running at exit
// finishes first and later ones answer EgbbNoResult. The memo is static storage and needs
// no release.
__attribute__((destructor)) static void egbb_unload() {
    tables_unload();
}
