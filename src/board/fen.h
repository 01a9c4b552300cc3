// Reading and writing positions as FEN text. Every malformed text is fatal with
// "board_from_fen(): bad FEN (pos=N)" naming the offending character position;
// castling letters and en-passant squares the position does not support are
// dropped silently; the full-move number is ignored and written as 1.
#pragma once

#include "board/board.h"

extern const char StartFen[];

const int FenSize = 92;  // smallest buffer board_to_fen accepts

void board_from_fen(board_t* board, const char fen[]);
bool board_to_fen(const board_t* board, char fen[], int size);
