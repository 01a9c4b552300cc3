// Move word queries and coordinate text.

#include "moves/move.h"

#include "board/piece.h"

// Rejects both reserved words, NoMove by the lower bound and NullMove by name; the kind bits and
// legality are not looked at.
bool move_is_ok(int move) { return move > 0 && move <= 0xFFFF && move != NullMove; }

// The colour comes from the destination row alone: 0xB0 is the eighth rank, which White's pawns
// reach. The move must be a promotion, since other words have index 0 and would yield a knight.
int move_promote(int move) {
    static const int PromoteKind[4] = {KnightBit, BishopBit, RookBit, QueenFlags};
    int colour_bit = (move_to(move) & 0xF0) == 0xB0 ? WhiteBit : BlackBit;
    return colour_bit | PromoteKind[move_promote_index(move)];
}

// Drops the kind bits and puts the promotion index lowest: a7a8 has the squares 48 and 56, so 48 *
// 64 + 56 = 3128, times 4 is 12512 for the knight and 12515 for the queen.
int move_order(int move) { return ((move & 0xFFF) << 2) | move_promote_index(move); }

bool move_is_capture(int move, const board_t* board) {
    return move_is_en_passant(move) || (board->squares[move_to(move)] != Empty && !move_is_castle(move));
}

bool move_is_under_promote(int move) { return move_is_promote(move) && (move & MovePromoteFlags) != MovePromoteQueen; }

bool move_is_tactical(int move, const board_t* board) {
    // Bit 15 is set for promotion (2) and en passant (3) but not for castling (1), so one test
    // admits both, quiet promotions included.
    return (move & (1 << 15)) != 0 || (board->squares[move_to(move)] != Empty && !move_is_castle(move));
}

int move_capture(int move, const board_t* board) {
    // The en-passant destination is empty, so the captured pawn's code is made from the mover's by
    // flipping its low four bits; the move must not have been played on the board yet.
    if (move_is_en_passant(move)) return board->squares[move_from(move)] ^ 15;
    if (move_is_castle(move)) return Empty;
    return board->squares[move_to(move)];
}

bool move_to_string(int move, char string[], int size) {
    if (size <= 5) return false;
    if (move == NullMove) {
        string[0] = 'n', string[1] = 'u', string[2] = 'l', string[3] = 'l', string[4] = '\0';
        return true;
    }
    square_to_string(move_from(move), string, size);
    square_to_string(move_to(move), string + 2, size - 2);
    if (move_is_promote(move)) {
        int letter = piece_to_char(move_promote(move));
        string[4] = char(letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter);
        string[5] = '\0';
    }
    return true;
}

bool move_to_uci_string(int move, bool board_chess960, bool chess960_text, char string[], int size) {
    if (move_is_castle(move) && board_chess960 != chess960_text) {
        const int from = move_from(move);
        const int to = move_to(move);
        const int rank = to & ~0xF;
        int text_to = to;
        if (chess960_text) {
            // The standard word names the king's destination, g or c: its rook is in the corner.
            text_to = rank | (square_file(to) > square_file(from) ? FileH : FileA);
        } else if (square_file(from) == FileE && (square_file(to) == FileH || square_file(to) == FileA)) {
            text_to = square_file(to) == FileH ? from + 2 : from - 2;
        }
        // This word serves only to be printed: the board's own castling rule may read its
        // destination differently.
        move = move_make_flags(from, text_to, MoveCastle);
    }
    return move_to_string(move, string, size);
}

int move_from_string(const char string[], const board_t* board) {
    char text[3];
    text[0] = string[0];
    text[1] = text[0] != '\0' ? string[1] : '\0';
    text[2] = '\0';
    int from = square_from_string(text);
    // Returns before string[2] is read, which a shorter text may not have.
    if (from == NoSquare) return NoMove;
    text[0] = string[2];
    text[1] = text[0] != '\0' ? string[3] : '\0';
    int to = square_from_string(text);
    if (to == NoSquare) return NoMove;

    int move = move_make(from, to);
    switch (string[4]) {
    case '\0': break;
    case 'n': move |= MovePromoteKnight; break;
    case 'b': move |= MovePromoteBishop; break;
    case 'r': move |= MovePromoteRook; break;
    case 'q': move |= MovePromoteQueen; break;
    default: return NoMove;
    }
    if (string[4] != '\0' && string[5] != '\0') return NoMove;

    int piece = board->squares[from];
    if (piece_is_pawn(piece) && to == board->en_passant_square) move |= MoveEnPassant;
    if (!piece_is_king(piece) || square_rank(from) != square_rank(to)) return move;
    int own_rook = piece_is_colour(piece, White) ? WhiteRook : BlackRook;
    if (board->chess960 != 0) {
        // A promotion letter rules castling out here: MoveCastle or'ed onto a promotion would turn
        // kind 2 into 3, en passant.
        if (board->squares[to] == own_rook && string[4] == '\0') move |= MoveCastle;
        return move;
    }
    int df = square_file(to) - square_file(from);
    if (df == 2 || df == -2) {
        move |= MoveCastle;
    } else if (board->squares[to] == own_rook && square_file(from) == FileE &&
               (square_file(to) == FileH || square_file(to) == FileA)) {
        // The king taking its own rook, as Chess960-minded interfaces write castling.
        int king_to = square_file(to) == FileH ? from + 2 : from - 2;
        // Only the six destination bits are replaced: e1h1 is 4 * 64 + 7 = 263, which becomes 262
        // for e1g1, then 16646 with MoveCastle.
        move = (move & ~63) | square_to_64(king_to) | MoveCastle;
    }
    return move;
}
