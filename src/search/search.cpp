// Search records: reset before a request, timing refresh, and the per-node poll.

#include "search/search.h"

#include <type_traits>

#include "moves/move.h"
#include "moves/move_do.h"
#include "search/search_driver.h"
#include "search/trans.h"

// The records the search keeps in its frames must not need destructors: the abort
// leaves those frames by longjmp, which runs none.
static_assert(std::is_trivially_destructible<board_t>::value, "board_t must be a plain record");
static_assert(std::is_trivially_destructible<list_t>::value, "list_t must be a plain record");
static_assert(std::is_trivially_destructible<undo_t>::value, "undo_t must be a plain record");
static_assert(std::is_trivially_destructible<search_line_t>::value, "search_line_t must be a plain record");

search_request_t SearchInput;
search_control_t SearchInfo[ThreadMax];
void (*SearchInputHook)() = nullptr;
// The nodes every thread has added at its polls (node limits only).
static std::atomic<sint64> SearchNodeTotal{0};
search_thread_t SearchCurrent[ThreadMax];
search_line_t SearchBest[ThreadMax][MultiPVMax];
root_progress_t SearchRoot[ThreadMax];

bool depth_is_ok(int depth) { return depth >= DepthLowest && depth <= DepthHighest; }

bool height_is_ok(int height) { return height >= 0 && height < HeightMax; }

static void line_clear(search_line_t* line) {
    line->move = NoMove;
    line->value = 0;
    line->bound = 0;
    line->depth = 0;
    pv_clear(line->pv);
}

void search_clear() {
    SearchInput.until_stop = false;
    SearchInput.depth_cap_on = false;
    SearchInput.depth_cap = 0;
    SearchInput.time_cap_on = false;
    SearchInput.soft_time = 0.0;
    SearchInput.hard_time = 0.0;
    SearchInput.node_cap_on = false;
    SearchInput.node_cap = 0;
    SearchInput.searchmoves.count = 0;
    SearchInput.strength_limited = false;
    SearchInput.chess960_text = false;
    SearchInput.on_clock = false;
    SearchNodeTotal.store(0, std::memory_order_relaxed);

    // The main thread's records always exist, whatever "Number of Threads" said.
    const int threads = threads_count();
    for (int thread = 0; thread < threads; thread++) {
        search_control_t* info = &SearchInfo[thread];
        info->abort_armed = false;
        search_flag_set(&info->stop_request, false);
        search_flag_set(&info->search_done, false);
        search_flag_set(&info->thread_exited, false);
        info->poll_period = thread == 0 ? PollPeriod : WorkerPollPeriod;
        info->poll_countdown = info->poll_period;
        info->last_status_time = 0.0;
        info->nodes_published.store(0, std::memory_order_relaxed);

        search_thread_t* current = &SearchCurrent[thread];
        line_clear(&SearchBest[thread][0]);
        int line = current->line_index;
        if (line > 0 && line < MultiPVMax) line_clear(&SearchBest[thread][line]);

        root_progress_t* root = &SearchRoot[thread];
        root->depth = 0;
        root->move = 0;
        root->move_index = 0;
        root->move_total = 0;
        root->last_value = 0;
        root->value_falling = false;
        root->value_fell = false;
        root->best_changed = false;
        root->obvious_move = false;
        root->limit_reached = false;

        current->max_height = 0;
        current->nodes = 0;
        current->nodes_flushed = 0;
        current->elapsed = 0.0;
        current->speed = 0.0;
        current->cpu_usage = 0.0;
    }
}

sint64 search_nodes_all(int thread) {
    ASSERT(thread >= 0 && thread < ThreadMax);
    SearchInfo[thread].nodes_published.store(SearchCurrent[thread].nodes, std::memory_order_relaxed);
    const int threads = threads_count();
    sint64 nodes = 0;
    for (int i = 0; i < threads; i++) nodes += SearchInfo[i].nodes_published.load(std::memory_order_relaxed);
    return nodes;
}

double search_speed_of(sint64 nodes, double elapsed) { return elapsed >= 1.0 ? double(nodes) / elapsed : 0.0; }

void search_update_current(int thread) {
    ASSERT(thread >= 0 && thread < ThreadMax);
    search_thread_t* current = &SearchCurrent[thread];
    current->elapsed = my_timer_elapsed_real(&current->clock);
    current->speed = current->elapsed >= 1.0 ? double(current->nodes) / current->elapsed : 0.0;
    current->cpu_usage = my_timer_cpu_usage(&current->clock);
}

void search_abort(int thread) {
    ASSERT(thread >= 0 && thread < ThreadMax);
    longjmp(SearchInfo[thread].abort_point, 1);
}

sint64 search_node_budget(int thread) {
    ASSERT(thread >= 0 && thread < ThreadMax);
    search_thread_t* current = &SearchCurrent[thread];
    const sint64 fresh = current->nodes - current->nodes_flushed;
    current->nodes_flushed = current->nodes;
    const sint64 total = SearchNodeTotal.fetch_add(fresh, std::memory_order_relaxed) + fresh;
    const sint64 left = SearchInput.node_cap - total;
    // Reached: the thread stops now, or (pondering, or the first iteration of a weakened
    // search) goes on at the ordinary poll period until it may stop.
    if (left <= 0) return left;

    // The next poll comes before the thread has used its share of what is left: alone it
    // may use all of it; with others, half of an even share, since they search on too,
    // and never more than half an even share of the overshoot allowed (1% of the limit,
    // at least 1000 nodes), which every thread may add once the limit is reached.
    const int threads = threads_count();
    sint64 share = left;
    if (threads > 1) {
        const sint64 slack = SearchInput.node_cap / 100 > 1000 ? SearchInput.node_cap / 100 : 1000;
        share = (left < slack ? left : slack) / (2 * threads);
    }
    if (share < 1) share = 1;
    search_control_t* info = &SearchInfo[thread];
    if (share < info->poll_countdown) info->poll_countdown = int(share);
    return left;
}

void search_check(int thread) {
    ASSERT(thread >= 0 && thread < ThreadMax);
    search_control_t* info = &SearchInfo[thread];
    const sint64 nodes_left = SearchInput.node_cap_on ? search_node_budget(thread) : 1;

    // 1. A worker only publishes its nodes for the report lines and looks at its stop flag
    //    (and ends its own search once the node limit is reached: it must not run on
    //    while the main thread waits for the CPU).
    if (thread != 0) {
        info->nodes_published.store(SearchCurrent[thread].nodes, std::memory_order_relaxed);
        if (search_flag_get(&info->stop_request) || nodes_left <= 0) search_abort(thread);
        return;
    }

    // 2. Main thread: its nodes for the workers' report lines, and the status line at
    //    most once a second.
    search_thread_t* current = &SearchCurrent[0];
    info->nodes_published.store(current->nodes, std::memory_order_relaxed);
    search_update_current(0);
    if (current->elapsed >= info->last_status_time + 1.0) {
        info->last_status_time = current->elapsed;
        if (threads_count() > 1) {
            pthread_mutex_lock(&CriticalSection);  // see search_nodes_all
            const sint64 nodes = search_nodes_all(0);
            send("info time %.0f nodes %lld nps %.0f cpuload %.0f", current->elapsed * 1000.0, (long long)nodes,
                 search_speed_of(nodes, current->elapsed), current->cpu_usage * 1000.0);
            pthread_mutex_unlock(&CriticalSection);
        } else {
            send("info time %.0f nodes %lld nps %.0f cpuload %.0f", current->elapsed * 1000.0,
                 (long long)current->nodes, current->speed, current->cpu_usage * 1000.0);
        }
        trans_stats(Trans);
    }

    // 3. Waiting input lines ("stop", "ponderhit", "isready", "quit", ...).
    if (SearchInputHook != nullptr) SearchInputHook();

    // 4-5. Limits.
    root_progress_t* root = &SearchRoot[0];
    if (SearchInput.depth_cap_on && root->depth > SearchInput.depth_cap) root->limit_reached = true;
    if (nodes_left <= 0) root->limit_reached = true;
    if (SearchInput.time_cap_on) {
        if (current->elapsed >= SearchInput.hard_time) root->limit_reached = true;
        if (current->elapsed >= SearchInput.soft_time && !root->value_falling && !root->value_fell &&
            root->move_index == 0) {
            root->limit_reached = true;
        }
    }

    // 6. Leave the search once it may be aborted (the first line of depth 1 is complete).
    if (info->abort_armed) {
        if (search_flag_get(&info->stop_request) || (root->limit_reached && !SearchInput.until_stop)) {
            search_abort(0);
        }
    }
}
