// The switch of the per-ply change records (board_change.h).

#include "board/board_change.h"

bool BoardChangeOn = false;
