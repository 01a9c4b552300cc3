// Principal-variation arrays.

#include "moves/pv.h"

#include "moves/move.h"

// Checks, copies, extends and prints move arrays that end at NoMove; both copying functions cut an
// overlong line short so that the terminator still lands within PvSize entries.
bool pv_is_ok(const uint16 pv[]) {
    if (pv == nullptr) return false;
    for (int i = 0; i < PvSize; i++) {
        if (pv[i] == NoMove) return true;
        if (!move_is_ok(pv[i])) return false;
    }
    return false;
}

void pv_copy(uint16 dst[], const uint16 src[]) {
    int i = 0;
    while (src[i] != NoMove && i < PvSize - 1) {
        dst[i] = src[i];
        i++;
    }
    dst[i] = NoMove;
}

void pv_cat(uint16 dst[], const uint16 src[], int move) {
    dst[0] = uint16(move);
    int i = 0;
    // i stops at 254 at the latest, so the terminator lands on index 255. dst must not be src:
    // each write would overwrite the entry read next.
    while (src[i] != NoMove && i < PvSize - 2) {
        dst[i + 1] = src[i];
        i++;
    }
    dst[i + 1] = NoMove;
}

bool pv_to_string(const uint16 pv[], char string[], int size) {
    return pv_to_uci_string(pv, false, false, string, size);
}

bool pv_to_uci_string(const uint16 pv[], bool board_chess960, bool chess960_text, char string[], int size) {
    if (size < PvStringSize) return false;
    int pos = 0;
    for (int i = 0; pv[i] != NoMove; i++) {
        int need = (i == 0 ? 0 : 1) + MoveStringSize;
        // A move that might not fit ends the text after the last whole move, and the result is
        // still true.
        if (size - pos < need) break;
        if (i != 0) string[pos++] = ' ';
        move_to_uci_string(pv[i], board_chess960, chess960_text, string + pos, size - pos);
        while (string[pos] != '\0') pos++;
    }
    string[pos] = '\0';
    return true;
}
