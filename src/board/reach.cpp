// The slider reach tables (reach.h), built by walking each line place by place.

#include "board/reach.h"

alignas(64) uint8 LinePlaces[8][128];
alignas(64) diagonals_t Diagonals[64];
alignas(64) uint64 PlacesOnAFile[256];

// The places (bits of a byte) a slider on place p of a line of eight reaches with the men
// of the byte men: each way up to the first man, that man included, or to the end.
static int line_places(int p, int men) {
    int reached = 0;
    for (int q = p + 1; q < 8; q++) {
        reached |= 1 << q;
        if ((men >> q) & 1) break;
    }
    for (int q = p - 1; q >= 0; q--) {
        reached |= 1 << q;
        if ((men >> q) & 1) break;
    }
    return reached;
}

void reach_init() {
    for (int p = 0; p < 8; p++) {
        for (int m = 0; m < 128; m++) LinePlaces[p][m] = uint8(line_places(p, m << 1));
    }
    for (int b = 0; b < 256; b++) {
        PlacesOnAFile[b] = 0;
        for (int q = 0; q < 8; q++) {
            if ((b >> q) & 1) PlacesOnAFile[b] |= uint64(1) << (8 * q);
        }
    }
    for (int s = 0; s < 64; s++) {
        const int rank = s >> 3, file = s & 7;
        uint64 diagonal = 0, antidiagonal = 0;
        for (int t = 0; t < 64; t++) {
            if ((t >> 3) - (t & 7) == rank - file) diagonal |= uint64(1) << t;
            if ((t >> 3) + (t & 7) == rank + file) antidiagonal |= uint64(1) << t;
        }
        Diagonals[s] = diagonals_t{diagonal, antidiagonal};
    }
}
