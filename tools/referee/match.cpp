// Running the games of a match on worker threads and reporting them.

#include "match.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "pgn.h"
#include "positions.h"
#include "process.h"
#include "stats.h"

// Games 2k and 2k+1 share an opening with colours swapped. With 3 openings, index 5 gives place 2
// with engine 2 as White, and index 6 wraps to place 0. opening_count must be above zero because
// of the modulo; openings_read fails on a file that yields no openings.
void match_schedule(int index, int opening_count, int* opening, int* white_engine) {
    *opening = (index / 2) % opening_count;
    *white_engine = index % 2;
}

void match_tally(match_totals_t* totals, const game_record_t& record) {
    // Returning here keeps wins + draws + losses equal to games, and the progress interval and the
    // sequential test count only finished games.
    if (record.result == ResultUnfinished) {
        totals->unfinished++;
        return;
    }
    totals->games++;
    int engine1_side = record.engine_of[0] == 0 ? 0 : 1;  // the colour engine 1 played
    // Once draws are handled, the two comparisons agree exactly when engine 1 won: a Black win
    // with engine 1 as Black is false == false, a win.
    if (record.result == ResultDraw) {
        totals->draws++;
    } else if ((record.result == ResultWhiteWins) == (engine1_side == 0)) {
        totals->wins++;
    } else {
        totals->losses++;
    }
    // Faults are recorded by colour but totalled by engine, so engine_of translates them. This
    // runs for draws too: when both engines fail to start, the drawn game adds a fault to each.
    for (int side = 0; side < 2; side++) {
        if (record.faults[side] != FaultNone) totals->faults[record.engine_of[side]][record.faults[side]]++;
    }
}

// Engine 1's half-points of a game: 2 for a win, 1 for a draw, 0 for a loss.
static int engine1_half_points(const game_record_t& record) {
    // Needs a finished game: ResultUnfinished would pass for a Black win in the comparison below.
    // report calls match_sprt_add only for finished games.
    if (record.result == ResultDraw) return 1;
    const int engine1_side = record.engine_of[0] == 0 ? 0 : 1;
    return (record.result == ResultWhiteWins) == (engine1_side == 0) ? 2 : 0;
}

// match_tally must have counted this game already, since decided_at_games is taken from
// totals->games. Both vectors and the totals are shared by the workers, so report calls this while
// holding the lock.
bool match_sprt_add(const sprt_config_t& config, match_totals_t* totals, int index, const game_record_t& record,
                    std::vector<int>* pair_half_points, std::vector<int>* pair_games) {
    const size_t pair = size_t(index / 2);
    // Games end out of order, so a later pair can arrive first: index 7 belongs to pair 3 and
    // grows both vectors to 4 entries, the new ones zero.
    if (pair >= pair_half_points->size()) {
        pair_half_points->resize(pair + 1, 0);
        pair_games->resize(pair + 1, 0);
    }
    (*pair_half_points)[pair] += engine1_half_points(record);
    (*pair_games)[pair]++;
    // Only the second game of a pair goes further, so a pair with an unfinished game is never
    // counted. After a decision the pairs are frozen, and games still under way cannot change the
    // verdict.
    if ((*pair_games)[pair] < 2 || totals->sprt.decision != SprtContinue) return false;
    // The sum of two games is 0 to 4 half-points and serves as the index: a win and a draw go to
    // pairs[3], while a win and a loss share pairs[2] with two draws.
    totals->sprt.pairs[(*pair_half_points)[pair]]++;
    double lower, upper;
    sprt_bounds(config.alpha, config.beta, &lower, &upper);
    totals->sprt.decision = sprt_decide(sprt_llr_pairs(totals->sprt.pairs, config.elo0, config.elo1), lower, upper);
    if (totals->sprt.decision == SprtContinue) return false;
    // Includes finished games whose pair is still incomplete, so this can exceed twice the number
    // of counted pairs.
    totals->sprt.decided_at_games = totals->games;
    return true;
}

std::string match_faults_text(const match_totals_t& totals, int engine) {
    // Indexed by engine_fault_t, so the names must keep the order of that enum. The loop starts at
    // FaultIllegal and leaves "none" unprinted.
    static const char* const FaultNames[5] = {"none", "illegal", "crash", "hang", "time"};
    std::string text;
    for (int fault = FaultIllegal; fault <= FaultTime; fault++) {
        text += std::string(fault == FaultIllegal ? "" : ", ") + FaultNames[fault] + " " +
                std::to_string(totals.faults[engine][fault]);
    }
    return text;
}

std::string match_progress_line(const referee_config_t& config, const match_totals_t& totals) {
    const elo_estimate_t estimate = elo_estimate(totals.wins, totals.draws, totals.losses);
    const std::string& name1 = config.engines[0].name;
    char score[64];
    snprintf(score, sizeof(score), "score %.1f%%", 100.0 * estimate.score);
    return "progress: " + std::to_string(totals.games) + " games, " + name1 + ": " + std::to_string(totals.wins) +
           " wins, " + std::to_string(totals.draws) + " draws, " + std::to_string(totals.losses) + " losses, " + score +
           ", elo " + elo_text(estimate) + " (95%); faults of " + name1 + ": " + match_faults_text(totals, 0) +
           "; faults of " + config.engines[1].name + ": " + match_faults_text(totals, 1);
}

std::string match_game_line(const game_record_t& record) {
    // The ply count comes from record.moves and therefore includes the opening moves.
    return "game " + std::to_string(record.number) + ": " + record.names[0] + " vs " + record.names[1] + ": " +
           game_result_text(record.result) + " {" + record.reason + "} " + std::to_string(record.moves.size()) +
           " plies";
}

namespace {

// What the workers share: the next game to start, the finished games, the output.
struct match_shared_t {
    const referee_config_t* config;
    const std::vector<opening_t>* openings;
    FILE* out;
    FILE* pgn;
    FILE* positions;
    std::string date;
    std::vector<int> order;  // the openings' order (openings_order)
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};                        // the sequential test has decided: start no more games
    std::mutex lock;                                      // guards everything below
    // An entry also becomes null again once write_pgn has passed it; pgn_written tells the two
    // cases apart.
    std::vector<std::unique_ptr<game_record_t>> records;  // by game index, null until played
    size_t pgn_written = 0;                               // games written to the PGN so far
    match_totals_t totals;
    std::vector<int> pair_half_points, pair_games;  // the sequential test's pairs
};

// Writes the games finished in order so far to the PGN and lets their records go; with
// `all`, at the end of a stopped match, also those after a game that never started.
void write_pgn(match_shared_t* shared, bool all) {
    // Stops at the first gap to keep game order: if games 1 and 3 are done, only 1 is written, and
    // 3 follows when game 2 is reported. The caller holds the lock, or has joined the workers.
    for (; shared->pgn_written < shared->records.size(); shared->pgn_written++) {
        std::unique_ptr<game_record_t>& record = shared->records[shared->pgn_written];
        if (!record) {
            if (all) continue;
            return;
        }
        // Without a PGN file the loop still runs, so that finished records are released.
        if (shared->pgn != nullptr) {
            std::string text = pgn_game(*record, *shared->config, shared->date);
            fputs(text.c_str(), shared->pgn);
            fflush(shared->pgn);
        }
        record.reset();  // written: no longer needed
    }
}

// Reports a finished game: its line at once, the PGN of every game finished in order so far.
void report(match_shared_t* shared, int index, const game_record_t& record) {
    // Held to the end of the function, so the lines of one game stay together and the totals match
    // the lines printed from them.
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->records[size_t(index)].reset(new game_record_t(record));
    match_tally(&shared->totals, record);
    fprintf(shared->out, "%s\n", match_game_line(record).c_str());
    const sprt_config_t& sprt = shared->config->sprt;
    const int every = shared->config->progress;
    const bool finished = record.result != ResultUnfinished;
    // every > 0 guards the modulo. An unfinished game leaves the games count unchanged, so without
    // the finished test it could repeat a progress line.
    const bool progress = finished && every > 0 && shared->totals.games % every == 0;
    if (progress) fprintf(shared->out, "%s\n", match_progress_line(*shared->config, shared->totals).c_str());
    if (sprt.on && finished) {
        const bool decided =
            match_sprt_add(sprt, &shared->totals, index, record, &shared->pair_half_points, &shared->pair_games);
        // Workers read this flag only before taking a new game; games already under way play on
        // and are still reported.
        if (decided) shared->stop = true;
        if (decided || progress) {
            fprintf(shared->out, "%s\n", sprt_line(sprt, shared->totals.sprt, shared->totals.games).c_str());
        }
    }
    fflush(shared->out);
    if (shared->positions != nullptr) positions_write(shared->positions, record);
    write_pgn(shared, false);
}

// A worker plays games until none is left, the sequential test decides or a stop signal
// comes.
void worker(match_shared_t* shared) {
    int total = shared->config->games;
    while (!shared->stop && process_stop_signal() == 0) {
        // Each index goes to exactly one worker. The signal is tested again after the claim; an
        // index given up here leaves a null record, which the final write_pgn skips.
        int index = shared->next.fetch_add(1);
        if (index >= total || process_stop_signal() != 0) return;
        const int count = int(shared->openings->size());
        int place = 0, white_engine = 0;
        match_schedule(index, count, &place, &white_engine);
        // The start is reduced first, which keeps the sum below twice count. With 10 openings,
        // start 13 and place 8, this is (8 + 3) % 10 = place 1 of the order.
        const int opening = shared->order[size_t((place + shared->config->openings_start % count) % count)];
        game_record_t record =
            game_play(*shared->config, (*shared->openings)[size_t(opening)], index + 1, white_engine);
        report(shared, index, record);
    }
}

}  // namespace

match_totals_t match_run(const referee_config_t& config, const std::vector<opening_t>& openings, FILE* out, FILE* pgn,
                         FILE* positions) {
    match_shared_t shared;
    shared.config = &config;
    shared.openings = &openings;
    shared.out = out;
    shared.pgn = pgn;
    shared.positions = positions;
    shared.date = pgn_date_today();
    shared.order = openings_order(int(openings.size()), config.openings_random, config.seed);
    // Sized before any thread starts, so report can index it directly and the vector never moves
    // its entries.
    shared.records.resize(size_t(config.games));
    int threads = config.concurrency < config.games ? config.concurrency : config.games;
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread is a worker too: a concurrency of 4 creates three
    // threads. There are never more workers than games.
    for (int i = 1; i < threads; i++) workers.emplace_back(worker, &shared);
    worker(&shared);
    // The workers hold a pointer to the local shared, so they must end before it goes away; the
    // write_pgn call and the read of the totals below also rely on this, as they take no lock.
    for (std::thread& thread : workers) thread.join();
    write_pgn(&shared, true);
    shared.totals.stop_signal = process_stop_signal();
    return shared.totals;
}

void match_print_summary(const referee_config_t& config, const match_totals_t& totals, FILE* out) {
    elo_estimate_t estimate = elo_estimate(totals.wins, totals.draws, totals.losses);
    const std::string& name1 = config.engines[0].name;
    fprintf(out, "summary: %d games, %s vs %s\n", totals.games, name1.c_str(), config.engines[1].name.c_str());
    fprintf(out, "%s: %d wins, %d draws, %d losses, score %.1f%%\n", name1.c_str(), totals.wins, totals.draws,
            totals.losses, 100.0 * estimate.score);
    fprintf(out, "elo difference of %s: %s (95%%)\n", name1.c_str(), elo_text(estimate).c_str());
    for (int engine = 0; engine < 2; engine++) {
        fprintf(out, "faults of %s: %s\n", config.engines[engine].name.c_str(),
                match_faults_text(totals, engine).c_str());
    }
    if (config.sprt.on) {
        fprintf(out, "%s\n", sprt_line(config.sprt, totals.sprt, totals.games).c_str());
        if (totals.sprt.decision != SprtContinue) {
            // Can be lower than the games in the summary, because games under way at the decision
            // are still played out and tallied.
            fprintf(out, "sprt decided after %d games\n", totals.sprt.decided_at_games);
        }
    }
    if (totals.stop_signal != 0) {
        fprintf(out, "stopped by %s: %d unfinished game%s not counted\n", process_signal_name(totals.stop_signal),
                totals.unfinished, totals.unfinished == 1 ? "" : "s");
    }
}
