// The search driver and the reports of iterations, root moves and best lines.

#include "search/search_driver.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "board/value.h"
#include "book/book.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_legal.h"
#include "search/search.h"
#include "search/search_full.h"
#include "search/search_strength.h"
#include "search/search_switch.h"
#include "search/sort.h"
#include "search/threads.h"
#include "search/trans.h"
#include "search/wdl.h"
#include "system/option.h"

pthread_mutex_t CriticalSection = PTHREAD_MUTEX_INITIALIZER;

namespace {

constexpr int ObviousMargin = 150;  // depth 1: the best move this much above the next
constexpr int FallingMargin = 50;   // a score this much below the last iteration's is falling

report_line_t ReportLines[MultiPVMax];
// The last line printed as "multipv 1" in this search (valid when ShownBestValid).
report_line_t ShownBest;
bool ShownBestValid;

// The weakened search chooses among the lines of its deepest complete iteration: the
// lines of that iteration, and those of the iteration under way, as each line ends.
search_line_t LinesDone[MultiPVMax];
int LinesDoneCount;
search_line_t LinesNow[MultiPVMax];
int LinesNowCount;
// The weakened search completes all its lines of depth 1 before its own node budget may
// end it (a node limit of the "go" line, being the GUI's, ends it at once).
bool StrengthDepthOneFirst;
// The weakened search on a clock answers at StrengthAnswerTime (seconds of the main
// thread's clock) when StrengthWaits (see search_strength_wait).
bool StrengthWaits;
double StrengthAnswerTime;

// "UCI_ShowWDL" at "go": the best lines show the chances of their score, with the
// material of the root position.
bool ShowWdl;
int WdlMaterial;

// "MultiPV" as the search applies it: 1 .. 10 lines, whatever text the GUI sent.
int multipv_lines() {
    const int lines = option_get_int("MultiPV");
    if (lines < 1) return 1;
    return lines > MultiPVMax ? MultiPVMax : lines;
}

// The figures of one best line as the report shows them.
void report_line_fill(report_line_t* entry, const search_line_t* line, int thread) {
    const search_thread_t* current = &SearchCurrent[thread];
    entry->move = line->move;
    entry->ponder = line->pv[0] == line->move && move_is_ok(line->pv[1]) ? line->pv[1] : NoMove;
    entry->mate = value_to_mate(line->value);
    entry->depth = line->depth;
    entry->seldepth = current->max_height;
    entry->value = line->value;
    entry->bound = line->bound;
    entry->time_ms = current->elapsed * 1000.0;
    entry->nodes = threads_count() > 1 ? search_nodes_all(thread) : current->nodes;
    pv_to_uci_string(line->pv, SearchInput.position.chess960 != 0, SearchInput.chess960_text, entry->pv_text,
                     PvStringSize);
}

// Sends line n (1-based) of the report in the format of its bound; true when it was sent.
// A line that no search has filled yet (a worker's line 0 can come before the main
// thread's other lines) has nothing to show and is left out.
bool report_line_send(int n, const report_line_t* e) {
    if (e->depth == 0 || e->pv_text[0] == '\0') return false;
    const char* bound_text;
    switch (e->bound) {
    case BoundExact: bound_text = ""; break;
    case BoundLower: bound_text = " lowerbound"; break;
    case BoundUpper: bound_text = " upperbound"; break;
    default: return false;
    }
    // " wdl W D L" after the score and its bound, when asked for.
    char wdl_text[32] = "";
    if (ShowWdl) {
        const wdl_t wdl = wdl_of(e->value, WdlMaterial);
        snprintf(wdl_text, sizeof(wdl_text), " wdl %d %d %d", wdl.win, wdl.draw, wdl.loss);
    }
    if (e->mate != 0) {
        send("info multipv %d depth %d seldepth %d score mate %d%s%s time %.0f nodes %lld pv %s", n, e->depth,
             e->seldepth, e->mate, bound_text, wdl_text, e->time_ms, (long long)e->nodes, e->pv_text);
    } else {
        send("info multipv %d depth %d seldepth %d score cp %d%s%s time %.0f nodes %lld pv %s", n, e->depth,
             e->seldepth, e->value, bound_text, wdl_text, e->time_ms, (long long)e->nodes, e->pv_text);
    }
    return true;
}

// A line of the main thread's iteration is complete: the weakened search keeps it.
void strength_note_line(int line) {
    if (line == 0) LinesNowCount = 0;
    LinesNow[line] = SearchBest[0][line];
    LinesNowCount = line + 1;
    if (line == SearchInput.extra_lines) {
        for (int i = 0; i < LinesNowCount; i++) LinesDone[i] = LinesNow[i];
        LinesDoneCount = LinesNowCount;
    }
}

// The session's seed of the weakened choice: "Varn Strength Seed", or when that is 0 a
// seed drawn from the clock once, so that games differ from one run to the next.
uint64 strength_session_seed() {
    static uint64 clock_seed = 0;
    const sint64 option_seed = my_atoll(option_get("Varn Strength Seed"));
    if (option_seed != 0) return uint64(option_seed);
    if (clock_seed == 0) clock_seed = uint64(now_real() * 1000000.0) | 1;
    return clock_seed;
}

// The weakened search is over: its move, chosen among the lines of the deepest complete
// iteration (of depth 1 when even that was cut short), becomes the main thread's line 0.
void strength_play(const strength_t* strength) {
    const search_line_t* lines = LinesDoneCount > 0 ? LinesDone : LinesNow;
    const int count = LinesDoneCount > 0 ? LinesDoneCount : LinesNowCount;
    if (count <= 0) return;
    const uint64 seed = strength_seed(strength_session_seed(), SearchInput.position.position_key);
    const int chosen = strength_choose(lines, count, strength, seed);
    SearchBest[0][0] = lines[chosen];
}

// What the time step remembers of the main thread's iterations (search_switch.h).
struct time_trend_t {
    int move;                      // line 0's move after the last iteration
    int stable;                    // iterations since that move last changed
    int values[DepthHighest + 1];  // line 0's score after each iteration, held to +-TimeTrendClamp
};

// The soft limit after the iteration of the depth: the one go_limits set, scaled by the
// stability of line 0's move and by the trend of its score, at most the hard limit.
double time_soft_scaled(time_trend_t* trend, int depth, double soft_base) {
    const search_line_t* best = &SearchBest[0][0];
    trend->stable = depth > 1 && best->move == trend->move ? trend->stable + 1 : 0;
    trend->move = best->move;
    int value = best->value;
    if (value > TimeTrendClamp) value = TimeTrendClamp;
    if (value < -TimeTrendClamp) value = -TimeTrendClamp;
    trend->values[depth] = value;

    double stability = TimeChangedFactor - TimeStableStep * trend->stable;
    if (stability < TimeStableFactorMin) stability = TimeStableFactorMin;
    double fall = 1.0;
    if (depth >= 3) {
        const double before = (trend->values[depth - 1] + trend->values[depth - 2]) / 2.0;
        fall = 1.0 + (before - value) * TimeTrendPerCp;
        if (fall < TimeTrendFactorMin) fall = TimeTrendFactorMin;
        if (fall > TimeTrendFactorMax) fall = TimeTrendFactorMax;
    }
    const double soft = soft_base * stability * fall;
    return soft < SearchInput.hard_time ? soft : SearchInput.hard_time;
}

// The main thread's iterative deepening, line by line, with the stop rules at the end of
// every line. Leaves by returning, or by the poll's non-local exit once abort_armed is set.
void search_main() {
    search_thread_t* current = &SearchCurrent[0];
    search_control_t* info = &SearchInfo[0];
    root_progress_t* root = &SearchRoot[0];
    const double soft_time = SearchInput.soft_time;
    // On a clock with the time step, the soft limit is scaled after every iteration (the
    // poll reads the scaled one), and the iteration's end decides whether another starts.
    const bool time_step =
        SearchInput.time_cap_on && SearchInput.on_clock && (SearchSettings.steps & StepTimeManagement) != 0;
    time_trend_t trend{};
    trend.move = NoMove;

    // A node limit ends the search when it is reached, even within the first iteration:
    // the line holds the best root move searched so far (search() supplies one if none).
    if (SearchInput.node_cap_on && !StrengthDepthOneFirst) info->abort_armed = true;

    for (int depth = 1; depth <= DepthHighest; depth++) {
        for (int line = 0; line <= SearchInput.extra_lines; line++) {
            // 1-2.
            current->line_index = line;
            if (line == 0) send("info depth %d", depth);
            current->iteration = depth;
            root->value_falling = false;
            root->best_changed = false;

            // 3.
            board_copy(&current->work_board, &SearchInput.position);
            search_full_root(&root->moves, &current->work_board, depth, depth <= 1, 0);
            if (SearchInput.strength_limited) strength_note_line(line);

            // 4.
            search_update_current(0);
            if (line == SearchInput.extra_lines) {
                if (threads_count() > 1) {
                    pthread_mutex_lock(&CriticalSection);  // see search_nodes_all
                    const sint64 nodes = search_nodes_all(0);
                    send("info depth %d seldepth %d time %.0f nodes %lld nps %.0f", depth, current->max_height,
                         current->elapsed * 1000.0, (long long)nodes, search_speed_of(nodes, current->elapsed));
                    pthread_mutex_unlock(&CriticalSection);
                } else {
                    send("info depth %d seldepth %d time %.0f nodes %lld nps %.0f", depth, current->max_height,
                         current->elapsed * 1000.0, (long long)current->nodes, current->speed);
                }
            }

            // 5. From now on a poll may end the search (the weakened search first completes
            //    all its lines of depth 1, the least it chooses among).
            const bool depth_one_unfinished = StrengthDepthOneFirst && depth == 1 && line < SearchInput.extra_lines;
            if (!depth_one_unfinished) info->abort_armed = true;

            // 6. One move far better than the rest at depth 1.
            const list_t* moves = &root->moves;
            if (depth == 1 && moves->count >= 2 && moves->values[0] >= moves->values[1] + ObviousMargin) {
                root->obvious_move = true;
            }

            // 7-8.
            if (depth >= 2) {
                root->value_fell = root->value_falling;
                root->value_falling = false;
            }
            root->last_value = SearchBest[0][0].value;

            // 9. Stop rules.
            const double elapsed = current->elapsed;
            if (SearchInput.depth_cap_on && line >= SearchInput.extra_lines && depth >= SearchInput.depth_cap) {
                root->limit_reached = true;
            }
            if (time_step) {
                if (line == SearchInput.extra_lines) {
                    SearchInput.soft_time = time_soft_scaled(&trend, depth, soft_time);
                    if (elapsed >= TimeIterationShare * SearchInput.soft_time) root->limit_reached = true;
                }
            } else if (SearchInput.time_cap_on) {
                if (elapsed >= soft_time && !root->value_fell) root->limit_reached = true;
                if (elapsed >= 0.2 * soft_time && root->obvious_move) root->limit_reached = true;
                if (elapsed >= 0.6 * soft_time && !root->value_fell && !root->best_changed) {
                    root->limit_reached = true;
                }
            }
            if (SearchInput.node_cap_on && search_node_budget(0) <= 0) root->limit_reached = true;

            // 10.
            if (search_flag_get(&info->stop_request)) return;
            if (root->limit_reached && !SearchInput.until_stop && !depth_one_unfinished) return;
        }
    }
}

// A worker's iterations: no output and no limits of its own; its poll ends it.
void search_worker(int thread) {
    search_thread_t* current = &SearchCurrent[thread];
    for (int depth = 1; depth <= DepthHighest; depth++) {
        current->iteration = depth;
        SearchInfo[thread].abort_armed = true;
        board_copy(&current->work_board, &SearchInput.position);
        search_full_root(&SearchRoot[thread].moves, &current->work_board, depth, depth <= 1, thread);
        search_update_current(thread);
    }
}

// Keeps the moves of the list that the other list holds, in their order.
void root_moves_restrict(list_t* list, const list_t* wanted) {
    int kept = 0;
    for (int i = 0; i < list->count; i++) {
        if (list_contain(wanted, list->moves[i])) {
            list->moves[kept] = list->moves[i];
            list->values[kept] = list->values[i];
            kept++;
        }
    }
    list->count = kept;
}

}  // namespace

const report_line_t* search_report_lines() { return ReportLines; }

const report_line_t* search_shown_best() { return ShownBestValid ? &ShownBest : nullptr; }

void search() {
    // 1-2.
    memset(ReportLines, 0, sizeof(ReportLines));
    ShownBestValid = false;
    StrengthWaits = false;
    SearchInput.extra_lines = multipv_lines() - 1;
    SearchInput.shown_lines = SearchInput.extra_lines + 1;
    for (int thread = 0; thread < ThreadMax; thread++) SearchCurrent[thread].line_index = 0;

    // The settings every thread reads, established before any thread searches.
    search_full_settings();
    SearchInput.chess960_text = option_get_bool("UCI_Chess960");
    ShowWdl = option_get_bool("UCI_ShowWDL");
    WdlMaterial = wdl_material(&SearchInput.position);

    // 3. The book answers at once (not while pondering or analysing, nor when the GUI
    //    named the moves to search).
    if (option_get_bool("OwnBook") && !SearchInput.until_stop && !option_get_bool("UCI_AnalyseMode") &&
        SearchInput.searchmoves.count == 0) {
        const int move = book_move(&SearchInput.position);
        if (move != NoMove) {
            search_line_t* line = &SearchBest[0][0];
            line->move = move;
            line->value = 1;
            line->bound = BoundExact;
            line->depth = 1;
            line->pv[0] = uint16(move);
            line->pv[1] = NoMove;
            my_timer_reset(&SearchCurrent[0].clock);
            my_timer_start(&SearchCurrent[0].clock);
            search_update_best(0);
            return;
        }
    }

    // A weaker Varn: a node budget and more lines, to choose among them at the end.
    strength_t strength = {0, 1, 0, 0};
    SearchInput.strength_limited = option_get_bool("UCI_LimitStrength");
    StrengthDepthOneFirst = SearchInput.strength_limited && !SearchInput.node_cap_on;
    StrengthWaits =
        StrengthDepthOneFirst && SearchInput.on_clock && !SearchInput.depth_cap_on && !SearchInput.until_stop;
    if (SearchInput.strength_limited) {
        strength = strength_of_elo(option_get_int_in_range("UCI_Elo"));
        if (SearchInput.extra_lines < strength.lines - 1) SearchInput.extra_lines = strength.lines - 1;
        if (!SearchInput.node_cap_on || strength.nodes < SearchInput.node_cap) {
            SearchInput.node_cap_on = true;
            SearchInput.node_cap = strength.nodes;
        }
        LinesDoneCount = 0;
        LinesNowCount = 0;
    }

    // 4. The root moves (those the GUI named, when it named any); one legal move needs
    //    only a short look.
    gen_legal_moves(&SearchInput.root_moves, &SearchInput.position);
    const int legal = SearchInput.root_moves.count;
    if (SearchInput.searchmoves.count > 0) root_moves_restrict(&SearchInput.root_moves, &SearchInput.searchmoves);
    const int count = SearchInput.root_moves.count;
    if (count < SearchInput.extra_lines + 1) SearchInput.extra_lines = count - 1;
    if (SearchInput.shown_lines > SearchInput.extra_lines + 1) SearchInput.shown_lines = SearchInput.extra_lines + 1;
    if (legal <= 1) {
        SearchInput.depth_cap_on = true;
        SearchInput.depth_cap = 4;
        StrengthWaits = false;  // a forced move is played at once
    }
    if (StrengthWaits) {
        const uint64 seed = strength_seed(strength_session_seed(), SearchInput.position.position_key);
        StrengthAnswerTime = strength_think_time(SearchInput.soft_time, SearchInput.hard_time, seed);
    }

    // Under a node limit every thread's first poll comes within its share of the limit.
    if (SearchInput.node_cap_on) {
        for (int thread = 0; thread < threads_count(); thread++) search_node_budget(thread);
    }

    // 5-6.
    trans_inc_date(Trans);
    resume_threads();

    // 7.
    search_smp(0);

    // 8. The workers stop at their next poll; their records are complete once done.
    const int workers = threads_worker_count();
    for (int thread = 1; thread <= workers; thread++) search_flag_set(&SearchInfo[thread].stop_request, true);
    for (int thread = 1; thread <= workers; thread++) {
        while (!search_flag_get(&SearchInfo[thread].search_done)) threads_pause();
    }

    if (SearchInput.strength_limited) strength_play(&strength);

    // A node limit reached before any root move was searched: the first move of the
    // ordered root list is the answer.
    search_line_t* line = &SearchBest[0][0];
    if (line->move == NoMove && SearchRoot[0].moves.count > 0) {
        line->move = SearchRoot[0].moves.moves[0];
        line->value = 0;
        line->bound = BoundExact;
        line->depth = 0;
        line->pv[0] = uint16(line->move);
        line->pv[1] = NoMove;
    }
}

bool search_strength_pauses() {
    // Without the command loop (a tool running searches) nothing could end the pause.
    return SearchInput.strength_limited && StrengthWaits && SearchInputHook != nullptr &&
           !search_flag_get(&SearchInfo[0].stop_request);
}

void search_strength_wait() {
    if (!search_strength_pauses()) return;
    StrengthWaits = false;
    const search_control_t* info = &SearchInfo[0];
    const my_timer_t* clock = &SearchCurrent[0].clock;
    for (;;) {
        // A "stop" (during the search or the pause) answers at once.
        if (search_flag_get(&info->stop_request)) return;
        const double left = StrengthAnswerTime - my_timer_elapsed_real(clock);
        if (left <= 0.0) return;
        if (input_wait(left)) SearchInputHook();
    }
}

void search_smp(int thread) {
    search_thread_t* current = &SearchCurrent[thread];

    // 1. The abort point: the poll's non-local exit resumes here.
    if (setjmp(SearchInfo[thread].abort_point) != 0) {
        search_update_current(thread);
        return;
    }

    // 2. The thread's own copies of the root.
    list_copy(&SearchRoot[thread].moves, &SearchInput.root_moves);
    board_copy(&current->work_board, &SearchInput.position);
    my_timer_reset(&current->clock);
    my_timer_start(&current->clock);
    sort_clear(thread);
    search_full_init(&SearchRoot[thread].moves, &current->work_board, thread);

    // 3.
    if (thread == 0) {
        search_main();
    } else {
        search_worker(thread);
    }
}

void search_update_root(int thread) {
    if (thread != 0) return;
    search_update_current(0);
    if (SearchCurrent[0].elapsed >= 1.0) {
        char move_string[MoveStringSize];
        search_move_text(SearchRoot[0].move, move_string, MoveStringSize);
        send("info currmove %s currmovenumber %d", move_string, SearchRoot[0].move_index + 1);
    }
}

void search_update_best(int thread) {
    // 1.
    search_update_current(thread);
    pthread_mutex_lock(&CriticalSection);

    const int line_index = SearchCurrent[thread].line_index;
    const search_line_t* line = &SearchBest[thread][line_index];
    const int extra_lines = SearchInput.extra_lines;

    // 2. Line 0 is printed only when it improves on what was printed (several threads report
    //    it): a deeper line, or at the same depth a higher score. A bound (a line 0 that
    //    failed its aspiration window) says less than an exact score of its depth: after a
    //    bound every line 0 of that depth is printed, so that the exact score the wider
    //    window finds follows it whatever its value. Of the bounds, only a lower one above
    //    an exact score of its depth (a later move failing high) improves on it.
    bool report = true;
    if (line_index == 0) {
        const report_line_t* shown = &ReportLines[0];
        const bool shown_bound = shown->bound == BoundLower || shown->bound == BoundUpper;
        report =
            line->depth > shown->depth ||
            (line->depth == shown->depth && (shown_bound || (line->bound != BoundUpper && line->value > shown->value)));
    }

    if (report) {
        // 3. Lines are kept ranked by depth, then value. Line n of an iteration excludes the
        //    first moves of lines 0 .. n-1, yet it may score above them: its search meets a
        //    table that line 0's search has filled. Its move then ranks first, and the GUI
        //    shows it at the top. On one thread the lines above line n are all of the same
        //    iteration, so the depth only matters with several threads, where a helper's
        //    line 0 can be deeper than the main thread's other lines.
        report_line_t entry;
        report_line_fill(&entry, line, thread);
        int slot = 0;
        if (line_index == 0) {
            ReportLines[0] = entry;
        } else {
            slot = line_index;
            for (int i = 0; i < line_index; i++) {
                const report_line_t* above = &ReportLines[i];
                if (above->depth < entry.depth || (above->depth == entry.depth && above->value < entry.value)) {
                    slot = i;
                    break;
                }
            }
            for (int i = line_index; i > slot; i--) ReportLines[i] = ReportLines[i - 1];
            ReportLines[slot] = entry;
        }

        // 4. (Lines searched beyond those shown are printed only when they rank among them.)
        //    The line printed first is the one the best move answers (search_shown_best).
        if ((line->depth >= 2 && slot < SearchInput.shown_lines) || (line->depth == 1 && line_index == extra_lines)) {
            for (int n = 1; n <= SearchInput.shown_lines; n++) {
                if (report_line_send(n, &ReportLines[n - 1]) && n == 1) {
                    ShownBest = ReportLines[0];
                    ShownBestValid = true;
                }
            }
        }
    }

    // 5. The falling-score rule of the main thread's stop rules. A line 0 that failed low
    //    has fallen below its window, no one knows how far yet: it counts as falling until
    //    the wider window scores it.
    if (thread == 0) {
        root_progress_t* root = &SearchRoot[0];
        const search_line_t* own = &SearchBest[0][line_index];
        if (own->depth >= 2) {
            if (own->value <= root->last_value - FallingMargin || own->bound == BoundUpper) {
                root->value_falling = true;
                root->obvious_move = false;
                root->limit_reached = false;
            } else {
                root->value_falling = false;
            }
        }
    }

    // 6.
    pthread_mutex_unlock(&CriticalSection);
}
