// Games in PGN: the seven-tag roster, FEN/SetUp, TimeControl, Termination, SAN moves.
#pragma once

#include <string>

#include "args.h"
#include "game.h"

// The PGN text of one finished game, ended by an empty line.
std::string pgn_game(const game_record_t& record, const referee_config_t& config, const std::string& date);

// Today's date as PGN writes it ("2024.05.01").
std::string pgn_date_today();
