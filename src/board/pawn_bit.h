// Rank sets: 8-bit sets of ranks relative to the owning colour (bit i = the
// (i + 1)-th rank from the owner's side). Tables indexed by a rank index 4 .. 11
// (relative: rank_index ^ RankMask[colour]) or by a whole set 0 .. 255.
// Indices 0 .. 3 and 12 .. 15 of the 16-entry tables hold 0, so a rank beyond the
// eighth simply drops out of BitAhead1 .. BitAhead3.
#pragma once

extern int BitEQ[16];  // the rank itself
extern int BitLT[16];  // ranks below
extern int BitLE[16];
extern int BitGT[16];  // ranks above
extern int BitGE[16];
extern int BitFirst[256];  // lowest rank index in the set; 11 for the empty set
extern int BitLast[256];   // highest rank index in the set; 4 for the empty set
extern int BitCount[256];
extern int BitRev[256];    // bit i moved to bit 7 - i: the opponent's set in one's own frame
extern int BitAhead1[16];  // the next rank
extern int BitAhead2[16];  // the next two ranks
extern int BitAhead3[16];  // the next three ranks

void pawn_init_bit();
