// FEN text of a position given square by square, for tests that place men directly
// (the bitbase tests, which think in the library's 64-square indices).
#pragma once

#include <string>

// cells[a1 = 0 .. h8 = 63] holds a FEN letter or 0 for an empty square; side 0 White,
// 1 Black to move. No castling rights, no en-passant square, clocks 0 and 1.
std::string fen_from_cells(const char cells[64], int side);
