// Checking a table against one move of look-ahead.

#include "verify.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "generate.h"
#include "moves.h"
#include "score.h"

int verify_expected(const men_t* men, const table_set_t* set) {
    // An index without a position must hold CodeNone, so this is an answer to compare, not a
    // failure.
    if (!men_is_placed(men) || men_is_illegal(men)) return CodeNone;
    move_t moves[MovesMax];
    int n = men_moves(men, moves);
    if (n == 0) return men_in_check(men) ? CodeMatedNow : CodeDraw;
    int best = -1;
    for (int i = 0; i < n; i++) {
        men_t after;
        men_play(men, &moves[i], &after);
        int code;
        // Only a quiet move keeps the four men of this table; captures and promotions leave it and
        // are scored as exits.
        if (after.count == 4 && moves[i].promote == 0) {
            int next = table_set_code(set, &after);
            if (next == CodeNoTable || next == CodeNone) return CodeNoTable;
            // A draw stays a draw, while a decisive code grows by the ply just played: a successor
            // at CodeMatedNow gives CodeMatedNow + 1.
            code = next == CodeDraw ? CodeDraw : next + 1;
        } else {
            code = generate_exit_code(&after, set);
            if (code == CodeNoTable) return CodeNoTable;
        }
        // Codes are compared by code_rank, since a larger code is not simply a better one; -1
        // means no move scored yet.
        if (best < 0 || code_rank(code) > code_rank(best)) best = code;
    }
    return best;
}

// Shared by the checking threads.
struct verify_work_t {
    int table;
    const table_set_t* set;
    std::atomic<uint64_t> mismatches;
    std::atomic<bool> missing;
    // Guards first_position and first, which must change together.
    std::mutex first_lock;
    uint64_t first_position;  // index of the first mismatch reported, ~0 for none
    char first[160];
};

// Checks the positions [begin, end) of the whole table (both blocks).
static void verify_range(verify_work_t* work, uint64_t begin, uint64_t end) {
    const mapped_table_t* mapped = &work->set->table[work->table];
    const uint64_t per_side = mapped->per_side;
    uint64_t mismatches = 0;
    for (uint64_t p = begin; p < end; p++) {
        // Side 0's block comes first: with per_side 1000, p = 1003 is side 1, index 3.
        int side = p >= per_side ? 1 : 0;
        men_t men;
        index_position(work->table, side, p - (uint64_t)side * per_side, &men);
        int expected = verify_expected(&men, work->set);
        if (expected == CodeNoTable) {
            work->missing.store(true);
            // The local count is dropped here, which does no harm because verify_table discards
            // all results once missing is set.
            return;
        }
        int stored = mapped->values[p];
        if (stored == expected) continue;
        mismatches++;
        std::lock_guard<std::mutex> guard(work->first_lock);
        // The lowest index wins whichever thread gets here first, so the report does not depend on
        // the thread count.
        if (p < work->first_position) {
            char fen[100];
            men_to_fen(&men, fen, sizeof(fen));
            work->first_position = p;
            snprintf(work->first, sizeof(work->first), "%s stored %d expected %d", fen, stored, expected);
        }
    }
    work->mismatches.fetch_add(mismatches);
}

bool verify_table(int table, const table_set_t* set, int threads, verify_stats_t* stats, char why[], size_t why_size) {
    const mapped_table_t* mapped = &set->table[table];
    if (mapped->values == nullptr) {
        snprintf(why, why_size, "table not open");
        return false;
    }
    verify_work_t work;
    work.table = table;
    work.set = set;
    work.mismatches.store(0);
    work.missing.store(false);
    work.first_position = ~(uint64_t)0;
    work.first[0] = '\0';
    uint64_t total = 2 * mapped->per_side;
    if (threads < 1) threads = 1;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        // Each range starts where the previous one ends, so none overlap or leave gaps: 10 indices
        // over 3 threads give 0-3, 3-6 and 6-10.
        pool.emplace_back(verify_range, &work, total * t / threads, total * (t + 1) / threads);
    }
    // The threads point into the local work, so they must finish before it is read without the
    // lock or goes out of scope.
    for (std::thread& thread : pool) thread.join();
    if (work.missing.load()) {
        snprintf(why, why_size, "a successor's table is not open (or the 3-men tables are missing)");
        return false;
    }
    stats->positions = total;
    stats->mismatches = work.mismatches.load();
    snprintf(stats->first, sizeof(stats->first), "%s", work.first);
    return true;
}
