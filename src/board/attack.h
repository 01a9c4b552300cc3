// Attack geometry by square difference (delta, index delta + 119) and the attack
// tests built on it: is a square attacked, is a line empty, is a man pinned, which
// men give check, does a piece bear on the area around a king.
//   DeltaIncLine: the unit bishop/rook step of a line delta, 0 otherwise;
//   DeltaIncAll:  as DeltaIncLine, plus each knight delta mapped to itself;
//   DeltaMask:    kind bits of the pieces that attack across the delta on an empty
//                 board (pawn bits per direction, so pawn colour comes out right);
//   IncMask:      by step + 17: BishopBit for diagonal steps, RookBit for orthogonal ones.
// The tests require consistent piece lists and both kings on the board.
#pragma once

#include "board/board.h"
#include "board/reach.h"
#include "board/vector.h"

extern int DeltaIncLine[DeltaNb];
extern int DeltaIncAll[DeltaNb];
extern int DeltaMask[DeltaNb];
extern int IncMask[35];

// The checkers of the side to move, in the order found (pawns first, then the
// piece list); both arrays end with 0 at index checker_count.
struct attack_t {
    int checker_count;  // 0, 1 or 2
    int checker_square[3];
    int checker_inc[3];  // step from the king towards a checking slider; 0 for pawn/knight
};

void attack_init();

// Lines as 64-square sets (bit = 64-index), for finding the first man along a line with
// the board's occupied set instead of stepping square by square: LineRay[s][d] holds the
// squares from s (excluded) to the edge in direction d, d indexing QueenInc; LineDir maps
// a step + 17 to its direction.
extern uint64 LineRay[64][8];
extern int LineDir[35];

// The number of squares in a set. The portable build has no population-count
// instruction, and the compiler's builtin is then a library call: the few shifts and
// masks below, inlined, cost less. A build for a processor with the instruction uses it.
inline int set_count(uint64 set) {
#ifdef __POPCNT__
    return __builtin_popcountll(set);
#else
    set = set - ((set >> 1) & 0x5555555555555555ULL);
    set = (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
    set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((set * 0x0101010101010101ULL) >> 56);
#endif
}

// The squares a slider on from64 reaches in direction d (QueenInc[d]): the empty squares
// up to the first man, that man's square included, or the whole ray when it is empty.
// Directions 0 .. 3 step to lower 64-indices and meet their first man at the highest bit,
// 4 .. 7 at the lowest. The squares beyond the first man are that man's own ray, taken
// away; a ray with no man takes away the ray of a1 or h8 instead, which is empty in those
// directions, so there is no branch.
inline uint64 line_reach(uint64 occupied, int from64, int d) {
    const uint64 ray = LineRay[from64][d];
    const uint64 men = ray & occupied;
    const int first = d < 4 ? 63 - __builtin_clzll(men | 1) : __builtin_ctzll(men | (uint64(1) << 63));
    return ray ^ LineRay[first][d];
}
// The whole reach of a bishop or a rook, every line at once: bishop_reach and rook_reach
// (reach.h).
// The playing squares a knight or a king on the 64-index jumps or steps to.
extern uint64 KnightReach[64];
extern uint64 KingReach[64];

// The 64-index of the first man from the square (a 64-index) in direction D (QueenInc
// index), or -1 when the line runs to the edge empty. Directions 4 .. 7 step to higher
// squares and meet their first man at the lowest bit, 0 .. 3 at the highest. The
// direction is a template argument so that a caller's fixed directions compile to
// straight code (the capture generator spells out a slider's lines).
template <int D>
inline int line_first_man(uint64 occupied, int from64) {
    static_assert(D >= 0 && D < 8, "a queen direction");
    const uint64 men = LineRay[from64][D] & occupied;
    if (men == 0) return -1;
    return D >= 4 ? __builtin_ctzll(men) : 63 - __builtin_clzll(men);
}

// No man stands strictly between the two squares (16x16), which lie on one line in the
// direction of the queen step inc from the first to the second. The squares from the
// first one (excluded) to the second (included) are the first's ray less the second's.
inline bool line_between_empty(uint64 occupied, int from, int to, int inc) {
    const int d = LineDir[inc + 17];
    const int to64 = square_to_64(to);
    const uint64 between = (LineRay[square_to_64(from)][d] ^ LineRay[to64][d]) & ~(uint64(1) << to64);
    return (between & occupied) == 0;
}

inline int delta_inc_line(int delta) { return DeltaIncLine[delta + DeltaOffset]; }
inline int delta_inc_all(int delta) { return DeltaIncAll[delta + DeltaOffset]; }
inline int delta_mask(int delta) { return DeltaMask[delta + DeltaOffset]; }
inline bool piece_attack(int piece, int delta) { return (piece & DeltaMask[delta + DeltaOffset]) != 0; }

// A man of the colour attacks the square (the attackers' own pins are ignored).
bool is_attacked(const board_t* board, int to, int colour);
// Every square strictly between from and to is empty; to - from must be a line or knight delta.
bool line_is_empty(const board_t* board, int from, int to);
// The man of the colour on the square is pinned to its king by an enemy slider.
bool is_pinned(const board_t* board, int square, int colour);

void attack_set(attack_t* attack, const board_t* board);
bool attack_is_ok(const attack_t* attack);

// The knight, bishop, rook or queen p on from bears on the squares around the king on king_sq:
// a knight when one of its jumps lands next to the king; a slider when, along one of the
// directions whose empty-board line passes next to the king (at most two are listed per
// square difference), it reaches up to and including the first man a square within two
// king steps. A walk of the direction tables: the plain form of the rule, against which
// the tests hold the form the evaluation uses (king_zone_t below).
bool piece_attack_king(const board_t* board, int piece, int from, int king_sq);

// The same test for pieces whose reach is known (the piece activity has it for mobility).
// KingNear2[k64]: the squares within two king steps of k64. KingZoneLines[table][king -
// from + DeltaOffset]: the squares of the listed directions' empty-board lines within two
// steps of the king, drawn for a king on d4; the tables are the bishop's, the rook's, and
// the queen's diagonal and straight lines. Lines from one square in different directions
// share no square, so a slider bears on the king exactly when its whole reach meets those
// squares moved to the real king. The move is a rotation of the 64 bits; a square that the
// rotation carries round an edge of the board lands six or more files or ranks from the
// king, where KingNear2 removes it.
extern uint64 KingNear2[64];
const int KingZoneBishop = 0, KingZoneRook = 1, KingZoneQueenDiagonal = 2, KingZoneQueenStraight = 3;
const int KingZoneCentre64 = 27;  // d4, the king of the drawings
extern uint64 KingZoneLines[4][DeltaNb];

// The king's area, worked out once per king and asked for each enemy piece.
struct king_zone_t {
    int king;     // the king's square
    int turn;     // rotation (0 .. 63) from the d4 drawing to the king
    uint64 ring;  // the squares next to the king
    uint64 near;  // the squares within two king steps
};

inline king_zone_t king_zone(int king) {
    const int king64 = square_to_64(king);
    return {king, (king64 - KingZoneCentre64) & 63, KingReach[king64], KingNear2[king64]};
}

// A knight whose jumps are knight_reach (KnightReach of its square) bears on the king's
// area: a jump of it lands on a square next to the king.
inline bool king_zone_knight(const king_zone_t& zone, uint64 knight_reach) { return (knight_reach & zone.ring) != 0; }

// The squares a slider on from must reach, along the lines of the table (KingZoneBishop
// ... KingZoneQueenStraight), to bear on the king's area; empty when no listed line of it
// passes next to the king.
inline uint64 king_zone_lines(const king_zone_t& zone, int table, int from) {
    const uint64 drawn = KingZoneLines[table][zone.king - from + DeltaOffset];
    const int turn = zone.turn;
    return ((drawn << turn) | (drawn >> ((64 - turn) & 63))) & zone.near;
}

// A bishop (table KingZoneBishop) or a rook (KingZoneRook) on from, whose reach is given,
// bears on the king's area.
inline bool king_zone_slider(const king_zone_t& zone, int table, int from, uint64 reach) {
    return (reach & king_zone_lines(zone, table, from)) != 0;
}

// A queen on from bears on the king's area. Its diagonal and its straight lines are asked
// apart, each with its own reach and only when it has such a line past the king.
inline bool king_zone_queen(const king_zone_t& zone, int from, uint64 occupied) {
    const int from64 = square_to_64(from);
    const uint64 diagonal = king_zone_lines(zone, KingZoneQueenDiagonal, from);
    if (diagonal != 0 && (bishop_reach(occupied, from64) & diagonal) != 0) return true;
    const uint64 straight = king_zone_lines(zone, KingZoneQueenStraight, from);
    return straight != 0 && (rook_reach(occupied, from64) & straight) != 0;
}
