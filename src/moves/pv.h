// Principal variations: arrays of move words ended by NoMove, held in arrays of
// PvSize entries, so a PV has at most 255 moves.
#pragma once

#include "system/util.h"

const int PvSize = 256;
const int PvStringSize = 512;  // smallest buffer pv_to_string accepts

bool pv_is_ok(const uint16 pv[]);
void pv_copy(uint16 dst[], const uint16 src[]);
// dst = move followed by src (the child's PV extended by the move that led to it).
void pv_cat(uint16 dst[], const uint16 src[], int move);
// Moves separated by blanks; false (nothing written) when size < 512.
bool pv_to_string(const uint16 pv[], char string[], int size);
// The same with castles written as move_to_uci_string writes them.
bool pv_to_uci_string(const uint16 pv[], bool board_chess960, bool chess960_text, char string[], int size);

inline void pv_clear(uint16 pv[]) { pv[0] = 0; }
