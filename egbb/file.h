// Table files: "<name>.vbb" (for instance kqkr.vbb), a 64-byte header and the payload, the
// side-to-move blocks White first, one code byte per index (score.h). All numbers are
// little-endian.
//
//   0  magic "VARNEGBB"          8 bytes
//   8  format version            u32 (TableVersion)
//  12  header size               u32 (64)
//  16  material name             8 bytes, zero-padded ("kqkr")
//  24  king pairs                u32 (462 or 1806)
//  28  ranges of the two slots   2 x u32 (64, or 48 for a pawn)
//  36  longest distance          u32, plies (informative)
//  40  positions per side        u64
//  48  checksum                  u64
//  56  reserved, zero            8 bytes
//
// The checksum is 64-bit FNV-1a taken over 64-bit little-endian words (a last short word
// padded with zeros) of the header, with the checksum field read as zero, then of the
// payload. A file is written under a temporary name in its directory, flushed to the disk
// and renamed, so a reader sees the old file, the whole new one, or none.
#pragma once

#include <cstddef>
#include <cstdint>

const int TableVersion = 1;
const int TableHeaderSize = 64;

// A table file mapped read-only. values is null when no table is open.
struct mapped_table_t {
    const uint8_t* values;  // 2 * per_side codes
    uint64_t per_side;
    int longest;  // plies, from the header
    void* map;
    size_t map_bytes;
};

// The checksum of a header (its checksum field skipped) and a payload.
uint64_t table_checksum(const uint8_t header[TableHeaderSize], const uint8_t payload[], size_t bytes);
// The file name of table id in dir (a separator is added when dir lacks one); false when
// it does not fit.
bool table_path(const char dir[], int table, char path[], size_t size);
// Writes table id's 2 * per_side codes into dir atomically; false (and a reason) on failure.
bool table_write(const char dir[], int table, const uint8_t values[], int longest, char why[], size_t why_size);
// Maps the file and checks every header field against table id's shape and the checksum
// against the contents; false (and a reason) when the file is missing or fails a check.
bool table_open(const char path[], int table, mapped_table_t* mapped, char why[], size_t why_size);
// Unmaps an open table (nothing for a closed one).
void table_close(mapped_table_t* mapped);
