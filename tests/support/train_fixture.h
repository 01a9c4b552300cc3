// Shared pieces of the trainer's tests (train_network_test, threads_train_test): the
// real game positions of tests/data/tune/positions.txt as packed records and the data
// generator's sample tests/data/datagen/sample.bin, a network of seeded random weights of
// a trained net's size, and a scratch directory. Header only: the programs that include
// it link the trainer's library (tools/train/).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "network_file.h"
#include "train_random.h"
#include "train_record.h"

inline std::string train_fixture_sample_path() { return std::string(VARN_TEST_DATA) + "/datagen/sample.bin"; }

// The positions of the tuner's sample (real games, "FEN | RESULT" lines), each a record
// with the given White-view score (the sample has none) and its game's result.
inline std::vector<train_record_t> train_fixture_real_positions(int score_white = 0) {
    std::ifstream in(std::string(VARN_TEST_DATA) + "/tune/positions.txt");
    std::vector<train_record_t> records;
    std::string line;
    while (std::getline(in, line)) {
        const size_t bar = line.find(" | ");
        if (bar == std::string::npos) continue;
        const double result = atof(line.c_str() + bar + 3);
        train_record_t record;
        if (train_record_from_fen(line.substr(0, bar), score_white, int(result * 2 + 0.5), &record)) {
            records.push_back(record);
        }
    }
    return records;
}

// The data generator's sample of self-play positions (tests/data/datagen/sample.bin),
// every record of it, with the search's scores and the games' results.
inline std::vector<train_record_t> train_fixture_generated_positions() {
    std::vector<train_record_t> records;
    train_filter_t everything;
    everything.max_score = 1 << 30;
    train_load_stats_t stats;
    std::string error;
    EXPECT_TRUE(train_load_records({train_fixture_sample_path()}, everything, &records, &stats, &error)) << error;
    EXPECT_EQ(stats.bad, 0u);
    return records;
}

// Both sets of real positions: the tuner's (scores 0) and the generator's.
inline std::vector<train_record_t> train_fixture_all_real_positions() {
    std::vector<train_record_t> records = train_fixture_real_positions();
    const std::vector<train_record_t> generated = train_fixture_generated_positions();
    records.insert(records.end(), generated.begin(), generated.end());
    return records;
}

// A network whose weights are seeded random numbers of the sizes a trained net has
// (first layer within +-60 of 255, biases 0 to 120, output weights within +-40 of 64):
// the accumulators land on both sides of 0 and QA, so the clamps matter.
inline net_quantised_t train_fixture_random_net(int hidden, uint64_t seed) {
    train_random_t random = train_random_seeded(seed);
    net_quantised_t net;
    net.hidden = hidden;
    net.w1.resize(size_t(NetInputs) * size_t(hidden));
    net.b1.resize(size_t(hidden));
    net.w2.resize(2 * size_t(hidden));
    for (int16_t& w : net.w1) w = int16_t(int(train_random_below(&random, 121)) - 60);
    for (int16_t& b : net.b1) b = int16_t(train_random_below(&random, 121));
    for (int16_t& w : net.w2) w = int16_t(int(train_random_below(&random, 81)) - 40);
    net.b2 = int32_t(train_random_below(&random, 200001)) - 100000;
    return net;
}

// A fresh directory under the test's temporary folder.
inline std::string train_fixture_directory(const char* name) {
    std::string path = testing::TempDir() + "varn_train_" + name + "_" + std::to_string(getpid()) + "_XXXXXX";
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return "";
    return std::string(buffer.data());
}

// A file's bytes ("" when it cannot be read).
inline std::string train_fixture_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
