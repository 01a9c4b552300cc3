// One game between two engines: the clock, the moves checked by the library, the end.
#pragma once

#include <string>
#include <vector>

#include "args.h"
#include "openings.h"
#include "uci.h"

// ResultUnfinished: the referee was stopped during the game; it counts for nobody.
enum game_result_t { ResultWhiteWins, ResultBlackWins, ResultDraw, ResultUnfinished };

// Everything the output, the PGN and the statistics need about a finished game.
struct game_record_t {
    int number = 0;             // 1-based
    int engine_of[2] = {0, 1};  // engine index (0: engine 1) playing White, Black
    std::string names[2];       // White's and Black's display names
    std::string start_fen;      // where the game started (before the opening moves)
    bool from_startpos = true;
    std::vector<std::string> moves;  // coordinate moves, opening included
    std::vector<std::string> san;    // the same moves in SAN
    int opening_plies = 0;           // how many of the moves came from the opening
    game_result_t result = ResultDraw;
    std::string reason;                                 // "White mates", "Black makes an illegal move (e1e3)" ...
    std::string termination;                            // PGN Termination: normal, time forfeit, rules infraction, ...
    engine_fault_t faults[2] = {FaultNone, FaultNone};  // White's and Black's fault, if any
};

// Plays game number `number` (1-based) from the opening with engine `white_engine`
// (0 or 1) as White. Both engines are started for the game and stopped at its end. When
// the referee is told to stop meanwhile, the engines are ended at once and the game is
// left unfinished.
game_record_t game_play(const referee_config_t& config, const opening_t& opening, int number, int white_engine);

// "1-0", "0-1", "1/2-1/2" or "*" (unfinished).
const char* game_result_text(game_result_t result);
