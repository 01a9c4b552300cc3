// The tuner's data: openings for the games that make it, the filter that keeps the quiet
// positions of those games, and the positions file itself.
//
// A positions file holds one position a line, "FEN | RESULT", RESULT White's score of
// the game the position came from (1, 0.5 or 0), as the referee's --positions writes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"

// One training position: the FEN and White's game score.
struct tune_position_t {
    std::string fen;
    float result;
};

// Reads "FEN | RESULT" lines; false with a message naming the line on a malformed one.
bool tune_read_positions(const std::string& path, std::vector<tune_position_t>* positions, std::string* error);
// Parses one line; false when it is not "FEN | RESULT" with RESULT 0, 0.5 or 1.
bool tune_parse_line(const std::string& line, tune_position_t* position);

// True when the side to move is not in check and has no capture or promotion that wins
// material by the static exchange (a pending capture): the static evaluation of such a
// position is what the quiescence search would return, near enough, to fit against.
bool tune_position_is_quiet(board_t* board);

// Opening lines for training games: each of the given lines (coordinate moves from the
// start position) followed by `plies` random legal moves, `count` lines in all, the
// random choice seeded by `seed`; lines whose game ends in the random plies are redrawn.
std::vector<std::string> tune_random_openings(const std::vector<std::string>& base, int count, int plies,
                                              unsigned seed);

// The subcommands over these (arguments after the subcommand's name; 0, or 2 after a
// message on bad arguments or unreadable files).
int tune_openings_command(int argc, char* argv[]);
int tune_filter_command(int argc, char* argv[]);
