// The 16-bit move word:
//   bits 0-5   destination, 64-index      bits 6-11  origin, 64-index
//   bits 12-13 promotion 0 N, 1 B, 2 R, 3 Q (0 unless a promotion)
//   bits 14-15 kind: 0 normal, 1 castle, 2 promotion, 3 en passant
// A castle is the king's two-file move (e1g1) in the standard game, and the king taking
// its own rook (e1h1, b1a1) on a Chess960 board (board_t::chess960); so the coordinate
// text of a move word is always the protocol's text for the board it belongs to.
// NoMove (0, the pattern a1a1) ends every PV; NullMove (11, a1d2) is the search's pass.
#pragma once

#include "board/board.h"
#include "board/square.h"

const int NoMove = 0;
const int NullMove = 11;

const int MoveKindNormal = 0;
const int MoveKindCastle = 1;
const int MoveKindPromotion = 2;
const int MoveKindEnPassant = 3;

const int MoveNormal = 0 << 14;
const int MoveCastle = 1 << 14;
const int MovePromote = 2 << 14;
const int MoveEnPassant = 3 << 14;
const int MoveFlags = 3 << 14;

const int MovePromoteKnight = MovePromote | (0 << 12);  // 0x8000
const int MovePromoteBishop = MovePromote | (1 << 12);  // 0x9000
const int MovePromoteRook = MovePromote | (2 << 12);    // 0xA000
const int MovePromoteQueen = MovePromote | (3 << 12);   // 0xB000
const int MovePromoteFlags = 0xF000;

const int MoveStringSize = 6;  // "e7e8q" and its terminator

inline int move_make(int from, int to) { return (square_to_64(from) << 6) | square_to_64(to); }
inline int move_make_flags(int from, int to, int flags) { return (square_to_64(from) << 6) | square_to_64(to) | flags; }
inline int move_from(int move) { return SquareFrom64[(move >> 6) & 63]; }
inline int move_to(int move) { return SquareFrom64[move & 63]; }
inline int move_kind(int move) { return (move >> 14) & 3; }
inline int move_promote_index(int move) { return (move >> 12) & 3; }

inline bool move_is_promote(int move) { return (move & MoveFlags) == MovePromote; }
inline bool move_is_en_passant(int move) { return (move & MoveFlags) == MoveEnPassant; }
inline bool move_is_castle(int move) { return (move & MoveFlags) == MoveCastle; }
// Castle, promotion or en passant: the moves that need the rare code paths.
inline bool move_is_special(int move) { return (move & MoveFlags) != MoveNormal; }

bool move_is_ok(int move);
int move_promote(int move);  // the piece code the promotion creates
int move_order(int move);    // 0 .. 16383: origin, destination, then N < B < R < Q

// A castle never captures, also when its destination holds the castling rook.
bool move_is_capture(int move, const board_t* board);
bool move_is_under_promote(int move);
bool move_is_tactical(int move, const board_t* board);
int move_capture(int move, const board_t* board);  // code of the captured piece, 0 if none

// Coordinate text (e2e4, e7e8q, e1g1, "null"); false (nothing written) when size <= 5.
bool move_to_string(int move, char string[], int size);
// The same for the interface, whose castling notation may differ from the rules the
// move word was made by (board_chess960: the board's chess960 flag): with chess960_text
// a castle is written as the king taking its own rook (e1h1), without it as the king's
// two-square step (e1g1) when it is the standard castle (king on the e-file, rook in its
// corner); a Chess960 castle that has no standard text keeps its own. Equal flags give
// exactly move_to_string.
bool move_to_uci_string(int move, bool board_chess960, bool chess960_text, char string[], int size);
// The move word for a coordinate text in the position, NoMove when the text is
// malformed; legality is not tested. In the standard game castling may also be
// written as the king taking its own rook (e1h1, e8a8); on a Chess960 board it is
// written only so.
int move_from_string(const char string[], const board_t* board);
