// The network evaluation on several threads at once: each thread's accumulators follow
// its own games and agree with fresh sums (under ThreadSanitizer: they share nothing they
// write), and the engine searches with the network on four threads.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "eval/network.h"
#include "eval/network_acc.h"
#include "moves/list.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "support/engine_process.h"
#include "support/eval_setup.h"
#include "support/network_files.h"
#include "system/option.h"

namespace {

// Random games on one thread's board; the number of plies whose lazy accumulator differed
// from the fresh sums.
int walk_games(int thread, int games) {
    std::mt19937 random(uint32(100 + thread));
    board_t* board = new board_t;
    std::vector<sint16> fresh(2 * size_t(Network->hidden));
    int mismatches = 0;
    for (int game = 0; game < games; game++) {
        board_from_fen(board, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        std::vector<undo_t> undos(80);
        std::vector<int> moves;
        for (int ply = 0; ply < 80; ply++) {
            list_t list;
            gen_legal_moves(&list, board);
            if (list.count == 0) break;
            const int move = list.moves[random() % uint32(list.count)];
            move_do(board, move, &undos[size_t(ply)]);
            moves.push_back(move);
            if (random() % 2 == 0) continue;  // left for the lazy update to replay
            const sint16* acc = network_acc_current(board, thread);
            network_acc_refresh(board, fresh.data());
            if (memcmp(acc, fresh.data(), fresh.size() * sizeof(sint16)) != 0) mismatches++;
        }
        for (int ply = int(moves.size()) - 1; ply >= 0; ply--)
            move_undo(board, moves[size_t(ply)], &undos[size_t(ply)]);
    }
    delete board;
    return mismatches;
}

TEST(ThreadsNetwork, EachThreadOwnsItsAccumulators) {
    eval_setup();
    eval_set_option("Varn Network Evaluation", "true");
#ifdef VARN_SANITIZED
    const int games = 4;
#else
    const int games = 40;
#endif
    const int threads = 4;
    std::vector<int> mismatches(threads, -1);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([t, games, &mismatches]() { mismatches[size_t(t)] = walk_games(t, games); });
    }
    for (std::thread& worker : workers) worker.join();
    for (int t = 0; t < threads; t++) EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
    eval_set_option("Varn Network Evaluation", "false");
}

// The engine's own threads: a search with the network on four threads, then a file
// network, each ending with a best move.
TEST(ThreadsNetwork, EngineSearchesWithTheNetworkOnFourThreads) {
    engine_process_t engine;
    ASSERT_TRUE(engine_start(&engine));
    for (const std::string& line :
         {std::string("setoption name OwnBook value false"), std::string("setoption name Number of Threads value 4"),
          std::string("setoption name Varn Network Evaluation value true"),
          std::string("position startpos moves e2e4 c7c5 g1f3"), std::string("go depth 8")}) {
        ASSERT_TRUE(process_send(&engine, line));
    }
    std::vector<std::string> lines;
    std::string line;
    bool best = false;
    while (!best && process_read_line(&engine, &line, 120.0)) best = line.rfind("bestmove ", 0) == 0;
    EXPECT_TRUE(best);
    ASSERT_TRUE(process_send(&engine, "setoption name EvalFile value " + network_small_path()));
    ASSERT_TRUE(process_send(&engine, "go depth 7"));
    best = false;
    while (!best && process_read_line(&engine, &line, 120.0)) best = line.rfind("bestmove ", 0) == 0;
    EXPECT_TRUE(best);
    ASSERT_TRUE(process_send(&engine, "quit"));
    EXPECT_EQ(process_wait(&engine, 30.0), 0);
    process_stop(&engine);
}

}  // namespace
