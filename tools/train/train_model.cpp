// The float model: initialisation, clipping, a position's score and quantisation.

#include "train_model.h"

#include <algorithm>
#include <cmath>

#include "train_random.h"

// The draws come from one stream in a fixed order, all of W1 and then w2, while b1 and b2 draw
// nothing. Changing the order or adding a draw gives every seed a different starting network.
void train_model_init(train_model_t* model, int hidden, uint64_t seed) {
    model->hidden = hidden;
    model->params.assign(train_param_count(hidden), 0.0f);
    train_random_t random = train_random_seeded(seed);
    float* p = model->params.data();
    const double spread = 1.0 / std::sqrt(32.0);
    for (size_t i = 0; i < train_offset_b1(hidden); i++) p[i] = float(spread * train_random_normal(&random));
    for (size_t i = train_offset_b1(hidden); i < train_offset_w2(hidden); i++) p[i] = 0.1f;
    const double bound = 1.0 / std::sqrt(2.0 * hidden);
    for (size_t i = train_offset_w2(hidden); i < train_offset_b2(hidden); i++) {
        p[i] = float(bound * (2.0 * train_random_unit(&random) - 1.0));
    }
    p[train_offset_b2(hidden)] = 0.0f;
    // Establishes the weight bound before the first step. The normal draws reach at most about 8.6
    // deviations, 1.52 at this spread, so the starting values already lie inside 1.98 and would be
    // clipped only if the spread grew.
    train_model_clip(p, hidden, 0, model->params.size());
}

void train_model_clip(float* params, int hidden, size_t begin, size_t end) {
    // A slice that lies wholly at or past b2 ends up with end <= begin, and the loop does nothing.
    end = std::min(end, train_offset_b2(hidden));  // b2 is not clipped: its int32 has room
    for (size_t i = begin; i < end; i++) params[i] = std::min(std::max(params[i], -TrainWeightLimit), TrainWeightLimit);
}

// Builds both accumulators from nothing for each call, which makes it a plain reference for the
// score and not a fast path.
double train_model_evaluate(const train_model_t& model, const net_man_t* men, int count, int side_to_move) {
    const size_t h = size_t(model.hidden);
    const float* p = model.params.data();
    double y = p[train_offset_b2(model.hidden)];
    std::vector<float> acc(h);
    for (int side = 0; side < 2; side++) {
        // The mover's view always meets the first H output weights and the opponent's the second
        // H. With side 1 to move the views are taken in the order 1, 0, so the score comes out for
        // the mover without a change of sign.
        const int persp = side == 0 ? side_to_move : 1 - side_to_move;
        for (size_t j = 0; j < h; j++) acc[j] = p[train_offset_b1(model.hidden) + j];
        for (int i = 0; i < count; i++) {
            const float* row = p + size_t(net_feature_index(persp, men[i].colour, men[i].type, men[i].square)) * h;
            for (size_t j = 0; j < h; j++) acc[j] += row[j];
        }
        const float* w2 = p + train_offset_w2(model.hidden) + size_t(side) * h;
        for (size_t j = 0; j < h; j++) {
            // Clamped first and squared after: 0.5 gives 0.25, 1.7 gives 1, and -0.3 gives 0 where
            // squaring alone would give 0.09.
            const double a = std::min(std::max(double(acc[j]), 0.0), 1.0);
            y += a * a * w2[j];
        }
    }
    return y * NetScale;
}

namespace {

// Saturates before converting, because a value outside int16 would not survive the cast.
int16_t round_to_int16(double x) { return int16_t(std::lround(std::min(std::max(x, -32767.0), 32767.0))); }

}  // namespace

void train_model_quantise(const train_model_t& model, net_quantised_t* net) {
    const int h = model.hidden;
    const float* p = model.params.data();
    net->hidden = h;
    net->qa = NetQa;
    net->qb = NetQb;
    net->scale = NetScale;
    net->w1.resize(size_t(NetInputs) * size_t(h));
    net->b1.resize(size_t(h));
    net->w2.resize(2 * size_t(h));
    for (size_t i = 0; i < net->w1.size(); i++) net->w1[i] = round_to_int16(double(p[i]) * NetQa);
    for (size_t j = 0; j < size_t(h); j++) net->b1[j] = round_to_int16(double(p[train_offset_b1(h) + j]) * NetQa);
    for (size_t j = 0; j < 2 * size_t(h); j++) net->w2[j] = round_to_int16(double(p[train_offset_w2(h) + j]) * NetQb);
    // b2 is added to products of an activation and an output weight, so it carries both factors:
    // with QA 255 and QB 64, 0.1 becomes 1632. The clamp is done in double, since converting an
    // out-of-range double to int32 is undefined.
    const double b2 = std::round(double(p[train_offset_b2(h)]) * NetQa * NetQb);
    net->b2 = int32_t(std::min(std::max(b2, -2147483647.0), 2147483647.0));
}

void train_model_from_net(const net_quantised_t& net, train_model_t* model) {
    const int h = net.hidden;
    model->hidden = h;
    model->params.assign(train_param_count(h), 0.0f);
    float* p = model->params.data();
    // Divides by the factors stored in the network, not by NetQa and NetQb, so a file quantised
    // with others still maps to the right floats. The weights are not clipped here.
    for (size_t i = 0; i < net.w1.size(); i++) p[i] = float(net.w1[i]) / float(net.qa);
    for (size_t j = 0; j < size_t(h); j++) p[train_offset_b1(h) + j] = float(net.b1[j]) / float(net.qa);
    // A network of another SCALE than the model's has it folded into the output layer.
    const double rescale = double(net.scale) / NetScale;
    // The score is linear in w2 and b2, so scaling just these two is enough. A network with half
    // of NetScale gets rescale 0.5, and y * NetScale then gives the score it gave before.
    for (size_t j = 0; j < 2 * size_t(h); j++) p[train_offset_w2(h) + j] = float(net.w2[j] * rescale / net.qb);
    p[train_offset_b2(h)] = float(net.b2 * rescale / (double(net.qa) * net.qb));
}
