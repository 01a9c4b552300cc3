// Check evasions for a side in check (attack from attack_set, checker_count 1 or 2):
// king steps (never straight away from a checking slider), then, against a single
// checker, pawn captures of it (higher-file pawn first), en passant, piece captures,
// and interpositions on the checking line nearest the king first (pawn push before
// piece moves on each square). Legal mode also drops attacked king targets, pinned
// movers and an en-passant capture that opens a diagonal onto the king (possible only
// in a set-up position), and its moves are legal as listed; pseudo mode leaves those
// tests to pseudo_is_legal.
#pragma once

#include "board/attack.h"
#include "board/board.h"
#include "moves/list.h"

void gen_legal_evasions(list_t* list, const board_t* board, const attack_t* attack);
void gen_pseudo_evasions(list_t* list, const board_t* board, const attack_t* attack);
bool legal_evasion_exist(const board_t* board, const attack_t* attack);
