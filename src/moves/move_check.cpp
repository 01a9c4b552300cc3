// Quiet checking moves and the gives-check test.

#include "moves/move_check.h"

#include "board/attack.h"
#include "board/piece.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_gen.h"

// Plays a move and reports whether the opponent's king is then attacked. Kept out of
// line: its undo record and the calls would otherwise give every gives-check test a full
// stack frame, for the rare kinds (castle, promotion, en passant) that come here.
__attribute__((noinline)) static bool played_gives_check(board_t* board, int move) {
    undo_t undo;
    int me = board->side_to_move;
    move_do(board, move, &undo);
    bool check = is_attacked(board, king_square(board, colour_opp(me)), me);
    move_undo(board, move, &undo);
    return check;
}

// A castle's check. In standard chess only the rook can give it, from its new square: the
// squares the king and the rook leave are on their first rank, so the only line through
// them with squares on both sides is that rank, and along it the rook and the king land
// between each square left and whatever stands beyond it (nothing stands past the rook's
// corner). The rook's reach is taken with both men moved. A Chess960 castle is played out.
static bool castle_gives_check(board_t* board, int move) {
    if (board->chess960 != 0) return played_gives_check(board, move);
    const int king_from = move_from(move), king_to = move_to(move);
    const int rook_from = king_to > king_from ? king_to + 1 : king_to - 2;  // the h- or a-file corner
    const int rook_to = (king_from + king_to) / 2;                          // the square the king crosses
    const uint64 moved = (uint64(1) << square_to_64(king_from)) ^ (uint64(1) << square_to_64(king_to)) ^
                         (uint64(1) << square_to_64(rook_from)) ^ (uint64(1) << square_to_64(rook_to));
    const uint64 occupied = board->occupied ^ moved;
    const int ok64 = square_to_64(king_square(board, colour_opp(board->side_to_move)));
    // A king landing next to the other king "attacks" it as the played-out answer would
    // say, though such a castle is no legal move.
    const uint64 attackers = rook_reach(occupied, square_to_64(rook_to)) | KingReach[square_to_64(king_to)];
    return ((attackers >> ok64) & 1) != 0;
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
    uint64 candidate_set = 0;  // the same squares as 64-square bits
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
        if (t == ok) {
            candidates[candidate_count++] = s;
            candidate_set |= uint64(1) << square_to_64(s);
        }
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

    // 3. Direct checks by pieces (candidates done above). A checking square is empty and
    //    sees the king along a line of the mover's kind (the king's own reach, up to its
    //    first men) or is a knight's jump from it; the mover reaches it along its own lines.
    //    Both are occupied-set look-ups instead of a walk over every empty square. The
    //    moves are listed as the walk would: the piece's rays in their step order, and the
    //    squares along each ray nearest first.
    const uint64 occupied = board->occupied;
    const uint64 empty = ~occupied;
    const int ok64 = square_to_64(ok);
    const uint64 diagonal_checks = bishop_reach(occupied, ok64) & empty;
    const uint64 straight_checks = rook_reach(occupied, ok64) & empty;
    const uint64 knight_checks = KnightReach[ok64] & empty;
    for (const int* ptr = board->piece_list[me] + 1; *ptr != NoSquare; ptr++) {
        const int from = *ptr;
        const int from64 = square_to_64(from);
        if (((candidate_set >> from64) & 1) != 0) continue;
        const int piece = sq[from];
        const int base = from64 << 6;
        if (piece_is_slider(piece)) {
            // A queen checks along either kind of line, whichever of its lines it arrives by.
            // Its reach lies on the lines through its square: a slider whose lines meet no
            // checking square is passed over without working its reach out.
            const bool diagonal = (piece & BishopBit) != 0, straight = (piece & RookBit) != 0;
            const uint64 checks = (diagonal ? diagonal_checks : 0) | (straight ? straight_checks : 0);
            uint64 lines = 0;
            if (diagonal) lines |= Diagonals[from64].diagonal | Diagonals[from64].antidiagonal;
            if (straight) lines |= (SetRank1 << (from64 & 56)) | (SetFileA << (from64 & 7));
            if ((lines & checks) == 0) continue;
            uint64 reach = 0;
            if (diagonal) reach |= bishop_reach(occupied, from64);
            if (straight) reach |= rook_reach(occupied, from64);
            const uint64 targets = reach & checks;
            if (targets == 0) continue;
            for (const int* d = PieceInc[piece]; *d != 0; d++) {
                uint64 ray = LineRay[from64][LineDir[*d + 17]] & targets;
                // Steps to higher squares meet their nearest square at the lowest bit.
                if (*d > 0) {
                    for (; ray != 0; ray &= ray - 1) list_add(list, base | __builtin_ctzll(ray));
                } else {
                    while (ray != 0) {
                        const int to64 = 63 - __builtin_clzll(ray);
                        list_add(list, base | to64);
                        ray ^= uint64(1) << to64;
                    }
                }
            }
        } else {  // knight: KnightInc rises, and so do the squares it reaches
            for (uint64 targets = KnightReach[from64] & knight_checks; targets != 0; targets &= targets - 1) {
                list_add(list, base | __builtin_ctzll(targets));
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

    // 5. Castling that checks with the rook: the castles the generator allows.
    list_t castles;
    castles.count = 0;
    add_castling(&castles, board);
    for (int i = 0; i < castles.count; i++) {
        if (castle_gives_check(board, castles.moves[i])) list_add(list, castles.moves[i]);
    }
}

bool move_is_check(int move, board_t* board) {
    // 1. The rare kinds: castles by their rook, promotions and en passant played out.
    if (move_is_special(move)) {
        return move_is_castle(move) ? castle_gives_check(board, move) : played_gives_check(board, move);
    }
    int opp = colour_opp(board->side_to_move);
    int ok = king_square(board, opp);

    // 2. Direct check from the destination (the origin cannot block: see the header note).
    int from = move_from(move);
    int to = move_to(move);
    int piece = board->squares[from];
    if ((piece & DeltaMask[ok - to + DeltaOffset]) != 0 && line_is_empty(board, to, ok)) return true;

    // 3. Discovered check: the man on from shields the king from my slider and leaves the line.
    if (!is_pinned(board, from, opp)) return false;
    return DeltaIncLine[ok - from + DeltaOffset] != DeltaIncLine[ok - to + DeltaOffset];
}
