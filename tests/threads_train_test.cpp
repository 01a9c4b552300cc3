// The trainer's runs on worker threads (also under the thread sanitizer): a fit on
// positions whose answer is known reaches it, a run resumed from a checkpoint ends with
// the network of the uninterrupted run, the quantised network of a trained model scores
// real positions as its float model does, and the program itself trains (on the data
// generator's sample among others), evaluates and validates through its command line.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "network_file.h"
#include "support/train_fixture.h"
#include "train_loop.h"
#include "train_model.h"
#include "train_record.h"

namespace {

// A small run: H 32, batches of 256 on two threads.
train_options_t small_options(int epochs) {
    train_options_t options;
    options.hidden = 32;
    options.epochs = epochs;
    options.batch = 256;
    options.threads = 2;
    options.seed = 5;
    options.lr = 0.004;
    options.gamma = 0.9;
    return options;
}

// Synthetic positions scored by material (train_synthetic_records), split.
struct material_set_t {
    std::vector<train_record_t> records;
    size_t train_count;
};

material_set_t material_set(uint64_t count) {
    material_set_t set;
    train_synthetic_records(count, 21, 4, 14, &set.records);
    set.train_count = train_split(&set.records, 0.1, 5);
    return set;
}

double target_variance(const train_record_t* records, size_t count, const train_loss_settings_t& settings) {
    double sum = 0.0, square = 0.0;
    for (size_t i = 0; i < count; i++) {
        train_sample_t sample;
        EXPECT_TRUE(train_sample_from_record(records[i], settings, &sample));
        sum += sample.target;
        square += double(sample.target) * sample.target;
    }
    const double mean = sum / double(count);
    return square / double(count) - mean * mean;
}

TEST(TrainRun, AFitOnMaterialReachesTheKnownAnswer) {
    train_kernel_init();
    material_set_t set = material_set(30000);
    train_options_t options = small_options(20);
    options.loss.lambda = 0.0;  // the target is sigmoid(material / 400) alone
    train_state_t state;
    train_state_init(&state, options.hidden, options.seed, set.train_count, set.records.size() - set.train_count);
    const train_record_t* validation = set.records.data() + set.train_count;
    const size_t validation_count = set.records.size() - set.train_count;
    const double before = train_model_loss(state.model, validation, validation_count, options.loss, 2);
    std::vector<train_epoch_report_t> reports;
    std::string error;
    ASSERT_TRUE(train_run(options, set.records, &state, &reports, &error)) << error;
    ASSERT_EQ(reports.size(), 20u);
    const double variance = target_variance(validation, validation_count, options.loss);
    const double after = reports.back().validation_loss;
    EXPECT_LT(reports.back().train_loss, reports.front().train_loss);
    EXPECT_LT(after, before / 10) << before;
    // A constant guess would leave the variance; the fit explains almost all of it.
    EXPECT_LT(after, 0.02 * variance) << variance;
    // And the scores are the material's: within a pawn on average (about 67 centipawns)
    // where it is not lopsided.
    double error_cp = 0.0;
    int counted = 0;
    for (size_t i = 0; i < validation_count; i++) {
        const int score = train_record_score_stm(validation[i]);
        if (std::abs(score) > 800) continue;
        net_man_t men[NetMaxMen];
        const int count = train_record_men(validation[i], men);
        error_cp += std::fabs(train_model_evaluate(state.model, men, count, validation[i].bytes[27]) - score);
        counted++;
    }
    ASSERT_GT(counted, 100);
    EXPECT_LT(error_cp / counted, 100.0);
}

TEST(TrainRun, AResumedRunEndsWithTheNetworkOfTheUninterruptedOne) {
    train_kernel_init();
    material_set_t set = material_set(3000);
    const std::string whole = train_fixture_directory("whole"), parts = train_fixture_directory("parts");
    ASSERT_FALSE(whole.empty() || parts.empty());
    std::string error;
    train_options_t options = small_options(4);
    options.dir = whole;
    train_state_t state;
    train_state_init(&state, options.hidden, options.seed, set.train_count, set.records.size() - set.train_count);
    std::vector<train_epoch_report_t> straight;
    ASSERT_TRUE(train_run(options, set.records, &state, &straight, &error)) << error;

    options.dir = parts;
    options.epochs = 2;
    train_state_init(&state, options.hidden, options.seed, set.train_count, set.records.size() - set.train_count);
    ASSERT_TRUE(train_run(options, set.records, &state, nullptr, &error)) << error;
    train_state_t resumed;
    ASSERT_TRUE(train_checkpoint_read(parts + "/epoch-002.ckpt", &resumed, &error)) << error;
    EXPECT_EQ(resumed.epoch, 2);
    options.epochs = 4;
    std::vector<train_epoch_report_t> rest;
    ASSERT_TRUE(train_run(options, set.records, &resumed, &rest, &error)) << error;
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[1].train_loss, straight[3].train_loss);
    EXPECT_EQ(rest[1].validation_loss, straight[3].validation_loss);
    for (const char* name : {"/epoch-003.nnue", "/epoch-004.nnue", "/epoch-004.ckpt"}) {
        const std::string a = train_fixture_file_bytes(whole + name), b = train_fixture_file_bytes(parts + name);
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name;
    }
    // A damaged checkpoint is refused, not resumed from.
    std::string bytes = train_fixture_file_bytes(parts + "/epoch-004.ckpt");
    bytes[bytes.size() / 2] ^= 1;
    FILE* out = fopen((parts + "/damaged.ckpt").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    train_state_t damaged;
    EXPECT_FALSE(train_checkpoint_read(parts + "/damaged.ckpt", &damaged, &error));
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;
    // A state for another set is refused by the run.
    std::vector<train_record_t> fewer(set.records.begin(), set.records.end() - 1);
    EXPECT_FALSE(train_run(options, fewer, &resumed, nullptr, &error));
    for (const std::string& dir : {whole, parts}) {
        EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
}

TEST(TrainRun, TheQuantisedNetworkScoresRealPositionsAsTheTrainedModel) {
    train_kernel_init();
    material_set_t set = material_set(8000);
    train_options_t options = small_options(8);
    train_state_t state;
    train_state_init(&state, options.hidden, options.seed, set.train_count, set.records.size() - set.train_count);
    std::string error;
    ASSERT_TRUE(train_run(options, set.records, &state, nullptr, &error)) << error;
    net_quantised_t net;
    train_model_quantise(state.model, &net);
    std::string reason;
    ASSERT_TRUE(net_check(net, &reason)) << reason;
    const std::vector<train_record_t> real = train_fixture_all_real_positions();
    double total = 0.0, largest = 0.0, spread = 0.0;
    for (const train_record_t& record : real) {
        net_man_t men[NetMaxMen];
        const int count = train_record_men(record, men);
        const int stm = record.bytes[27];
        const double model = train_model_evaluate(state.model, men, count, stm);
        const double difference = std::fabs(net_evaluate(net, men, count, stm) - model);
        total += difference;
        largest = std::max(largest, difference);
        spread += std::fabs(model);
    }
    const double n = double(real.size());
    // The rounding of the weights to 1/255 and 1/64 moves a score by some centipawns
    // (about 5 on average here, 23 at most); a wrong input or a wrong scale moves it by
    // hundreds.
    EXPECT_LT(total / n, 12.0);
    EXPECT_LT(total / n, 0.04 * spread / n);
    EXPECT_LT(largest, 60.0);
    EXPECT_GT(spread / n, 100.0);  // the scores themselves are not all near 0
}

// Runs a command, returning its standard output (and its exit status in *status).
std::string run(const std::string& command, int* status) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    *status = pclose(pipe);
    return output;
}

TEST(TrainRun, TheProgramTrainsEvaluatesAndValidates) {
    const std::string dir = train_fixture_directory("program");
    ASSERT_FALSE(dir.empty());
    // Two files: synthetic positions the program writes, and the generator's sample.
    const std::string binary = VARN_TRAIN_BINARY, data = dir + "/set.bin", net = dir + "/net.nnue";
    const std::string sample = train_fixture_sample_path();
    int status = -1;
    run(binary + " --synthetic 4000 " + data + " --seed 3", &status);
    ASSERT_EQ(status, 0);
    const std::string log = run(binary + " --hidden 32 --epochs 2 --batch 512 --threads 2 --dir " + dir +
                                    "/run --out " + net + " " + data + " " + sample + " 2>&1",
                                &status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("epoch   2/2  train loss"), std::string::npos) << log;
    net_quantised_t read;
    std::string error;
    ASSERT_TRUE(net_read_file(net, &read, &error)) << error;
    EXPECT_EQ(train_fixture_file_bytes(net), train_fixture_file_bytes(dir + "/run/epoch-002.nnue"));

    // --eval on the sample: the integer column is the network's score of the record, the
    // float one the float model's of the same weights (within the integer pass's truncation).
    const std::string eval = run(binary + " --eval " + net + " " + sample + " --count 20", &status);
    ASSERT_EQ(status, 0);
    std::vector<train_record_t> records;
    train_filter_t everything;
    everything.max_score = 1 << 30;
    train_load_stats_t stats;
    ASSERT_TRUE(train_load_records({sample}, everything, &records, &stats, &error)) << error;
    train_model_t model;
    train_model_from_net(read, &model);
    std::istringstream lines(eval);
    std::string line;
    size_t rows = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        size_t index;
        int score, integer;
        double result, real;
        fields >> index >> score >> result >> integer >> real;
        ASSERT_LT(index, records.size());
        net_man_t men[NetMaxMen];
        const int count = train_record_men(records[index], men);
        EXPECT_EQ(integer, net_evaluate(read, men, count, records[index].bytes[27])) << line;
        EXPECT_EQ(score, train_record_score_stm(records[index])) << line;
        EXPECT_LT(std::fabs(real - integer), 1.05) << line;
        rows++;
    }
    EXPECT_EQ(rows, 20u);

    // --validate: the loss of the integer scores over the kept positions of both files.
    const std::string validate =
        run(binary + " --validate " + net + " " + data + " " + sample + " --threads 2 2>/dev/null", &status);
    ASSERT_EQ(status, 0);
    std::vector<train_record_t> kept;
    ASSERT_TRUE(train_load_records({data, sample}, train_filter_t(), &kept, &stats, &error)) << error;
    const double expected = train_net_loss(read, kept.data(), kept.size(), train_loss_settings_t(), 1);
    const size_t at = validate.find("loss ");
    ASSERT_NE(at, std::string::npos) << validate;
    EXPECT_NEAR(atof(validate.c_str() + at + 5), expected, 1e-6) << validate;
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
