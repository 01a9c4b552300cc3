// The packed training position: one position of a self-play game in 32 bytes, as the
// data generator writes it and the network trainer reads it. A file of them is a plain
// sequence of records, no header, every field little-endian:
//
//   offset  type       field
//   0       uint64     occupied: bit s set when square s holds a man (a1 = bit 0,
//                      b1 = 1, ..., h1 = 7, a2 = 8, ..., h8 = 63)
//   8       uint8[16]  the men of the occupied squares in increasing square order, two
//                      a byte, the first of each pair in the LOW nibble; nibble code =
//                      colour * 8 + type (colour 0 White, 1 Black; type 0 pawn, 1 knight,
//                      2 bishop, 3 rook, 4 queen, 5 king); unused nibbles 0
//   24      int16      score of the search in centipawns, from White's point of view
//   26      uint8      result of the game for White: 0 Black won, 1 draw, 2 White won
//   27      uint8      side to move: 0 White, 1 Black
//   28      uint16     ply of the game at this position (0 = the start position)
//   30      uint8      halfmove clock, capped at 255
//   31      uint8      reserved, 0
//
// The record below is that layout byte for byte on a little-endian machine (the only
// kind this code builds for), so a file may be read straight into an array of records.
// Castling rights and the en-passant square are not kept: a record is a position for
// the evaluation, not one to play on from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct board_t;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the packed record is the file's layout on little-endian only");

struct packed_position_t {
    uint64_t occupied;
    uint8_t men[16];
    int16_t score;
    uint8_t result;
    uint8_t side;
    uint16_t ply;
    uint8_t halfmove;
    uint8_t reserved;
};

static_assert(sizeof(packed_position_t) == 32, "a packed position is 32 bytes");
static_assert(offsetof(packed_position_t, men) == 8 && offsetof(packed_position_t, score) == 24 &&
                  offsetof(packed_position_t, result) == 26 && offsetof(packed_position_t, side) == 27 &&
                  offsetof(packed_position_t, ply) == 28 && offsetof(packed_position_t, halfmove) == 30 &&
                  offsetof(packed_position_t, reserved) == 31,
              "the fields sit at their file offsets");

const size_t PackedSize = sizeof(packed_position_t);

// The result field.
const int PackedBlackWins = 0;
const int PackedDraw = 1;
const int PackedWhiteWins = 2;

// A man's nibble code from its colour (0 White, 1 Black) and type (0 pawn .. 5 king).
constexpr int packed_man_code(int colour, int type) { return colour * 8 + type; }

// Packs the board's men, side to move and halfmove clock with the given score (White's
// point of view, clamped to the int16 range), result (PackedBlackWins .. PackedWhiteWins)
// and game ply.
void packed_from_board(packed_position_t* record, const board_t* board, int score_white, int result, int ply);

// The nibble code of the man on every square (a1 = 0 .. h8 = 63), -1 for an empty one.
// Meaningful for a record packed_check accepts.
void packed_men(const packed_position_t* record, int men[64]);

// True when the record is one packed_from_board can write: at most 32 men, every code a
// real man, one king of each colour, no pawn on the first or last rank, unused nibbles
// and the reserved byte 0, result and side in range. Otherwise false with the reason.
bool packed_check(const packed_position_t* record, std::string* reason);

// The FEN of the record: its men, side to move and halfmove clock, the full-move number
// from the ply, no castling rights and no en-passant square.
std::string packed_to_fen(const packed_position_t* record);

// White's score of the game as text: "1", "0.5" or "0".
const char* packed_result_text(int result);
