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

void hash_init();

uint64 hash_key(const board_t* board);
uint64 hash_pawn_key(const board_t* board);
uint64 hash_material_key(const board_t* board);

inline uint64 hash_piece_key(int piece, int square) {
    return Random64[RandomPiece + 64 * (PieceTo12[piece] ^ 1) + SquareTo64[square]];
}
uint64 hash_castle_key(int flags);
// Entry 772 + file index of the square - 4, that is 768 + (square & 15).
inline uint64 hash_ep_key(int square) { return Random64[RandomCastle + (square & 0xF)]; }
inline uint64 hash_turn_key(int colour) { return colour == White ? Random64[RandomTurn] : 0; }
// The material-key entry of the n-th man (n from 0) of a 12-index.
inline uint64 hash_material_entry(int piece12, int n) { return Random64[16 * piece12 + n]; }
