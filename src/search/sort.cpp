// Staged move iterators, capture ordering, killers and history.

#include "search/sort.h"

#include <cstring>

#include "board/piece.h"
#include "board/square.h"
#include "board/value.h"
#include "moves/move.h"
#include "moves/move_check.h"
#include "moves/move_evasion.h"
#include "moves/move_gen.h"
#include "moves/move_legal.h"
#include "moves/see.h"
#include "search/search_full.h"
#include "search/search_switch.h"

// Hands a search node its moves one at a time, likely best first, and learns from cut-offs which
// quiet moves to try earlier later on. An init call prepares a sort_t; repeated next calls then
// drain the current stage's list and generate the following stage only when that list is used up,
// until NoMove comes back. A cut-off on an early move thus saves generating the later stages. The
// update methods feed the tables that later sorts read; they look up the moving piece or side on
// the board, so they need the position as it stood before the move. The tables are indexed by
// thread first.
uint16 Killers[ThreadMax][HeightMax][2];
uint16 HistoryScore[ThreadMax][HistorySize];
// HistoryHit over HistoryTotal is a quiet move's success share. Both start at 1, so an unseen move
// counts as fully successful and the division in sort_next never meets a zero total.
uint16 HistoryHit[ThreadMax][HistorySize];
uint16 HistoryTotal[ThreadMax][HistorySize];
sint16 ButterflyHistory[ThreadMax][ButterflySize];
// A row is the history_index of an earlier move, a column that of the move being judged. The one
// row beyond HistorySize gives ContinuationNone a place of zeros, so readers can add an entry
// without asking whether there was an earlier move.
sint16 ContinuationHistory[ThreadMax][HistorySize + 1][HistorySize];

namespace {

// The stage sequences, one run per kind of node, each ended by StageEnd. It never
// changes, so every thread reads it without any synchronisation.
constexpr int StageSequence[15] = {
    StageEvasion,   StageEnd,                                                              // 0: in check
    StageHash,      StageGoodCapture, StageKiller, StageQuiet, StageBadCapture, StageEnd,  // 2: normal
    StageEvasionQS, StageEnd,                                                              // 8: quiescence in check
    StageCaptureQS, StageCheckQS,     StageEnd,                                            // 10: with quiet checks
    StageCaptureQS, StageEnd,                                                              // 13: captures only
};

constexpr int QuietBase = 24000;  // quiet sort value = HistoryScore - 24000 (always negative)
constexpr int HashValue = 32766;
// With KillerValue1 and KillerValue2 these set the bands of note_moves: good tactical moves start
// from 4000, above the killers' 4 and 2; quiet moves start at -24000; bad tactical ones start from
// -28000 and stay below every quiet move while their MVV/LVA value is under 4000.
constexpr int GoodTacticalBonus = 4000;
constexpr int BadTacticalMalus = 28000;
constexpr int KillerValue1 = 4;
constexpr int KillerValue2 = 2;

// MVV/LVA values of a whole list of two or more moves (a single move needs no order).
void sort_note_mvv_lva(list_t* list, const board_t* board) {
    if (list->count < 2) return;
    for (int i = 0; i < list->count; i++) list->values[i] = sint16(move_mvv_lva(list->moves[i], board));
}

bool is_legal(int move, board_t* board) { return pseudo_is_legal(move, board); }

// Whether the thread's gravity histories hold anything: until a history step writes them,
// neither the halving nor the clearing touches their memory.
bool HistoryGravityUsed[ThreadMax];

// The continuation rows of the moves one and two plies above the height.
int counter_row_at(int height, int thread) {
    // Near the root there is no move that far up the line, so the zero row stands in. The row read
    // here is only kept current while a StepHistoryAny step is on, which is why callers test the
    // steps first.
    return height >= 1 ? SearchPly[thread][height - 1].move_row : ContinuationNone;
}
int follow_row_at(int height, int thread) {
    return height >= 2 ? SearchPly[thread][height - 2].move_row : ContinuationNone;
}

}  // namespace

// Call it before the move is made, since the piece is read from the from square. Moves of one kind
// of piece to the same square share an entry wherever they start: piece 3 going to square 10 gives
// 3 * 64 + 10 = 202.
int history_index(int move, const board_t* board) {
    return PieceTo12[board->squares[move_from(move)]] * 64 + square_to_64(move_to(move));
}

// Keyed by side, from and to square, whatever the piece. Side 1 moving from 12 to 28 gives 4096 +
// 12 * 64 + 28 = 4892. The side to move must still be the mover's, so this too is called before
// the move is made.
int butterfly_index(int move, const board_t* board) {
    return board->side_to_move * 4096 + square_to_64(move_from(move)) * 64 + square_to_64(move_to(move));
}

// Settles the clear cases by cheap table look-ups and leaves the exchange evaluation for the rest.
// A capture of an equal or dearer man is good at once, because even losing the capturing piece
// gives nothing away.
bool capture_is_good(int move, const board_t* board) {
    if (move_is_en_passant(move)) return true;
    if (move_is_under_promote(move)) return false;
    const int to = move_to(move);
    const int victim = board->squares[to];
    if (victim != Empty) {
        if (move_is_promote(move)) return true;
        if (ValuePiece[victim] >= ValuePiece[board->squares[move_from(move)]]) return true;
        // A piece taking a cheaper man that an enemy pawn guards: the exchange loses at
        // least the mover minus the pawn, more than the victim brings (piece values differ
        // by 175 or more, and a pawn recapturing onto the first rank only adds to the loss),
        // so see_move would be negative. The quiescence search meets this case often.
        const int opp = colour_opp(board->side_to_move);
        // Stepping back from the target against the enemy pawn's direction of advance gives the
        // square whose two neighbours are where an enemy pawn would have to stand to recapture.
        const int guard = to - PawnMoveInc[opp];
        if (board->squares[guard - 1] == PawnMake[opp] || board->squares[guard + 1] == PawnMake[opp]) return false;
    }
    // The bound of 0 makes an even exchange count as good. A queen promotion without a capture
    // also ends up here, as it has no victim to compare.
    return see_at_least(move, board, 0);
}

// Prepares a thread's tables for a new search: killers, scores and success shares start afresh,
// while the gravity histories are only weakened and so carry over what was learnt.
void sort_clear(int thread) {
    ASSERT(thread >= 0 && thread < ThreadMax);
    memset(Killers[thread], 0, sizeof(Killers[thread]));
    for (int i = 0; i < HistorySize; i++) {
        HistoryScore[thread][i] = 0;
        HistoryHit[thread][i] = 1;
        HistoryTotal[thread][i] = 1;
    }
    if (!HistoryGravityUsed[thread]) return;
    // Halved toward zero: the sign and the order survive, and the new search's own
    // cut-offs soon outweigh them.
    for (int i = 0; i < ButterflySize; i++) ButterflyHistory[thread][i] = sint16(ButterflyHistory[thread][i] / 2);
    // Walks the rows as one flat array of HistorySize * HistorySize entries. The extra last row is
    // left out, as nothing writes to it.
    sint16* entry = &ContinuationHistory[thread][0][0];
    for (int i = 0; i < HistorySize * HistorySize; i++) entry[i] = sint16(entry[i] / 2);
}

// Forgets everything, the gravity histories included. The flag is lowered only after both tables
// are wiped; from then on sort_clear can skip them until history_update_cut raises it again.
void sort_reset(int thread) {
    sort_clear(thread);
    if (!HistoryGravityUsed[thread]) return;
    memset(ButterflyHistory[thread], 0, sizeof(ButterflyHistory[thread]));
    memset(ContinuationHistory[thread], 0, sizeof(ContinuationHistory[thread]));
    HistoryGravityUsed[thread] = false;
}

namespace {

// The quiet stage's sort values under the ordering steps: the butterfly entry in place of
// HistoryScore with StepHistoryUpdate, plus both continuation entries with
// StepContinuationHistory, halved to fit the sort value (within +-24576).
void sort_note_gravity(sort_t* sort, int thread) {
    const board_t* board = sort->board;
    list_t* moves = &sort->moves;
    // With no move above, these point at the zero row, and adding their entries changes nothing.
    const sint16* counter = ContinuationHistory[thread][sort->counter_row];
    const sint16* follow = ContinuationHistory[thread][sort->follow_row];
    const bool butterfly = (sort->history_steps & StepHistoryUpdate) != 0;
    const bool continuation = (sort->history_steps & StepContinuationHistory) != 0;
    for (int i = 0; i < moves->count; i++) {
        const int move = moves->moves[i];
        const int index = history_index(move, board);
        // HistoryScore is taken here without subtracting QuietBase. That is harmless because these
        // values are compared only with others of the same list, which holds quiet moves alone.
        int value = butterfly ? ButterflyHistory[thread][butterfly_index(move, board)] : HistoryScore[thread][index];
        if (continuation) value += counter[index] + follow[index];
        moves->values[i] = sint16(value / 2);
    }
}

// Both node iterators: quiet_unscreened says whether the quiet stage leaves its moves'
// legality test to the caller.
void sort_start_node(sort_t* sort, board_t* board, const attack_t* attack, int height, int hash_move, int thread,
                     bool quiet_unscreened) {
    ASSERT(height >= 0 && height < HeightMax);
    sort->board = board;
    sort->attack = attack;
    sort->height = height;
    sort->hash_move = hash_move;
    // The killers are copied so that the killer stage and the quiet stage agree. If the quiet
    // stage read the live table, a killer stored at this height in the meantime would be skipped
    // there without ever having been tried.
    sort->killer_1 = Killers[thread][height][0];
    sort->killer_2 = Killers[thread][height][1];
    sort->move_score = SortScoreFull;
    sort->move_history = 0;
    // Zero until the quiet stage is generated. counter_row and follow_row are not set before then
    // either, so code must test history_steps before it uses them.
    sort->history_steps = 0;
    sort->quiet_unscreened = quiet_unscreened;

    // In check the whole evasion list is generated, valued and sorted at once. The stage index
    // therefore starts one past StageEvasion, and the next stage reached is StageEnd.
    if (attack->checker_count != 0) {
        gen_legal_evasions(&sort->moves, board, attack);
        note_moves(&sort->moves, board, height, hash_move, thread);
        list_sort(&sort->moves);
        sort->stage_index = SortStartEvasion + 1;
        sort->filter = StageEvasion;
    } else {
        // An empty list makes the first sort_next call go straight on to generating the hash
        // stage.
        list_clear(&sort->moves);
        sort->stage_index = SortStartNormal;
        sort->filter = StageNone;
    }
    sort->next_index = 0;
}

}  // namespace

void sort_init(sort_t* sort, board_t* board, const attack_t* attack, int height, int hash_move, int thread) {
    sort_start_node(sort, board, attack, height, hash_move, thread, false);
}

// Lets the caller put off the legality test of quiet moves, which saves it for moves that get
// pruned anyway. In return the caller must ask sort_move_is_legal before making a move from this
// iterator.
void sort_init_quiet_unscreened(sort_t* sort, board_t* board, const attack_t* attack, int height, int hash_move,
                                int thread) {
    sort_start_node(sort, board, attack, height, hash_move, thread, true);
}

// The inner loop filters the current list by the rule of its stage; when nothing is left, the code
// below it builds the next list and the outer loop starts again. An empty stage simply falls
// through to the one after it.
int sort_next(sort_t* sort, int thread) {
    board_t* board = sort->board;
    for (;;) {
        while (sort->next_index < sort->moves.count) {
            const int move = sort->moves.moves[sort->next_index++];
            sort->move_score = SortScoreFull;
            switch (sort->filter) {
            case StageEvasion: return move;  // generated legal
            case StageHash:
                // The hash move was not generated from this board, so it must first prove to be a
                // possible move here before its legality is tested.
                if (move_is_pseudo(move, board) && is_legal(move, board)) return move;
                break;
            case StageGoodCapture:
                if (move == sort->hash_move) break;
                // Judged before the legality test, so a bad capture is set aside unscreened and
                // StageBadCapture tests it later. As the list is already sorted, the set-aside
                // moves keep their MVV/LVA order.
                if (!capture_is_good(move, board)) {
                    list_add(&sort->bad_captures, move);
                    break;
                }
                if (is_legal(move, board)) return move;
                break;
            case StageBadCapture:
                // No comparison with the hash move is needed: StageGoodCapture dropped it before
                // anything was added to this list.
                if (is_legal(move, board)) return move;
                break;
            case StageKiller:
                if (move == sort->hash_move) break;
                // A killer comes from another position at this height, so its piece may be gone or
                // its path blocked; it is checked like the hash move.
                if (quiet_is_pseudo(move, board) && is_legal(move, board)) return move;
                break;
            case StageQuiet:
                // These moves had their turn in earlier stages, and returning them again would
                // search them twice.
                if (move == sort->hash_move || move == sort->killer_1 || move == sort->killer_2) break;
                if (sort->quiet_unscreened || is_legal(move, board)) {
                    const int index = history_index(move, board);
                    // The success share on a scale of 16384: 3 hits out of 4 give 3 * 16384 / 4 =
                    // 12288, and an unseen move at 1 out of 1 gives the full 16384.
                    sort->move_score = HistoryHit[thread][index] * 16384 / HistoryTotal[thread][index];
                    if ((sort->history_steps & StepHistoryReduction) != 0) {
                        sort->move_history = ButterflyHistory[thread][butterfly_index(move, board)] +
                                             ContinuationHistory[thread][sort->counter_row][index] +
                                             ContinuationHistory[thread][sort->follow_row][index];
                    }
                    return move;
                }
                break;
            default: ASSERT(false); return NoMove;
            }
        }

        // The stage is used up: generate the next one.
        const int stage = StageSequence[sort->stage_index++];
        sort->filter = stage;
        sort->next_index = 0;
        list_t* moves = &sort->moves;
        switch (stage) {
        case StageHash:
            list_clear(moves);
            if (sort->hash_move != NoMove) list_add(moves, sort->hash_move);
            break;
        case StageGoodCapture:
            gen_captures(moves, board);
            sort_note_mvv_lva(moves, board);
            list_sort(moves);
            // Emptied here because the good-capture stage that starts now is what fills it;
            // sort_start_node leaves it untouched.
            list_clear(&sort->bad_captures);
            break;
        case StageBadCapture: list_copy(moves, &sort->bad_captures); break;
        case StageKiller:
            list_clear(moves);
            if (sort->killer_1 != NoMove) list_add(moves, sort->killer_1);
            if (sort->killer_2 != NoMove) list_add(moves, sort->killer_2);
            break;
        case StageQuiet:
            gen_quiet_moves(moves, board);
            // Read once for the stage, so the ordering of the list and the later move_history
            // values follow the same steps.
            sort->history_steps = SearchSettings.steps & StepHistoryAny;
            if (sort->history_steps != 0) {
                sort->counter_row = counter_row_at(sort->height, thread);
                sort->follow_row = follow_row_at(sort->height, thread);
            }
            if (moves->count >= 2) {
                if ((sort->history_steps & (StepHistoryUpdate | StepContinuationHistory)) != 0) {
                    sort_note_gravity(sort, thread);
                } else {
                    for (int i = 0; i < moves->count; i++) {
                        const int index = history_index(moves->moves[i], board);
                        // HistoryScore is unsigned and the sort value signed 16-bit; the shift
                        // maps a score of 0 to -24000 and leaves the order unchanged.
                        moves->values[i] = sint16(HistoryScore[thread][index] - QuietBase);
                    }
                }
                list_sort(moves);
            }
            break;
        default:  // StageEnd
            sort->filter = StageEnd;
            sort->stage_index--;  // stay at the end if called again
            list_clear(moves);
            return NoMove;
        }
    }
}

// The filter still names the stage of the move last returned, so ask about that move before
// calling sort_next again and before making it. For moves already screened the answer is true
// without a test.
bool sort_move_is_legal(const sort_t* sort, int move) {
    return !(sort->quiet_unscreened && sort->filter == StageQuiet) || is_legal(move, sort->board);
}

// A check on the king overrides the checks argument: all evasions are then tried, not just
// captures. Unlike sort_start_node, nothing is generated until the first next call.
void sort_init_qs(sort_t* sort, board_t* board, const attack_t* attack, bool checks) {
    sort->board = board;
    sort->attack = attack;
    sort->height = 0;
    sort->hash_move = NoMove;
    sort->killer_1 = NoMove;
    sort->killer_2 = NoMove;
    sort->move_score = SortScoreFull;
    sort->quiet_unscreened = false;
    if (attack->checker_count != 0) {
        sort->stage_index = SortStartEvasionQS;
    } else {
        sort->stage_index = checks ? SortStartCheckQS : SortStartCaptureQS;
    }
    sort->filter = StageNone;
    list_clear(&sort->moves);
    sort->next_index = 0;
}

// Returns moves as generated, with no legality or exchange test. A caller that uses it directly
// must pass each move through sort_screen_qs itself, as sort_next_qs does.
int sort_next_qs_unscreened(sort_t* sort) {
    board_t* board = sort->board;
    for (;;) {
        if (sort->next_index < sort->moves.count) return sort->moves.moves[sort->next_index++];

        const int stage = StageSequence[sort->stage_index++];
        sort->filter = stage;
        sort->next_index = 0;
        list_t* moves = &sort->moves;
        switch (stage) {
        case StageEvasionQS:
            gen_pseudo_evasions(moves, board, sort->attack);
            if (moves->count >= 2) {
                for (int i = 0; i < moves->count; i++) {
                    const int move = moves->moves[i];
                    // Quiet evasions all get -24000, which places them behind the captures without
                    // consulting any history.
                    moves->values[i] = sint16(move_is_tactical(move, board) ? move_mvv_lva(move, board) : -QuietBase);
                }
                list_sort(moves);
            }
            break;
        case StageCaptureQS:
            gen_captures(moves, board);
            sort_note_mvv_lva(moves, board);
            list_sort(moves);
            break;
        case StageCheckQS: gen_quiet_checks(moves, board); break;
        default:  // StageEnd
            sort->filter = StageEnd;
            sort->stage_index--;
            list_clear(moves);
            return NoMove;
        }
    }
}

int sort_next_qs(sort_t* sort) {
    int move;
    while ((move = sort_next_qs_unscreened(sort)) != NoMove) {
        if (sort_screen_qs(sort, move)) return move;
    }
    return NoMove;
}

// Values a mixed list for list_sort in one pass, where the staged iterator would separate the
// kinds. The order is hash move, good tactical moves, killers, quiet moves by HistoryScore, then
// bad tactical moves. The gravity histories play no part here, even when their steps are on.
void note_moves(list_t* list, const board_t* board, int height, int hash_move, int thread) {
    if (list->count < 2) return;
    const int killer_1 = Killers[thread][height][0];
    const int killer_2 = Killers[thread][height][1];
    for (int i = 0; i < list->count; i++) {
        const int move = list->moves[i];
        int value;
        if (move == hash_move) {
            value = HashValue;
        } else if (move_is_tactical(move, board)) {
            const int mvv_lva = move_mvv_lva(move, board);
            value = capture_is_good(move, board) ? mvv_lva + GoodTacticalBonus : mvv_lva - BadTacticalMalus;
        } else if (move == killer_1) {
            value = KillerValue1;
        } else if (move == killer_2) {
            value = KillerValue2;
        } else {
            value = HistoryScore[thread][history_index(move, board)] - QuietBase;
        }
        list->values[i] = sint16(value);
    }
}

void good_move(int move, const board_t* board, int depth, int height, int thread) {
    if (move_is_tactical(move, board)) return;
    uint16* killer = Killers[thread][height];
    // The test keeps the two slots different. With killers A and B, a cut-off by C leaves C and A,
    // one by B leaves B and A, and one by A changes nothing.
    if (killer[0] != move) {
        killer[1] = killer[0];
        killer[0] = uint16(move);
    }
    uint16* score = HistoryScore[thread];
    const int index = history_index(move, board);
    // The square makes deep cut-offs weigh more: one at depth 6 adds 36, as much as nine at depth
    // 2.
    const int value = score[index] + depth * depth;
    score[index] = uint16(value);
    if (value >= HistoryMax) {
        // The whole table is halved, not just the full entry, so the moves keep their standing
        // relative to each other. Rounding up keeps a score of 1 at 1, so a move that once cut off
        // stays ahead of one that never did.
        for (int i = 0; i < HistorySize; i++) score[i] = uint16((score[i] + 1) / 2);
    }
}

// Counts a success: hit and total rise together, which pulls the share towards 1. Tactical moves
// are ignored.
void history_good(int move, const board_t* board, int thread) {
    if (move_is_tactical(move, board)) return;
    const int index = history_index(move, board);
    uint16* hit = &HistoryHit[thread][index];
    uint16* total = &HistoryTotal[thread][index];
    (*hit)++;
    (*total)++;
    // Both counts are halved together, so the share stays about the same while newer results gain
    // weight. Rounding up keeps hit at 1 or more and never above total.
    if (*total >= HistoryMax) {
        *hit = uint16((*hit + 1) / 2);
        *total = uint16((*total + 1) / 2);
    }
}

// Counts a failure by raising the total alone: a fresh entry of 1 out of 1 drops to 1 out of 2,
// which sort_next reports as 8192.
void history_bad(int move, const board_t* board, int thread) {
    if (move_is_tactical(move, board)) return;
    const int index = history_index(move, board);
    uint16* hit = &HistoryHit[thread][index];
    uint16* total = &HistoryTotal[thread][index];
    (*total)++;
    if (*total >= HistoryMax) {
        *hit = uint16((*hit + 1) / 2);
        *total = uint16((*total + 1) / 2);
    }
}

// Gives the move its full share back, so earlier failures no longer count against it.
void history_reset(int move, const board_t* board, int thread) {
    const int index = history_index(move, board);
    HistoryHit[thread][index] = 1;
    HistoryTotal[thread][index] = 1;
}

// Grows with the square of the depth up to the cap: depth 4 gives 32 * 16 = 512, depth 8 gives
// 2048, and depth 9 would give 2592 but is held at 2048.
int history_bonus(int depth) {
    const int bonus = HistoryBonusFactor * depth * depth;
    return bonus < HistoryBonusMax ? bonus : HistoryBonusMax;
}

namespace {

// One quiet move's gravity entries move by the bonus (a malus when negative).
void history_gravity_move(int move, const board_t* board, int bonus, bool butterfly, sint16* counter, sint16* follow,
                          int thread) {
    if (butterfly) {
        sint16* entry = &ButterflyHistory[thread][butterfly_index(move, board)];
        *entry = sint16(history_gravity(*entry, bonus));
    }
    const int index = history_index(move, board);
    // A null row means there was no move that far up the line, and its update is skipped. Both
    // rows use the same column, as they judge the same move.
    if (counter != nullptr) counter[index] = sint16(history_gravity(counter[index], bonus));
    if (follow != nullptr) follow[index] = sint16(history_gravity(follow[index], bonus));
}

}  // namespace

// Called with the node's own position on the board and the moves tried there. It rewards the quiet
// move that cut off and penalises the other quiet ones by the same amount.
void history_update_cut(const board_t* board, int best_move, const uint16 tried[], int tried_count, int depth,
                        int height, int thread) {
    const int steps = SearchSettings.steps;
    // StepHistoryReduction reads the butterfly and both continuation tables, so it keeps all of
    // them up to date even when neither ordering step is on.
    const bool butterfly = (steps & (StepHistoryUpdate | StepHistoryReduction)) != 0;
    const bool continuation = (steps & (StepContinuationHistory | StepHistoryReduction)) != 0;
    // After a tactical cut-off nothing is learnt, not even a malus for the quiet moves tried
    // before it.
    if ((!butterfly && !continuation) || move_is_tactical(best_move, board)) return;
    // Raised before the first write, so that sort_clear and sort_reset know there are entries to
    // halve or wipe.
    HistoryGravityUsed[thread] = true;
    // Row ContinuationNone must stay zero: no move above, no entry written.
    sint16* counter = nullptr;
    sint16* follow = nullptr;
    if (continuation) {
        const int counter_row = counter_row_at(height, thread);
        const int follow_row = follow_row_at(height, thread);
        if (counter_row != ContinuationNone) counter = ContinuationHistory[thread][counter_row];
        if (follow_row != ContinuationNone) follow = ContinuationHistory[thread][follow_row];
    }
    const int bonus = history_bonus(depth);
    history_gravity_move(best_move, board, bonus, butterfly, counter, follow, thread);
    for (int i = 0; i < tried_count; i++) {
        const int move = tried[i];
        // The list may contain the cutting move itself; without this test the malus would work
        // against the bonus it has just received.
        if (move != best_move && !move_is_tactical(move, board)) {
            history_gravity_move(move, board, -bonus, butterfly, counter, follow, thread);
        }
    }
}
