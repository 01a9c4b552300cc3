// Piece values and mate-score arithmetic.

#include "board/value.h"

int ValuePiece[PieceNb];

void value_init() {
    for (int piece = 0; piece < PieceNb; piece++) ValuePiece[piece] = -1;
    ValuePiece[Empty] = 0;
    ValuePiece[OffBoard] = 0;
    ValuePiece[WhitePawn] = ValuePiece[BlackPawn] = ValuePawn;
    ValuePiece[WhiteKnight] = ValuePiece[BlackKnight] = ValueKnight;
    ValuePiece[WhiteBishop] = ValuePiece[BlackBishop] = ValueBishop;
    ValuePiece[WhiteRook] = ValuePiece[BlackRook] = ValueRook;
    ValuePiece[WhiteQueen] = ValuePiece[BlackQueen] = ValueQueen;
    ValuePiece[WhiteKing] = ValuePiece[BlackKing] = ValueKing;
}

bool value_is_ok(int value) { return value >= -ValueCheckmate && value <= +ValueCheckmate; }

bool range_is_ok(int min, int max) { return value_is_ok(min) && value_is_ok(max) && min < max; }

bool value_is_mate(int value) { return value < -ValueEvalLimit || value > +ValueEvalLimit; }

// The won/lost band shifts by 40 a ply, so a deep score of the band would leave it (and
// past 32767 the 16-bit table slot) on the way in: it is held inside the band, where it
// still reads back as a win or a loss, never as a mate or a wrapped number.
int value_to_trans(int value, int height) {
    if (value < -ValueEvalLimit) return value - height;
    if (value == -ValueEvalLimit) return value;
    if (value < -ValueBitbaseLimit) {
        const int shifted = value - BitbaseHeightStep * height;
        return shifted < -(ValueEvalLimit - 1) ? -(ValueEvalLimit - 1) : shifted;
    }
    if (value <= +ValueBitbaseLimit) return value;
    if (value < +ValueEvalLimit) {
        const int shifted = value + BitbaseHeightStep * height;
        return shifted > ValueEvalLimit - 1 ? ValueEvalLimit - 1 : shifted;
    }
    if (value == +ValueEvalLimit) return value;
    return value + height;
}

// Read back far from where it was stored, a won or lost score shrinks by 40 a ply; it is
// held inside its band, so that a win never reads back as a draw or a loss.
int value_from_trans(int value, int height) {
    if (value < -ValueEvalLimit) return value + height;
    if (value == -ValueEvalLimit) return value;
    if (value < -ValueBitbaseLimit) {
        const int shifted = value + BitbaseHeightStep * height;
        return shifted > -(ValueBitbaseLimit + 1) ? -(ValueBitbaseLimit + 1) : shifted;
    }
    if (value <= +ValueBitbaseLimit) return value;
    if (value < +ValueEvalLimit) {
        const int shifted = value - BitbaseHeightStep * height;
        return shifted < ValueBitbaseLimit + 1 ? ValueBitbaseLimit + 1 : shifted;
    }
    if (value == +ValueEvalLimit) return value;
    return value - height;
}

int value_to_mate(int value) {
    if (value > +ValueEvalLimit) return (ValueCheckmate + 1 - value) / 2;
    if (value < -ValueEvalLimit) return -((value + ValueCheckmate) / 2);
    return 0;
}
