// The inner loops of training: a position's forward pass, loss and gradient through the
// float model (train_model.h), sparse in the first layer (only the rows of the ~30 men
// of each side's view are read and written), vectorised over the hidden units.
//
// Two builds of the same loops are compiled, one for AVX2 with FMA and one for plain
// x86-64; train_kernel_init picks the AVX2 one when the processor has it, so the binary
// runs on any x86-64 (no -march=native). The two may differ in the last bits of a float
// (FMA rounds once); each alone is deterministic.
//
// Loss of a position: (sigmoid(y * NetScale / scale) - target)^2, target = lambda *
// result + (1 - lambda) * sigmoid(score / scale), score and result from the side to
// move's point of view.
#pragma once

#include <cstddef>
#include <cstdint>

#include "train_record.h"

// A position ready for the loops: the inputs of the side to move's view and of
// the other one (the same men, in the same order), and its target.
struct train_sample_t {
    uint16_t us[NetMaxMen];
    uint16_t them[NetMaxMen];
    int count;
    float target;
};

struct train_loss_settings_t {
    double lambda = 0.4;
    double scale = 400.0;
};

// False for a record that is not a position.
bool train_sample_from_record(const train_record_t& record, const train_loss_settings_t& settings,
                              train_sample_t* sample);

// Picks the AVX2 loops when the processor has AVX2 and FMA (once; later calls are free).
// Returns the name of the loops chosen ("avx2" or "generic"); force_generic makes the
// plain ones the choice (for the comparison of the two).
const char* train_kernel_init(bool force_generic = false);

// Adds to grad (all parameters, layout of train_model.h) the gradient of
// weight * (sum of the samples' losses), and returns the sum of the losses. scratch holds
// 4 * hidden floats.
double train_kernel_gradient(const float* params, int hidden, const train_sample_t* samples, size_t count, float scale,
                             float weight, float* grad, float* scratch);

// The sum of the samples' losses (forward pass only); scratch as above.
double train_kernel_loss(const float* params, int hidden, const train_sample_t* samples, size_t count, float scale,
                         float* scratch);
