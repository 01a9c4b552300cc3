// Network files for the tests: the small test network of tests/data/network/, the
// built-in one of networks/, and the table of damaged copies that "EvalFile" must refuse,
// each with the words its reason must contain.
#pragma once

#include <string>
#include <vector>

// The small random network (32 hidden units) and the built-in placeholder file (256).
std::string network_small_path();
std::string network_default_path();

std::string network_read_bytes(const std::string& path);
bool network_write_bytes(const std::string& path, const std::string& bytes);

struct network_fault_t {
    const char* name;
    const char* reason;  // words the refusal must contain
    // The damaged file's bytes; `missing` cases write no file at all.
    std::string (*bytes)();
    bool missing;
};

// Every way a file can be refused: missing, truncated, too long, bad magic, wrong version,
// input count, hidden size, shape against size, activation, quantisation, checksum, and
// each of the three overflow bounds.
const std::vector<network_fault_t>& network_faults();

// A fresh directory under the system's temporary one, for the written copies.
std::string network_temp_dir();
