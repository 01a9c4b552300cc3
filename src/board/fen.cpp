// FEN reading and writing.

#include "board/fen.h"

#include <cstdio>

const char StartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Halfmove clocks are read up to this value and saturate there: it keeps the
// arithmetic far from overflow and the written FEN within FenSize characters.
static const int HalfmoveClockMax = 999999;

[[noreturn]] static void fen_error(int pos) { my_fatal("board_from_fen(): bad FEN (pos=%d)\n", pos); }

// The square of the colour's king on its first rank, NoSquare when it is not there.
static int fen_king_on_first_rank(const board_t* board, int colour) {
    int rank = colour == White ? Rank1 : Rank8;
    int king = colour == White ? WhiteKing : BlackKing;
    for (int file = FileA; file <= FileH; file++) {
        if (board->squares[square_make(file, rank)] == king) return square_make(file, rank);
    }
    return NoSquare;
}

// One letter of a Chess960 castling field: K / Q (k / q) name the outermost rook on
// that side of the king, a file letter names the rook on that file. A letter whose
// king or rook is not on the first rank grants nothing; false for a letter that is
// not one of these.
static bool fen_read_castle960(board_t* board, int c) {
    int colour;
    int letter;
    if (c >= 'A' && c <= 'Z') {
        colour = White, letter = c;
    } else if (c >= 'a' && c <= 'z') {
        colour = Black, letter = c - 'a' + 'A';
    } else {
        return false;
    }
    if (letter != 'K' && letter != 'Q' && (letter < 'A' || letter > 'H')) return false;
    int king = fen_king_on_first_rank(board, colour);
    if (king == NoSquare) return true;
    int rook_piece = colour == White ? WhiteRook : BlackRook;
    int rank = square_rank(king);
    int rook = NoSquare;
    if (letter == 'K') {
        for (int file = FileH; file > square_file(king) && rook == NoSquare; file--) {
            if (board->squares[square_make(file, rank)] == rook_piece) rook = square_make(file, rank);
        }
    } else if (letter == 'Q') {
        for (int file = FileA; file < square_file(king) && rook == NoSquare; file++) {
            if (board->squares[square_make(file, rank)] == rook_piece) rook = square_make(file, rank);
        }
    } else {
        int sq = square_make(FileA + (letter - 'A'), rank);
        if (board->squares[sq] == rook_piece && sq != king) rook = sq;
    }
    if (rook == NoSquare) return true;
    int bit = castle_bit(colour, square_file(rook) > square_file(king));
    if ((board->castle_flags & (1 << bit)) != 0) return true;  // a repeated side keeps its first rook
    board->castle_flags |= 1 << bit;
    board->castle_rook[bit] = rook;
    return true;
}

void board_from_fen(board_t* board, const char fen[], bool chess960) {
    board_clear(board);
    board->chess960 = chess960 ? 1 : 0;
    int pos = 0;

    // Placement, rank 8 down to rank 1, files a to h.
    for (int rank = Rank8; rank >= Rank1; rank--) {
        int file = FileA;
        while (file <= FileH) {
            int c = fen[pos];
            if (c >= '1' && c <= '8') {
                int len = c - '0';
                if (file + len > FileH + 1) fen_error(pos);
                for (int i = 0; i < len; i++) board->squares[square_make(file++, rank)] = Empty;
            } else {
                int piece = piece_from_char(c);
                if (piece == Empty) fen_error(pos);
                board->squares[square_make(file++, rank)] = piece;
            }
            pos++;
        }
        if (rank != Rank1) {
            if (fen[pos] != '/') fen_error(pos);
            pos++;
        }
    }
    if (fen[pos] != ' ') fen_error(pos);
    pos++;

    // Side to move.
    if (fen[pos] == 'w') {
        board->side_to_move = White;
    } else if (fen[pos] == 'b') {
        board->side_to_move = Black;
    } else {
        fen_error(pos);
    }
    pos++;
    if (fen[pos] != ' ') fen_error(pos);
    pos++;

    // Castling: letters K, Q, k, q in this order, each granted only when the king
    // and the rook stand on their starting squares.
    const int* sq = board->squares;
    board->castle_flags = 0;
    if (fen[pos] == '-') {
        pos++;
    } else if (chess960) {
        while (fen[pos] != ' ' && fen[pos] != '\0') {
            if (!fen_read_castle960(board, fen[pos])) fen_error(pos);
            pos++;
        }
    } else {
        if (fen[pos] == 'K') {
            if (sq[E1] == WhiteKing && sq[H1] == WhiteRook) board->castle_flags |= CastleWhiteKing;
            pos++;
        }
        if (fen[pos] == 'Q') {
            if (sq[E1] == WhiteKing && sq[A1] == WhiteRook) board->castle_flags |= CastleWhiteQueen;
            pos++;
        }
        if (fen[pos] == 'k') {
            if (sq[E8] == BlackKing && sq[H8] == BlackRook) board->castle_flags |= CastleBlackKing;
            pos++;
        }
        if (fen[pos] == 'q') {
            if (sq[E8] == BlackKing && sq[A8] == BlackRook) board->castle_flags |= CastleBlackQueen;
            pos++;
        }
    }
    if (fen[pos] != ' ') fen_error(pos);
    pos++;

    // En passant: kept only when a capture onto the square is possible (Polyglot rule).
    board->en_passant_square = NoSquare;
    if (fen[pos] == '-') {
        pos++;
    } else {
        if (fen[pos] < 'a' || fen[pos] > 'h') fen_error(pos);
        int file = file_from_char(fen[pos]);
        pos++;
        int me = board->side_to_move;
        int opp = colour_opp(me);
        if (fen[pos] != (me == White ? '6' : '3')) fen_error(pos);
        int ep = square_make(file, rank_from_char(fen[pos]));
        pos++;
        int pawn = ep ^ 16;  // where the pawn that stepped two squares stands
        if (sq[ep] == Empty && sq[pawn] == PawnMake[opp] &&
            (sq[pawn - 1] == PawnMake[me] || sq[pawn + 1] == PawnMake[me])) {
            board->en_passant_square = ep;
        }
    }

    // Halfmove clock, when present; the full-move number is ignored.
    board->halfmove_clock = 0;
    if (fen[pos] == ' ' && fen[pos + 1] >= '0' && fen[pos + 1] <= '9') {
        pos++;
        int clock = 0;
        while (fen[pos] >= '0' && fen[pos] <= '9') {
            clock = clock * 10 + (fen[pos] - '0');
            if (clock > HalfmoveClockMax) clock = HalfmoveClockMax;
            pos++;
        }
        board->halfmove_clock = clock;
    }

    board_init_list(board);
}

// The letter of a castling right: K Q k q, or in Chess960 the rook's file letter when
// another rook of the side stands farther out on the same side of the king.
static char fen_castle_letter(const board_t* board, int bit) {
    static const char Classic[4] = {'K', 'Q', 'k', 'q'};
    if (board->chess960 == 0) return Classic[bit];
    int colour = bit / 2;
    int rook = board->castle_rook[bit];
    int step = bit % 2 == 0 ? +1 : -1;  // towards the edge
    int rook_piece = colour == White ? WhiteRook : BlackRook;
    for (int sq = rook + step; square_is_ok(sq); sq += step) {
        if (board->squares[sq] == rook_piece) {
            int file_letter = 'a' + (square_file(rook) - FileA);
            return char(colour == White ? file_letter - 'a' + 'A' : file_letter);
        }
    }
    return Classic[bit];
}

bool board_to_fen(const board_t* board, char fen[], int size) {
    if (size < FenSize) return false;
    int pos = 0;
    for (int rank = Rank8; rank >= Rank1; rank--) {
        int run = 0;
        for (int file = FileA; file <= FileH; file++) {
            int piece = board->squares[square_make(file, rank)];
            if (piece == Empty) {
                run++;
                continue;
            }
            if (run > 0) fen[pos++] = char('0' + run);
            run = 0;
            fen[pos++] = char(piece_to_char(piece));
        }
        if (run > 0) fen[pos++] = char('0' + run);
        if (rank != Rank1) fen[pos++] = '/';
    }
    fen[pos++] = ' ';
    fen[pos++] = board->side_to_move == White ? 'w' : 'b';
    fen[pos++] = ' ';
    int flags = board->castle_flags;
    if (flags == 0) fen[pos++] = '-';
    for (int bit = 0; bit < 4; bit++) {
        if ((flags & (1 << bit)) != 0) fen[pos++] = fen_castle_letter(board, bit);
    }
    fen[pos++] = ' ';
    if (board->en_passant_square == NoSquare) {
        fen[pos++] = '-';
    } else {
        square_to_string(board->en_passant_square, fen + pos, size - pos);
        pos += 2;
    }
    fen[pos++] = ' ';
    snprintf(fen + pos, size_t(size - pos), "%d 1", board->halfmove_clock);
    return true;
}
