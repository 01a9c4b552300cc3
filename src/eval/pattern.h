// Fixed patterns of trapped or blocked pieces (step 4 of the evaluation): a bishop
// shut in by a pawn on the enemy's side, a bishop behind its own blocked centre
// pawn, a rook boxed in by its uncastled king.
#pragma once

#include "board/board.h"
#include "eval/eval.h"

// Adds the pattern penalties, White minus Black, to *term.
void eval_patterns(const board_t* board, eval_term_t* term);
