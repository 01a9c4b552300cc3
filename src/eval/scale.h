// Endgame scale rules: lower the working draw scales w[White], w[Black] (sixteenths)
// in endgames known to be drawn or nearly drawn although one side is ahead: a rook
// pawn with the wrong bishop, a king blockading a lone pawn file, queen or rook
// against an advanced pawn, a minor piece controlling the pawn's path, opposite-
// coloured bishops.
//
// The material-kind rules work on a normalised list of squares in which the named
// side plays upward with its pawn on the a..d files, so each rule is written once.
#pragma once

#include "board/board.h"
#include "eval/material.h"
#include "eval/pawn.h"

// Writes colour's king, other pieces and pawns, then the opponent's, then 0, mirrored
// so that colour plays upward with its first pawn on the a..d files (at most 6 ints).
void eval_normalised_list(int list[], const board_t* board, int colour);

// Lone pawn against lone queen on [K, P, k, q]: true when it is a draw.
bool eval_queen_pawn_draw(const int list[], bool queen_side_to_move);

// Lone pawn against lone rook on [K, P, k, r]: true when it is a draw.
bool eval_rook_pawn_draw(const int list[], bool rook_side_to_move);

// Early rules (colour flags, then material kinds), then w[c] = min(w[c], scale[c]). The
// scales w[c] come in as the entry's mat->scale[c].
void eval_early_scale(const board_t* board, const material_info_t* mat, const pawn_info_t* pawn, int w[2]);

// Opposite-coloured bishops: a scale of 16 becomes 8.
void eval_late_scale(const board_t* board, const material_info_t* mat, int w[2]);
