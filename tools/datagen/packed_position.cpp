// Packing a board into the 32-byte training record and reading one back.

#include "packed_position.h"

#include <cstring>

#include "board/board.h"
#include "board/piece.h"
#include "board/square.h"

namespace {

// Converts between a board and the packed record. The men are an occupancy bitmap plus a list of
// 4-bit codes in which entry n belongs to the n-th set bit, so packing and unpacking must walk the
// squares in the same order. Both packed_check and packed_to_fen get their view of the squares
// from packed_men.
const int TypeKing = 5;
const char ManLetters[] = "PNBRQK??pnbrqk??";  // by nibble code

// The nibble at position n of the men array.
int nibble_at(const packed_position_t* record, int n) { return (record->men[n / 2] >> (4 * (n & 1))) & 15; }

int count_men(uint64_t occupied) { return __builtin_popcountll(occupied); }

}  // namespace

// The squares are walked a1 .. h8, which is the order of the men in the record.
void packed_from_board(packed_position_t* record, const board_t* board, int score_white, int result, int ply) {
    // The men and the bitmap are built up with OR, so they must start at 0; this also clears the
    // unused nibbles and the reserved byte that packed_check tests.
    memset(record, 0, sizeof(*record));
    int n = 0;
    for (int index = 0; index < 64; index++) {
        const int piece = board->squares[square_from_64(index)];
        if (piece == Empty) continue;
        const int code = packed_man_code(piece_colour(piece), PieceOrder[piece]);
        record->occupied |= uint64_t(1) << index;
        // Even n fills the low nibble, odd n the high one. A black king (code 13) as the fourth
        // man, n = 3, puts 0xD0 into men[1].
        record->men[n / 2] |= uint8_t(code << (4 * (n & 1)));
        n++;
    }
    // Clamped before the narrowing cast, where 40000 would otherwise come out as -25536.
    if (score_white > INT16_MAX) score_white = INT16_MAX;
    if (score_white < INT16_MIN) score_white = INT16_MIN;
    record->score = int16_t(score_white);
    record->result = uint8_t(result);
    record->side = uint8_t(board->side_to_move);
    record->ply = uint16_t(ply);
    record->halfmove = uint8_t(board->halfmove_clock > 255 ? 255 : board->halfmove_clock);
}

void packed_men(const packed_position_t* record, int men[64]) {
    int n = 0;
    for (int square = 0; square < 64; square++) {
        // n moves on only at an occupied square, which keeps it in step with the set bits.
        men[square] = ((record->occupied >> square) & 1) != 0 ? nibble_at(record, n++) : -1;
    }
}

bool packed_check(const packed_position_t* record, std::string* reason) {
    const int count = count_men(record->occupied);
    // Tested first because men has room for 32 nibbles; with more set bits packed_men would read
    // past the array.
    if (count > 32) {
        *reason = "more than 32 men";
        return false;
    }
    for (int n = count; n < 32; n++) {
        if (nibble_at(record, n) != 0) {
            *reason = "an unused nibble is not 0";
            return false;
        }
    }
    int men[64];
    packed_men(record, men);
    int kings[2] = {0, 0};
    for (int square = 0; square < 64; square++) {
        const int code = men[square];
        if (code < 0) continue;
        // The low three bits are the type and bit 3 the colour: 13 gives type 5 and colour 1.
        // Codes 6, 7, 14 and 15 fail the next test.
        const int type = code & 7;
        if (type > TypeKing) {
            *reason = "a man code that is no man";
            return false;
        }
        if (type == TypeKing) kings[code >> 3]++;
        if (type == 0 && (square < 8 || square >= 56)) {
            *reason = "a pawn on the first or last rank";
            return false;
        }
    }
    if (kings[0] != 1 || kings[1] != 1) {
        *reason = "not one king of each colour";
        return false;
    }
    if (record->result > PackedWhiteWins || record->side > 1 || record->reserved != 0) {
        *reason = record->result > PackedWhiteWins ? "result out of range"
                  : record->side > 1               ? "side to move out of range"
                                                   : "reserved byte not 0";
        return false;
    }
    return true;
}

// Ranks from the eighth down, files a .. h, runs of empty squares as digits.
std::string packed_to_fen(const packed_position_t* record) {
    int men[64];
    packed_men(record, men);
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const int code = men[8 * rank + file];
            if (code < 0) {
                empty++;
                continue;
            }
            if (empty > 0) fen += char('0' + empty);
            empty = 0;
            fen += ManLetters[code];
        }
        // Writes the empty run that reaches the h-file, which no man follows to flush it.
        if (empty > 0) fen += char('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += record->side == 0 ? " w - - " : " b - - ";
    // Plies 0 and 1 both belong to move 1; ply 80 gives move 41.
    fen += std::to_string(record->halfmove) + " " + std::to_string(record->ply / 2 + 1);
    return fen;
}

const char* packed_result_text(int result) {
    if (result == PackedWhiteWins) return "1";
    if (result == PackedBlackWins) return "0";
    return "0.5";
}
