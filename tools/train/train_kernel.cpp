// The training loops, compiled twice (AVX2 + FMA, and plain x86-64) from one body.
//
// Every loop over the hidden units runs in blocks of 16 with 16 separate partial sums
// where it sums, so that the compiler vectorises it without reordering a float sum on
// its own (which -O3 without -ffast-math would not do); H is a multiple of 32.

#include "train_kernel.h"

#include <algorithm>
#include <cmath>

#include "train_model.h"

namespace {

constexpr int Block = 16;

#define TRAIN_INLINE inline __attribute__((always_inline))

TRAIN_INLINE float clamp_unit(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

// acc = b1 + the rows of the inputs.
TRAIN_INLINE void accumulate(const float* __restrict w1, const float* __restrict b1, const uint16_t* inputs, int count,
                             int hidden, float* __restrict acc) {
    const size_t h = size_t(hidden);
    for (size_t j = 0; j < h; j++) acc[j] = b1[j];
    for (int i = 0; i < count; i++) {
        const float* __restrict row = w1 + size_t(inputs[i]) * h;
        for (size_t j = 0; j < h; j++) acc[j] += row[j];
    }
}

// sum_j clamp(acc_j)^2 * w2_j.
TRAIN_INLINE float output_sum(const float* __restrict acc, const float* __restrict w2, int hidden) {
    float part[Block] = {};
    for (int j = 0; j < hidden; j += Block) {
        for (int k = 0; k < Block; k++) {
            const float a = clamp_unit(acc[j + k]);
            part[k] += a * a * w2[j + k];
        }
    }
    float sum = 0.0f;
    for (int k = 0; k < Block; k++) sum += part[k];
    return sum;
}

// The model's output y of a sample; the accumulators are left in acc_us, acc_them.
TRAIN_INLINE float forward(const float* params, int hidden, const train_sample_t& s, float* __restrict acc_us,
                           float* __restrict acc_them) {
    const float* w1 = params;
    const float* b1 = params + train_offset_b1(hidden);
    const float* w2 = params + train_offset_w2(hidden);
    accumulate(w1, b1, s.us, s.count, hidden, acc_us);
    accumulate(w1, b1, s.them, s.count, hidden, acc_them);
    return output_sum(acc_us, w2, hidden) + output_sum(acc_them, w2 + hidden, hidden) + params[train_offset_b2(hidden)];
}

TRAIN_INLINE float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// Output layer's gradient of one perspective, and the accumulator's (into delta):
// d/dw2_j = g * a_j^2, d/dacc_j = g * w2_j * 2 a_j where 0 < acc_j < 1, else 0.
TRAIN_INLINE void output_backward(const float* __restrict acc, const float* __restrict w2, float g, int hidden,
                                  float* __restrict grad_w2, float* __restrict delta) {
    for (int j = 0; j < hidden; j++) {
        const float a = clamp_unit(acc[j]);
        grad_w2[j] += g * a * a;
        delta[j] = acc[j] < 1.0f ? 2.0f * g * a * w2[j] : 0.0f;
    }
}

// The rows of the inputs take the accumulator's gradient.
TRAIN_INLINE void scatter(float* __restrict grad_w1, const uint16_t* inputs, int count, int hidden,
                          const float* __restrict delta) {
    const size_t h = size_t(hidden);
    for (int i = 0; i < count; i++) {
        float* __restrict row = grad_w1 + size_t(inputs[i]) * h;
        for (size_t j = 0; j < h; j++) row[j] += delta[j];
    }
}

TRAIN_INLINE double gradient_body(const float* params, int hidden, const train_sample_t* samples, size_t count,
                                  float scale, float weight, float* grad, float* scratch) {
    const float k = float(NetScale) / scale;
    float* acc_us = scratch;
    float* acc_them = scratch + hidden;
    float* delta_us = scratch + 2 * hidden;
    float* delta_them = scratch + 3 * hidden;
    const float* w2 = params + train_offset_w2(hidden);
    float* grad_b1 = grad + train_offset_b1(hidden);
    float* grad_w2 = grad + train_offset_w2(hidden);
    double loss = 0.0;
    float grad_b2 = 0.0f;
    for (size_t n = 0; n < count; n++) {
        const train_sample_t& s = samples[n];
        const float y = forward(params, hidden, s, acc_us, acc_them);
        const float p = sigmoid(y * k);
        const float diff = p - s.target;
        loss += double(diff) * diff;
        const float g = weight * 2.0f * diff * p * (1.0f - p) * k;
        grad_b2 += g;
        output_backward(acc_us, w2, g, hidden, grad_w2, delta_us);
        output_backward(acc_them, w2 + hidden, g, hidden, grad_w2 + hidden, delta_them);
        for (int j = 0; j < hidden; j++) grad_b1[j] += delta_us[j] + delta_them[j];
        scatter(grad, s.us, s.count, hidden, delta_us);
        scatter(grad, s.them, s.count, hidden, delta_them);
    }
    grad[train_offset_b2(hidden)] += grad_b2;
    return loss;
}

TRAIN_INLINE double loss_body(const float* params, int hidden, const train_sample_t* samples, size_t count, float scale,
                              float* scratch) {
    const float k = float(NetScale) / scale;
    double loss = 0.0;
    for (size_t n = 0; n < count; n++) {
        const float y = forward(params, hidden, samples[n], scratch, scratch + hidden);
        const float diff = sigmoid(y * k) - samples[n].target;
        loss += double(diff) * diff;
    }
    return loss;
}

__attribute__((target("avx2,fma"))) double gradient_avx2(const float* params, int hidden, const train_sample_t* samples,
                                                         size_t count, float scale, float weight, float* grad,
                                                         float* scratch) {
    return gradient_body(params, hidden, samples, count, scale, weight, grad, scratch);
}

double gradient_generic(const float* params, int hidden, const train_sample_t* samples, size_t count, float scale,
                        float weight, float* grad, float* scratch) {
    return gradient_body(params, hidden, samples, count, scale, weight, grad, scratch);
}

__attribute__((target("avx2,fma"))) double loss_avx2(const float* params, int hidden, const train_sample_t* samples,
                                                     size_t count, float scale, float* scratch) {
    return loss_body(params, hidden, samples, count, scale, scratch);
}

double loss_generic(const float* params, int hidden, const train_sample_t* samples, size_t count, float scale,
                    float* scratch) {
    return loss_body(params, hidden, samples, count, scale, scratch);
}

typedef double (*gradient_fn)(const float*, int, const train_sample_t*, size_t, float, float, float*, float*);
typedef double (*loss_fn)(const float*, int, const train_sample_t*, size_t, float, float*);

struct kernel_choice_t {
    gradient_fn gradient;
    loss_fn loss;
    const char* name;
};

kernel_choice_t choose(bool force_generic) {
    __builtin_cpu_init();
    if (!force_generic && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        return {gradient_avx2, loss_avx2, "avx2"};
    }
    return {gradient_generic, loss_generic, "generic"};
}

// Chosen before main runs threads (a function-local static: initialised once, safely).
kernel_choice_t& kernel() {
    static kernel_choice_t Choice = choose(false);
    return Choice;
}

}  // namespace

bool train_sample_from_record(const train_record_t& record, const train_loss_settings_t& settings,
                              train_sample_t* sample) {
    net_man_t men[NetMaxMen];
    const int count = train_record_men(record, men);
    if (count < 0) return false;
    const int us = record.bytes[27];
    for (int i = 0; i < count; i++) {
        sample->us[i] = uint16_t(net_feature_index(us, men[i].colour, men[i].type, men[i].square));
        sample->them[i] = uint16_t(net_feature_index(1 - us, men[i].colour, men[i].type, men[i].square));
    }
    sample->count = count;
    const double score = train_record_score_stm(record);
    const double expected = 1.0 / (1.0 + std::exp(-score / settings.scale));
    sample->target = float(settings.lambda * train_record_result_stm(record) + (1.0 - settings.lambda) * expected);
    return true;
}

const char* train_kernel_init(bool force_generic) {
    kernel() = choose(force_generic);
    return kernel().name;
}

double train_kernel_gradient(const float* params, int hidden, const train_sample_t* samples, size_t count, float scale,
                             float weight, float* grad, float* scratch) {
    return kernel().gradient(params, hidden, samples, count, scale, weight, grad, scratch);
}

double train_kernel_loss(const float* params, int hidden, const train_sample_t* samples, size_t count, float scale,
                         float* scratch) {
    return kernel().loss(params, hidden, samples, count, scale, scratch);
}
