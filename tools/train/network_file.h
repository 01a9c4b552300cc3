// The quantised network as the engine reads it: the ".nnue" file (written and read back
// whole), its overflow checks, and the integer forward pass the engine computes, so that
// a test can hold the trainer's arithmetic and the engine's side by side.
//
// Shape (768 -> H) x 2 views -> 1 with SCReLU, clamp(x, 0, QA)^2. A man of colour
// c and type t on square s is input
//     (c == persp ? 0 : 384) + t * 64 + (persp == White ? s : s ^ 56)
// of the view of side persp: each side sees the board from its own side, its own men first.
//
// File (little-endian): a 48-byte header, magic "VARNNET1", format version 1, inputs
// 768, H, activation 1 (SCReLU), QA, QB, SCALE, the CRC-32 (zlib's) of the payload and
// the payload's size; then the payload: int16 W1q[768][H] feature-major, int16 b1q[H],
// int16 w2q[2H] (side to move's H first), int32 b2q.
//
// Invariants of an accepted network (net_check): |w2q| <= 127 and QA * max |w2q| <=
// 32767, so that v * w2q fits an int16 in the engine's SIMD form (v <= QA; with QA 255
// the first bound implies the second); |b1q[j]| + 32 * max_f |W1q[f][j]| <= 32767, so that an
// accumulator of up to 32 men fits an int16; QA * QA * sum |w2q| <= 2^31 - 1, so that the
// output sum fits an int32. The writer checks them before writing and the reader after
// reading; a file is taken only whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int NetInputs = 768;
constexpr uint32_t NetFormatVersion = 1;
constexpr uint32_t NetActivationScrelu = 1;
constexpr size_t NetHeaderSize = 48;
constexpr int NetMaxMen = 32;
// The constants of the first net.
constexpr int NetQa = 255;
constexpr int NetQb = 64;
constexpr int NetScale = 400;

// One man: colour 0 White 1 Black, type 0 pawn .. 5 king, square a1 = 0 .. h8 = 63.
struct net_man_t {
    uint8_t colour;
    uint8_t type;
    uint8_t square;
};

struct net_quantised_t {
    int hidden = 0;
    int qa = NetQa;
    int qb = NetQb;
    int scale = NetScale;
    std::vector<int16_t> w1;  // [768][hidden]
    std::vector<int16_t> b1;  // [hidden]
    std::vector<int16_t> w2;  // [2 * hidden]
    int32_t b2 = 0;
};

// The input of a man for the view of a side (0 White, 1 Black).
inline int net_feature_index(int persp, int colour, int type, int square) {
    return (colour == persp ? 0 : 384) + type * 64 + (persp == 0 ? square : square ^ 56);
}

// CRC-32 of the IEEE 802.3 polynomial (reflected 0xEDB88320), initial ~0, final ~: the
// checksum zlib's crc32 gives.
uint32_t net_crc32(const uint8_t* data, size_t size);

// True for an H the format allows: a multiple of 32 from 32 to 1024.
bool net_hidden_supported(int hidden);
// The payload's size in bytes for H.
uint64_t net_payload_size(int hidden);

// The overflow checks above (and array sizes matching H); false with the reason.
bool net_check(const net_quantised_t& net, std::string* reason);

// The whole file as bytes; and back. net_from_bytes refuses anything but a whole,
// consistent file, with the reason.
void net_to_bytes(const net_quantised_t& net, std::vector<uint8_t>* bytes);
bool net_from_bytes(const uint8_t* data, size_t size, net_quantised_t* net, std::string* reason);

// Writes the file after net_check (to a temporary name, then renamed, so that a reader
// never sees half a file); reads and checks one. False with the reason.
bool net_write_file(const net_quantised_t& net, const std::string& path, std::string* error);
bool net_read_file(const std::string& path, net_quantised_t* net, std::string* error);

// The int16 accumulator of one side's view from scratch: b1q plus the rows of the men.
void net_refresh(const net_quantised_t& net, const net_man_t* men, int count, int persp, int16_t* acc);
// The score in centipawns for the side to move from the two accumulators, in the
// engine's integer arithmetic (int32 sum, int64 final scaling truncating toward zero).
int net_output(const net_quantised_t& net, const int16_t* acc_us, const int16_t* acc_them);
// Both together: the network's score of a position for its side to move.
int net_evaluate(const net_quantised_t& net, const net_man_t* men, int count, int side_to_move);
