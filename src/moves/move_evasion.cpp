// Check evasions in three modes: legal, pseudo-legal and "does one exist".

#include "moves/move_evasion.h"

#include "board/piece.h"
#include "moves/move.h"
#include "moves/move_gen.h"

// Appends (or, with stop, reports) the moves of my non-king, non-pawn pieces to t.
static bool evasion_add_pieces_to(list_t* list, const board_t* board, int t, bool legal, bool stop) {
    int me = board->side_to_move;
    for (const int* ptr = board->piece_list[me] + 1; *ptr != NoSquare; ptr++) {
        int from = *ptr;
        int piece = board->squares[from];
        if ((piece & DeltaMask[t - from + DeltaOffset]) == 0) continue;
        if (!line_is_empty(board, from, t)) continue;
        if (legal && is_pinned(board, from, me)) continue;
        if (stop) return true;
        list_add(list, move_make(from, t));
    }
    return false;
}

// The en-passant capture of a checking pawn also takes that pawn off the diagonal next
// to my king: true when an enemy bishop or queen stands behind it on that diagonal.
// No game reaches this (the slider would have been checking before the double step),
// but a set-up position can, and legal mode must not list the capture then.
static bool en_passant_uncovers(const board_t* board, int king, int captured, int opp) {
    int inc = DeltaIncLine[captured - king + DeltaOffset];  // from the king through the pawn
    int sq = captured + inc;
    while (board->squares[sq] == Empty) sq += inc;
    int piece = board->squares[sq];
    return (piece & colour_flag(opp)) != 0 && (piece & IncMask[inc + 17]) != 0;
}

static bool evasion_scan(list_t* list, const board_t* board, const attack_t* attack, bool legal, bool stop) {
    int me = board->side_to_move;
    int opp = colour_opp(me);
    int opp_bit = colour_flag(opp);
    int king = king_square(board, me);
    int inc = PawnMoveInc[me];
    int pawn = PawnMake[me];
    const int* sq = board->squares;
    ASSERT(attack_is_ok(attack));
    ASSERT(attack->checker_count == 1 || attack->checker_count == 2);
    list->count = 0;

    // 1. King steps, except straight away from a checking slider.
    for (int i = 0; i < 8; i++) {
        int d = KingInc[i];
        if (d == -attack->checker_inc[0] || d == -attack->checker_inc[1]) continue;
        int to = king + d;
        int target = sq[to];
        if (target != Empty && (target & opp_bit) == 0) continue;
        if (legal && is_attacked(board, to, opp)) continue;
        if (stop) return true;
        list_add(list, move_make(king, to));
    }

    // 2. Against a double check only the king can move.
    if (attack->checker_count == 2) return false;

    // 3. Pawn captures of the checker.
    int checker = attack->checker_square[0];
    for (int side = +1; side >= -1; side -= 2) {
        int from = checker - inc + side;
        if (sq[from] == pawn && !(legal && is_pinned(board, from, me))) {
            if (stop) return true;
            add_pawn_move(list, from, checker);  // four promotions on the last rank
        }
    }

    // 4. En passant, when the checker is the pawn that has just stepped two squares.
    int ep = board->en_passant_square;
    if (ep != NoSquare && checker == (ep ^ 16) && !(legal && en_passant_uncovers(board, king, checker, opp))) {
        for (int side = +1; side >= -1; side -= 2) {
            int from = ep - inc + side;
            if (sq[from] == pawn && !(legal && is_pinned(board, from, me))) {
                if (stop) return true;
                list_add(list, move_make_flags(from, ep, MoveEnPassant));
            }
        }
    }

    // 5. Piece captures of the checker.
    if (evasion_add_pieces_to(list, board, checker, legal, stop)) return true;

    // 6. Interpositions on a slider's line, nearest the king first.
    int line = attack->checker_inc[0];
    if (line != 0) {
        for (int to = king + line; to != checker; to += line) {
            int from = to - inc;
            if (sq[from] == pawn) {
                if (!(legal && is_pinned(board, from, me))) {
                    if (stop) return true;
                    add_pawn_move(list, from, to);
                }
            } else if (sq[from] == Empty && square_rank_rel(to, me) == Rank4 && sq[from - inc] == pawn &&
                       !(legal && is_pinned(board, from - inc, me))) {
                if (stop) return true;
                list_add(list, move_make(from - inc, to));
            }
            if (evasion_add_pieces_to(list, board, to, legal, stop)) return true;
        }
    }
    return false;
}

void gen_legal_evasions(list_t* list, const board_t* board, const attack_t* attack) {
    evasion_scan(list, board, attack, true, false);
}

void gen_pseudo_evasions(list_t* list, const board_t* board, const attack_t* attack) {
    evasion_scan(list, board, attack, false, false);
}

bool legal_evasion_exist(const board_t* board, const attack_t* attack) {
    list_t scratch;
    return evasion_scan(&scratch, board, attack, true, true);
}
