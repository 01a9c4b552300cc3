// Piece codes: ints made of flag bits, one colour bit and the kind bits.
// A queen carries both slider bits (96). A pawn is (piece & 12) != 0; a piece of
// colour c is (piece & (c + 1)) != 0. Empty (0) is a free playing square and
// OffBoard (16) a border square: it has no colour bit, so every "piece of colour c"
// test fails on it, and being non-empty it stops a slider. Hazard: OffBoard shares
// its value with KnightBit, so test a colour bit before testing for a knight.
// The 12-index numbers the codes 0 .. 11 (white pawn, black pawn, white knight ...).
#pragma once

#include "board/colour.h"

const int WhitePawnBit = 4;
const int BlackPawnBit = 8;
const int KnightBit = 16;
const int BishopBit = 32;
const int RookBit = 64;
const int KingBit = 128;
const int PawnFlags = WhitePawnBit | BlackPawnBit;  // 12
const int QueenFlags = BishopBit | RookBit;         // 96

const int Empty = 0;
const int OffBoard = 16;

const int WhitePawn = WhitePawnBit | WhiteBit;  // 5
const int BlackPawn = BlackPawnBit | BlackBit;  // 10
const int WhiteKnight = KnightBit | WhiteBit;   // 17
const int BlackKnight = KnightBit | BlackBit;   // 18
const int WhiteBishop = BishopBit | WhiteBit;   // 33
const int BlackBishop = BishopBit | BlackBit;   // 34
const int WhiteRook = RookBit | WhiteBit;       // 65
const int BlackRook = RookBit | BlackBit;       // 66
const int WhiteQueen = QueenFlags | WhiteBit;   // 97
const int BlackQueen = QueenFlags | BlackBit;   // 98
const int WhiteKing = KingBit | WhiteBit;       // 129
const int BlackKing = KingBit | BlackBit;       // 130

const int PieceNb = 256;  // size of tables indexed by piece code
const int Piece12Nb = 12;

// 12-indices of the kinds.
const int WhitePawn12 = 0, BlackPawn12 = 1, WhiteKnight12 = 2, BlackKnight12 = 3;
const int WhiteBishop12 = 4, BlackBishop12 = 5, WhiteRook12 = 6, BlackRook12 = 7;
const int WhiteQueen12 = 8, BlackQueen12 = 9, WhiteKing12 = 10, BlackKing12 = 11;

inline constexpr int PieceFrom12[Piece12Nb] = {5, 10, 17, 18, 33, 34, 65, 66, 97, 98, 129, 130};
inline constexpr int PawnMake[ColourNb] = {WhitePawn, BlackPawn};

// Step lists, each ended by 0.
inline constexpr int KnightInc[9] = {-33, -31, -18, -14, +14, +18, +31, +33, 0};
inline constexpr int BishopInc[5] = {-17, -15, +15, +17, 0};
inline constexpr int RookInc[5] = {-16, -1, +1, +16, 0};
inline constexpr int QueenInc[9] = {-17, -16, -15, -1, +1, +15, +16, +17, 0};
inline constexpr int KingInc[9] = {-17, -16, -15, -1, +1, +15, +16, +17, 0};

extern int PieceTo12[PieceNb];        // -1 for any value that is not one of the twelve codes
extern int PieceOrder[PieceNb];       // 0 pawn .. 5 king; -1 otherwise
extern const int* PieceInc[PieceNb];  // step list of a non-pawn piece; nullptr otherwise

void piece_init();

bool piece_is_ok(int piece);
inline int piece_from_12(int index) { return PieceFrom12[index]; }
inline int piece_to_12(int piece) { return PieceTo12[piece]; }
int piece_to_char(int piece);  // "PpNnBbRrQqKk"
int piece_from_char(int c);    // Empty for any other character

// Kind tests; valid on piece codes (and false on Empty), see the OffBoard hazard above.
inline int piece_colour(int piece) { return (piece & 3) - 1; }
inline bool piece_is_colour(int piece, int colour) { return (piece & (colour + 1)) != 0; }
inline bool piece_is_pawn(int piece) { return (piece & PawnFlags) != 0; }
inline bool piece_is_knight(int piece) { return (piece & KnightBit) != 0; }
inline bool piece_is_bishop(int piece) { return (piece & QueenFlags) == BishopBit; }
inline bool piece_is_rook(int piece) { return (piece & QueenFlags) == RookBit; }
inline bool piece_is_queen(int piece) { return (piece & QueenFlags) == QueenFlags; }
inline bool piece_is_slider(int piece) { return (piece & QueenFlags) != 0; }
inline bool piece_is_king(int piece) { return (piece & KingBit) != 0; }
