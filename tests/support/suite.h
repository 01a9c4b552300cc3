// The positions of the perft suite (tests/data/perft.epd), for tests that walk them.
#pragma once

#include <string>
#include <vector>

// The FEN of every suite line, in file order (the counts after " ;" are left off).
std::vector<std::string> suite_fens();
