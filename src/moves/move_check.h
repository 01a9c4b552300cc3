// Checking moves. gen_quiet_checks lists the pseudo-legal quiet moves (no capture, no
// promotion, no en passant; castling included) that give check, without generating
// every quiet move: discovered checks first, then direct piece checks, pawn pushes,
// castling. The side to move must not be in check. move_is_check answers for one
// pseudo-legal move, playing it only when it is a promotion, en passant or a Chess960
// castle.
// Both take the board as modifiable for those plays; it is unchanged on return.
#pragma once

#include "board/board.h"
#include "moves/list.h"

void gen_quiet_checks(list_t* list, board_t* board);
bool move_is_check(int move, board_t* board);
