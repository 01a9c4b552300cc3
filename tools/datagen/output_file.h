// The positions file: opened for appending, resumed where an earlier run stopped.
// Whole games are appended at a time and flushed, so that a run killed at any moment
// leaves every finished game on disk, with at most one partial record at the end (a
// write cut short); opening the file again cuts that partial record away.
// Not thread-safe: the workers append under one lock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "packed_position.h"

struct output_file_t {
    FILE* file = nullptr;
    std::string path;
    int64_t records_at_open = 0;  // whole records the file held when opened
    int64_t records = 0;          // whole records it holds now
    int64_t cut_bytes = 0;        // bytes of a partial record cut away at opening
};

// Opens (creating it when missing) the file for appending, after cutting a partial
// trailing record. False with a message when it cannot be opened, read or cut.
bool output_open(output_file_t* output, const std::string& path, std::string* error);

// Appends the records and flushes them; false when the write fails.
bool output_append(output_file_t* output, const std::vector<packed_position_t>& records);

void output_close(output_file_t* output);

// Reads up to `limit` records (all when negative) from the start of a file; false with a
// message when it cannot be read. *partial_bytes: the bytes of a partial record at its end.
bool output_read(const std::string& path, int64_t limit, std::vector<packed_position_t>* records,
                 int64_t* partial_bytes, std::string* error);
