// Pawn-structure evaluation and the per-thread pawn cache.

#include "eval/pawn.h"

#include "board/pawn_bit.h"
#include "board/square.h"

#include <cstring>

#include "board/board.h"
#include "eval/eval_param.h"
#include "system/option.h"

thread_cache_t<pawn_info_t, PawnCacheSize> PawnCache;

int PawnStructureWeight = 256;
int QuadRankWeight[16];

namespace {

// Penalties and bonuses of one colour's pawns, opening and endgame.
void eval_colour_pawns(const board_t* board, int c, int* opening, int* endgame, pawn_info_t* info, int* file_set) {
    const eval_param_t& P = EvalParam;
    const int o = c ^ 1;
    const int* own = board->pawn_file_bits[c];
    const int* theirs = board->pawn_file_bits[o];
    int op = 0, eg = 0;

    for (const int* p = board->pawn_list[c]; *p != 0; p++) {
        const int sq = *p;
        const int f = square_file(sq);
        const int r = square_rank_rel(sq, c);

        // Everything in c's frame: the opponent's sets are reversed. Those of the files
        // beside are read only by the tests that want them: most pawns are not open and
        // meet none of them.
        const int both = own[f] | BitRev[theirs[f]];
        const int neighbours = own[f - 1] | own[f + 1];
        auto opp_left = [&] { return BitRev[theirs[f - 1]]; };
        auto opp_right = [&] { return BitRev[theirs[f + 1]]; };
        auto enemies = [&] { return opp_left() | opp_right(); };

        const bool doubled = (own[f] & BitLT[r]) != 0;
        const bool isolated = neighbours == 0;
        bool backward = false;
        if (!isolated) {
            if ((neighbours & BitLE[r]) != 0) {
                backward = false;  // a neighbour level with it or behind can protect it
            } else if ((neighbours & BitAhead1[r]) != 0) {
                // A neighbour one rank ahead: it can catch up unless stopped at once.
                backward = (both & BitAhead1[r]) != 0 || (enemies() & BitAhead2[r]) != 0;
            } else if (r == Rank2 && (neighbours & BitEQ[r + 2]) != 0) {
                // A neighbour two ranks ahead, joined by the double step.
                backward = (both & BitAhead2[r]) != 0 || (enemies() & BitAhead3[r]) != 0;
            } else {
                backward = true;
            }
        }
        const bool open = (both & BitGT[r]) == 0;
        const bool passed = open && (enemies() & BitGT[r]) == 0;
        bool candidate = false;
        if (open && !passed) {
            // Supporters at least as many as sentries, both overall and right now.
            const int n1 = BitCount[own[f + 1] & BitLE[r]] + BitCount[own[f - 1] & BitLE[r]] -
                           BitCount[opp_left() & BitGT[r]] - BitCount[opp_right() & BitGT[r]];
            const int n2 = BitCount[own[f + 1] & BitEQ[r - 1]] + BitCount[own[f - 1] & BitEQ[r - 1]] -
                           BitCount[opp_left() & BitEQ[r + 1]] - BitCount[opp_right() & BitEQ[r + 1]];
            candidate = n1 >= 0 && n2 >= 0;
        }
        if (passed) info->passed_files[c] |= uint8(1 << (f - FileA));

        if (doubled) {
            op -= P.doubled_opening;
            eg -= P.doubled_endgame;
        }
        if (isolated) {
            op -= open ? P.isolated_open_opening : P.isolated_opening;
            eg -= P.isolated_endgame;
        }
        if (backward) {
            op -= open ? P.backward_open_opening : P.backward_opening;
            eg -= P.backward_endgame;
        }
        if (candidate) {
            op += quad(P.candidate_opening_min, P.candidate_opening_max, r);
            eg += quad(P.candidate_endgame_min, P.candidate_endgame_max, r);
        }
    }
    // The second-rank flag and the set of files from the 64-square set of the pawns (bit
    // 8 * rank + file): a few operations for the side, instead of two per pawn.
    const uint64 pawns = board->pawn_occupied[c];
    const uint64 second_rank = c == 0 ? SetRank1 << 8 : SetRank1 << 48;
    if ((pawns & second_rank) != 0) info->flags[c] |= SecondRankPawnFlag;
    uint64 files = pawns | (pawns >> 32);
    files |= files >> 16;
    files |= files >> 8;
    *opening = op;
    *endgame = eg;
    *file_set = int(files & 0xFF);
}

// When all of c's pawns share one file and no enemy pawn on a neighbouring file stands
// ahead of the rearmost, the square of the most advanced one; else 0.
int single_file_square(const board_t* board, int c, int file_set) {
    if (file_set == 0 || (file_set & (file_set - 1)) != 0) return 0;
    int f = FileA;
    while ((file_set & (1 << (f - FileA))) == 0) f++;
    const int o = c ^ 1;
    const int own = board->pawn_file_bits[c][f];
    const int enemies = BitRev[board->pawn_file_bits[o][f - 1]] | BitRev[board->pawn_file_bits[o][f + 1]];
    const int rear = BitFirst[own];
    const int front = BitLast[own];
    if ((enemies & BitGT[rear]) != 0) return 0;
    return square_make(f, front ^ RankMask[c]);
}

}  // namespace

void pawn_init() {
    pawn_parameter();
    for (int r = 0; r < 16; r++) QuadRankWeight[r] = 0;
    QuadRankWeight[Rank4] = 26;
    QuadRankWeight[Rank5] = 77;
    QuadRankWeight[Rank6] = 154;
    QuadRankWeight[Rank7] = 256;
}

void pawn_parameter() {
    // Entries hold weighted scores: a new weight empties the caches, so that no position
    // keeps the old weighting (and a search's answers do not depend on what came before).
    const int weight = option_get_weight("Pawn Structure");
    if (weight == PawnStructureWeight) return;
    PawnStructureWeight = weight;
    thread_cache_clear(&PawnCache);
}

void pawn_stats(int thread, uint64* probes, uint64* hits) { thread_cache_stats(&PawnCache, thread, probes, hits); }

void pawn_get_info(pawn_info_t* info, const board_t* board, int thread) {
    thread_cache_probe(&PawnCache, board->pawn_key, thread, info,
                       [board](pawn_info_t* entry) { pawn_comp_info(entry, board); });
}

// Never inlined into the probe: the miss is the rare path, and taken into the evaluation
// it would only crowd the hit path's registers.
__attribute__((noinline)) void pawn_comp_info(pawn_info_t* info, const board_t* board) {
    memset(info, 0, sizeof(*info));
    int opening[2], endgame[2], file_set[2];
    for (int c = 0; c < 2; c++) eval_colour_pawns(board, c, &opening[c], &endgame[c], info, &file_set[c]);
    info->opening = sint16((opening[0] - opening[1]) * PawnStructureWeight / 256);
    info->endgame = sint16((endgame[0] - endgame[1]) * PawnStructureWeight / 256);
    for (int c = 0; c < 2; c++) info->single_file_square[c] = uint8(single_file_square(board, c, file_set[c]));
}
