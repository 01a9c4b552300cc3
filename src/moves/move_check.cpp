// Quiet checking moves and the gives-check test.

#include "moves/move_check.h"

#include "board/attack.h"
#include "board/piece.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_gen.h"

// Plays a castle and reports whether the opponent's king is then attacked.
static bool castle_gives_check(board_t* board, int move) {
    undo_t undo;
    int me = board->side_to_move;
    move_do(board, move, &undo);
    bool check = is_attacked(board, king_square(board, colour_opp(me)), me);
    move_undo(board, move, &undo);
    return check;
}

// Moves along every ray of the slider on from to the empty squares, nearest first.
static void add_slider_moves(list_t* list, const int* sq, int from, const int* incs) {
    for (; *incs != 0; incs++) {
        for (int to = from + *incs; sq[to] == Empty; to += *incs) list_add(list, move_make(from, to));
    }
}

void gen_quiet_checks(list_t* list, board_t* board) {
    int me = board->side_to_move;
    int opp = colour_opp(me);
    int ok = king_square(board, opp);
    int inc = PawnMoveInc[me];
    int pawn = PawnMake[me];
    int my_bit = colour_flag(me);
    const int* sq = board->squares;
    ASSERT(!board_is_check(board));
    list->count = 0;

    // 1. Discovered-check candidates: my man alone between my slider and the enemy king.
    int candidates[17];
    int candidate_count = 0;
    for (const int* ptr = board->piece_list[me] + 1; *ptr != NoSquare; ptr++) {
        int from = *ptr;
        int piece = sq[from];
        if ((piece & DeltaMask[ok - from + DeltaOffset]) == 0) continue;
        int u = DeltaIncLine[ok - from + DeltaOffset];
        if (u == 0) continue;  // a knight a knight's move away
        int s = from + u;
        while (sq[s] == Empty) s += u;
        if ((sq[s] & my_bit) == 0) continue;
        int t = s + u;
        while (sq[t] == Empty) t += u;
        if (t == ok) candidates[candidate_count++] = s;
    }
    candidates[candidate_count] = NoSquare;

    // 2. Discovered checks: the candidate leaves the line (a slider checks itself if it stays).
    for (int c = 0; c < candidate_count; c++) {
        int s = candidates[c];
        int piece = sq[s];
        int line = DeltaIncLine[ok - s + DeltaOffset];
        if (piece_is_pawn(piece)) {
            if (square_rank_rel(s, me) == Rank7) continue;
            int to = s + inc;
            if (sq[to] == Empty && DeltaIncLine[ok - to + DeltaOffset] != line) {
                list_add(list, move_make(s, to));
                if (square_rank_rel(s, me) == Rank2 && sq[to + inc] == Empty) list_add(list, move_make(s, to + inc));
            }
        } else if (piece_is_slider(piece)) {
            add_slider_moves(list, sq, s, PieceInc[piece]);
        } else {
            for (const int* d = PieceInc[piece]; *d != 0; d++) {
                int to = s + *d;
                if (sq[to] == Empty && DeltaIncLine[ok - to + DeltaOffset] != line) list_add(list, move_make(s, to));
            }
        }
    }

    // 3. Direct checks by pieces (candidates done above).
    for (const int* ptr = board->piece_list[me] + 1; *ptr != NoSquare; ptr++) {
        int from = *ptr;
        bool is_candidate = false;
        for (int c = 0; c < candidate_count; c++) is_candidate |= candidates[c] == from;
        if (is_candidate) continue;
        int piece = sq[from];
        if (piece_is_slider(piece)) {
            for (const int* d = PieceInc[piece]; *d != 0; d++) {
                for (int to = from + *d; sq[to] == Empty; to += *d) {
                    if ((piece & DeltaMask[ok - to + DeltaOffset]) != 0 && line_is_empty(board, to, ok)) {
                        list_add(list, move_make(from, to));
                    }
                }
            }
        } else {  // knight
            for (const int* d = KnightInc; *d != 0; d++) {
                int to = from + *d;
                if (sq[to] == Empty && (piece & DeltaMask[ok - to + DeltaOffset]) != 0)
                    list_add(list, move_make(from, to));
            }
        }
    }

    // 4. Direct checks by pawn pushes onto the two squares that attack the king.
    for (int side = +1; side >= -1; side -= 2) {
        int t = ok - inc + side;
        if (sq[t] != Empty) continue;
        if (sq[t - inc] == pawn) {
            list_add(list, move_make(t - inc, t));
        } else if (sq[t - inc] == Empty && sq[t - 2 * inc] == pawn && square_rank_rel(t - 2 * inc, me) == Rank2) {
            list_add(list, move_make(t - 2 * inc, t));
        }
    }

    // 5. Castling that checks with the rook: the castles the generator allows, each played out.
    list_t castles;
    castles.count = 0;
    add_castling(&castles, board);
    for (int i = 0; i < castles.count; i++) {
        if (castle_gives_check(board, castles.moves[i])) list_add(list, castles.moves[i]);
    }
}

bool move_is_check(int move, board_t* board) {
    int me = board->side_to_move;
    int opp = colour_opp(me);
    int ok = king_square(board, opp);

    // 1. The rare kinds are played out.
    if (move_is_special(move)) {
        undo_t undo;
        move_do(board, move, &undo);
        bool check = is_attacked(board, ok, me);
        move_undo(board, move, &undo);
        return check;
    }

    // 2. Direct check from the destination (the origin cannot block: see the header note).
    int from = move_from(move);
    int to = move_to(move);
    int piece = board->squares[from];
    if ((piece & DeltaMask[ok - to + DeltaOffset]) != 0 && line_is_empty(board, to, ok)) return true;

    // 3. Discovered check: the man on from shields the king from my slider and leaves the line.
    if (!is_pinned(board, from, opp)) return false;
    return DeltaIncLine[ok - from + DeltaOffset] != DeltaIncLine[ok - to + DeltaOffset];
}
