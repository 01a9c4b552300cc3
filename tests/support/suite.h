// The positions of the perft suites (tests/data/perft.epd and perft960.epd), for tests
// that walk them or check their counts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "system/util.h"

// One line of a perft file: "FEN ;D1 N1 ;D2 N2 ...".
struct perft_case_t {
    int line;  // line number in the file, names the case
    std::string fen;
    std::vector<uint64> counts;  // counts[d - 1] is the count at depth d
};

// Every line of the named file of tests/data/ in file order; blank lines and lines
// starting with '#' are skipped.
std::vector<perft_case_t> perft_cases(const char file_name[]);

// Names a case by its line in the file (CTest shows a parameter's text).
void PrintTo(const perft_case_t& c, std::ostream* out);

// The FEN of every suite line, in file order (the counts after " ;" are left off).
std::vector<std::string> suite_fens();
