// Position, pawn and material keys computed from scratch.

#include "board/hash.h"

uint64 Castle64[16];

void hash_init() {
    for (int flags = 0; flags < 16; flags++) Castle64[flags] = hash_castle_key(flags);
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
    key ^= hash_castle_key(board->castle_flags);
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
        for (int n = 0; n < board->type_count[piece12]; n++) key ^= hash_material_entry(piece12, n);
    }
    return key;
}
