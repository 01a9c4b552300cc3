// The library's own small board: two kings and at most two other men, enough for every
// position a 4-men table holds and for the 3-men positions its captures lead to. The
// generator, the consistency check and the probe all see positions this way.
//
// Squares a1 = 0 .. h8 = 63 (file = square & 7, rank = square >> 3). Man 0 is always the
// White king, man 1 the Black king, men 2 and 3 the others (the table's two slots).
#pragma once

#include <cstdint>

// Kinds in the order of the library's piece codes (White K 1 .. P 6, Black K 7 .. P 12).
enum {
    KindKing = 0,
    KindQueen = 1,
    KindRook = 2,
    KindBishop = 3,
    KindKnight = 4,
    KindPawn = 5,
};
enum { ColourWhite = 0, ColourBlack = 1 };

const int MenMax = 4;

struct man_t {
    int8_t square;
    int8_t kind;
    int8_t colour;
};

struct men_t {
    int count;  // 2 .. 4, kings included
    int side;   // side to move
    man_t man[MenMax];
};

// Lines between two squares, for the slider attack test and the move walks.
struct geometry_t {
    uint64_t king[64];
    uint64_t knight[64];
    uint64_t pawn_attack[2][64];  // squares a pawn of the colour on the square attacks
    uint64_t between[64][64];     // squares strictly between two squares on a line, else 0
    uint8_t line[64][64];         // 1 same rank or file, 2 same diagonal, 0 neither
    int8_t ray[64][8][8];         // squares walked from a square in each direction, -1 ended
    uint64_t ray_mask[64][8];     // the same squares as a set
};

// Directions 0..3 run along ranks and files, 4..7 along diagonals; directions 0, 2, 4, 6
// walk to higher squares, 1, 3, 5, 7 to lower ones.

// The tables, built on first use (thread-safe: a function-local static).
const geometry_t* geometry();

// True when a man of this kind and colour on `from` attacks `target` (another square) with
// the board occupied as `occupied`.
inline bool man_attacks(const geometry_t* g, int kind, int colour, int from, int target, uint64_t occupied) {
    uint64_t bit = (uint64_t)1 << target;
    switch (kind) {
    case KindKing: return (g->king[from] & bit) != 0;
    case KindKnight: return (g->knight[from] & bit) != 0;
    case KindPawn: return (g->pawn_attack[colour][from] & bit) != 0;
    default: {
        int line = g->line[from][target];
        bool slides = (line == 1 && (kind == KindQueen || kind == KindRook)) ||
                      (line == 2 && (kind == KindQueen || kind == KindBishop));
        return slides && (g->between[from][target] & occupied) == 0;
    }
    }
}

// Chebyshev distance of two squares.
int square_distance(int a, int b);

// Bit set of the squares the men stand on.
uint64_t men_occupied(const men_t* men);
// Index of the man on the square, -1 when it is empty.
int men_on(const men_t* men, int square);
// True when a man of `colour` attacks `target` with the board occupied as `occupied`.
bool men_attacks(const men_t* men, int colour, int target, uint64_t occupied);
// True when the side not to move is in check: the position cannot arise.
bool men_is_illegal(const men_t* men);
// True when the side to move is in check.
bool men_in_check(const men_t* men);
// True when no two men share a square, the kings stand apart and no pawn is on rank 1 or 8.
bool men_is_placed(const men_t* men);
// Removes man i (not a king), keeping the others in order.
void men_remove(men_t* men, int i);
// FEN of the position (no castling, no en passant, clocks 0 1), for messages and tests.
void men_to_fen(const men_t* men, char fen[], int size);
