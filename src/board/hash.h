// The three Zobrist keys of a position, computed from scratch here and kept
// incrementally by make/unmake with the same numbers:
//   position key: pieces on squares, castling rights, en-passant file (only when the
//     board has an en-passant square, which it keeps only when a capture is possible:
//     the Polyglot rule), White to move. Equal to the Polyglot book key;
//   pawn key: the pawns' piece-square entries only;
//   material key: per 12-index k with n men, entries 16 * k + 0 .. n - 1 (counts only).
#pragma once

#include "board/board.h"
#include "board/random.h"
#include "board/square.h"

// Castle64[f]: XOR of the castling entries of the flags in f; Castle64[old ^ new]
// is the key change of a change of rights.
extern uint64 Castle64[16];

// The key of a castling right by its colour and its rook's file (0 = a .. 7 = h). A
// right keys by its rook file, so Chess960 rights never collide: the h- and a-file
// rights are Polyglot's four castling entries (the standard game's keys), the twelve
// others are fixed numbers of their own, distinct from every Random64 entry.
extern uint64 CastleRookKey[ColourNb][8];

void hash_init();

uint64 hash_key(const board_t* board);
uint64 hash_pawn_key(const board_t* board);
uint64 hash_material_key(const board_t* board);

inline uint64 hash_piece_key(int piece, int square) {
    return Random64[RandomPiece + 64 * (PieceTo12[piece] ^ 1) + square_to_64(square)];
}
uint64 hash_castle_key(int flags);
// The key of the rights in flags with the board's rook squares (castle_rook); equal to
// hash_castle_key(flags) in the standard game.
uint64 hash_castle_rights_key(const board_t* board, int flags);
// Entry 772 + file index of the square - 4, that is 768 + (square & 15).
inline uint64 hash_ep_key(int square) { return Random64[RandomCastle + (square & 0xF)]; }
inline uint64 hash_turn_key(int colour) { return colour == White ? Random64[RandomTurn] : 0; }
// The material-key entry of the n-th man (n from 0) of a 12-index.
inline uint64 hash_material_entry(int piece12, int n) { return Random64[16 * piece12 + n]; }
