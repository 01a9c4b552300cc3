// The small board's geometry and its attack tests.

#include "men.h"

#include <cstdio>

// File and rank steps of the eight directions: four rook lines, then four diagonals.
static const int DirectionFile[8] = {1, -1, 0, 0, 1, 1, -1, -1};
static const int DirectionRank[8] = {0, 0, 1, -1, 1, -1, 1, -1};

// Fills every table of the geometry record.
static void geometry_build(geometry_t* g) {
    for (int from = 0; from < 64; from++) {
        int file = from & 7, rank = from >> 3;
        g->king[from] = 0;
        g->knight[from] = 0;
        g->pawn_attack[0][from] = 0;
        g->pawn_attack[1][from] = 0;
        for (int df = -2; df <= 2; df++) {
            for (int dr = -2; dr <= 2; dr++) {
                int f = file + df, r = rank + dr;
                // File and rank are tested apart, since a square number alone would wrap: one file
                // right of h1 (7) would come out as 8, which is a2.
                if (f < 0 || f > 7 || r < 0 || r > 7) continue;
                int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
                uint64_t bit = (uint64_t)1 << (r * 8 + f);
                if (adf <= 1 && adr <= 1 && (adf | adr) != 0) g->king[from] |= bit;
                if (adf + adr == 3 && adf != 0 && adr != 0) g->knight[from] |= bit;
                if (adf == 1 && dr == 1) g->pawn_attack[0][from] |= bit;
                if (adf == 1 && dr == -1) g->pawn_attack[1][from] |= bit;
            }
        }
        // Cleared before the rays are walked, as the walks write only squares on a line with
        // `from`; the rest, `from` included, keep 0.
        for (int to = 0; to < 64; to++) {
            g->between[from][to] = 0;
            g->line[from][to] = 0;
        }
        for (int d = 0; d < 8; d++) {
            int f = file + DirectionFile[d], r = rank + DirectionRank[d], n = 0;
            uint64_t passed = 0;
            g->ray_mask[from][d] = 0;
            // A walk covers at most 7 squares, so the padding below leaves at least one -1 to end
            // each ray.
            while (f >= 0 && f <= 7 && r >= 0 && r <= 7) {
                int to = r * 8 + f;
                g->ray[from][d][n++] = (int8_t)to;
                g->ray_mask[from][d] |= (uint64_t)1 << to;
                // Stored before `to` joins `passed`, so both ends stay out: from a1 along the
                // rank, b1 gets nothing, c1 gets b1, d1 gets b1 and c1.
                g->between[from][to] = passed;
                g->line[from][to] = d < 4 ? 1 : 2;
                passed |= (uint64_t)1 << to;
                f += DirectionFile[d];
                r += DirectionRank[d];
            }
            while (n < 8) g->ray[from][d][n++] = -1;
        }
    }
}

const geometry_t* geometry() {
    static const geometry_t* built = []() {
        static geometry_t g;
        geometry_build(&g);
        return &g;
    }();
    return built;
}

// Built while the program or library starts, so hot loops need no first-use check.
static const geometry_t* const Geometry = geometry();

// The larger of the two steps: a1 (0) to c2 (10) is 2 files and 1 rank, so 2. Touching kings give
// 1.
int square_distance(int a, int b) {
    int file = (a & 7) - (b & 7), rank = (a >> 3) - (b >> 3);
    if (file < 0) file = -file;
    if (rank < 0) rank = -rank;
    return file > rank ? file : rank;
}

// Squares must be 0 to 63, or the shift is undefined.
uint64_t men_occupied(const men_t* men) {
    uint64_t occupied = 0;
    for (int i = 0; i < men->count; i++) occupied |= (uint64_t)1 << men->man[i].square;
    return occupied;
}

int men_on(const men_t* men, int square) {
    for (int i = 0; i < men->count; i++) {
        if (men->man[i].square == square) return i;
    }
    return -1;
}

// `occupied` is passed in, so it may differ from the squares of `men`. A man on `target` itself
// never blocks, because `between` leaves out both ends.
bool men_attacks(const men_t* men, int colour, int target, uint64_t occupied) {
    const geometry_t* g = Geometry;
    for (int i = 0; i < men->count; i++) {
        const man_t& m = men->man[i];
        if (m.colour != colour || m.square == target) continue;  // a captured man attacks nothing
        if (man_attacks(g, m.kind, colour, m.square, target, occupied)) return true;
    }
    return false;
}

bool men_is_illegal(const men_t* men) {
    int waiting = men->side ^ 1;  // the side that is not to move
    // Colour numbers double as king indices, so man[waiting] is the waiting side's king. Kings
    // count as attackers too, so touching kings are also illegal.
    return men_attacks(men, men->side, men->man[waiting].square, men_occupied(men));
}

bool men_in_check(const men_t* men) {
    return men_attacks(men, men->side ^ 1, men->man[men->side].square, men_occupied(men));
}

bool men_is_placed(const men_t* men) {
    uint64_t seen = 0;
    for (int i = 0; i < men->count; i++) {
        int square = men->man[i].square;
        // Must come before the shift below, which needs a square from 0 to 63.
        if (square < 0 || square > 63) return false;
        uint64_t bit = (uint64_t)1 << square;
        if (seen & bit) return false;
        seen |= bit;
        if (men->man[i].kind == KindPawn && (square < 8 || square >= 56)) return false;
    }
    // Reads men 0 and 1 whatever the count, so both kings must be filled in.
    return square_distance(men->man[0].square, men->man[1].square) >= 2;
}

// Later men move down one index: removing man 2 of four turns man 3 into man 2, so indices held
// from before no longer fit.
void men_remove(men_t* men, int i) {
    for (int j = i; j + 1 < men->count; j++) men->man[j] = men->man[j + 1];
    men->count--;
}

// Its own FEN writer, apart from the engine's board_to_fen (which the tests and the tools
// use): the library links nothing of the engine, which only opens it at run time, so it
// cannot call the engine's writer.
void men_to_fen(const men_t* men, char fen[], int size) {
    static const char Letters[2][7] = {"KQRBNP", "kqrbnp"};
    char cells[64];
    for (char& c : cells) c = 0;
    for (int i = 0; i < men->count; i++) {
        const man_t& m = men->man[i];
        // Men off the board are left out, and of two men on one square the later one shows.
        if (m.square >= 0 && m.square < 64) cells[m.square] = Letters[m.colour & 1][m.kind % 6];
    }
    // The longest board text is 64 cells, 7 slashes and the ending zero, 72 characters.
    char text[96];
    int n = 0;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            char c = cells[rank * 8 + file];
            if (c == 0) {
                empty++;
                continue;
            }
            // A run of empty squares is written before the man that ends it: a lone White king on
            // e1 gives "4K3", the 3 coming from the check after the loop.
            if (empty > 0) text[n++] = (char)('0' + empty);
            empty = 0;
            text[n++] = c;
        }
        if (empty > 0) text[n++] = (char)('0' + empty);
        if (rank > 0) text[n++] = '/';
    }
    text[n] = '\0';
    snprintf(fen, (size_t)size, "%s %c - - 0 1", text, men->side == ColourWhite ? 'w' : 'b');
}
