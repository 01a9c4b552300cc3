// The trainer's networks in the engine: a file varn-train writes loads through "EvalFile"
// and the engine scores real positions exactly as the trainer's integer forward pass
// does, on the AVX2 path and the portable one, through a fresh accumulator and through
// the search's lazy ones; and the engine's built-in network file reads in the trainer
// and writes back byte for byte.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/network.h"
#include "eval/network_acc.h"
#include "eval/network_kernel.h"
#include "network_file.h"
#include "support/eval_setup.h"
#include "support/network_files.h"
#include "support/train_fixture.h"
#include "system/option.h"
#include "train_loop.h"
#include "train_model.h"
#include "train_record.h"

namespace {

class TrainEngine : public testing::Test {
protected:
    void SetUp() override { eval_setup(); }
    void TearDown() override {
        network_kernel_init();
        option_set("EvalFile", "");
        network_load_option();
    }

    static void load(const std::string& path) {
        option_set("EvalFile", path.c_str());
        network_load_option();
        eval_parameter();
    }

    // Every real position scored by the engine's network in use and by the trainer's
    // integer pass over `net`, on both of the engine's paths; returns how many scores
    // were compared.
    static int expect_same_scores(const net_quantised_t& net) {
        const std::vector<train_record_t> records = train_fixture_all_real_positions();
        const int hidden = ::Network->hidden;
        EXPECT_EQ(hidden, net.hidden);
        std::vector<sint16> acc(2 * size_t(hidden));
        int compared = 0, nonzero = 0;
        for (const bool avx2 : {true, false}) {
            if (!network_kernel_select(avx2)) continue;  // no AVX2 here: the portable path alone
            network_acc_resize(hidden);
            for (const train_record_t& record : records) {
                net_man_t men[NetMaxMen];
                const int count = train_record_men(record, men);
                const int stm = record.bytes[27];
                const int expected = net_evaluate(net, men, count, stm);
                board_t board;
                eval_load(&board, train_record_fen(record));
                network_acc_refresh(&board, acc.data());
                const int fresh =
                    network_kernel_output(::Network, &acc[size_t(stm * hidden)], &acc[size_t((1 - stm) * hidden)]);
                EXPECT_EQ(fresh, expected) << (avx2 ? "avx2 " : "portable ") << train_record_fen(record);
                EXPECT_EQ(network_evaluate(&board, 0), expected) << train_record_fen(record);
                if (fresh != expected) return compared;  // one position's message is enough
                compared++;
                nonzero += expected != 0;
            }
        }
        EXPECT_GT(nonzero, compared / 2);
        return compared;
    }
};

TEST_F(TrainEngine, ATrainedNetworkScoresInTheEngineAsInTheTrainer) {
    // A short run on the generator's sample, so that the weights are a trained net's.
    std::vector<train_record_t> records = train_fixture_generated_positions();
    const size_t train_count = train_split(&records, 0.1, 3);
    train_options_t options;
    options.hidden = 64;
    options.epochs = 3;
    options.batch = 128;
    options.threads = 1;
    options.lr = 0.003;
    train_state_t state;
    train_state_init(&state, options.hidden, options.seed, train_count, records.size() - train_count);
    std::string error;
    ASSERT_TRUE(train_run(options, records, &state, nullptr, &error)) << error;
    net_quantised_t net;
    train_model_quantise(state.model, &net);

    const std::string dir = train_fixture_directory("engine");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/trained.nnue";
    ASSERT_TRUE(net_write_file(net, path, &error)) << error;
    load(path);
    EXPECT_GT(expect_same_scores(net), 1000);
    remove(path.c_str());
    rmdir(dir.c_str());
}

TEST_F(TrainEngine, ARandomNetworkOfEachSizeScoresInTheEngineAsInTheTrainer) {
    const std::string dir = train_fixture_directory("engine_random");
    ASSERT_FALSE(dir.empty());
    for (const int hidden : {32, 256, 512}) {
        const net_quantised_t net = train_fixture_random_net(hidden, uint64_t(hidden) * 7);
        const std::string path = dir + "/random" + std::to_string(hidden) + ".nnue";
        std::string error;
        ASSERT_TRUE(net_write_file(net, path, &error)) << error;
        load(path);
        EXPECT_GT(expect_same_scores(net), 1000) << hidden;
        remove(path.c_str());
    }
    rmdir(dir.c_str());
}

TEST_F(TrainEngine, TheBuiltInNetworkReadsInTheTrainerAndWritesBackTheSame) {
    net_quantised_t net;
    std::string error;
    ASSERT_TRUE(net_read_file(network_default_path(), &net, &error)) << error;
    std::vector<uint8_t> bytes;
    net_to_bytes(net, &bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), network_read_bytes(network_default_path()));
    load("");
    EXPECT_GT(expect_same_scores(net), 1000);
}

}  // namespace
