// Rank-set tables for the per-file pawn bookkeeping of the board and the pawn evaluation.

#include "board/pawn_bit.h"

// Precomputes rank-set answers so that callers replace bit loops with look-ups. pawn_init_bit
// fills the single-rank tables first, derives the look-ahead tables from them, then scans all 256
// sets; the tables hold zeros until it runs.
int BitEQ[16];
int BitLT[16];
int BitLE[16];
int BitGT[16];
int BitGE[16];
int BitFirst[256];
int BitLast[256];
int BitCount[256];
int BitRev[256];
int BitAhead1[16];
int BitAhead2[16];
int BitAhead3[16];

void pawn_init_bit() {
    for (int r = 0; r < 16; r++) BitEQ[r] = BitLT[r] = BitLE[r] = BitGT[r] = BitGE[r] = 0;
    for (int r = 4; r <= 11; r++) {
        // Rank index 6 gives 4 here, then 3 below, 7 with itself, 0xF8 above and 0xFC from itself
        // up.
        BitEQ[r] = 1 << (r - 4);
        BitLT[r] = BitEQ[r] - 1;
        BitLE[r] = BitLT[r] | BitEQ[r];
        BitGT[r] = BitLE[r] ^ 0xFF;
        BitGE[r] = BitGT[r] | BitEQ[r];
    }
    for (int r = 0; r < 16; r++) BitAhead1[r] = BitAhead2[r] = BitAhead3[r] = 0;
    for (int r = 4; r <= 11; r++) {
        // Needs BitEQ complete, as it reads higher ranks. From index 10, ahead1 is 128 and ahead2
        // is 0.
        int ahead1 = r + 1 < 16 ? BitEQ[r + 1] : 0;
        int ahead2 = r + 2 < 16 ? BitEQ[r + 2] : 0;
        int ahead3 = r + 3 < 16 ? BitEQ[r + 3] : 0;
        BitAhead1[r] = ahead1;
        BitAhead2[r] = ahead1 | ahead2;
        BitAhead3[r] = ahead1 | ahead2 | ahead3;
    }
    for (int set = 0; set < 256; set++) {
        int first = 11, last = 4, count = 0, rev = 0;
        for (int bit = 7; bit >= 0; bit--) {
            // Scanning downward leaves the lowest bit as the final write. Set 0x12 gives first 5,
            // last 8, count 2 and rev 0x48.
            if ((set & (1 << bit)) != 0) first = bit + 4;
        }
        for (int bit = 0; bit < 8; bit++) {
            if ((set & (1 << bit)) != 0) {
                last = bit + 4;
                count++;
                rev |= 1 << (7 - bit);
            }
        }
        BitFirst[set] = first;
        BitLast[set] = last;
        BitCount[set] = count;
        BitRev[set] = rev;
    }
}
