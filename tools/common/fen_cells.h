// FEN text of a position given square by square, for the tests and benchmarks that place
// men directly (the bitbase ones, which think in the library's 64-square indices). The
// text is the engine's own: the men go on a cleared board and board_to_fen writes it, so
// that the tests, the tools and the engine have one FEN writer.
#pragma once

#include <string>

// cells[a1 = 0 .. h8 = 63] holds a FEN letter or 0 for an empty square; side 0 White,
// 1 Black to move. No castling rights, no en-passant square, clocks 0 and 1. The board is
// only written, never set up, so the position may be illegal (a message may name one the
// engine refuses). Needs the board's tables (startup_tables_init) first.
std::string fen_from_cells(const char cells[64], int side);
