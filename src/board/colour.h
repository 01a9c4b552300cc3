// Colours of the two sides and their flag bits in piece codes.
// White = 0, Black = 1; the opponent of c is c ^ 1; the flag of c is c + 1.
#pragma once

const int White = 0;
const int Black = 1;
const int ColourNb = 2;

const int WhiteBit = 1;  // colour flag of a White piece
const int BlackBit = 2;  // colour flag of a Black piece

inline bool colour_is_ok(int colour) { return colour == White || colour == Black; }
inline int colour_opp(int colour) { return colour ^ 1; }
inline int colour_flag(int colour) { return colour + 1; }
inline bool colour_is_white(int colour) { return colour == White; }
inline bool colour_is_black(int colour) { return colour == Black; }
