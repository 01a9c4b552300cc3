// One self-play game of the engine against itself: a random opening checked by a short
// search, then "go nodes N" for every move, each move checked with the library's legal
// move generator, the game ended by the rules or by adjudication; the quiet positions
// past the opening are collected with the search's score and, at the end, the result.
//
// One engine process plays both sides and is kept across games (ucinewgame between
// them); after a fault it is killed and the next game starts a new one.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "packed_position.h"
#include "process.h"
#include "settings.h"

struct selfplay_engine_t {
    child_t child;
    bool running = false;  // started and through its handshake
    std::string label;     // "worker 3", for the traffic log and the fault reports
};

enum selfplay_status_t {
    SelfplayFinished,  // played to its end: positions and result are good
    SelfplayFault,     // the engine crashed, hung or made an illegal move: nothing kept
    SelfplayStopped,   // a stop signal came during the game: nothing kept
};

struct selfplay_game_t {
    selfplay_status_t status = SelfplayFinished;
    int result = PackedDraw;  // PackedBlackWins, PackedDraw or PackedWhiteWins
    std::string reason;       // "White mates", "draw by adjudication", "engine crashed" ...
    int plies = 0;            // plies played, opening included
    int searched = 0;         // positions of the game the engine searched and moved in
    int rejected_openings = 0;
    std::vector<packed_position_t> positions;  // the kept positions, result filled in
};

// Starts the engine when it is not running (uci, the options, isready, ucinewgame,
// isready) or begins a new game on it (ucinewgame, isready). False, with the engine
// stopped and *error set, when it fails to start or to answer.
bool selfplay_engine_ready(selfplay_engine_t* engine, const settings_t& settings, std::string* error);

// Kills the engine's process group (after a fault), or ends it politely with "quit".
void selfplay_engine_stop(selfplay_engine_t* engine, bool kill_now);

// Plays one game on a ready engine with openings drawn from rng. The engine is killed
// when the game ends by a fault.
selfplay_game_t selfplay_play(selfplay_engine_t* engine, const settings_t& settings, std::mt19937_64* rng);

// The "position" line of a game from the start position with its moves.
std::string selfplay_position_line(const std::vector<std::string>& moves);
