// Retrograde analysis of one 4-men table.

#include "generate.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "moves.h"
#include "score.h"
#include "three.h"

// Per-position marks of the first pass, beside the codes.
static const uint8_t ExitNone = 0;    // no move leaves the table
static const uint8_t ExitDraw = 255;  // the best move out draws
static const int CountTwin = 255;     // a mirrored second index, filled in at the end

// A position's state while the table is built, in 16 bits so that one memory access finds
// both halves: the code (0 while undecided) in the low byte, and in the high byte the count
// of its moves inside the table whose successors are not yet known to be won by the
// opponent.
inline int state_code(uint16_t state) { return state & 0xff; }
inline int state_count(uint16_t state) { return state >> 8; }
inline uint16_t state_make(int code, int count) { return (uint16_t)(code | (count << 8)); }
static const uint16_t StateOneMove = 1 << 8;

// What the first pass leaves for the distance loop.
struct work_t {
    int table;
    const table_shape_t* shape;
    const table_set_t* done;
    std::vector<uint16_t> state;
    std::vector<uint8_t> exit;  // best code over the moves that leave the table
    std::atomic<bool> failed;
    char why[256];
};

// The code of a 3-men position from the Gaviota probe. The distance to mate is the same in
// every mirror image of a position, so the probe is asked about one image per class (the
// man White's, the White king in a1-d4, or on files a-d with a pawn): fewer distinct
// positions for the probe's memo, and far fewer calls into the guarded Gaviota probe.
static int three_code(const men_t* after) {
    int white_king = after->man[0].square, black_king = after->man[1].square;
    int square = after->man[2].square, kind = after->man[2].kind, side = after->side;
    if (after->man[2].colour == ColourBlack) {
        int king = white_king;
        white_king = black_king ^ 56;
        black_king = king ^ 56;
        square ^= 56;
        side ^= 1;
    }
    int flip = (white_king & 7) > 3 ? 7 : 0;
    if (kind != KindPawn && (white_king >> 3) > 3) flip |= 56;
    white_king ^= flip;
    black_king ^= flip;
    square ^= flip;
    if (kind != KindPawn && (white_king >> 3) > (white_king & 7)) {
        white_king = ((white_king & 7) << 3) | (white_king >> 3);
        black_king = ((black_king & 7) << 3) | (black_king >> 3);
        square = ((square & 7) << 3) | (square >> 3);
    }
    return code_from_score(three_score(side, white_king, black_king, 1 + kind, square));
}

int generate_exit_code(const men_t* after, const table_set_t* done) {
    int code;
    if (after->count == 3) {
        code = three_code(after);
        if (code == CodeNone) return CodeNoTable;
    } else {
        code = table_set_code(done, after);
        if (code == CodeNoTable || code == CodeNone) return CodeNoTable;
    }
    return code == CodeDraw ? CodeDraw : code + 1;
}

// True when two moves from (or un-moves to) this position can reach two mirror images of
// one position, which share an index. The two images differ in at most the two men that
// moved, so the mirror between them keeps the other men's squares: only the mirrors in
// the long diagonals keep any square, so it takes a table without pawns and two men on
// a1-h8 or on a8-h1.
static bool may_repeat(const table_shape_t* shape, const men_t* men) {
    if (shape->pawns > 0) return false;
    int main_diagonal = 0, anti_diagonal = 0;
    for (int i = 0; i < men->count; i++) {
        int square = men->man[i].square;
        main_diagonal += (square >> 3) == (square & 7);
        anti_diagonal += (square >> 3) + (square & 7) == 7;
    }
    return main_diagonal >= 2 || anti_diagonal >= 2;
}

// Sorts a short list of indices and drops repeats; returns the new length.
static int unique_indices(uint32_t list[], int n) {
    for (int i = 1; i < n; i++) {
        uint32_t v = list[i];
        int j = i;
        while (j > 0 && list[j - 1] > v) {
            list[j] = list[j - 1];
            j--;
        }
        list[j] = v;
    }
    int kept = 0;
    for (int i = 0; i < n; i++) {
        if (kept == 0 || list[kept - 1] != list[i]) list[kept++] = list[i];
    }
    return kept;
}

// Records a failure once; the other threads stop at their next position.
static void fail(work_t* work, const char message[]) {
    bool expected = false;
    if (work->failed.compare_exchange_strong(expected, true)) snprintf(work->why, sizeof(work->why), "%s", message);
}

// The first pass over the positions [begin, end) of the whole table (both blocks).
static void first_pass(work_t* work, uint64_t begin, uint64_t end) {
    const uint64_t per_side = work->shape->per_side;
    move_t moves[MovesMax];
    uint32_t inside[MovesMax];
    for (uint64_t p = begin; p < end && !work->failed.load(std::memory_order_relaxed); p++) {
        int side = p >= per_side ? 1 : 0;
        uint64_t index = p - (uint64_t)side * per_side;
        men_t men;
        work->exit[p] = ExitNone;
        if (!index_position(work->table, side, index, &men) || men_is_illegal(&men)) {
            work->state[p] = state_make(CodeNone, 0);
            continue;
        }
        // Only with both kings on a1-h8 (no pawns) can an index be a mirrored second one.
        int wk = men.man[0].square, bk = men.man[1].square;
        if (work->shape->pawns == 0 && (wk >> 3) == (wk & 7) && (bk >> 3) == (bk & 7) &&
            !index_is_canonical(work->table, side, index)) {
            work->state[p] = state_make(CodeNone, CountTwin);
            continue;
        }
        // Only positions where two moves can reach mirror images of one position need the
        // successors' indices; elsewhere every quiet move counts once, and outside check
        // without a pinned man they are only counted.
        bool repeats = may_repeat(work->shape, &men);
        int inside_count = 0, n = -1;
        if (!repeats) {
            inside_count = men_count_quiet(&men, moves, &n);
            if (inside_count < 0) inside_count = 0, n = -1;
        }
        if (n < 0) {
            n = men_moves(&men, moves);
            if (n == 0) {
                work->state[p] = state_make(men_in_check(&men) ? CodeMatedNow : CodeDraw, 0);  // mate, stalemate
                continue;
            }
        } else if (n == 0 && inside_count == 0) {
            work->state[p] = state_make(CodeDraw, 0);  // stalemate
            continue;
        }
        int best_exit = -1;  // a code, -1 for none yet
        for (int i = 0; i < n; i++) {
            if (moves[i].captured < 0 && moves[i].promote == 0) {
                // A quiet move: the same table, the men in the same slots.
                if (repeats) {
                    int squares[4] = {men.man[0].square, men.man[1].square, men.man[2].square, men.man[3].square};
                    squares[moves[i].man] = moves[i].to;
                    inside[inside_count] =
                        (uint32_t)((uint64_t)(side ^ 1) * per_side + index_inside(work->table, squares));
                }
                inside_count++;
                continue;
            }
            men_t after;
            men_play(&men, &moves[i], &after);
            int code = generate_exit_code(&after, work->done);
            if (code == CodeNoTable) {
                char message[128];
                snprintf(message, sizeof(message), "no answer for a %s by %s",
                         after.count == 3 ? "capture (3-men tables missing?)" : "promotion (table missing?)",
                         work->shape->name);
                fail(work, message);
                return;
            }
            if (code > CodeLongest) {
                fail(work, "distance beyond 253 plies");
                return;
            }
            if (best_exit < 0 || code_rank(code) > code_rank(best_exit)) best_exit = code;
        }
        if (repeats) inside_count = unique_indices(inside, inside_count);
        work->state[p] = state_make(CodeDraw, inside_count);
        if (best_exit >= 0) work->exit[p] = best_exit == CodeDraw ? ExitDraw : (uint8_t)best_exit;
    }
}

// Runs the first pass on `threads` threads, each over an equal share of the positions.
static void first_pass_threads(work_t* work, int threads) {
    uint64_t total = 2 * work->shape->per_side;
    if (threads <= 1) {
        first_pass(work, 0, total);
        return;
    }
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        uint64_t begin = total * t / threads, end = total * (t + 1) / threads;
        pool.emplace_back(first_pass, work, begin, end);
    }
    for (std::thread& thread : pool) thread.join();
}

// Walks back from the positions decided[begin, end), all decided with code `level`, and
// appends to `next` those it decides with code level + 1. With Shared, threads walk
// disjoint shares at once and states are read and written atomically: one level only ever
// decides wins (setting codes) or only losses (counting moves down), so each position is
// decided by exactly one thread.
template <bool Shared>
static void walk_back(work_t* work, int level, const uint32_t* decided, size_t begin, size_t end,
                      std::vector<uint32_t>* next) {
    const uint64_t per_side = work->shape->per_side;
    unmove_t unmoves[MovesMax];
    uint32_t found[MovesMax];
    uint16_t* state = work->state.data();
    const int next_code = level + 1;
    const bool wins = code_is_loss(level);  // a move to a lost position wins
    for (size_t k = begin; k < end; k++) {
        uint32_t p = decided[k];
        int side = p >= per_side ? 1 : 0;
        men_t men;
        index_position(work->table, side, p - (uint64_t)side * per_side, &men);
        int n = men_unmoves(&men, unmoves);
        // A decoded position is its own canonical image, and a move back of a man other
        // than a king keeps the mirror (the White king stays where it is) unless the king
        // is on a1-h8 without pawns, where the other men choose the mirror: then the index
        // only changes by the man's square.
        uint64_t at = (uint64_t)(side ^ 1) * per_side + (p - (uint64_t)side * per_side);
        int wk = men.man[0].square;
        bool same_mirror = work->shape->pawns > 0 || (wk >> 3) != (wk & 7);
        for (int i = 0; i < n; i++) {
            int man = unmoves[i].man;
            if (man >= 2 && same_mirror) {
                int64_t step = man == 2 ? work->shape->range[1] : 1;
                found[i] = (uint32_t)(at + (int64_t)(unmoves[i].from - men.man[man].square) * step);
                continue;
            }
            int squares[4] = {men.man[0].square, men.man[1].square, men.man[2].square, men.man[3].square};
            squares[man] = unmoves[i].from;
            found[i] = (uint32_t)((uint64_t)(side ^ 1) * per_side + index_inside(work->table, squares));
        }
        if (may_repeat(work->shape, &men)) n = unique_indices(found, n);
        // The states are scattered over the table: ask for all of them before the first.
        for (int i = 0; i < n; i++) __builtin_prefetch(&state[found[i]], 1);
        for (int i = 0; i < n; i++) {
            uint32_t q = found[i];
            uint16_t now = Shared ? __atomic_load_n(&state[q], __ATOMIC_RELAXED) : state[q];
            if (state_code(now) != CodeDraw) continue;  // decided already, or no position
            if (wins) {
                // No count changes at this level, so the state seen is the state to replace.
                uint16_t won = (uint16_t)(now | next_code);
                if (Shared) {
                    if (!__atomic_compare_exchange_n(&state[q], &now, won, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
                        continue;  // another thread decided it first
                    }
                } else {
                    state[q] = won;
                }
                next->push_back(q);
                continue;
            }
            uint16_t left = Shared ? __atomic_sub_fetch(&state[q], StateOneMove, __ATOMIC_RELAXED)
                                   : (state[q] = (uint16_t)(now - StateOneMove));
            if (state_count(left) != 0) continue;
            // Every move inside is now known to lose; the exits decide the rest.
            uint8_t exit = work->exit[q];
            if (exit == ExitNone || (code_is_loss(exit) && exit <= next_code)) {
                if (Shared) {
                    __atomic_store_n(&state[q], state_make(next_code, 0), __ATOMIC_RELAXED);
                } else {
                    state[q] = state_make(next_code, 0);
                }
                next->push_back(q);
            }
        }
    }
}

// Walks back one level on up to `threads` threads (one for a list of a few dozen: starting
// threads costs microseconds, and a table has at most 254 levels).
static void walk_back_threads(work_t* work, int level, const std::vector<uint32_t>& decided, int threads,
                              std::vector<uint32_t>* next) {
    next->clear();
    if (threads <= 1 || decided.size() < 64) {
        walk_back<false>(work, level, decided.data(), 0, decided.size(), next);
        return;
    }
    std::vector<std::vector<uint32_t>> found(threads);
    std::vector<std::thread> pool;
    size_t total = decided.size();
    for (int t = 0; t < threads; t++) {
        pool.emplace_back(walk_back<true>, work, level, decided.data(), total * t / threads, total * (t + 1) / threads,
                          &found[t]);
    }
    for (std::thread& thread : pool) thread.join();
    for (const std::vector<uint32_t>& part : found) next->insert(next->end(), part.begin(), part.end());
}

// Fills each mirrored second index with the code of its position's own index.
static void fill_twins(work_t* work) {
    const uint64_t per_side = work->shape->per_side;
    for (uint64_t p = 0; p < 2 * per_side; p++) {
        if (state_count(work->state[p]) != CountTwin) continue;
        int side = p >= per_side ? 1 : 0;
        men_t men;
        index_position(work->table, side, p - (uint64_t)side * per_side, &men);
        place_t place = index_place(&men);
        work->state[p] = state_make(state_code(work->state[(uint64_t)place.side * per_side + place.index]), 0);
    }
}

// Sorts the positions that a move out of the table decides at some distance into one list
// per code: wins by a move out, and losses whose best move out lasts longer than the moves
// inside (decided only once those are all refuted).
struct buckets_t {
    std::vector<uint32_t> start;  // positions of code c: list[start[c] .. start[c + 1])
    std::vector<uint32_t> list;
    int last;  // highest code with a position
};

// Fills the buckets from the first pass's exits.
static void buckets_fill(const work_t* work, buckets_t* b) {
    const uint64_t total = work->state.size();
    b->start.assign(CodeLongest + 2, 0);
    for (uint64_t p = 0; p < total; p++) {
        uint8_t e = work->exit[p];
        if (state_code(work->state[p]) == CodeDraw && e != ExitNone && e != ExitDraw) b->start[e + 1]++;
    }
    for (int c = 1; c <= CodeLongest + 1; c++) b->start[c] += b->start[c - 1];
    b->list.resize(b->start[CodeLongest + 1]);
    std::vector<uint32_t> fill(b->start.begin(), b->start.end() - 1);
    for (uint64_t p = 0; p < total; p++) {
        uint8_t e = work->exit[p];
        if (state_code(work->state[p]) == CodeDraw && e != ExitNone && e != ExitDraw) b->list[fill[e]++] = (uint32_t)p;
    }
    b->last = 0;
    for (int c = 1; c <= CodeLongest; c++) {
        if (b->start[c + 1] > b->start[c]) b->last = c;
    }
}

bool generate_table(int table, const table_set_t* done, int threads, uint8_t values[], generate_stats_t* stats,
                    char why[], size_t why_size) {
    work_t work;
    work.table = table;
    work.shape = table_shape(table);
    work.done = done;
    const uint64_t total = 2 * work.shape->per_side;
    if (total >= ((uint64_t)1 << 32)) {
        snprintf(why, why_size, "table too large");
        return false;
    }
    work.state.assign(total, 0);
    work.exit.assign(total, ExitNone);
    work.failed.store(false);
    work.why[0] = '\0';
    first_pass_threads(&work, threads);
    if (work.failed.load()) {
        snprintf(why, why_size, "%s", work.why);
        return false;
    }
    buckets_t buckets;
    buckets_fill(&work, &buckets);

    // Distances grow one ply a level; the positions a level decides are walked back to
    // decide the next level's.
    std::vector<uint32_t> decided, next;
    for (uint64_t p = 0; p < total; p++) {
        if (state_code(work.state[p]) == CodeMatedNow) decided.push_back((uint32_t)p);
    }
    for (int level = CodeMatedNow; level <= CodeLongest; level++) {
        for (uint32_t b = buckets.start[level]; b < buckets.start[level + 1]; b++) {
            uint32_t q = buckets.list[b];
            uint16_t now = work.state[q];
            if (state_code(now) != CodeDraw) continue;
            if (code_is_win(level) || state_count(now) == 0) {
                work.state[q] = state_make(level, state_count(now));
                decided.push_back(q);
            }
        }
        if (decided.empty() && level >= buckets.last) break;
        if (level == CodeLongest && !decided.empty()) {
            snprintf(why, why_size, "distance beyond 253 plies");
            return false;
        }
        walk_back_threads(&work, level, decided, threads, &next);
        decided.swap(next);
    }
    fill_twins(&work);

    generate_stats_t s = {0, 0, 0, 0, 0};
    for (uint64_t p = 0; p < total; p++) {
        int c = state_code(work.state[p]);
        values[p] = (uint8_t)c;
        if (c == CodeNone) {
            s.none++;
        } else if (c == CodeDraw) {
            s.draws++;
        } else {
            if (code_is_win(c)) s.wins++;
            if (code_is_loss(c)) s.losses++;
            if (c - 1 > s.longest) s.longest = c - 1;
        }
    }
    *stats = s;
    return true;
}
