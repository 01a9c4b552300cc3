// FEN text from 64 cells.

#include "support/fen_cells.h"

std::string fen_from_cells(const char cells[64], int side) {
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const char c = cells[rank * 8 + file];
            if (c == 0) {
                empty++;
                continue;
            }
            // The run of empty squares must be written before the man that ends it: a lone king on
            // e1 gives '4', 'K', then '3' after the loop, so "4K3".
            if (empty > 0) fen += char('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty > 0) fen += char('0' + empty);
        if (rank > 0) fen += '/';
    }
    return fen + (side == 0 ? " w - - 0 1" : " b - - 0 1");
}
