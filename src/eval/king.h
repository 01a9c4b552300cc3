// King safety (step 7 of the evaluation, opening only): the pawn shelter in front of
// the king and of the squares it can still castle to, enemy pawns storming it, and
// enemy pieces bearing on the squares around it.
#pragma once

#include "board/board.h"
#include "eval/material.h"

extern const int KingAttackWeight[16];  // share in 256ths of the attack units, by attacker count

// Shelter plus storm penalty of a king of `colour` standing on `square` (>= 0).
int eval_king_cover(const board_t* board, int square, int colour);

// True when colour's king stands behind an intact castled pawn shield.
bool eval_king_shield_intact(const board_t* board, int colour);

// The enemy knights, bishops, rooks and queens bearing on the area around one king
// (king_zone_t, attack.h): how many, and their attack units (KingAttackUnit). The piece
// activity counts them as it walks the pieces (eval_activity).
struct king_attackers_t {
    int count;
    int units;
};

// Unweighted king safety k[c] (<= 0) for both colours; 0 without KingDangerFlag. The pawn
// cover part goes through the king cover cache of `thread` (eval_cache.h); attackers[c]
// are the enemy pieces bearing on colour c's king, wanted for a king with KingDangerFlag.
void eval_king_safety(const board_t* board, const material_info_t* mat, const king_attackers_t attackers[2], int thread,
                      int k[2]);
