// Training positions: every position a game passed through after its opening, written
// as one line "FEN | RESULT", RESULT the game's score for White (1, 0.5 or 0). The
// evaluation tuner reads these lines (after its own filter for quiet positions).
#pragma once

#include <cstdio>
#include <string>

#include "game.h"

// White's score of the game as the line writes it: "1", "0.5" or "0".
const char* positions_result_text(game_result_t result);

// The lines of one game: the positions after each move past the opening, the last
// (finished) position included. Games lost by a fault are left out (empty text): their
// result says nothing about the position; so are unfinished games, which have none.
std::string positions_of_game(const game_record_t& record);

// Writes the lines of a game and flushes the file.
void positions_write(FILE* file, const game_record_t& record);
