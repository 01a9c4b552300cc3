// The "go" command, "stop", "ponderhit" and the best-move report.
//
// State (main thread only): a search runs inside the go handler; the command executor
// runs nested in it through the search's poll, where "stop" and "ponderhit" end the
// search or its wait. A "go" with "ponder" or "infinite" holds its best move until one
// of them arrives, also when the search ends by itself (the best move is then pending).
// The weakened engine on a clock pauses after its search before it answers; the search
// counts as running until then, so that the input is handled as during the search.
#pragma once

#include "board/board.h"
#include "moves/list.h"
#include "system/util.h"

// The values of a "go" line; times in seconds, -1 when not given.
struct go_request_t {
    double wtime, btime, winc, binc, movetime;
    int depth, mate, movestogo;
    bool infinite, ponder;
    // "nodes": -1 when not given or too large to matter, else at least 1 (zero, negative
    // and text ask for the smallest search).
    sint64 nodes;
    // "searchmoves": the legal root moves named, each once (count 0: every move).
    list_t searchmoves;
};

// The three protocol flags around a search.
struct go_state_t {
    bool search_running;    // a "go" search is in progress
    bool bestmove_delayed;  // its best move waits for "stop" or "ponderhit"
    bool bestmove_pending;  // a finished search still owes its "bestmove" line
};

extern go_state_t GoState;

// A search runs or a best move is owed: "go", "position", "setoption" and "ucinewgame"
// are then ignored.
inline bool go_busy() { return GoState.search_running || GoState.bestmove_pending; }

// The parser alone: reads the words of a "go" line into the request, and changes nothing
// else. A keyword that needs a number at the end of the line is fatal (the engine's
// message "parse_go(): missing argument", which GUIs and tests see, keeps its old wording);
// other odd words are skipped. The words after "searchmoves" up to the next keyword are
// read as moves of the board (skipped when they are not legal there, or when there is no
// board).
void go_request_parse(const char string[], go_request_t* request, board_t* board = nullptr);
// Turns the request into the limits of SearchInput (after search_clear), for the side to move.
void go_limits(const go_request_t* request, int side_to_move);

// Runs a "go" line: its request, the limits, the search, and the best move (now or once
// owed). Returns when the search has ended.
void go_run(const char string[]);
void go_stop();
void go_ponderhit();
// All three flags false (the command loop's start).
void go_reset();
