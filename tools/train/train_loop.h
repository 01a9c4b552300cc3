// The training run: the data split, the epochs of Adam over shuffled batches on the
// worker threads, the loss of a set, and the checkpoints a run resumes from.
//
// Determinism: the same records, flags and thread count give the same weights bit for
// bit, and a run resumed from the checkpoint of epoch E gives the same weights as the
// uninterrupted run (the order of an epoch is drawn from the identity with the
// checkpointed random state, so it does not hang on the epochs before). Another thread
// count splits the batch otherwise and changes the float sums' rounding.
//
// Each batch: every thread takes a slice of the batch's positions and adds their loss
// gradient into a buffer of its own (sparse in the first layer); then every thread takes
// a slice of the parameters, sums the buffers there (clearing them), and makes the Adam
// step and the clipping of train_model.h on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "train_kernel.h"
#include "train_model.h"
#include "train_random.h"
#include "train_record.h"

struct train_options_t {
    int hidden = 256;
    int epochs = 30;
    int batch = 16384;
    int threads = 1;
    uint64_t seed = 1;
    train_loss_settings_t loss;
    double lr = 0.001;
    std::string schedule = "exp";  // exp: lr * gamma^(epoch - 1); step: lr * gamma^((epoch - 1) / step);
                                   // cosine: from lr down to lr_final over the epochs
    double gamma = 0.92;
    int step = 10;
    double lr_final = 0.00001;
    double beta1 = 0.9;
    double beta2 = 0.999;
    double epsilon = 1e-8;
    std::string dir;  // checkpoints and each epoch's network: DIR/epoch-NNN.ckpt, .nnue ("": none)
    std::string out;  // the final network ("": none)
    FILE* log = nullptr;
};

// The learning rate of an epoch (1-based).
double train_learning_rate(const train_options_t& options, int epoch);

// Where a run stands: the model, Adam's moments and step count, the epochs done, the
// random state that draws the next epoch's order, and the set it trains on.
struct train_state_t {
    train_model_t model;
    std::vector<float> m;
    std::vector<float> v;
    uint64_t step = 0;
    int epoch = 0;
    train_random_t random{0};
    uint64_t seed = 0;
    uint64_t train_count = 0;
    uint64_t validation_count = 0;
};

// A fresh state: the model initialised from the seed, zero moments.
void train_state_init(train_state_t* state, int hidden, uint64_t seed, uint64_t train_count, uint64_t validation_count);

// Shuffles the records in place (seeded) and returns how many come first for training;
// the rest, validation_share of them (at least one when there are two or more records
// and the share is above 0), is the validation set.
size_t train_split(std::vector<train_record_t>* records, double validation_share, uint64_t seed);

struct train_epoch_report_t {
    int epoch;
    double train_loss;
    double validation_loss;  // -1 with no validation set
    double positions_per_second;
    double lr;
    double elapsed;  // seconds since the run started
};

// Runs the epochs after state->epoch up to options.epochs on records[0, train_count)
// with records[train_count, end) as the validation set, writing the checkpoints and
// networks. False with a message on a file error or a mismatch between the state and
// the records.
bool train_run(const train_options_t& options, const std::vector<train_record_t>& records, train_state_t* state,
               std::vector<train_epoch_report_t>* reports, std::string* error);

// Mean loss of the float model over records (threads workers).
double train_model_loss(const train_model_t& model, const train_record_t* records, size_t count,
                        const train_loss_settings_t& settings, int threads);
// Mean loss of the quantised network's integer scores over records.
double train_net_loss(const net_quantised_t& net, const train_record_t* records, size_t count,
                      const train_loss_settings_t& settings, int threads);

// Checkpoint files (magic "VARNCKP1", CRC-32 of the rest at the end); false with the
// reason.
bool train_checkpoint_write(const train_state_t& state, const std::string& path, std::string* error);
bool train_checkpoint_read(const std::string& path, train_state_t* state, std::string* error);
