// The 4-men tables: which materials there are, and where a position's value sits in its
// table.
//
// Materials: two kings and two other men. Swapping the colours (and mirroring the board
// top to bottom, and the side to move) maps every material onto one where White holds the
// first man, so 30 tables cover all 4-men endings: 15 with both men White ("kqrk": White
// has a queen and a rook) and 15 with one man each ("kqkr": White's queen against Black's
// rook, White's man never the weaker kind in the order Q R B N P).
//
// Symmetry: without pawns every position is one of up to eight mirror images; the White
// king is brought into the triangle a1-d1-d4, and when it stands on the a1-h8 diagonal the
// Black king below it (then the first man, then the second). That leaves 462 king pairs.
// With pawns only the left-right mirror keeps the rules: the White king on files a-d
// leaves 1806 king pairs. Pawns stand on ranks 2-7 only (48 squares), other men anywhere.
//
// Index of a position within its side-to-move block: (king pair * range1 + man1) * range2
// + man2. Positions the index can express but chess cannot (men on one square, the side
// not to move in check) keep a mark that the probe turns into "no answer".
#pragma once

#include <cstdint>

#include "men.h"

const int TableCount = 30;
const int KingPairsPlain = 462;   // no pawns: eight-fold symmetry
const int KingPairsPawns = 1806;  // pawns: left-right symmetry

struct table_shape_t {
    char name[8];       // "kqkr": the material as lower-case letters, White's first
    int kind[2];        // kinds of the two slots (KindQueen .. KindPawn)
    int colour2;        // colour of the second slot's man (the first is always White)
    int pawns;          // pawns in the material, 0 .. 2
    int king_pairs;     // 462 or 1806
    int range[2];       // 64 squares, 48 for a pawn
    uint64_t per_side;  // positions per side to move
};

// A position's place: its table, the block of the side to move there, and the index.
struct place_t {
    int table;  // 0 .. TableCount - 1, -1 when the men are no 4-men material
    int side;   // side to move in the table's colours
    uint64_t index;
};

// The shape of table id (0 .. TableCount - 1). Tables are numbered so that every table
// comes after the tables its promotions lead to.
const table_shape_t* table_shape(int id);
// Table id of a name such as "kqkr", -1 for none.
int table_find(const char name[]);

// No index: the squares name no position of the table.
const uint64_t IndexNone = ~(uint64_t)0;

// The index of the position with the White king, the Black king, slot 1's man and slot 2's
// man on these squares, in a table whose slots they fit; IndexNone when the kings touch or
// a pawn is on rank 1 or 8.
uint64_t index_inside(int table, const int squares[4]);
// Where a 4-men position stands (it must satisfy men_is_placed); table -1 when the men do
// not form a 4-men material.
place_t index_place(const men_t* men);
// The position stored at an index of a table with the given side to move. Returns false
// when the index names no placement (men on one square); the men are filled in anyway.
bool index_position(int table, int side, uint64_t index, men_t* men);
// True when the index is the one index_place gives for its position: positions with both
// kings on the long diagonal have a second, mirrored index (kept with the same value).
bool index_is_canonical(int table, int side, uint64_t index);
