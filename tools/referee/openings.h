// The openings file: one opening a line, a FEN (optionally followed by "moves" and
// coordinate moves) or coordinate moves played from the start position ("startpos" may
// lead them). Blank lines are skipped; "#" starts a comment that runs to the end of the line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct opening_t {
    std::string fen;                 // canonical FEN of the position the moves start from
    bool from_startpos = true;       // fen is the standard start position
    std::vector<std::string> moves;  // coordinate moves, every one checked legal
    int line = 0;                    // line number in the file
};

// Reads one opening text and checks it with the library's legal move generator: the
// FEN must load, every move must be legal and the game must not be over at its end.
// rules_init must have run. On failure the message says what is wrong.
bool opening_parse(const std::string& text, opening_t* opening, std::string* error);

// Reads and checks every opening of the file; false with "FILE:LINE: message" at the first bad one.
bool openings_read(const std::string& path, std::vector<opening_t>* openings, std::string* error);

// The order in which a match takes the openings: place p of the order holds the index of
// an opening. File order, or with `random` a shuffle by the seed (Fisher-Yates on rng.h's
// generator), the same for a seed on every machine.
std::vector<int> openings_order(int count, bool random, uint64_t seed);
