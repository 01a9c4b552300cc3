// Shared helpers of the varn-tool subcommands that work on a position.
#pragma once

#include "board/board.h"

// The engine's start-up order (tables, options, piece-square table), once.
void tool_engine_init();

// Reads "FEN [MOVE...]" from the arguments into the board: the FEN is either one
// argument, or its words given separately, or the word "startpos"; an optional word
// "moves" may precede the moves. Each move (coordinate text) is matched against the
// generated legal moves. Returns 0, or 2 after a one-line message on standard error
// for a missing FEN, an illegal move text or a move sequence too long for the board.
// A malformed FEN ends the process with the engine's fatal message (status 1).
// With chess960, or a leading argument "--chess960", the position is read and played
// by Chess960 castling rules (any of the three castling-field notations; castling
// moves written as the king taking its own rook).
int tool_position_read(board_t* board, int argc, char* argv[], bool chess960 = false);
