// The training loops: one body over the samples, with the work over the hidden units done
// either by plain loops or by AVX2 + FMA intrinsics (in functions compiled for AVX2 alone,
// called only when the processor has it). H is a multiple of 32 (the file's rule), so
// the AVX2 loops need no tail.

#include "train_kernel.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include "train_model.h"

namespace {

// ---- The plain loops (any x86-64; the compiler vectorises them with SSE2) ----

// Written with value selects (not std::min/max, which select references) so that the
// compiler turns it into vector min/max without branches.
inline float clamp_unit(float x) {
    // A NaN fails the first comparison and becomes 0.
    const float low = x > 0.0f ? x : 0.0f;
    return low < 1.0f ? low : 1.0f;
}

// The operations are static functions with the same names and arguments as those of avx2_ops_t, so
// that forward, gradient_body and loss_body can take either struct as a template parameter. A
// change to the arithmetic here has to be made there too.
struct generic_ops_t {
    // acc = b1 + the rows of the inputs, for both sides' views.
    static void accumulate(const float* __restrict w1, const float* __restrict b1, const train_sample_t& s, int hidden,
                           float* __restrict acc_us, float* __restrict acc_them) {
        const size_t h = size_t(hidden);
        for (size_t j = 0; j < h; j++) acc_us[j] = acc_them[j] = b1[j];
        for (int i = 0; i < s.count; i++) {
            // The weights are stored feature by feature, so an input's row is a contiguous run of
            // h floats starting at index * h.
            const float* __restrict us = w1 + size_t(s.us[i]) * h;
            const float* __restrict them = w1 + size_t(s.them[i]) * h;
            for (size_t j = 0; j < h; j++) acc_us[j] += us[j];
            for (size_t j = 0; j < h; j++) acc_them[j] += them[j];
        }
    }

    // sum_j clamp(acc_j)^2 * w2_j, in 16 partial sums.
    static float output_sum(const float* __restrict acc, const float* __restrict w2, int hidden) {
        // Sixteen independent sums let the inner loop become vector additions without reordering
        // any float addition. The step of 16 relies on hidden being a multiple of 16.
        float part[16] = {};
        for (int j = 0; j < hidden; j += 16) {
            for (int k = 0; k < 16; k++) {
                const float a = clamp_unit(acc[j + k]);
                part[k] += a * a * w2[j + k];
            }
        }
        float sum = 0.0f;
        for (int k = 0; k < 16; k++) sum += part[k];
        return sum;
    }

    // d/dw2_j += g * a_j^2; delta_j = d/dacc_j = g * w2_j * 2 a_j where acc_j < 1 (a_j is
    // 0 where acc_j <= 0), else 0.
    static void output_backward(const float* __restrict acc, const float* __restrict w2, float g, int hidden,
                                float* __restrict grad_w2, float* __restrict delta) {
        for (int j = 0; j < hidden; j++) {
            const float a = clamp_unit(acc[j]);
            grad_w2[j] += g * a * a;
            // delta is overwritten for each sample while grad_w2 accumulates. With g = 0.5, acc =
            // 0.5 and w2 = 2, grad_w2 grows by 0.125 and delta becomes 1. At acc >= 1 the clamp is
            // flat, so nothing flows back to the inputs.
            delta[j] = acc[j] < 1.0f ? 2.0f * g * a * w2[j] : 0.0f;
        }
    }

    // The rows of the inputs and b1 take the accumulators' gradients. An input of one
    // side's view can be the same row as one of the other's (a white pawn on e2 seen by
    // White and a black pawn on e7 seen by Black), so each row is added to in turn.
    static void scatter(float* __restrict grad_w1, float* __restrict grad_b1, const train_sample_t& s, int hidden,
                        const float* __restrict delta_us, const float* __restrict delta_them) {
        const size_t h = size_t(hidden);
        for (size_t j = 0; j < h; j++) grad_b1[j] += delta_us[j] + delta_them[j];
        for (int i = 0; i < s.count; i++) {
            // These row pointers carry no __restrict because both may name the same row: in the
            // example above, e2 seen by White and e7 seen by Black are both input 12.
            float* us = grad_w1 + size_t(s.us[i]) * h;
            for (size_t j = 0; j < h; j++) us[j] += delta_us[j];
            float* them = grad_w1 + size_t(s.them[i]) * h;
            for (size_t j = 0; j < h; j++) them[j] += delta_them[j];
        }
    }
};

// ---- The same with AVX2 and FMA, 32 hidden units (four registers) at a time ----

struct avx2_ops_t {
    // The target attribute allows AVX2 and FMA instructions in this function alone, so it may run
    // only after the processor check in choose.
    __attribute__((target("avx2,fma"))) static void accumulate(const float* w1, const float* b1,
                                                               const train_sample_t& s, int hidden, float* acc_us,
                                                               float* acc_them) {
        const size_t h = size_t(hidden);
        // The loops are nested the other way round from the plain form: one block of 32 units is
        // summed over all the men before the next block starts. The eight running sums thus stay
        // in registers and are stored once per block, instead of once per man.
        for (size_t j = 0; j < h; j += 32) {
            // The unaligned load and store forms are used throughout, so callers need not align
            // params, grad or scratch.
            __m256 u0 = _mm256_loadu_ps(b1 + j), u1 = _mm256_loadu_ps(b1 + j + 8);
            __m256 u2 = _mm256_loadu_ps(b1 + j + 16), u3 = _mm256_loadu_ps(b1 + j + 24);
            __m256 t0 = u0, t1 = u1, t2 = u2, t3 = u3;
            for (int i = 0; i < s.count; i++) {
                const float* us = w1 + size_t(s.us[i]) * h + j;
                const float* them = w1 + size_t(s.them[i]) * h + j;
                u0 = _mm256_add_ps(u0, _mm256_loadu_ps(us));
                u1 = _mm256_add_ps(u1, _mm256_loadu_ps(us + 8));
                u2 = _mm256_add_ps(u2, _mm256_loadu_ps(us + 16));
                u3 = _mm256_add_ps(u3, _mm256_loadu_ps(us + 24));
                t0 = _mm256_add_ps(t0, _mm256_loadu_ps(them));
                t1 = _mm256_add_ps(t1, _mm256_loadu_ps(them + 8));
                t2 = _mm256_add_ps(t2, _mm256_loadu_ps(them + 16));
                t3 = _mm256_add_ps(t3, _mm256_loadu_ps(them + 24));
            }
            _mm256_storeu_ps(acc_us + j, u0);
            _mm256_storeu_ps(acc_us + j + 8, u1);
            _mm256_storeu_ps(acc_us + j + 16, u2);
            _mm256_storeu_ps(acc_us + j + 24, u3);
            _mm256_storeu_ps(acc_them + j, t0);
            _mm256_storeu_ps(acc_them + j + 8, t1);
            _mm256_storeu_ps(acc_them + j + 16, t2);
            _mm256_storeu_ps(acc_them + j + 24, t3);
        }
    }

    __attribute__((target("avx2,fma"))) static float output_sum(const float* acc, const float* w2, int hidden) {
        const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
        // Two registers of eight lanes hold the same sixteen partial sums as the plain loop. The
        // results can still differ in the last bits, because fused multiply-add rounds once and
        // the lanes are added up in another order.
        __m256 s0 = zero, s1 = zero;
        for (int j = 0; j < hidden; j += 16) {
            const __m256 a0 = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(acc + j), zero), one);
            const __m256 a1 = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(acc + j + 8), zero), one);
            s0 = _mm256_fmadd_ps(_mm256_mul_ps(a0, a0), _mm256_loadu_ps(w2 + j), s0);
            s1 = _mm256_fmadd_ps(_mm256_mul_ps(a1, a1), _mm256_loadu_ps(w2 + j + 8), s1);
        }
        const __m256 s = _mm256_add_ps(s0, s1);
        // The eight lanes are folded to four, then to two, then to one.
        __m128 q = _mm_add_ps(_mm256_castps256_ps128(s), _mm256_extractf128_ps(s, 1));
        q = _mm_add_ps(q, _mm_movehl_ps(q, q));
        q = _mm_add_ss(q, _mm_shuffle_ps(q, q, 1));
        return _mm_cvtss_f32(q);
    }

    __attribute__((target("avx2,fma"))) static void output_backward(const float* acc, const float* w2, float g,
                                                                    int hidden, float* grad_w2, float* delta) {
        const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
        const __m256 gv = _mm256_set1_ps(g), twice = _mm256_set1_ps(2.0f * g);
        // Each unit is independent here, so there are no running sums to keep and one register at
        // a time is enough.
        for (int j = 0; j < hidden; j += 8) {
            const __m256 x = _mm256_loadu_ps(acc + j);
            const __m256 a = _mm256_min_ps(_mm256_max_ps(x, zero), one);
            _mm256_storeu_ps(grad_w2 + j, _mm256_fmadd_ps(_mm256_mul_ps(gv, a), a, _mm256_loadu_ps(grad_w2 + j)));
            const __m256 d = _mm256_mul_ps(_mm256_mul_ps(twice, a), _mm256_loadu_ps(w2 + j));
            // The comparison gives all-ones or all-zeros per lane, and the AND keeps d or turns it
            // into 0. It is strict, so x = 1 gives 0 as in the plain loop. No mask is needed for x
            // <= 0, where a and therefore d are already 0.
            _mm256_storeu_ps(delta + j, _mm256_and_ps(_mm256_cmp_ps(x, one, _CMP_LT_OQ), d));
        }
    }

    __attribute__((target("avx2,fma"))) static void scatter(float* grad_w1, float* grad_b1, const train_sample_t& s,
                                                            int hidden, const float* delta_us,
                                                            const float* delta_them) {
        const size_t h = size_t(hidden);
        for (size_t j = 0; j < h; j += 32) {
            // Every man's row receives the same deltas, so they are loaded once per block and
            // reused for b1 and for all the rows.
            const __m256 u0 = _mm256_loadu_ps(delta_us + j), u1 = _mm256_loadu_ps(delta_us + j + 8);
            const __m256 u2 = _mm256_loadu_ps(delta_us + j + 16), u3 = _mm256_loadu_ps(delta_us + j + 24);
            const __m256 t0 = _mm256_loadu_ps(delta_them + j), t1 = _mm256_loadu_ps(delta_them + j + 8);
            const __m256 t2 = _mm256_loadu_ps(delta_them + j + 16), t3 = _mm256_loadu_ps(delta_them + j + 24);
            float* b = grad_b1 + j;
            _mm256_storeu_ps(b, _mm256_add_ps(_mm256_loadu_ps(b), _mm256_add_ps(u0, t0)));
            _mm256_storeu_ps(b + 8, _mm256_add_ps(_mm256_loadu_ps(b + 8), _mm256_add_ps(u1, t1)));
            _mm256_storeu_ps(b + 16, _mm256_add_ps(_mm256_loadu_ps(b + 16), _mm256_add_ps(u2, t2)));
            _mm256_storeu_ps(b + 24, _mm256_add_ps(_mm256_loadu_ps(b + 24), _mm256_add_ps(u3, t3)));
            for (int i = 0; i < s.count; i++) {
                float* us = grad_w1 + size_t(s.us[i]) * h + j;
                _mm256_storeu_ps(us, _mm256_add_ps(_mm256_loadu_ps(us), u0));
                _mm256_storeu_ps(us + 8, _mm256_add_ps(_mm256_loadu_ps(us + 8), u1));
                _mm256_storeu_ps(us + 16, _mm256_add_ps(_mm256_loadu_ps(us + 16), u2));
                _mm256_storeu_ps(us + 24, _mm256_add_ps(_mm256_loadu_ps(us + 24), u3));
                // The side to move's row must be stored before this one is loaded. If both are the
                // same row, loading them together would lose the first addition.
                float* them = grad_w1 + size_t(s.them[i]) * h + j;
                _mm256_storeu_ps(them, _mm256_add_ps(_mm256_loadu_ps(them), t0));
                _mm256_storeu_ps(them + 8, _mm256_add_ps(_mm256_loadu_ps(them + 8), t1));
                _mm256_storeu_ps(them + 16, _mm256_add_ps(_mm256_loadu_ps(them + 16), t2));
                _mm256_storeu_ps(them + 24, _mm256_add_ps(_mm256_loadu_ps(them + 24), t3));
            }
        }
    }
};

// For a very negative x the exponential overflows to infinity and the quotient becomes 0, so the
// result stays within 0 to 1.
inline float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// The model's output y of a sample; the accumulators are left in acc_us, acc_them.
template <typename Ops>
inline float forward(const float* params, int hidden, const train_sample_t& s, float* acc_us, float* acc_them) {
    // params is one flat array. The input weights start at its beginning, and the train_offset
    // functions locate b1, w2 and b2.
    const float* w2 = params + train_offset_w2(hidden);
    Ops::accumulate(params, params + train_offset_b1(hidden), s, hidden, acc_us, acc_them);
    // The first half of w2 belongs to the side to move and the second half to the opponent, as in
    // net_output. Swapping the two would train a network that the integer pass reads wrongly.
    return Ops::output_sum(acc_us, w2, hidden) + Ops::output_sum(acc_them, w2 + hidden, hidden) +
           params[train_offset_b2(hidden)];
}

template <typename Ops>
double gradient_body(const float* params, int hidden, const train_sample_t* samples, size_t count, float scale,
                     float weight, float* grad, float* scratch) {
    // The model's y times NetScale is a score in centipawns, and dividing by scale puts it on the
    // sigmoid's axis: a scale of 400 gives k = 1, a scale of 200 gives k = 2.
    const float k = float(NetScale) / scale;
    // scratch must hold 4 * hidden floats: two accumulators followed by their two deltas. They are
    // rewritten for each sample, so nothing has to be cleared in between.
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
        const float y = forward<Ops>(params, hidden, s, acc_us, acc_them);
        const float p = sigmoid(y * k);
        const float diff = p - s.target;
        // The returned loss is the plain sum of squared differences. weight scales only the
        // gradient, so any averaging of the loss is left to the caller.
        loss += double(diff) * diff;
        // d loss / dy: the square's 2 diff, the sigmoid's p (1 - p), the scale's k.
        const float g = weight * 2.0f * diff * p * (1.0f - p) * k;
        // With y = 0, a target of 1, and weight and k both 1: p = 0.5, diff = -0.5 and g = 2 *
        // -0.5 * 0.25 = -0.25. The negative sign means that a larger y lowers the loss. The
        // derivative of y by b2 is 1, so g is added as it stands.
        grad_b2 += g;
        // The order matters: forward has left the accumulators, output_backward turns them into
        // deltas, and scatter spreads the deltas over the rows of this sample's men.
        Ops::output_backward(acc_us, w2, g, hidden, grad_w2, delta_us);
        Ops::output_backward(acc_them, w2 + hidden, g, hidden, grad_w2 + hidden, delta_them);
        Ops::scatter(grad, grad_b1, s, hidden, delta_us, delta_them);
    }
    // Like the other parts of grad, this is added to what is there. The caller clears grad when a
    // new sum begins, and can split a batch over several calls.
    grad[train_offset_b2(hidden)] += grad_b2;
    return loss;
}

// Runs the same forward pass and loss as gradient_body without the backward steps, so scratch
// needs only the two accumulators, 2 * hidden floats.
template <typename Ops>
double loss_body(const float* params, int hidden, const train_sample_t* samples, size_t count, float scale,
                 float* scratch) {
    const float k = float(NetScale) / scale;
    double loss = 0.0;
    for (size_t n = 0; n < count; n++) {
        const float y = forward<Ops>(params, hidden, samples[n], scratch, scratch + hidden);
        const float diff = sigmoid(y * k) - samples[n].target;
        loss += double(diff) * diff;
    }
    return loss;
}

typedef double (*gradient_fn)(const float*, int, const train_sample_t*, size_t, float, float, float*, float*);
typedef double (*loss_fn)(const float*, int, const train_sample_t*, size_t, float, float*);

// Both function pointers come from the same Ops struct, so gradient and loss are computed with the
// same arithmetic.
struct kernel_choice_t {
    gradient_fn gradient;
    loss_fn loss;
    const char* name;
};

kernel_choice_t choose(bool force_generic) {
    __builtin_cpu_init();
    // Both features are tested because the AVX2 functions are compiled for both; a processor
    // lacking either one gets the plain loops.
    if (!force_generic && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        return {gradient_body<avx2_ops_t>, loss_body<avx2_ops_t>, "avx2"};
    }
    return {gradient_body<generic_ops_t>, loss_body<generic_ops_t>, "generic"};
}

// Chosen before main runs threads (a function-local static: initialised once, safely).
kernel_choice_t& kernel() {
    // Returned by reference so that train_kernel_init can replace the choice. Without that call,
    // the first use picks by processor.
    static kernel_choice_t Choice = choose(false);
    return Choice;
}

}  // namespace

bool train_sample_from_record(const train_record_t& record, const train_loss_settings_t& settings,
                              train_sample_t* sample) {
    net_man_t men[NetMaxMen];
    const int count = train_record_men(record, men);
    // A negative count rejects the record before anything is written to sample.
    if (count < 0) return false;
    // This byte serves as the side whose view comes first. It has to be 0 or 1, as 1 - us names
    // the other view.
    const int us = record.bytes[27];
    for (int i = 0; i < count; i++) {
        // The largest input index is 384 + 5 * 64 + 63 = 767, which fits a uint16_t.
        sample->us[i] = uint16_t(net_feature_index(us, men[i].colour, men[i].type, men[i].square));
        sample->them[i] = uint16_t(net_feature_index(1 - us, men[i].colour, men[i].type, men[i].square));
    }
    sample->count = count;
    const double score = train_record_score_stm(record);
    const double expected = 1.0 / (1.0 + std::exp(-score / settings.scale));
    // lambda blends the game's result with the expectation derived from the score: 1 uses the
    // result alone, 0 the score alone. With lambda 0.25, a result of 1 and a score of 0, the
    // target is 0.25 + 0.75 * 0.5 = 0.625.
    sample->target = float(settings.lambda * train_record_result_stm(record) + (1.0 - settings.lambda) * expected);
    return true;
}

// Replaces the shared choice by a plain assignment, so it must be called while no thread is
// computing. The name returned tells which loops were taken, which can be "generic" even without
// force_generic.
const char* train_kernel_init(bool force_generic) {
    kernel() = choose(force_generic);
    return kernel().name;
}

// Writes only to grad and scratch, so threads can share params and samples as long as each has its
// own two buffers.
double train_kernel_gradient(const float* params, int hidden, const train_sample_t* samples, size_t count, float scale,
                             float weight, float* grad, float* scratch) {
    return kernel().gradient(params, hidden, samples, count, scale, weight, grad, scratch);
}

double train_kernel_loss(const float* params, int hidden, const train_sample_t* samples, size_t count, float scale,
                         float* scratch) {
    return kernel().loss(params, hidden, samples, count, scale, scratch);
}
