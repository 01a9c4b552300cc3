// Deep consistency check of a board: every incremental field (squares against the
// lists and indices, counts, material, pawn-file bits, both Pst sums, the three keys)
// compared with a fresh computation from the squares. For tests and the perft
// checker; slow by design, never used in play.
#pragma once

#include "board/board.h"

// True when consistent; otherwise false with a short description in message.
bool board_verify(const board_t* board, char message[], int size);

// True when the two boards are equal in every field, key-stack entries below
// key_stack_size included (entries above it are scratch and not compared).
bool board_equal(const board_t* a, const board_t* b);
