// Several threads evaluating at once, each with its own board and its own caches,
// agree with one thread evaluating alone (and, under ThreadSanitizer, share nothing
// they write).

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board/value.h"
#include "eval/eval.h"
#include "eval/eval_cache.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/recog.h"
#include "support/eval_setup.h"
#include "support/suite.h"
#include "system/thread_count.h"

namespace {

TEST(ThreadsEval, EachThreadOwnsItsCaches) {
    eval_reset_options();
    const std::vector<std::string> fens = suite_fens();
    ASSERT_GT(fens.size(), 100u);

    // Reference values on thread 0 alone.
    std::vector<int> expected;
    std::vector<bool> expected_draw;
    {
        static board_t board;
        for (const std::string& fen : fens) {
            eval_load(&board, fen);
            expected.push_back(eval(&board, -ValueCheckmate, ValueCheckmate, 0));
            expected_draw.push_back(recog_draw(&board, 0));
        }
    }

    const int threads = 4;
    eval_cache_free_all();  // the reference pass filled thread 0's caches
    NumberThreads = threads;
    eval_cache_alloc_all();

    // Boards are set up on this thread (FEN loading is not the subject here).
    std::vector<board_t>* boards = new std::vector<board_t>(fens.size());
    for (size_t i = 0; i < fens.size(); i++) eval_load(&(*boards)[i], fens[i]);

#ifdef VARN_SANITIZED
    const int rounds = 3;
#else
    const int rounds = 20;
#endif
    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([t, rounds, boards, &expected, &expected_draw, &mismatches]() {
            // Each thread works on its own copies, in its own order.
            std::vector<board_t>* mine = new std::vector<board_t>(*boards);
            for (int round = 0; round < rounds; round++) {
                for (size_t k = 0; k < mine->size(); k++) {
                    const size_t i = (k * (t + 1) + size_t(round)) % mine->size();
                    board_t* board = &(*mine)[i];
                    if (eval(board, -ValueCheckmate, ValueCheckmate, t) != expected[i]) mismatches[t]++;
                    if (recog_draw(board, t) != expected_draw[i]) mismatches[t]++;
                }
            }
            delete mine;
        });
    }
    for (std::thread& worker : workers) worker.join();
    delete boards;
    for (int t = 0; t < threads; t++) EXPECT_EQ(mismatches[t], 0) << "thread " << t;

    for (int t = 0; t < threads; t++) {
        uint64 probes, hits;
        pawn_stats(t, &probes, &hits);
        // Every evaluation the thread's own cache of evaluations could not answer probed the
        // thread's pawn cache: each position at least once, at most once per evaluation.
        EXPECT_GE(probes, uint64(std::set<std::string>(fens.begin(), fens.end()).size())) << "thread " << t;
        EXPECT_LE(probes, uint64(rounds) * fens.size()) << "thread " << t;
    }

    eval_cache_free_all();
    NumberThreads = 1;
    eval_cache_alloc_all();
}

}  // namespace
