// Squares of the 16 x 16 board: square = 16 * rank_index + file_index, with the
// playing area at file and rank indices 4 .. 11 (a1 = 68, h8 = 187). The border
// is four squares wide, so every piece step (knight jumps included) from a playing
// square stays inside 0 .. 255 and generators need no bounds checks.
// The 64-index numbers the playing squares a1 = 0 .. h8 = 63.
#pragma once

#include "board/colour.h"
#include "system/util.h"

const int SquareNb = 256;
const int NoSquare = 0;

// The a-file and the first rank as 64-square sets (bit 8 * rank + file, a1 = bit 0);
// shifted, any file or rank.
inline constexpr uint64 SetFileA = 0x0101010101010101ULL;
inline constexpr uint64 SetRank1 = 0xFF;

const int FileA = 4, FileB = 5, FileC = 6, FileD = 7, FileE = 8, FileF = 9, FileG = 10, FileH = 11;
const int Rank1 = 4, Rank2 = 5, Rank3 = 6, Rank4 = 7, Rank5 = 8, Rank6 = 9, Rank7 = 10, Rank8 = 11;

constexpr int square_make(int file, int rank) { return (rank << 4) | file; }

// Named playing squares.
const int A1 = 0x44, B1 = 0x45, C1 = 0x46, D1 = 0x47, E1 = 0x48, F1 = 0x49, G1 = 0x4A, H1 = 0x4B;
const int A2 = 0x54, B2 = 0x55, C2 = 0x56, D2 = 0x57, E2 = 0x58, F2 = 0x59, G2 = 0x5A, H2 = 0x5B;
const int A3 = 0x64, B3 = 0x65, C3 = 0x66, D3 = 0x67, E3 = 0x68, F3 = 0x69, G3 = 0x6A, H3 = 0x6B;
const int A4 = 0x74, B4 = 0x75, C4 = 0x76, D4 = 0x77, E4 = 0x78, F4 = 0x79, G4 = 0x7A, H4 = 0x7B;
const int A5 = 0x84, B5 = 0x85, C5 = 0x86, D5 = 0x87, E5 = 0x88, F5 = 0x89, G5 = 0x8A, H5 = 0x8B;
const int A6 = 0x94, B6 = 0x95, C6 = 0x96, D6 = 0x97, E6 = 0x98, F6 = 0x99, G6 = 0x9A, H6 = 0x9B;
const int A7 = 0xA4, B7 = 0xA5, C7 = 0xA6, D7 = 0xA7, E7 = 0xA8, F7 = 0xA9, G7 = 0xAA, H7 = 0xAB;
const int A8 = 0xB4, B8 = 0xB5, C8 = 0xB6, D8 = 0xB7, E8 = 0xB8, F8 = 0xB9, G8 = 0xBA, H8 = 0xBB;

inline constexpr int SquareFrom64[64] = {
    A1, B1, C1, D1, E1, F1, G1, H1, A2, B2, C2, D2, E2, F2, G2, H2, A3, B3, C3, D3, E3, F3,
    G3, H3, A4, B4, C4, D4, E4, F4, G4, H4, A5, B5, C5, D5, E5, F5, G5, H5, A6, B6, C6, D6,
    E6, F6, G6, H6, A7, B7, C7, D7, E7, F7, G7, H7, A8, B8, C8, D8, E8, F8, G8, H8,
};

// The 64-index of every square, -1 on the border, filled at compile time: with square =
// 16r + f, (square + f) / 2 = 8r + f, and the border offset is 8 * 4 + 4 = 36. Read it
// through square_to_64 only. One load, where the arithmetic takes four instructions; and
// as the table is a constant, the compiler never reads it again after a store to the
// board, as it must with a table it cannot prove unchanged.
struct square_index_table_t {
    sint8 index[SquareNb];
};
constexpr square_index_table_t square_index_table() {
    square_index_table_t table = {};
    for (int sq = 0; sq < SquareNb; sq++) {
        const bool playing = ((sq - 0x44) & ~0x77) == 0;
        table.index[sq] = sint8(playing ? ((sq + (sq & 0xF)) >> 1) - 36 : -1);
    }
    return table;
}
inline constexpr square_index_table_t SquareIndex = square_index_table();

extern bool SquareIsPromote[SquareNb];  // playing squares of ranks 1 and 8

inline constexpr int PawnMoveInc[ColourNb] = {+16, -16};  // forward step of the colour's pawns
// rank_index ^ RankMask[c] is the rank seen from c's side (Black's rank 8 becomes Rank1)
inline constexpr int RankMask[ColourNb] = {0, 0xF};
// 16 * rank_index of the colour's promotion rank; OR a file index to get the square
inline constexpr int PromoteRank[ColourNb] = {0xB0, 0x40};

void square_init();

// A number 0 .. 255 is a playing square exactly when (s - 68) has no bits outside 0x77.
inline bool square_is_ok(int square) { return ((square - 0x44) & ~0x77) == 0; }
inline int square_file(int square) { return square & 0xF; }
inline int square_rank(int square) { return square >> 4; }
// The two squares are of one colour (both light or both dark): file + rank of the same parity.
inline bool square_same_colour(int a, int b) { return (((a ^ (a >> 4)) ^ (b ^ (b >> 4))) & 1) == 0; }
// Rank index as seen from the colour's own side (Rank1 is its first rank).
inline int square_rank_rel(int square, int colour) { return (square >> 4) ^ RankMask[colour]; }
// The 64-index: a1 = 0 .. h8 = 63 on the playing squares, -1 on the border.
constexpr int square_to_64(int square) { return SquareIndex.index[square]; }
inline int square_from_64(int index) { return SquareFrom64[index]; }

inline int file_from_char(int c) { return c - 93; }  // 'a' -> 4
inline int rank_from_char(int c) { return c - 45; }  // '1' -> 4
inline int file_to_char(int file) { return file + 93; }
inline int rank_to_char(int rank) { return rank + 45; }

// Writes e.g. "e4"; false (nothing written) when size < 3.
bool square_to_string(int square, char string[], int size);
// "a1" .. "h8" exactly (lower-case file, two characters); NoSquare otherwise.
int square_from_string(const char string[]);
