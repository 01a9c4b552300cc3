// Standard algebraic notation from the library's legal move list.

#include "san.h"

#include <cctype>

#include "board/piece.h"
#include "board/square.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"

// Upper-case letter of a piece kind (pawns have none in SAN).
static char piece_letter(int piece) { return char(toupper(piece_to_char(piece))); }

// The file and rank characters of the origin that tell the move apart from the other
// legal moves of the same kind of piece to the same square (none, file, rank or both).
static std::string disambiguation(const board_t* board, const list_t* list, int move) {
    int from = move_from(move);
    int to = move_to(move);
    int piece = board->squares[from];
    bool clash = false, same_file = false, same_rank = false;
    for (int i = 0; i < list->count; i++) {
        int other = list->moves[i];
        int other_from = move_from(other);
        if (other_from == from || move_to(other) != to || board->squares[other_from] != piece) continue;
        clash = true;
        if (square_file(other_from) == square_file(from)) same_file = true;
        if (square_rank(other_from) == square_rank(from)) same_rank = true;
    }
    std::string text;
    if (!clash) return text;
    if (!same_file) return text + char(file_to_char(square_file(from)));
    if (!same_rank) return text + char(rank_to_char(square_rank(from)));
    text += char(file_to_char(square_file(from)));
    text += char(rank_to_char(square_rank(from)));
    return text;
}

// Piece letter, disambiguation, capture mark, destination, promotion, then "+" or "#"
// found by playing the move and taking it back.
std::string san_move(referee_position_t* position, int move) {
    board_t* board = position->board.get();
    list_t list;
    gen_legal_moves(&list, board);
    int from = move_from(move);
    int to = move_to(move);
    int piece = board->squares[from];
    std::string text;
    if (move_is_castle(move)) {
        // A Chess960 castle names its rook's square: king side when that is right of the king.
        bool king_side = board->chess960 != 0 ? to > from : square_file(to) == FileG;
        text = king_side ? "O-O" : "O-O-O";
    } else {
        bool capture = move_is_capture(move, board);
        if (piece_is_pawn(piece)) {
            if (capture) text += char(file_to_char(square_file(from)));
        } else {
            text += piece_letter(piece);
            text += disambiguation(board, &list, move);
        }
        if (capture) text += 'x';
        text += char(file_to_char(square_file(to)));
        text += char(rank_to_char(square_rank(to)));
        if (move_is_promote(move)) {
            text += '=';
            text += piece_letter(move_promote(move));
        }
    }
    undo_t undo;
    move_do(board, move, &undo);
    if (board_is_mate(board)) {
        text += '#';
    } else if (board_is_check(board)) {
        text += '+';
    }
    move_undo(board, move, &undo);
    return text;
}
