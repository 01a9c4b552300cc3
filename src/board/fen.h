// Reading and writing positions as FEN text. Every malformed text is fatal with
// "board_from_fen(): bad FEN (pos=N)" naming the offending character position;
// castling letters and en-passant squares the position does not support are
// dropped silently; the full-move number is ignored and written as 1.
#pragma once

#include "board/board.h"

extern const char StartFen[];

const int FenSize = 92;  // smallest buffer board_to_fen accepts

// With chess960 the position is read and played by Chess960 castling rules, and its
// castling field may be written in any of three notations, letters in any order:
// the classic letters (K / Q: the outermost rook on that side of the king), file
// letters (Shredder-FEN, e.g. HAha) or a mix of both (X-FEN: a file letter where the
// castling rook is not the outermost one). Without it the field is the classic KQkq
// in this order, as in the standard game.
void board_from_fen(board_t* board, const char fen[], bool chess960 = false);

// The castling field of a Chess960 board uses the classic letters where the rook is
// the outermost one on its side and its file letter otherwise.
bool board_to_fen(const board_t* board, char fen[], int size);
