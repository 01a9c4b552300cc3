// The alpha-beta search: the node search below the root (fail-soft principal-variation
// search with the table, null move and verification, razoring, internal iterative
// deepening, extensions, history pruning, futility pruning and a one-ply reduction), the
// quiescence search, and the root search of one line of one thread.
//
// Scores are centipawns for the side to move, mates relative to the root (mated at
// height h scores h - 30000). height is the distance from the root, depth the plies left.
//
// Hazards:
// - Every frame is a plain record: the poll may leave the whole recursion by a
//   non-local exit (search_check), so nothing here owns memory or holds a lock, and the
//   thread's work board is left in an undefined state; the driver copies it afresh.
// - The settings are written by search_full_settings between searches only (before any
//   worker is woken) and read by every thread during a search.
// - Heights stay below 256: at height 255 both searches return the static evaluation,
//   so a principal variation (move plus the child's line) never exceeds 255 moves.
#pragma once

#include "board/board.h"
#include "board/colour.h"
#include "board/pawn_bit.h"
#include "board/piece.h"
#include "board/square.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_check.h"
#include "moves/see.h"
#include "system/util.h"

constexpr int NodeAll = -1;
constexpr int NodePV = 0;
constexpr int NodeCut = +1;

constexpr int NullMoveNever = 0;
constexpr int NullMoveFailHigh = 1;
constexpr int NullMoveAlways = 2;

constexpr int VerificationNever = 0;
constexpr int VerificationEndgame = 1;
constexpr int VerificationAlways = 2;

// The search's settings, read from the options once per search.
struct search_settings_t {
    int null_move_mode;            // "NullMove Pruning"
    int null_move_reduction;       // "NullMove Reduction" R
    int verification_mode;         // "Verification Search"
    int verification_reduction;    // "Verification Reduction" V
    bool late_move_reduction;      // "History Pruning": the one-ply reduction
    int history_threshold;         // "History Threshold" on the 16384 scale of move_score
    bool futility_on;              // "Futility Pruning"
    int futility_margin;           // "Futility Margin", depth 1
    int extended_futility_margin;  // "Extended Futility Margin", depths 2 .. 5
    bool delta_on;                 // "Delta Pruning"
    int delta_margin;              // "Delta Margin"
    int qs_check_plies;            // "Quiescence Check Plies"
    bool late_move_scheme;         // "Varn Extended History Pruning": the late-move scheme below
    bool late_reductions;          // its reductions by table ("Varn Late Move Reductions")
    bool late_pruning;             // its move-count pruning ("Varn Late Move Pruning")
    int late_history_threshold;    // "Varn History Threshold" on the 16384 scale of move_score
    int steps;                     // "Varn Switch Steps" while the switch is on, else 0 (search_switch.h)
};

extern search_settings_t SearchSettings;

// Reads every setting from the options. Called by the driver before the threads search.
void search_full_settings();
// The bits of "Varn Switch Steps" the options turn on now (0 with the switch off): what
// search_full_settings copies into the settings, and what go_limits reads before them.
int search_full_steps();
// Start of a thread's search: the root list ordered as table move, winning captures,
// killers, quiet moves by history, losing captures.
void search_full_init(list_t* list, board_t* board, int thread);

// One line of the root search to the depth; records SearchBest[thread][line] and keeps
// the list sorted by score for the next iteration. Returns the line's best score.
// With StepAspiration, line 0 of an iteration from AspirationDepth on is searched in
// windows around the score of the iteration before (search_switch.h). Each fail records
// and reports line 0 as a bound of this depth: on a fail high, the move that failed high
// with the window's top as its lower bound; on a fail low, the line of the iteration
// before with the window's bottom as its upper bound. The exact line follows once a
// window holds the score.
int search_full_root(list_t* list, board_t* board, int depth, bool first_iteration, int thread);

// The node search (search_node.cpp, in numbered steps) in the window (alpha, beta), the
// quiescence search at depth <= 0. node_type is NodePV, NodeCut or NodeAll (beta =
// alpha + 1 outside PV nodes); capture_extended says the move into the node was a capture
// that got its extension, so that the next capture gets none. Fills pv with the line.
int search_full_node(board_t* board, int alpha, int beta, int depth, int height, uint16 pv[], int node_type,
                     bool capture_extended, int thread);
// The quiescence search from depth 0 downwards: a node tries quiet checks while its depth
// (plus 1 in check) reaches check_limit, which the node entering it sets from "Quiescence
// Check Plies" (one ply more at PV nodes) and every quiescence node hands on unchanged.
int search_full_qs(board_t* board, int alpha, int beta, int depth, int height, uint16 pv[], int check_limit,
                   int thread);

constexpr int ExtensionSeeLimit = -100;  // checks and captures losing more than this are not extended

// The move is a pawn move and the pawn is passed on its destination. Inline: the node's
// move loop asks it of a move up to three times.
inline bool search_full_is_passer_push(int move, const board_t* board) {
    const int from = move_from(move);
    if (!piece_is_pawn(board->squares[from])) return false;
    const int me = board->side_to_move;
    const int opp = colour_opp(me);
    const int to = move_to(move);
    const int file = square_file(to);
    const int ahead = BitGT[square_rank(to) ^ RankMask[me]];
    const int* own = board->pawn_file_bits[me];
    const int* theirs = board->pawn_file_bits[opp];
    if (((own[file] | BitRev[theirs[file]]) & ahead) != 0) return false;
    return ((BitRev[theirs[file - 1]] | BitRev[theirs[file + 1]]) & ahead) == 0;
}

// Depth of the child after the move: depth (an extension) or depth - 1. Sets
// *extended_capture when the move is a capture that got its extension. Always inline:
// called for every move of the node's loop, it would otherwise save and restore its
// registers each time.
__attribute__((always_inline)) inline int search_full_new_depth(int depth, int move, board_t* board, bool single_reply,
                                                                bool in_pv, bool capture_extended,
                                                                bool* extended_capture) {
    *extended_capture = false;
    // A Chess960 castle names the square of its own rook; it captures nothing.
    const int victim = move_is_castle(move) ? Empty : board->squares[move_to(move)];

    // 1. In a PV, the capture of a piece that leaves a bare minimal ending.
    if (in_pv && victim != Empty && !piece_is_pawn(victim)) {
        const int white = board->piece_count[White];
        const int black = board->piece_count[Black];
        if (white + black == 3 || (white == 3 && black == 2) || (white == 2 && black == 3)) return depth;
    }
    // 2. The only legal reply to a check.
    if (single_reply) return depth;
    // 3. Checks that do not simply lose material.
    if (move_is_check(move, board) && (in_pv || see_at_least(move, board, ExtensionSeeLimit))) return depth;
    // 4. Outside the PV nothing else is extended.
    if (!in_pv) return depth - 1;
    // 5. A pawn that becomes passed.
    if (search_full_is_passer_push(move, board)) return depth;
    // 6. A capture (not en passant) that does not lose, unless the move before was one.
    if (victim != Empty && !capture_extended && see_at_least(move, board, ExtensionSeeLimit)) {
        *extended_capture = true;
        return depth;
    }
    return depth - 1;
}

// The late-move scheme of "Varn Extended History Pruning". A late quiet move (or losing
// capture) of a node of depth >= 3 is searched first to a depth reduced by
// search_full_reduction(pv, depth, searched moves before it), one ply more when its
// history share is below "Varn History Threshold", one ply less when the share is at
// least twice that, never below one ply of remaining depth; a reduced move that beats
// alpha is searched again at full depth. With "Varn Late Move Pruning" (off by default:
// it lost in games to the history pruning it replaces), outside PV nodes, not in check,
// at depth <= LateMovePruningDepth the quiet moves after
// search_full_late_move_count(depth) searched moves are not searched at all. Either
// half off ("Varn Late Move Reductions", "Varn Late Move Pruning") puts the default
// rule of its step back, so that games can measure each half.
constexpr int ReductionDepthMax = 64;
constexpr int ReductionMovesMax = 64;
constexpr int LateMovePruningDepth = 4;
// Fills the reduction table; called once at start-up (startup_tables_init), before any search.
void search_full_reduction_init();
// Plies of reduction from the table of search_full_reduction_init: grows with the
// logarithms of the depth and of the move's place, less at PV nodes.
int search_full_reduction(bool pv, int depth, int moves_searched);
// The number of searched moves after which late-move pruning skips quiet moves.
int search_full_late_move_count(int depth);

// Mate-distance pruning: no score at this height can beat a mate already possible nearer
// the root. Narrows the window; true with *value when it closes.
bool search_full_mate_distance(const board_t* board, int height, int* alpha, int* beta, int* value);
// Counts a node for the thread and polls every poll_period nodes (search.h).
void search_full_count_node(int height, int thread);
