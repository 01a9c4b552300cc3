// Reading a positions file back as text, for checking it by eye or by script: one line a
// record, "FEN | SCORE | RESULT", SCORE White's centipawns and RESULT White's score of the
// game (1, 0.5, 0).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Prints the first `limit` records (all when negative) of the file to out. Returns the
// exit status: 0, or 1 when the file cannot be read or holds a record that is no position
// (its number and the reason on standard error; the records before it are printed).
int dump_file(const std::string& path, int64_t limit, FILE* out);
