// King-distance table and delta predicates.

#include "board/vector.h"

#include "board/piece.h"

// Tabulates king distances by square difference; vector_init() must run before distance() is used.
int Distance[DeltaNb];

void vector_init() {
    for (int i = 0; i < DeltaNb; i++) Distance[i] = -1;
    for (int dr = -7; dr <= 7; dr++) {
        for (int df = -7; df <= 7; df++) {
            int adr = dr < 0 ? -dr : dr;
            int adf = df < 0 ? -df : df;
            // A diagonal step closes both gaps at once, so the larger counts: dr 2, df -5 gives 5.
            Distance[DeltaOffset + 16 * dr + df] = adr > adf ? adr : adf;
        }
    }
}

bool delta_is_ok(int delta) {
    if (delta < -119 || delta > 119) return false;
    return (delta & 0xF) != 8;
}

bool inc_is_ok(int inc) {
    // The loop ends at the 0 entry before comparing it, so inc 0 gives false.
    for (int i = 0; KingInc[i] != 0; i++) {
        if (KingInc[i] == inc) return true;
    }
    return false;
}
