// Square numbering tables and square text conversion.

#include "board/square.h"

bool SquareIsPromote[SquareNb];

void square_init() {
    for (int sq = 0; sq < SquareNb; sq++) {
        // The playing-area test is needed because border squares share these rank indices: 0x40
        // has rank index 4 but file 0.
        SquareIsPromote[sq] = square_is_ok(sq) && (square_rank(sq) == Rank1 || square_rank(sq) == Rank8);
    }
}

bool square_to_string(int square, char string[], int size) {
    if (size < 3) return false;
    string[0] = char(file_to_char(square & 0xF));
    string[1] = char(rank_to_char(square >> 4));
    string[2] = '\0';
    return true;
}

int square_from_string(const char string[]) {
    // Testing in order stops at the terminator of a short string before reading past it.
    if (string[0] < 'a' || string[0] > 'h') return NoSquare;
    if (string[1] < '1' || string[1] > '8') return NoSquare;
    if (string[2] != '\0') return NoSquare;
    // "e4" gives file 8 and rank 7, so 0x78.
    return square_make(file_from_char(string[0]), rank_from_char(string[1]));
}
