// FEN text from 64 cells, by the engine's FEN writer.

#include "common/fen_cells.h"

#include "board/board.h"
#include "board/fen.h"
#include "board/piece.h"

std::string fen_from_cells(const char cells[64], int side) {
    // board_to_fen reads the squares, the side, the rights, the en-passant square and the
    // clock; board_clear sets the last three to none and 0.
    board_t board;
    board_clear(&board);
    for (int i = 0; i < 64; i++) {
        if (cells[i] != 0) board.squares[square_make(FileA + i % 8, Rank1 + i / 8)] = piece_from_char(cells[i]);
    }
    board.side_to_move = side == 0 ? White : Black;
    char fen[FenSize];
    board_to_fen(&board, fen, FenSize);
    return fen;
}
