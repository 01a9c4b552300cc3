// Training positions as the data generator writes them: 32-byte little-endian records,
// one after another with no header, and what the trainer makes of them.
//
// Record layout (bytes):
//   0  uint64    occupied squares, a1 = bit 0 .. h8 = bit 63
//   8  uint8[16] the men of the occupied squares in increasing square order, two a byte,
//                the first of a pair in the low nibble; nibble = colour * 8 + type
//                (colour 0 White, 1 Black; type 0 pawn, 1 knight, 2 bishop, 3 rook,
//                4 queen, 5 king); unused nibbles 0
//  24  int16     search score in centipawns, White's view
//  26  uint8     game result, White's view: 0 Black won, 1 draw, 2 White won
//  27  uint8     side to move, 0 White, 1 Black
//  28  uint16    ply of the game (0 = the start position)
//  30  uint8     halfmove clock, capped at 255
//  31  uint8     reserved, 0
//
// The record is read and written field by field from bytes, so the layout does not hang
// on the compiler's padding or the machine's byte order. Hazard: a file from elsewhere
// may hold anything; train_record_men refuses a record whose men cannot be a position
// (more than 32 men, a nibble that is no man, a result above 2, a side above 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network_file.h"

constexpr size_t TrainRecordSize = 32;

struct train_record_t {
    uint8_t bytes[TrainRecordSize];
};
static_assert(sizeof(train_record_t) == TrainRecordSize, "a packed position is 32 bytes");

// The fields of a record.
struct train_fields_t {
    uint64_t occupied = 0;
    uint8_t men[32] = {};  // nibble codes of the occupied squares, in square order
    int16_t score = 0;     // White's view
    uint8_t result = 1;    // White's view: 0, 1, 2
    uint8_t side_to_move = 0;
    uint16_t ply = 0;
    uint8_t halfmove = 0;
};

void train_record_pack(const train_fields_t& fields, train_record_t* record);
void train_record_unpack(const train_record_t& record, train_fields_t* fields);

// The men of a record for the network; the count, or -1 when the record is not a
// position (see above).
int train_record_men(const train_record_t& record, net_man_t men[32]);

// Score and result from the side to move's point of view: centipawns, and 1, 0.5 or 0.
int train_record_score_stm(const train_record_t& record);
double train_record_result_stm(const train_record_t& record);
int train_record_ply(const train_record_t& record);

// A record from a FEN (placement and side to move are read; castling, en passant and the
// counters are not needed by the network, the halfmove clock is kept), with a White-view
// score and result. False when the FEN's placement or side is malformed.
bool train_record_from_fen(const std::string& fen, int score_white, int result_white, train_record_t* record);
// The placement and side of a record as a FEN (no castling or en passant: "- -").
std::string train_record_fen(const train_record_t& record);

// Which records a run keeps: |score| < max_score and ply >= min_ply (and a valid record).
struct train_filter_t {
    int max_score = 3000;
    int min_ply = 0;
};

struct train_load_stats_t {
    uint64_t read = 0;      // records in the files
    uint64_t kept = 0;      // appended
    uint64_t bad = 0;       // not a position
    uint64_t filtered = 0;  // refused by the filter
};

// Appends the kept records of the files to `records` (reserving for all of them first).
// False with a message when a file cannot be read or its size is not a multiple of 32.
bool train_load_records(const std::vector<std::string>& paths, const train_filter_t& filter,
                        std::vector<train_record_t>* records, train_load_stats_t* stats, std::string* error);

// Writes records to a file (the synthetic sets of the tests and benchmarks).
bool train_write_records(const std::string& path, const std::vector<train_record_t>& records, std::string* error);

// Synthetic positions whose answer is known: two kings and a random handful of other men
// on random squares (pawns off the first and last ranks), each score 100 centipawns per
// pawn of material difference (pawn 1, knight and bishop 3, rook 5, queen 9, White's
// view) and each result the sign of a score beyond 150. The same seed gives the same set.
void train_synthetic_records(uint64_t count, uint64_t seed, int min_men, int max_men,
                             std::vector<train_record_t>* records);
