// Position, pawn and material keys computed from scratch.

#include "board/hash.h"

// Computes the three keys by walking the whole board and XORing one table entry per feature, so
// the order of the men in the lists does not matter. hash_init must run before hash_key, which
// reads the castling keys it fills through hash_castle_rights_key; piece entries also need the
// PieceTo12 table.
uint64 Castle64[16];
uint64 CastleRookKey[ColourNb][8];

// SplitMix64: a fixed sequence, so the Chess960 castling keys are the same in every run.
static uint64 splitmix64(uint64* state) {
    uint64 z = (*state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void hash_init() {
    for (int flags = 0; flags < 16; flags++) Castle64[flags] = hash_castle_key(flags);
    uint64 state = 0x5661726E43393630ULL;
    for (int colour = 0; colour < ColourNb; colour++) {
        // Draws a number for all eight files, though two are replaced below; skipping those draws
        // would shift the sequence and change the other keys.
        for (int file = 0; file < 8; file++) CastleRookKey[colour][file] = splitmix64(&state);
        CastleRookKey[colour][7] = Random64[RandomCastle + 2 * colour];      // h-file: king side
        CastleRookKey[colour][0] = Random64[RandomCastle + 2 * colour + 1];  // a-file: queen side
    }
}

uint64 hash_castle_rights_key(const board_t* board, int flags) {
    uint64 key = 0;
    for (int bit = 0; bit < 4; bit++) {
        if ((flags & (1 << bit)) == 0) continue;
        // Flag bits go in pairs by colour: bit 2 is colour 1, and with its rook on the h-file it
        // gives Random64[770], as hash_castle_key does. castle_rook is read only for rights still
        // held.
        key ^= CastleRookKey[bit / 2][square_file(board->castle_rook[bit]) - FileA];
    }
    return key;
}

uint64 hash_castle_key(int flags) {
    uint64 key = 0;
    for (int bit = 0; bit < 4; bit++) {
        if ((flags & (1 << bit)) != 0) key ^= Random64[RandomCastle + bit];
    }
    return key;
}

uint64 hash_key(const board_t* board) {
    uint64 key = 0;
    for (int colour = 0; colour < ColourNb; colour++) {
        for (const int* sq = board->piece_list[colour]; *sq != NoSquare; sq++) {
            key ^= hash_piece_key(board->squares[*sq], *sq);
        }
        for (const int* sq = board->pawn_list[colour]; *sq != NoSquare; sq++) {
            key ^= hash_piece_key(board->squares[*sq], *sq);
        }
    }
    key ^= hash_castle_rights_key(board, board->castle_flags);
    if (board->en_passant_square != NoSquare) key ^= hash_ep_key(board->en_passant_square);
    key ^= hash_turn_key(board->side_to_move);
    return key;
}

uint64 hash_pawn_key(const board_t* board) {
    uint64 key = 0;
    for (int colour = 0; colour < ColourNb; colour++) {
        for (const int* sq = board->pawn_list[colour]; *sq != NoSquare; sq++) {
            key ^= hash_piece_key(board->squares[*sq], *sq);
        }
    }
    return key;
}

uint64 hash_material_key(const board_t* board) {
    uint64 key = 0;
    for (int piece12 = 0; piece12 < 12; piece12++) {
        // Two white knights (index 2) give entries 32 and 33; removing one XORs out 33 alone.
        for (int n = 0; n < board->type_count[piece12]; n++) key ^= hash_material_entry(piece12, n);
    }
    return key;
}
