// The UCI dialogue with one engine: start-up handshake and one move ("go" to "bestmove").
#pragma once

#include <string>
#include <vector>

#include "process.h"

// An engine as given on the command line.
struct engine_config_t {
    std::string command;               // shell command line that starts it
    std::string name;                  // display name in the output and the PGN
    std::vector<std::string> options;  // "Name=value" (or "Name" for a button), sent in order
};

// What went wrong with an engine; the faults end the game against that engine.
enum engine_fault_t { FaultNone, FaultIllegal, FaultCrash, FaultHang, FaultTime };

// The engine's answer to one "go".
struct uci_answer_t {
    read_status_t status = ReadTimeout;  // ReadLine when a bestmove line came
    std::string move;                    // first word after "bestmove" ("" when none)
    double seconds = 0.0;                // from writing "go" to reading "bestmove"
    bool has_score = false;              // an "info ... score" line came before it
    int score = 0;                       // last score, centipawns for the mover; mates as +-30000
};

const int UciMateScore = 30000;

// One line of a MultiPV report: the first move of its principal variation and its score.
struct uci_pv_line_t {
    std::string move;  // "" for an index the engine never reported
    int score = 0;     // centipawns for the mover, mates as +-UciMateScore
    int depth = 0;
};

// Starts the engine and runs uci/uciok, the options, isready/readyok, ucinewgame,
// isready/readyok, each answer within timeout seconds. FaultCrash when the engine
// cannot be started or its output closes, FaultHang when an answer is late. Once the
// referee is told to stop (process_stop_signal()) a fault means nothing: the caller asks.
engine_fault_t uci_start(child_t* child, const engine_config_t& engine, double timeout, bool keep_stderr);

// The setoption line for "Name=value" ("Name" alone: a button without value).
std::string uci_option_line(const std::string& option);

// Sends the position and go lines and reads until "bestmove" or the monotonic deadline
// (given as seconds after "go" is written). Status ReadStopped when the referee was told
// to stop meanwhile.
uci_answer_t uci_think(child_t* child, const std::string& position_line, const std::string& go_line,
                       double wait_seconds);

// uci_think that also keeps, in lines (index 0 for "multipv 1"), the last line with an
// exact score that the engine reported for each MultiPV index (lines with a lowerbound or
// upperbound are passed over; an engine without MultiPV reports its one line as index 1).
// The lines of a search cut short by its limit may come from two depths.
uci_answer_t uci_think_lines(child_t* child, const std::string& position_line, const std::string& go_line,
                             double wait_seconds, std::vector<uci_pv_line_t>* lines);

// The index (1-based) and line of an "info" line that carries an exact score and a pv;
// false for any other line.
bool uci_parse_pv_line(const std::string& line, int* index, uci_pv_line_t* pv_line);

// The score of an "info" line, if it carries one ("score cp N" or "score mate N").
bool uci_parse_score(const std::string& line, int* score);
