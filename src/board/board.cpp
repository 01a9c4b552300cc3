// The board record: clearing, copying, rebuilding the derived fields, check tests.

#include "board/board.h"

#include <cstring>

#include "board/attack.h"
#include "board/hash.h"
#include "board/pawn_bit.h"
#include "board/pst.h"
#include "board/value.h"
#include "system/util.h"

void board_clear(board_t* board) {
    for (int sq = 0; sq < SquareNb; sq++) board->squares[sq] = OffBoard;
    for (int i = 0; i < 64; i++) board->squares[SquareFrom64[i]] = Empty;
    board->side_to_move = -1;
    board->castle_flags = 0;
    board->castle_rook[0] = H1, board->castle_rook[1] = A1;
    board->castle_rook[2] = H8, board->castle_rook[3] = A8;
    board->chess960 = 0;
    board->en_passant_square = NoSquare;
    board->halfmove_clock = 0;
    memset(board->changes, 0, sizeof(board->changes));  // no record matches a position yet
}

void board_copy(board_t* dst, const board_t* src) { memcpy(dst, src, sizeof(board_t)); }

bool board_is_ok(const board_t* board) { return board != nullptr; }

uint64 board_occupied(const board_t* board) {
    uint64 occupied = 0;
    for (int i = 0; i < 64; i++) {
        if (board->squares[SquareFrom64[i]] != Empty) occupied |= uint64(1) << i;
    }
    return occupied;
}

uint64 board_colour_occupied(const board_t* board, int colour) {
    uint64 men = 0;
    for (int i = 0; i < 64; i++) {
        const int piece = board->squares[SquareFrom64[i]];
        if (piece != Empty && piece_colour(piece) == colour) men |= uint64(1) << i;
    }
    return men;
}

uint64 board_pawn_occupied(const board_t* board, int colour) {
    uint64 pawns = 0;
    for (int i = 0; i < 64; i++) {
        if (board->squares[SquareFrom64[i]] == PawnMake[colour]) pawns |= uint64(1) << i;
    }
    return pawns;
}

static void board_illegal() { my_fatal("board_init_list(): illegal position\n"); }

// Drops every right whose king or rook is not where castling needs it: the king on its
// first rank (on e1 / e8 in the standard game), the rook of the right on the same rank,
// on the king side for a king-side right and on the queen side for a queen-side one.
// Then builds castle_keep: a move from or to the king's square loses both of its rights,
// one from or to a right's rook square loses that right. In the standard game this is
// exactly the CastleKeep table of make.
static void board_init_castling(board_t* board) {
    for (int i = 0; i < 64; i++) board->castle_keep[i] = 0xF;
    for (int bit = 0; bit < 4; bit++) {
        int flag = 1 << bit;
        if ((board->castle_flags & flag) == 0) continue;
        int colour = bit / 2;
        bool king_side = bit % 2 == 0;
        int king = board->piece_list[colour][0];
        int rook = board->castle_rook[bit];
        int first_rank = colour == White ? Rank1 : Rank8;
        bool ok = square_rank(king) == first_rank && square_is_ok(rook) && square_rank(rook) == first_rank &&
                  board->squares[rook] == (colour == White ? WhiteRook : BlackRook) &&
                  (king_side ? square_file(rook) > square_file(king) : square_file(rook) < square_file(king));
        if (board->chess960 == 0) ok = ok && square_file(king) == FileE;
        if (!ok) {
            board->castle_flags &= ~flag;
            continue;
        }
        board->castle_keep[square_to_64(king)] &= uint8(~(colour == White ? 3 : 12));
        board->castle_keep[square_to_64(rook)] &= uint8(~flag);
    }
}

// The number of men of the side not to move that attack the king of the side to move.
// No move of a game gives more than two checks (en passant and castling included),
// and attack_t keeps two checkers, so set-up refuses a position with more.
static int board_checker_count(const board_t* board) {
    int me = board->side_to_move;
    int opp = colour_opp(me);
    int king = king_square(board, me);
    int inc = PawnMoveInc[opp];
    int pawn = PawnMake[opp];
    int count = (board->squares[king + 1 - inc] == pawn) + (board->squares[king - 1 - inc] == pawn);
    for (const int* list = board->piece_list[opp] + 1; *list != NoSquare; list++) {
        int from = *list;
        int delta = king - from;
        if ((board->squares[from] & DeltaMask[delta + DeltaOffset]) == 0) continue;
        int step = DeltaIncAll[delta + DeltaOffset];
        int sq = from + step;
        while (sq != king && board->squares[sq] == Empty) sq += step;
        if (sq == king) count++;
    }
    return count;
}

void board_init_list(board_t* board) {
    for (int sq = 0; sq < SquareNb; sq++) board->list_index[sq] = -1;
    // Every list entry past the end stays 0 from here on (make and unmake keep it so),
    // which lets two boards be compared byte for byte.
    memset(board->piece_list, 0, sizeof(board->piece_list));
    memset(board->pawn_list, 0, sizeof(board->pawn_list));
    board->total_count = 0;
    for (int i = 0; i < 12; i++) board->type_count[i] = 0;

    for (int colour = 0; colour < ColourNb; colour++) {
        board->material_sum[colour] = 0;

        // Pieces in 64-index order, then sorted by falling PieceOrder (king first).
        int n = 0;
        for (int i = 0; i < 64; i++) {
            int sq = SquareFrom64[i];
            int piece = board->squares[sq];
            if (piece != Empty && !piece_is_ok(piece)) board_illegal();
            if (piece == Empty || !piece_is_colour(piece, colour) || piece_is_pawn(piece)) continue;
            if (n >= 16) board_illegal();
            board->list_index[sq] = n;
            board->piece_list[colour][n++] = sq;
            board->total_count++;
            board->type_count[PieceTo12[piece]]++;
            if (!piece_is_king(piece)) board->material_sum[colour] += ValuePiece[piece];
        }
        if (board->type_count[colour == White ? WhiteKing12 : BlackKing12] != 1) board_illegal();
        if (board->type_count[WhiteBishop12] >= 10) send("illegal position!");
        board->piece_list[colour][n] = NoSquare;
        board->piece_count[colour] = n;

        // Stable insertion sort: a piece moves ahead only past strictly lower orders.
        int* list = board->piece_list[colour];
        for (int i = 1; i < n; i++) {
            int sq = list[i];
            int order = PieceOrder[board->squares[sq]];
            int j = i;
            while (j > 0 && PieceOrder[board->squares[list[j - 1]]] < order) {
                list[j] = list[j - 1];
                board->list_index[list[j]] = j;
                j--;
            }
            list[j] = sq;
            board->list_index[sq] = j;
        }

        for (int file = 0; file < 16; file++) board->pawn_file_bits[colour][file] = 0;
        n = 0;
        for (int i = 0; i < 64; i++) {
            int sq = SquareFrom64[i];
            int piece = board->squares[sq];
            if (piece == Empty || !piece_is_colour(piece, colour) || !piece_is_pawn(piece)) continue;
            if (n >= 8 || SquareIsPromote[sq]) board_illegal();
            board->list_index[sq] = n;
            board->pawn_list[colour][n++] = sq;
            board->total_count++;
            board->type_count[PieceTo12[piece]]++;
            board->pawn_file_bits[colour][square_file(sq)] |= BitEQ[square_rank_rel(sq, colour)];
            board->material_sum[colour] += ValuePiece[piece];
        }
        board->pawn_list[colour][n] = NoSquare;
        board->pawn_count[colour] = n;
        if (board->pawn_count[colour] + board->piece_count[colour] > 16) board_illegal();
    }

    board_init_castling(board);

    board->capture_square = 0;
    board->last_mover = 0;
    board->pst_opening = board_opening(board);
    board->pst_endgame = board_endgame(board);

    // Zero keys let the repetition test look back halfmove_clock plies; the
    // test never looks back 100 plies or more, so that much is enough.
    int reserve = board->halfmove_clock < KeyStackLoadReserve ? board->halfmove_clock : KeyStackLoadReserve;
    if (reserve < 0) reserve = 0;
    for (int i = 0; i < reserve; i++) board->key_stack[i] = 0;
    board->key_stack_size = reserve;

    board->position_key = hash_key(board);
    board->pawn_key = hash_pawn_key(board);
    board->material_key = hash_material_key(board);
    board->occupied = board_occupied(board);
    for (int colour = 0; colour < ColourNb; colour++) {
        board->colour_occupied[colour] = board_colour_occupied(board, colour);
        board->pawn_occupied[colour] = board_pawn_occupied(board, colour);
    }

    if (!board_is_legal(board)) board_illegal();
    if (board_checker_count(board) > 2) board_illegal();
}

static int board_pst_sum(const board_t* board, int stage) {
    int sum = 0;
    for (int colour = 0; colour < ColourNb; colour++) {
        for (const int* sq = board->piece_list[colour]; *sq != NoSquare; sq++) {
            sum += Pst[PieceTo12[board->squares[*sq]]][square_to_64(*sq)][stage];
        }
        for (const int* sq = board->pawn_list[colour]; *sq != NoSquare; sq++) {
            sum += Pst[PieceTo12[board->squares[*sq]]][square_to_64(*sq)][stage];
        }
    }
    return sum;
}

int board_opening(const board_t* board) { return board_pst_sum(board, StageOpening); }
int board_endgame(const board_t* board) { return board_pst_sum(board, StageEndgame); }

bool board_is_check(const board_t* board) {
    int me = board->side_to_move;
    return is_attacked(board, king_square(board, me), colour_opp(me));
}

bool board_is_legal(const board_t* board) {
    int me = board->side_to_move;
    return !is_attacked(board, king_square(board, colour_opp(me)), me);
}
