// The 3-men probe: Gaviota through tables.h, memoised without locks.

#include "three.h"

#include <gtb-probe.h>

#include <atomic>
#include <cstdint>

#include "score.h"
#include "tables.h"

// Library piece codes 1..12 -> Gaviota kinds; index 0 (an empty slot) is unused.
static const unsigned CodeKind[13] = {tb_NOPIECE, tb_KING,  tb_QUEEN, tb_ROOK,   tb_BISHOP, tb_KNIGHT, tb_PAWN,
                                      tb_KING,    tb_QUEEN, tb_ROOK,  tb_BISHOP, tb_KNIGHT, tb_PAWN};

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
    case TablesIllegal: return ScoreNone;
    case TablesUnknown: break;
    }
    *known = false;  // no table: not memoised, a reload may bring one
    return ScoreNone;
}

int three_score(int side, int white_king, int black_king, int code, int square) {
    int index = memo_index(side, white_king, black_king, code, square);
    uint16_t slot = Memo[index].load(std::memory_order_relaxed);
    if (slot == MemoNoResult) return ScoreNone;
    if (slot != MemoUnknown) return (int)slot - (ScoreMate + 1);

    bool known = false;
    int score = probe_tables(side, white_king, black_king, code, square, &known);
    if (known) {
        MemoUsed.store(true, std::memory_order_relaxed);
        Memo[index].store(score == ScoreNone ? MemoNoResult : (uint16_t)(score + ScoreMate + 1),
                          std::memory_order_relaxed);
    }
    return score;
}

void three_forget() {
    if (!MemoUsed.load(std::memory_order_relaxed)) return;
    for (int i = 0; i < MemoSize; i++) Memo[i].store(MemoUnknown, std::memory_order_relaxed);
    MemoUsed.store(false, std::memory_order_relaxed);
}
