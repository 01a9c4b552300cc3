// The search driver: one "go" request from the book answer or the root list through the
// iterative deepening of every thread, with the stop rules of the main thread, and the
// "info" lines about iterations, root moves and best lines.
//
// Concurrency: search_update_best is called by every thread and takes CriticalSection,
// the search's one lock, around ReportLines and the printing of best lines; it never
// polls while holding it. Only the main thread prints anything else; with several
// threads it also takes the lock to count and print its lines with nodes (iteration
// and status lines), so that the nodes of the lines, in the order printed, never fall.
#pragma once

#include <pthread.h>

#include "moves/pv.h"
#include "system/util.h"

// One line as last printed: the figures of its report.
struct report_line_t {
    int move;    // the line's first move
    int ponder;  // its reply when the line has one (NoMove otherwise)
    int mate;    // moves to mate (value_to_mate), 0 for a score in centipawns
    int depth;
    int seldepth;
    int value;
    int bound;  // BoundExact, or BoundLower / BoundUpper for a line 0 that failed its window
    double time_ms;
    sint64 nodes;
    char pv_text[PvStringSize];
};

extern pthread_mutex_t CriticalSection;

// Runs the request in SearchInput (limits already set by the go handler); returns when
// the search is over and every worker has stopped.
void search();
// One thread's whole search: its abort point, its copies of the root, then the main
// thread's iterative deepening with the stop rules, or a worker's plain iterations.
void search_smp(int thread);
// The weakened engine's pause after its search (main thread, for the go handler): on a
// clock, it answers once its thinking time (strength_think_time) has passed since the
// search began. Not under a move time, a node or depth limit of the GUI, "infinite" or
// "ponder", with a single legal move, for a book move, after a search that "stop" ended,
// nor without the command loop. search_strength_pauses tells whether the search just
// ended pauses; search_strength_wait pauses, executing the waiting input meanwhile
// through SearchInputHook, so that "isready" and "quit" are answered and "stop" ends
// the pause, as during the search.
bool search_strength_pauses();
void search_strength_wait();
// "info currmove" before each root move once the search is a second old (main thread).
void search_update_root(int thread);
// A new best line of the thread: the report under the lock and the falling-score rule.
void search_update_best(int thread);

// The lines last printed (read by the tests).
const report_line_t* search_report_lines();
// The line this search printed last as "multipv 1", the one a GUI shows at the top; null
// when it printed none (a node limit reached within the first iteration, a book answer
// with several lines, a position without moves). With several lines (MultiPV) a later
// line can rank above line 0's move, and this is then the search's best move.
const report_line_t* search_shown_best();
