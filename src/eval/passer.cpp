// Passed pawns.

#include "eval/passer.h"

#include "board/pawn_bit.h"
#include "board/square.h"
#include "board/vector.h"
#include "eval/eval_param.h"
#include "moves/move.h"
#include "moves/see.h"

namespace {

// True when a man of colour c (its king included) stands on the pawn's file ahead of
// it, so the pawn cannot simply run.
bool own_man_ahead(const board_t* board, int c, int file, int r) {
    for (const int* p = board->piece_list[c]; *p != 0; p++) {
        if (square_file(*p) == file && square_rank_rel(*p, c) > r) return true;
    }
    return false;
}

}  // namespace

int eval_passer_base(const board_t* board, int c, int sq) {
    const int o = c ^ 1;
    const int file = square_file(sq);
    const int r = square_rank_rel(sq, c);
    const int prom = PromoteRank[c] | file;
    if (board->piece_count[o] == 1) {
        // Rule of the square, the double step included.
        if (!own_man_ahead(board, c, file, r)) {
            const int from = r == Rank2 ? sq + PawnMoveInc[c] : sq;
            const int race = distance(from, prom) + (board->side_to_move == o ? 1 : 0);
            if (distance(board->piece_list[o][0], prom) > race) return EvalParam.passer_unstoppable;
        }
        // Own king escorting the pawn to the promotion square (not in front of a rook pawn).
        const int king = board->piece_list[c][0];
        if (distance(king, prom) <= 1 && distance(king, sq) <= 1 &&
            (square_file(king) != file || (file != FileA && file != FileH))) {
            return EvalParam.passer_unstoppable;
        }
    }
    const int front = sq + PawnMoveInc[c];
    if (board->squares[front] != Empty) return EvalParam.passer_blocked;
    if (!see_at_least(move_make(sq, front), board, 0)) return EvalParam.passer_blocked;
    return EvalParam.passer_free;
}

void eval_passers(const board_t* board, const pawn_info_t* pawn, int po[2], int pe[2]) {
    const eval_param_t& P = EvalParam;
    po[0] = po[1] = pe[0] = pe[1] = 0;
    // Most positions have no passed pawn at all.
    if ((pawn->passed_files[0] | pawn->passed_files[1]) == 0) return;
    for (int c = 0; c < 2; c++) {
        const int o = c ^ 1;
        for (int files = pawn->passed_files[c]; files != 0; files &= files - 1) {
            int bit = 0;
            while ((files & (1 << bit)) == 0) bit++;
            const int file = FileA + bit;
            // The most advanced of c's pawns on the file.
            const int r = BitLast[board->pawn_file_bits[c][file]];
            const int sq = square_make(file, r ^ RankMask[c]);
            const int front = sq + PawnMoveInc[c];

            po[c] += quad(P.passer_opening_min, P.passer_opening_max, r);
            pe[c] += P.passer_endgame;

            const int base = eval_passer_base(board, c, sq);
            const int bonus = base + P.passer_enemy_king * distance(board->piece_list[o][0], front) -
                              P.passer_own_king * distance(board->piece_list[c][0], front);
            if (bonus > 0) pe[c] += quad(0, bonus, r);
        }
    }
}
