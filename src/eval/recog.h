// Draw recognisers: positions of at most four men that are draws by rule of thumb
// (bare kings or a lone minor, king and pawn against king, a rook pawn with the wrong
// bishop, bishops of the same colour), so the search can score them 0 at once. They
// never claim a win.
#pragma once

#include "board/board.h"

// True when the position is to be scored as a draw; reads `thread`'s material cache.
bool recog_draw(const board_t* board, int thread);

// King and pawn against king on normalised squares: the pawn side plays upward with
// its pawn P on the a..d files, K its king, k the defending king.
bool recog_pawn_ending_draw(int P, int K, int k, bool defender_to_move);
