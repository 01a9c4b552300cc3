// The float model the trainer fits, and its mapping to the quantised network.
//
//   acc = b1 + sum of the rows W1[f] of the active inputs   (one accumulator a side's view)
//   a = clamp(acc, 0, 1)^2
//   y = sum a_us * w2[0 .. H) + sum a_them * w2[H .. 2H) + b2
//   score in centipawns = y * NetScale, for the side to move
//
// Quantised as W1q = round(W1 * QA), b1q = round(b1 * QA), w2q = round(w2 * QB),
// b2q = round(b2 * QA * QB). All parameters live in one float array so that the
// optimiser, the clipping and the reduction of the threads' gradients are single loops:
// W1 [768][H] (feature-major, like the file), then b1 [H], w2 [2H], b2.
//
// Invariant kept by train_model_clip after every step: W1, b1 and w2 within +-1.98, so
// that the quantised net always passes the int16 checks (1.98 * 255 = 505, and
// 32 * 505 + 505 < 32767; 1.98 * 64 = 126.7 rounds to 127).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network_file.h"

constexpr float TrainWeightLimit = 1.98f;

struct train_model_t {
    int hidden = 0;
    std::vector<float> params;
};

// Offsets into params.
inline size_t train_offset_b1(int hidden) { return size_t(NetInputs) * size_t(hidden); }
inline size_t train_offset_w2(int hidden) { return train_offset_b1(hidden) + size_t(hidden); }
inline size_t train_offset_b2(int hidden) { return train_offset_w2(hidden) + 2 * size_t(hidden); }
inline size_t train_param_count(int hidden) { return train_offset_b2(hidden) + 1; }

// A model of H hidden units with seeded random weights: W1 normal with standard
// deviation 1 / sqrt(32) (an accumulator of ~30 men then starts near unit spread), b1
// 0.1, w2 uniform within +-1 / sqrt(2H), b2 0.
void train_model_init(train_model_t* model, int hidden, uint64_t seed);

// Holds W1, b1 and w2 of params[begin, end) within +-TrainWeightLimit.
void train_model_clip(float* params, int hidden, size_t begin, size_t end);

// The float model's score (centipawns, side to move) of a position.
double train_model_evaluate(const train_model_t& model, const net_man_t* men, int count, int side_to_move);

// The quantised network of a model (rounding to nearest, b2q saturated to int32), and
// the float model a network stands for (its weights divided back, a SCALE other than
// NetScale folded into the output layer).
void train_model_quantise(const train_model_t& model, net_quantised_t* net);
void train_model_from_net(const net_quantised_t& net, train_model_t* model);
