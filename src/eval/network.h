// The network evaluation's network: its record, its file format, the checks a file must
// pass, and the network in use (the one built into the engine, or the file "EvalFile"
// names).
//
// Shape: (768 -> H) x 2 perspectives -> 1, SCReLU activation clamp(x, 0, QA)^2, int16
// first layer and accumulators, int16 output weights, int32 output bias. A man of colour
// c, type t (pawn 0 .. king 5) on 64-index s is feature
//     (c == persp ? 0 : 384) + 64 * t + (persp == White ? s : s ^ 56)
// of perspective persp, so each side sees the board from its own side with its own men
// first. The score for the side to move, us, against them:
//     sum = sum_j v(acc[us][j])^2 * w2[j] + sum_j v(acc[them][j])^2 * w2[H + j]   (int32)
//     out = (sum / QA + b2) * SCALE / (QA * QB)          (int64, truncating divisions)
// with v(x) = clamp(x, 0, QA). networks/README.md documents the file.
//
// Invariants and hazards:
// - A network is accepted only whole: network_parse checks every header field, the
//   payload size, the checksum and the arithmetic bounds below before it fills the
//   record, so the integer inference can neither overflow nor differ between the SIMD
//   and the portable path: the int16 accumulator of any 32 men fits (|b1| + 32 max|W1|
//   <= 32767 per unit), the int16 product v * w2 fits (|w2| <= 127, and QA * max|w2|
//   <= 32767), and the int32 output sum fits (QA^2 * sum |w2| <= 2^31 - 1).
// - Network points at the network in use and is never null after network_init. It is
//   replaced between searches only (setoption), and the accumulators of every thread
//   are emptied when it is (network_acc.h), as is the cache of evaluations (the
//   setoption line's eval_parameter).
// - A failed load leaves the network in use as it was.
#pragma once

#include <cstddef>

#include "system/util.h"

const int NetworkInputs = 768;
const int NetworkHeaderSize = 48;
const int NetworkFormatVersion = 1;
const int NetworkActivationScrelu = 1;
const int NetworkHiddenMin = 32;
const int NetworkHiddenMax = 1024;  // and a multiple of 32
const int NetworkReasonSize = 256;  // room for the reason a file is refused

struct network_t {
    int hidden;  // H
    int qa;
    int qb;
    int scale;
    sint16* w1;  // [768][H], feature-major; every row 64-byte aligned
    sint16* b1;  // [H]
    sint16* w2;  // [2H]: H for the side to move's accumulator, then H for the other's
    sint32 b2;
    void* memory;  // the one allocation holding the arrays
};

// CRC-32 of IEEE 802.3 (the zlib polynomial 0xEDB88320, initial ~0, final ~).
uint32 network_crc32(const uint8* data, size_t size);

// The payload size of a network with H hidden units: 768*H*2 + H*2 + 2*H*2 + 4.
size_t network_payload_size(int hidden);

// Checks the bytes of a whole file and, when they pass, fills *network with its own copy
// of the arrays and returns true. Otherwise returns false with the reason (one line, no
// file name) in reason[NetworkReasonSize] and *network left empty.
bool network_parse(network_t* network, const uint8* bytes, size_t size, char reason[]);
// The same for a file (unreadable, missing or too large files are refused too).
bool network_read_file(network_t* network, const char path[], char reason[]);
void network_free(network_t* network);

extern const network_t* Network;  // the network in use
extern bool NetworkEvalOn;        // "Varn Network Evaluation"
extern bool NetworkScaleOn;       // "Varn Network Draw Scaling" (hidden)

// Start-up: chooses the inference code for this processor (network_kernel.h), then
// parses and installs the built-in network (fatal if the built-in blob is refused).
void network_init();
// Reads the options (between searches): the two switches, make's change records, and
// "EvalFile" when its text differs from the last one tried.
void network_parameter();
// "EvalFile" was set: loads the file it names (empty or "<empty>": the built-in network).
// A refused file answers "info string" with the file's name and the reason, and the
// network in use stays; a loaded one answers "info string" too.
void network_load_option();
// Back to the built-in network, as at start-up (the fuzz targets between inputs).
void network_reset();
