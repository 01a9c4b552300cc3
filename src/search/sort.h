// Move ordering: the staged move iterator of the node and quiescence searches, and
// the per-thread killer and history tables that feed it and the history pruning.
//
// An iterator hands out one move at a time, in stages:
//   node not in check: table move, winning captures (MVV/LVA), killers, quiet moves
//                      by history, losing captures;
//   node in check:     every legal evasion, scored by note_moves and sorted;
//   quiescence:        evasions in check, else captures (and in the first plies quiet
//                      checks), losing ones left out.
// Each stage is generated only when the one before it is used up, and legality is
// tested only for the move about to be returned, so a node that cuts off on the table
// move never generates anything. Every move handed out is legal, except through the two
// ways of taking a move before its screen, for a caller that drops many moves whatever
// their legality:
//   sort_init_quiet_unscreened starts a node iterator whose quiet stage hands out its
//     moves pseudo-legal; the caller tests each one it keeps with sort_move_is_legal;
//   sort_next_qs_unscreened hands out a quiescence move before its stage's screen
//     (legality, and the exchange for captures and checks), sort_screen_qs.
// The moves that pass the caller's test, their order and their scores are those of the
// screened iterator.
//
// The quiet stage orders by the Fruit-style HistoryScore; with the switch's history steps
// (search_switch.h) by the gravity histories instead: a butterfly table per thread and a
// continuation table per thread whose row is the move one ply up (counter-move) or two
// plies up (follow-up) the current line, as SearchPly records it, and whose column is the
// quiet move. The two kinds of row never meet: the move one ply up was the opponent's, two
// plies up the side's own, and the twelve piece codes carry the colour. Every entry stays
// within +-HistoryLimit (history_gravity); row ContinuationNone (no move) is never
// written, so that it reads zero.
//
// Hazards: the table move and the killers come from the shared table and from other
// positions; they are untrusted and enter only through the pseudo-legality tests of
// their stages. The iterator lives in the searching frame and holds no resource, so
// the search's non-local exit may abandon it. Killers and history rows belong to one
// thread each; nothing here is shared between threads.
#pragma once

#include "board/attack.h"
#include "board/board.h"
#include "board/piece.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_legal.h"
#include "moves/see.h"
#include "search/search.h"
#include "system/util.h"

constexpr int StageNone = 0;
constexpr int StageEvasion = 1;
constexpr int StageHash = 2;
constexpr int StageGoodCapture = 3;
constexpr int StageBadCapture = 4;
constexpr int StageKiller = 5;
constexpr int StageQuiet = 6;
constexpr int StageEvasionQS = 7;
constexpr int StageCaptureQS = 8;
constexpr int StageCheckQS = 9;
constexpr int StageEnd = 10;

// Where each kind of node starts in the stage sequence.
constexpr int SortStartEvasion = 0;  // evasions come ready from sort_init: iteration starts at 1
constexpr int SortStartNormal = 2;
constexpr int SortStartEvasionQS = 8;
constexpr int SortStartCheckQS = 10;
constexpr int SortStartCaptureQS = 13;

constexpr int HistorySize = 12 * 64;  // 12-index of the mover times 64 + destination
constexpr int HistoryMax = 16384;     // a score or count that reaches it halves
constexpr int SortScoreFull = 16384;  // move_score of every move outside the quiet stage
constexpr int HistoryLimit = 16384;   // gravity entries stay within +-HistoryLimit
constexpr int ButterflySize = 2 * 64 * 64;
constexpr int ContinuationNone = HistorySize;  // the row of no move (a null move, above the root)

struct sort_t {
    int height;
    int hash_move;
    int killer_1;
    int killer_2;
    int stage_index;  // next position in the stage sequence
    int filter;       // how moves of the current stage are screened (its stage code)
    int next_index;   // next position in moves
    int move_score;   // of the move just returned: HistoryHit * 16384 / HistoryTotal for quiet moves
    // With StepHistoryReduction: the combined history of the quiet move just returned (0
    // for every other move); set from the quiet stage on.
    int move_history;
    int history_steps;  // the history steps (StepHistoryAny bits) on, read when the quiet stage starts
    int counter_row;    // the continuation rows of the moves one and two plies up (quiet stage)
    int follow_row;
    // Set by the start function: true for sort_init_quiet_unscreened, whose quiet stage
    // hands out its moves pseudo-legal.
    bool quiet_unscreened;
    board_t* board;
    const attack_t* attack;
    list_t moves;
    list_t bad_captures;  // losing captures, tried after the quiet moves
};

extern uint16 Killers[ThreadMax][HeightMax][2];
extern uint16 HistoryScore[ThreadMax][HistorySize];
extern uint16 HistoryHit[ThreadMax][HistorySize];
extern uint16 HistoryTotal[ThreadMax][HistorySize];
// The gravity histories: [side to move * 4096 + from64 * 64 + to64], and [row][column]
// with row and column history_index values (row ContinuationNone: no move, all zero).
// About 1.2 MB a thread for the continuation table, static for every thread; the memory
// of a thread's table is touched only once the thread has searched with a history step.
extern sint16 ButterflyHistory[ThreadMax][ButterflySize];
extern sint16 ContinuationHistory[ThreadMax][HistorySize + 1][HistorySize];

// The start of a search: empties the thread's killers and Fruit-style tables (no killers,
// zero history scores, hit and total 1) and halves its gravity histories, which the last
// search left about the same game.
void sort_clear(int thread);
// A new game, "Clear Hash": as sort_clear, with the gravity histories emptied too.
void sort_reset(int thread);

// A node iterator that hands out legal moves only. In check, the evasions are generated
// and ordered here.
void sort_init(sort_t* sort, board_t* board, const attack_t* attack, int height, int hash_move, int thread);
// The node iterator of the node search, whose history and futility pruning drop many
// quiet moves whatever their legality: the same moves in the same order with the same
// scores as sort_init, but the quiet stage hands out its moves before their legality
// test, and the caller asks sort_move_is_legal of each quiet move before it counts for
// anything. Every other stage hands out legal moves.
void sort_init_quiet_unscreened(sort_t* sort, board_t* board, const attack_t* attack, int height, int hash_move,
                                int thread);
// The next move, NoMove when exhausted; sets sort->move_score. Legal, but for the quiet
// moves of sort_init_quiet_unscreened.
int sort_next(sort_t* sort, int thread);
// Whether the move just returned by sort_next is legal: for a quiet move of
// sort_init_quiet_unscreened the legality test the iterator left out, true for every
// other move.
bool sort_move_is_legal(const sort_t* sort, int move);

// A quiescence node: evasions in check, else captures, then quiet checks when checks is set.
void sort_init_qs(sort_t* sort, board_t* board, const attack_t* attack, bool checks);
int sort_next_qs(sort_t* sort);
// sort_next_qs in its two steps, for a caller that drops some moves whatever their screen
// says: the next move of the stage unscreened (NoMove when exhausted; sort->filter names
// its stage), and the stage's screen (legality, and the exchange for captures and checks).
int sort_next_qs_unscreened(sort_t* sort);
inline bool sort_screen_qs(const sort_t* sort, int move);

// Sort values for a whole list (root moves, evasions): table move 32766, winning tactical
// moves MVV/LVA + 4000, killers 4 and 2, quiet moves HistoryScore - 24000, losing tactical
// moves MVV/LVA - 28000. Lists of fewer than two moves are left alone.
void note_moves(list_t* list, const board_t* board, int height, int hash_move, int thread);

// The capture-ordering value: en passant 5, captures victim * 6 + 5 - mover (by PieceOrder),
// promotions without capture promoted piece - 5. Inline: whole capture lists are valued by it.
inline int move_mvv_lva(int move, const board_t* board) {
    if (move_is_en_passant(move)) return 5;
    const int victim = board->squares[move_to(move)];
    if (victim != Empty) {
        return PieceOrder[victim] * 6 + 5 - PieceOrder[board->squares[move_from(move)]];
    }
    return PieceOrder[move_promote(move)] - 5;  // a promotion without capture
}
// Captures and promotions worth trying early: en passant, captures that promote, captures
// of a man worth at least the mover, and the rest when their exchange does not lose.
// Under-promotions are always losing.
bool capture_is_good(int move, const board_t* board);

// Inline: the quiescence loop asks it of nearly every move it is handed.
inline bool sort_screen_qs(const sort_t* sort, int move) {
    board_t* board = sort->board;
    switch (sort->filter) {
    case StageEvasionQS: return pseudo_is_legal(move, board);
    // Losing captures are not worth a ply here: the same screen as the winning-capture split.
    case StageCaptureQS: return capture_is_good(move, board) && pseudo_is_legal(move, board);
    case StageCheckQS: return see_at_least(move, board, 0) && pseudo_is_legal(move, board);
    default: ASSERT(false); return false;
    }
}

// A best move of a node: killer slots and HistoryScore (+ depth squared, halving the
// thread's table when an entry reaches 16384). Tactical moves are ignored.
void good_move(int move, const board_t* board, int depth, int height, int thread);
// Cut-off statistics of quiet moves: the move that cut (hit and total) and those tried before it (total).
void history_good(int move, const board_t* board, int thread);
void history_bad(int move, const board_t* board, int thread);
void history_reset(int move, const board_t* board, int thread);
// The history index of a move: 12-index of the mover * 64 + 64-index of the destination.
int history_index(int move, const board_t* board);

// The gravity rule: the entry moves toward +-HistoryLimit by bonus (|bonus| <= HistoryLimit),
// the less the nearer it already stands, so that it never leaves +-HistoryLimit.
inline int history_gravity(int entry, int bonus) {
    const int size = bonus < 0 ? -bonus : bonus;
    return entry + bonus - entry * size / HistoryLimit;
}
// The butterfly index of a move: side to move * 4096 + from64 * 64 + to64.
int butterfly_index(int move, const board_t* board);
// The bonus of a cut-off at the depth (search_switch.h).
int history_bonus(int depth);
// A cut-off at the height by the quiet move best_move, after the moves tried before it
// (tactical ones are skipped): the gravity histories that the steps on read gain the
// depth's bonus for best_move and lose it for each quiet move tried.
void history_update_cut(const board_t* board, int best_move, const uint16 tried[], int tried_count, int depth,
                        int height, int thread);
