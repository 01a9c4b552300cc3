// "go", "stop", "ponderhit" and the best-move report.

#include "interface/go.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "moves/move.h"
#include "moves/move_legal.h"
#include "search/search.h"
#include "search/search_driver.h"
#include "search/search_full.h"
#include "search/search_switch.h"
#include "search/trans.h"
#include "system/option.h"
#include "system/thread_count.h"
#include "system/util.h"

go_state_t GoState;

namespace {

constexpr int WordMax = 512;                          // longer words are cut (they are numbers or unknown words)
constexpr int MovesToGoMax = 30;                      // the clock is shared out over at most 30 moves
constexpr int MateCountMax = (DepthHighest + 1) / 2;  // mate in 32 needs all 63 iterations
// A node count from here up limits nothing a search could reach (and keeps the sums of
// the node limit far from overflowing).
constexpr sint64 NodeCountHuge = sint64(1) << 62;
// The words that end a "searchmoves" list: every keyword of the line.
const char* const GoKeywords[] = {"binc",     "btime", "depth",  "infinite",    "mate", "movestogo",
                                  "movetime", "nodes", "ponder", "searchmoves", "winc", "wtime"};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Copies the next word of the text into word; returns the text after it, or null at its end.
const char* next_word(const char* text, char word[]) {
    while (is_blank(*text)) text++;
    if (*text == '\0') return nullptr;
    int size = 0;
    while (*text != '\0' && !is_blank(*text)) {
        if (size < WordMax - 1) word[size++] = *text;
        text++;
    }
    word[size] = '\0';
    return text;
}

// A clock or move time in milliseconds as seconds. A negative time (a clock that has run
// out) counts as none left, so the answer comes at once instead of never.
double clock_seconds(const char word[]) {
    const int ms = atoi(word);
    return ms < 0 ? 0.0 : ms / 1000.0;
}

bool is_go_keyword(const char word[]) {
    for (const char* keyword : GoKeywords) {
        if (strcmp(word, keyword) == 0) return true;
    }
    return false;
}

// The node limit of a "nodes" argument: at least 1 (zero, negative and text are the
// smallest search), -1 (none) for a count too large to matter.
sint64 node_count(const char word[]) {
    errno = 0;
    const long long n = strtoll(word, nullptr, 10);
    if (n <= 0) return 1;
    if ((errno == ERANGE && n > 0) || n >= NodeCountHuge) return -1;
    return sint64(n);
}

// A "searchmoves" word: the legal move it names, added once.
void searchmove_add(list_t* searchmoves, const char word[], const board_t* board, const list_t* legal) {
    if (board == nullptr || strlen(word) > 5) return;
    const int move = move_from_string(word, board);
    if (move == NoMove || !list_contain(legal, move) || list_contain(searchmoves, move)) return;
    list_add(searchmoves, move);
}

// The argument of a keyword; the keyword may not end the line.
const char* argument(const char* text, char word[]) {
    const char* rest = next_word(text, word);
    if (rest == nullptr) my_fatal("parse_go(): missing argument\n");
    return rest;
}

// The limits of the time step on a clock (search_switch.h): "Move Overhead" kept back, the
// rest over the moves to go with most of the increment; the hard limit a few soft ones,
// never more than a share of the clock.
void clock_limits_of_step(double time, double inc, int movestogo, double overhead) {
    double left = time - overhead;
    if (left < 0.0) left = 0.0;
    int moves = TimeMovesToGo;
    if (movestogo >= 1) moves = movestogo < TimeMovesToGoMax ? movestogo : TimeMovesToGoMax;
    double soft = left / moves + TimeIncrementShare * inc;
    if (option_get_bool("Ponder")) soft *= TimePonderFactor;
    double hard = TimeHardFactor * soft;
    if (hard > TimeHardShare * left) hard = TimeHardShare * left;
    SearchInput.soft_time = soft < hard ? soft : hard;
    SearchInput.hard_time = hard;
}

// The closing figures of a search: its time, nodes and speed, and the table fill.
void report_search_figures() {
    const int threads = threads_count();
    sint64 nodes = 0;
    double speed = 0.0;
    for (int i = 0; i < threads; i++) {
        nodes += SearchCurrent[i].nodes;
        speed += SearchCurrent[i].speed;
    }
    send("info time %.0f nodes %lld nps %.0f cpuload %.0f", SearchCurrent[0].elapsed * 1000.0, (long long)nodes, speed,
         SearchCurrent[0].cpu_usage * 1000.0);
    trans_stats(Trans);
}

// The "bestmove" line.
void report_answer() {
    const int threads = threads_count();

    // 1. The answer is the line the GUI saw last at the top ("multipv 1"): the deepest
    //    line, the best-scored one of its depth. With one line it is the deepest thread's
    //    line 0, since every new line 0 that improves on it is printed. With several lines
    //    a later line of the iteration can score above line 0's move and is printed first;
    //    answering line 0 would contradict it. The weakened search chooses its own move
    //    among its lines (it has put it into the main thread's line 0), whatever it showed.
    //    With nothing printed (a node limit reached within depth 1), the deepest line 0;
    //    ties go to the higher value, then the lower thread.
    const report_line_t* shown = SearchInput.strength_limited ? nullptr : search_shown_best();
    int chosen = 0;
    for (int i = 1; i < threads && !SearchInput.strength_limited; i++) {
        const search_line_t* best = &SearchBest[chosen][0];
        const search_line_t* line = &SearchBest[i][0];
        if (line->depth > best->depth || (line->depth == best->depth && line->value > best->value)) chosen = i;
    }
    const search_line_t* line = &SearchBest[chosen][0];
    const int move = shown != nullptr ? shown->move : line->move;
    int ponder = NoMove;
    if (shown != nullptr) {
        ponder = shown->ponder;
    } else if (line->pv[0] == line->move && move_is_ok(line->pv[1])) {
        ponder = line->pv[1];
    }

    // 2. A position without legal moves has no best move: the UCI null move says so.
    if (move == NoMove) {
        send("bestmove 0000");
        return;
    }
    char move_string[MoveStringSize];
    search_move_text(move, move_string, MoveStringSize);
    if (ponder != NoMove) {
        char ponder_string[MoveStringSize];
        search_move_text(ponder, ponder_string, MoveStringSize);
        send("bestmove %s ponder %s", move_string, ponder_string);
    } else {
        send("bestmove %s", move_string);
    }
}

// The closing lines of a search: its figures and the best move.
void report_best_move() {
    report_search_figures();
    report_answer();
}

}  // namespace

void go_request_parse(const char string[], go_request_t* request, board_t* board) {
    request->wtime = request->btime = request->winc = request->binc = request->movetime = -1.0;
    request->depth = request->mate = request->movestogo = -1;
    request->infinite = request->ponder = false;
    request->nodes = -1;
    list_clear(&request->searchmoves);

    char word[WordMax];
    bool in_searchmoves = false;  // the words are moves until the next keyword
    list_t legal;                 // the board's legal moves, once "searchmoves" comes
    legal.count = 0;
    const char* text = next_word(string, word);  // "go"
    while (text != nullptr && (text = next_word(text, word)) != nullptr) {
        if (in_searchmoves && !is_go_keyword(word)) {
            searchmove_add(&request->searchmoves, word, board, &legal);
            continue;
        }
        in_searchmoves = false;
        if (strcmp(word, "binc") == 0) {
            text = argument(text, word);
            request->binc = atoi(word) / 1000.0;
        } else if (strcmp(word, "btime") == 0) {
            text = argument(text, word);
            request->btime = clock_seconds(word);
        } else if (strcmp(word, "depth") == 0) {
            text = argument(text, word);
            request->depth = atoi(word);
        } else if (strcmp(word, "infinite") == 0) {
            request->infinite = true;
        } else if (strcmp(word, "mate") == 0) {
            text = argument(text, word);
            request->mate = atoi(word);
        } else if (strcmp(word, "movestogo") == 0) {
            text = argument(text, word);
            request->movestogo = atoi(word);
        } else if (strcmp(word, "movetime") == 0) {
            text = argument(text, word);
            request->movetime = clock_seconds(word);
        } else if (strcmp(word, "nodes") == 0) {
            text = argument(text, word);
            request->nodes = node_count(word);
        } else if (strcmp(word, "ponder") == 0) {
            request->ponder = true;
        } else if (strcmp(word, "searchmoves") == 0) {
            in_searchmoves = true;
            if (board != nullptr && legal.count == 0) gen_legal_moves(&legal, board);
        } else if (strcmp(word, "winc") == 0) {
            text = argument(text, word);
            request->winc = atoi(word) / 1000.0;
        } else if (strcmp(word, "wtime") == 0) {
            text = argument(text, word);
            request->wtime = clock_seconds(word);
        }
        // Every other word: skipped.
    }
}

void go_limits(const go_request_t* request, int side_to_move) {
    // Depth: the option replaces the line's depth; a mate in n needs 2n - 1 plies.
    int depth = request->depth;
    const int option_depth = option_get_int("Search Depth");
    if (option_depth > 0) depth = option_depth;
    if (depth >= 0) {
        SearchInput.depth_cap_on = true;
        SearchInput.depth_cap = depth;
    } else if (request->mate >= 0) {
        // Beyond 32 moves the cap passes the last iteration anyway (and 2n - 1 could overflow).
        const int mate = request->mate > MateCountMax ? MateCountMax : request->mate;
        SearchInput.depth_cap_on = true;
        SearchInput.depth_cap = 2 * mate - 1;
    }

    const int mtg = request->movestogo >= 1 && request->movestogo <= MovesToGoMax ? request->movestogo : MovesToGoMax;
    double time = side_to_move == Black ? request->btime : request->wtime;
    double inc = side_to_move == Black ? request->binc : request->winc;
    if (inc < 0.0) inc = 0.0;

    double movetime = request->movetime;
    const int option_time = option_get_int("Search Time");
    if (option_time > 0) movetime = double(option_time);

    if (movetime >= 0.0) {
        SearchInput.time_cap_on = true;
        SearchInput.soft_time = 5.0 * movetime;
        SearchInput.hard_time = movetime;
    } else if (time >= 0.0) {
        // "Move Overhead" (a second by default) and 5% of the clock are kept back; the
        // rest is shared out over the moves to go, and half of it may go into one move
        // that needs it. The switch's time step has limits of its own.
        SearchInput.time_cap_on = true;
        SearchInput.on_clock = true;
        const double overhead = option_get_int_in_range("Move Overhead") / 1000.0;
        if ((search_full_steps() & StepTimeManagement) != 0) {
            clock_limits_of_step(time, inc, request->movestogo, overhead);
        } else {
            double time_max = 0.95 * time - overhead;
            if (time_max < 0.0) time_max = 0.0;
            const double alloc = time_max + (mtg - 1) * inc;
            double per_move = alloc / mtg;
            if (option_get_bool("Ponder")) per_move *= 1.25;
            const double soft = per_move < time_max ? per_move : time_max;
            const double hard = soft > 0.5 * alloc ? soft : 0.5 * alloc;
            SearchInput.soft_time = soft;
            SearchInput.hard_time = hard < time_max ? hard : time_max;
        }
    }

    if (request->nodes > 0) {
        SearchInput.node_cap_on = true;
        SearchInput.node_cap = request->nodes;
    }
    list_copy(&SearchInput.searchmoves, &request->searchmoves);

    if (request->ponder || request->infinite) SearchInput.until_stop = true;
}

void go_run(const char string[]) {
    if (go_busy()) return;

    go_request_t request;
    go_request_parse(string, &request, &SearchInput.position);
    search_clear();
    go_limits(&request, SearchInput.position.side_to_move);

    GoState.search_running = true;
    GoState.bestmove_delayed = request.ponder || request.infinite;
    GoState.bestmove_pending = false;

    search();

    const int threads = threads_count();
    for (int i = 0; i < threads; i++) search_update_current(i);

    // The weakened engine on a clock shows the figures of its search, then takes its
    // thinking time before it answers; meanwhile the input is read as during the search
    // ("stop" answers at once, "isready" and "quit" as ever).
    if (search_strength_pauses()) {
        report_search_figures();
        search_strength_wait();
        GoState.search_running = false;
        report_answer();
        return;
    }

    GoState.search_running = false;
    GoState.bestmove_pending = GoState.bestmove_delayed;
    if (!GoState.bestmove_pending) report_best_move();
}

void go_stop() {
    if (GoState.search_running) {
        const int threads = threads_count();
        for (int i = 0; i < threads; i++) search_flag_set(&SearchInfo[i].stop_request, true);
        GoState.bestmove_delayed = false;
    } else if (GoState.bestmove_pending) {
        report_best_move();
        GoState.bestmove_pending = false;
    }
}

void go_ponderhit() {
    if (GoState.search_running) {
        SearchInput.until_stop = false;
        GoState.bestmove_delayed = false;
    } else if (GoState.bestmove_pending) {
        report_best_move();
        GoState.bestmove_pending = false;
    }
}

void go_reset() {
    GoState.search_running = false;
    GoState.bestmove_delayed = false;
    GoState.bestmove_pending = false;
}
