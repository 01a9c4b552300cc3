// Piece code tables and piece letters.

#include "board/piece.h"

// Ties piece codes, 12-indices and letters together: the letters stand in PieceFrom12 order, so
// one index serves both. piece_init must run before piece_is_ok or piece_to_char.
static const char PieceString[] = "PpNnBbRrQqKk";

int PieceTo12[PieceNb];
int PieceOrder[PieceNb];
const int* PieceInc[PieceNb];

void piece_init() {
    for (int piece = 0; piece < PieceNb; piece++) {
        PieceTo12[piece] = -1;
        PieceOrder[piece] = -1;
        PieceInc[piece] = nullptr;
    }
    for (int i = 0; i < Piece12Nb; i++) {
        PieceTo12[PieceFrom12[i]] = i;
        // Colours alternate, so indices 6 and 7, the rooks, both give 3.
        PieceOrder[PieceFrom12[i]] = i / 2;
    }
    PieceInc[WhiteKnight] = PieceInc[BlackKnight] = KnightInc;
    PieceInc[WhiteBishop] = PieceInc[BlackBishop] = BishopInc;
    PieceInc[WhiteRook] = PieceInc[BlackRook] = RookInc;
    PieceInc[WhiteQueen] = PieceInc[BlackQueen] = QueenInc;
    PieceInc[WhiteKing] = PieceInc[BlackKing] = KingInc;
}

// The range test comes first to keep the index inside the table.
bool piece_is_ok(int piece) { return piece >= 0 && piece < PieceNb && PieceTo12[piece] >= 0; }

// Needs one of the twelve codes; Empty maps to -1.
int piece_to_char(int piece) { return PieceString[PieceTo12[piece]]; }

int piece_from_char(int c) {
    if (c == '\0') return Empty;
    for (int i = 0; i < Piece12Nb; i++) {
        if (PieceString[i] == c) return PieceFrom12[i];
    }
    return Empty;
}
