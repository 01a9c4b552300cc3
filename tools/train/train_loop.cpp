// The epochs, the loss of a set and the checkpoints.

#include "train_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "train_file.h"
#include "train_pool.h"

namespace {

// Trains the float model with Adam, measures losses over a set, and saves or restores the run's
// state. train_run drives each epoch: it shuffles an index, gives slices of every batch to the
// pool for gradients, lets the pool update slices of the parameters, then takes the validation
// loss and writes the files. The two phases share one gradient buffer per thread, so the first
// must have finished on all threads before the second starts. The loss functions split their
// records with the same slice_edge and add the threads' partial sums in thread order.
constexpr size_t Chunk = 128;  // samples a thread decodes before running the loops over them

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Slice t of T of [0, n), with ends rounded to multiples of `align` (the last ends at n).
size_t slice_edge(size_t n, int t, int threads, size_t align) {
    // Slice t runs from edge t to edge t + 1, so neighbours share an edge and nothing is skipped
    // or done twice. With n = 100, 3 threads and align 16 the edges are 0, 32 (from 33), 64 (from
    // 66) and 100.
    if (t >= threads) return n;
    const size_t edge = n * size_t(t) / size_t(threads);
    return std::min(n, edge / align * align);
}

// The loss of every thread, each on a cache line of its own.
struct alignas(64) loss_slot_t {
    double sum;
};

// Sum of the losses of records[begin, end) through the float model, decoded a chunk at a time.
double model_loss_range(const float* params, int hidden, const train_record_t* records, size_t begin, size_t end,
                        const train_loss_settings_t& settings, float* scratch, train_sample_t* samples) {
    double sum = 0.0;
    for (size_t i = begin; i < end;) {
        size_t n = 0;
        for (; n < Chunk && i < end; i++) {
            // A rejected record leaves n as it was, so the next one reuses its slot and the
            // samples stay contiguous for the kernel.
            if (train_sample_from_record(records[i], settings, &samples[n])) n++;
        }
        sum += train_kernel_loss(params, hidden, samples, n, float(settings.scale), scratch);
    }
    return sum;
}

double pool_model_loss(train_pool_t* pool, const train_model_t& model, const train_record_t* records, size_t count,
                       const train_loss_settings_t& settings) {
    // An empty set has no mean; -1 marks that, as a mean of squares cannot be negative.
    if (count == 0) return -1.0;
    const int threads = pool->threads;
    std::vector<loss_slot_t> parts(static_cast<size_t>(threads));
    train_pool_run(pool, [&](int t) {
        std::vector<float> scratch(4 * size_t(model.hidden));
        std::vector<train_sample_t> samples(Chunk);
        parts[size_t(t)].sum =
            model_loss_range(model.params.data(), model.hidden, records, slice_edge(count, t, threads, 1),
                             slice_edge(count, t + 1, threads, 1), settings, scratch.data(), samples.data());
    });
    double sum = 0.0;
    for (const loss_slot_t& part : parts) sum += part.sum;
    // The divisor is the record count, so a rejected record counts with a loss of zero.
    // train_net_loss divides the same way, which keeps the two means comparable.
    return sum / double(count);
}

// Little-endian fields of the checkpoint.
void put_bytes(std::vector<uint8_t>* out, uint64_t value, int size) {
    // Shifting makes the byte order independent of the host: 0x0102 in 4 bytes is written 02 01 00
    // 00.
    for (int i = 0; i < size; i++) out->push_back(uint8_t(value >> (8 * i)));
}
uint64_t get_bytes(const uint8_t* p, int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; i++) value |= uint64_t(p[i]) << (8 * i);
    return value;
}
// Stores the bit pattern of each float, not a rounded text form, so that a resumed run continues
// from exactly the same weights and moments.
void put_floats(std::vector<uint8_t>* out, const std::vector<float>& values) {
    for (float f : values) {
        uint32_t bits;
        memcpy(&bits, &f, 4);
        put_bytes(out, bits, 4);
    }
}
// Reads as many floats as the vector already holds; the caller must size it first and have checked
// that the bytes are there.
void get_floats(const uint8_t* p, std::vector<float>* values) {
    for (float& f : *values) {
        const uint32_t bits = uint32_t(get_bytes(p, 4));
        memcpy(&f, &bits, 4);
        p += 4;
    }
}

// 8 bytes of magic, four 4-byte fields and six 8-byte fields: 8 + 16 + 48 = 72.
// train_checkpoint_read uses fixed offsets into this layout, so a change to the writer must be
// made there too.
constexpr size_t CheckpointHeader = 72;

}  // namespace

double train_learning_rate(const train_options_t& options, int epoch) {
    const int done = epoch - 1;
    // The integer division makes the stairs: with step 10, epochs 1 to 10 have exponent 0 and
    // epoch 11 has exponent 1. A step below 1 is taken as 1, which avoids dividing by zero.
    if (options.schedule == "step") return options.lr * std::pow(options.gamma, done / std::max(options.step, 1));
    if (options.schedule == "cosine") {
        // With a single epoch the progress below would be 0 / 0.
        if (options.epochs <= 1) return options.lr;
        // Runs from 0 at the first epoch to 1 at the last. For 3 epochs from 0.001 to 0.00001,
        // epoch 2 has progress 0.5, cosine 0 and rate 0.000505. The curve depends on
        // options.epochs, so resuming with another total changes the remaining rates.
        const double progress = double(done) / double(options.epochs - 1);
        return options.lr_final +
               0.5 * (options.lr - options.lr_final) * (1.0 + std::cos(3.141592653589793 * progress));
    }
    // Any schedule name other than the two above ends here. With the defaults, epoch 3 gets 0.001
    // * 0.92^2 = 0.0008464.
    return options.lr * std::pow(options.gamma, done);
}

void train_state_init(train_state_t* state, int hidden, uint64_t seed, uint64_t train_count,
                      uint64_t validation_count) {
    train_model_init(&state->model, hidden, seed);
    // The moments run parallel to params, index for index; the update in train_run relies on the
    // equal sizes.
    state->m.assign(state->model.params.size(), 0.0f);
    state->v.assign(state->model.params.size(), 0.0f);
    state->step = 0;
    state->epoch = 0;
    // The constant gives the epoch shuffles a different seed from the one the model's
    // initialisation gets, and from the one train_split derives.
    state->random = train_random_seeded(seed ^ 0x3C6EF372FE94F82Bull);
    state->seed = seed;
    state->train_count = train_count;
    state->validation_count = validation_count;
}

size_t train_split(std::vector<train_record_t>* records, double validation_share, uint64_t seed) {
    train_random_t random = train_random_seeded(seed ^ 0xBB67AE8584CAA73Bull);
    const size_t n = records->size();
    // A Fisher-Yates shuffle from the end down. It permutes the caller's records themselves, so a
    // resumed run needs the same records in the same starting order, and the same seed and share,
    // to get the same two sets.
    for (size_t i = n; i > 1; i--) std::swap((*records)[i - 1], (*records)[size_t(train_random_below(&random, i))]);
    // 1000 records with a share of 0.1 give 100 for validation and a return value of 900. With 5
    // records and 0.05 the count rounds to 0 and the next line raises it to 1.
    size_t validation = size_t(std::llround(double(n) * validation_share));
    if (validation == 0 && validation_share > 0.0 && n >= 2) validation = 1;
    // Leaves at least one training record whenever there are any; an empty input returns 0.
    if (validation >= n) validation = n > 0 ? n - 1 : 0;
    return n - validation;
}

bool train_run(const train_options_t& options, const std::vector<train_record_t>& records, train_state_t* state,
               std::vector<train_epoch_report_t>* reports, std::string* error) {
    const int hidden = state->model.hidden;
    const size_t params = state->model.params.size();
    const size_t n = size_t(state->train_count);
    // Only the total is compared. That the records are in the order of the run's split is up to
    // the caller.
    if (records.size() != state->train_count + state->validation_count) {
        *error = "the run has " + std::to_string(state->train_count) + " training and " +
                 std::to_string(state->validation_count) + " validation positions, the data " +
                 std::to_string(records.size());
        return false;
    }
    // The kernel and the buffers below index by this layout, so the parameter count must agree
    // with the hidden size before any thread runs.
    if (!net_hidden_supported(hidden) || params != train_param_count(hidden)) {
        *error = "the model's hidden size " + std::to_string(hidden) + " is not a multiple of 32 from 32 to 1024";
        return false;
    }
    // The shuffled order holds 32-bit indices, and the mean loss divides by n.
    if (n == 0 || n > 0xFFFFFFFFull) {
        *error = "the training set must hold 1 to 2^32 - 1 positions";
        return false;
    }
    const int threads = std::max(1, options.threads);
    const size_t batch = size_t(std::max(1, options.batch));
    // Started after the checks, so the early returns above have no threads to stop.
    train_pool_t pool;
    train_pool_start(&pool, threads);
    // Invariant: all buffers are zero when a batch begins. They start at zero here, and phase 2
    // clears every element as it sums it.
    std::vector<std::vector<float>> grads(size_t(threads), std::vector<float>(params, 0.0f));
    std::vector<std::vector<float>> scratch(size_t(threads), std::vector<float>(4 * size_t(hidden)));
    std::vector<std::vector<train_sample_t>> samples(static_cast<size_t>(threads), std::vector<train_sample_t>(Chunk));
    std::vector<loss_slot_t> losses(static_cast<size_t>(threads));
    std::vector<uint32_t> order(n);
    const auto start = std::chrono::steady_clock::now();
    const train_record_t* validation = records.data() + n;
    bool ok = true;

    // Starts after the epochs already done. If the state has reached options.epochs, the body
    // never runs and the call returns true without writing a file. A failed write clears ok, which
    // ends the loop but still reaches train_pool_stop.
    for (int epoch = state->epoch + 1; epoch <= options.epochs && ok; epoch++) {
        const double lr = train_learning_rate(options, epoch);
        const auto epoch_start = std::chrono::steady_clock::now();
        // This epoch's order: a shuffle of the identity, so that it depends only on the
        // random state (which the checkpoint holds), not on the epochs before.
        for (size_t i = 0; i < n; i++) order[i] = uint32_t(i);
        // Draws from the state's own generator, so its position advances with every epoch and is
        // saved with the checkpoint.
        for (size_t i = n; i > 1; i--) std::swap(order[i - 1], order[size_t(train_random_below(&state->random, i))]);

        double epoch_loss = 0.0;
        for (size_t begin = 0; begin < n; begin += batch) {
            // The last batch may be short: 40000 positions in batches of 16384 give 16384, 16384
            // and 7232. The weight follows the real size, so each step uses a mean gradient.
            const size_t end = std::min(n, begin + batch), size = end - begin;
            const float weight = 1.0f / float(size);
            // Phase 1: the gradient of each thread's slice of the batch.
            train_pool_run(&pool, [&](int t) {
                const size_t from = begin + slice_edge(size, t, threads, 1),
                             to = begin + slice_edge(size, t + 1, threads, 1);
                train_sample_t* buffer = samples[size_t(t)].data();
                double sum = 0.0;
                for (size_t i = from; i < to;) {
                    size_t count = 0;
                    for (; count < Chunk && i < to; i++) {
                        // The order is random, so the hardware cannot foresee the next record. The
                        // bound keeps the look-ahead inside this thread's slice.
                        if (i + 16 < to) __builtin_prefetch(&records[order[i + 16]]);
                        if (train_sample_from_record(records[order[i]], options.loss, &buffer[count])) count++;
                    }
                    // Adds into this thread's buffer, so successive chunks accumulate there until
                    // phase 2.
                    sum += train_kernel_gradient(state->model.params.data(), hidden, buffer, count,
                                                 float(options.loss.scale), weight, grads[size_t(t)].data(),
                                                 scratch[size_t(t)].data());
                }
                losses[size_t(t)].sum = sum;
            });
            // Each batch's loss is taken before its own step, so the epoch's training loss
            // averages over changing weights, while the validation loss uses the final ones.
            for (const loss_slot_t& slot : losses) epoch_loss += slot.sum;
            // Phase 2: Adam on each thread's slice of the parameters.
            state->step++;
            // Undoes the bias of moments that start at zero: at step 1 with the default betas c1
            // is 10 and c2 is 1000. The step is incremented first because at 0 both divisors would
            // be zero.
            const double c1 = 1.0 / (1.0 - std::pow(options.beta1, double(state->step)));
            const double c2 = 1.0 / (1.0 - std::pow(options.beta2, double(state->step)));
            train_pool_run(&pool, [&](int t) {
                // Slices are disjoint, so each parameter, its moments and its column of gradient
                // buffers are touched by one thread only.
                const size_t from = slice_edge(params, t, threads, 16), to = slice_edge(params, t + 1, threads, 16);
                float* p = state->model.params.data();
                float* m = state->m.data();
                float* v = state->v.data();
                const float b1 = float(options.beta1), b2 = float(options.beta2), eps = float(options.epsilon);
                const float fc1 = float(c1), fc2 = float(c2), rate = float(lr);
                for (size_t i = from; i < to; i++) {
                    float g = 0.0f;
                    // Sums in a fixed thread order, since float addition depends on order.
                    for (int u = 0; u < threads; u++) {
                        g += grads[size_t(u)][i];
                        grads[size_t(u)][i] = 0.0f;
                    }
                    m[i] = b1 * m[i] + (1.0f - b1) * g;
                    v[i] = b2 * v[i] + (1.0f - b2) * g * g;
                    // At step 1 the corrections cancel the betas, leaving about rate * g / |g|: a
                    // move of nearly the learning rate whatever the gradient's size.
                    p[i] -= rate * (m[i] * fc1) / (std::sqrt(v[i] * fc2) + eps);
                }
                // Clips straight after the step, so the next batch, the validation and the
                // quantised network all see clipped weights.
                train_model_clip(p, hidden, from, to);
            });
        }
        // Taken before the validation pass, so that positions per second covers training alone.
        const double train_seconds = seconds_since(epoch_start);
        const double validation_loss =
            pool_model_loss(&pool, state->model, validation, size_t(state->validation_count), options.loss);
        // Must precede the checkpoint: the random state has already moved on, and a file with the
        // old epoch number would make a resumed run repeat this epoch.
        state->epoch = epoch;

        train_epoch_report_t report;
        report.epoch = epoch;
        report.train_loss = epoch_loss / double(n);
        report.validation_loss = validation_loss;
        report.positions_per_second = double(n) / std::max(train_seconds, 1e-9);
        report.lr = lr;
        report.elapsed = seconds_since(start);
        if (reports != nullptr) reports->push_back(report);
        if (options.log != nullptr) {
            fprintf(options.log,
                    "epoch %3d/%d  train loss %.7f  validation loss %.7f  %.0f positions/s  lr %.3g  elapsed %.1f s\n",
                    epoch, options.epochs, report.train_loss, report.validation_loss, report.positions_per_second, lr,
                    report.elapsed);
            fflush(options.log);
        }
        net_quantised_t net;
        train_model_quantise(state->model, &net);
        if (!options.dir.empty()) {
            char name[32];
            snprintf(name, sizeof name, "/epoch-%03d", epoch);
            const std::string base = options.dir + name;
            // The checkpoint goes first; if it fails, the network is not attempted and error keeps
            // the checkpoint's message.
            ok = train_checkpoint_write(*state, base + ".ckpt", error) && net_write_file(net, base + ".nnue", error);
        }
        if (ok && epoch == options.epochs && !options.out.empty()) ok = net_write_file(net, options.out, error);
    }
    train_pool_stop(&pool);
    return ok;
}

double train_model_loss(const train_model_t& model, const train_record_t* records, size_t count,
                        const train_loss_settings_t& settings, int threads) {
    train_pool_t pool;
    train_pool_start(&pool, threads);
    const double loss = pool_model_loss(&pool, model, records, count, settings);
    train_pool_stop(&pool);
    return loss;
}

double train_net_loss(const net_quantised_t& net, const train_record_t* records, size_t count,
                      const train_loss_settings_t& settings, int threads) {
    if (count == 0) return -1.0;
    threads = std::max(1, threads);
    std::vector<loss_slot_t> parts(static_cast<size_t>(threads));
    train_pool_t pool;
    train_pool_start(&pool, threads);
    train_pool_run(&pool, [&](int t) {
        // Two halves of net.hidden values: the side to move's view first, then the other side's,
        // in the order net_output is given them.
        std::vector<int16_t> acc(2 * size_t(net.hidden));
        train_sample_t sample;
        double sum = 0.0;
        for (size_t i = slice_edge(count, t, threads, 1); i < slice_edge(count, t + 1, threads, 1); i++) {
            net_man_t men[NetMaxMen];
            const int men_count = train_record_men(records[i], men);
            if (men_count < 0 || !train_sample_from_record(records[i], settings, &sample)) continue;
            // Byte 27 holds the side to move, used as 0 or 1 so that 1 - stm names the other side.
            const int stm = records[i].bytes[27];
            net_refresh(net, men, men_count, stm, acc.data());
            net_refresh(net, men, men_count, 1 - stm, acc.data() + net.hidden);
            const double cp = net_output(net, acc.data(), acc.data() + net.hidden);
            // The same squared error as the float model's, but from the integer score: a score of
            // 0 gives 0.5, and against a target of 0.6 a loss of 0.01.
            const double diff = 1.0 / (1.0 + std::exp(-cp / settings.scale)) - sample.target;
            sum += diff * diff;
        }
        parts[size_t(t)].sum = sum;
    });
    train_pool_stop(&pool);
    double sum = 0.0;
    for (const loss_slot_t& part : parts) sum += part.sum;
    return sum / double(count);
}

bool train_checkpoint_write(const train_state_t& state, const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    const size_t params = state.model.params.size();
    // 12 bytes per parameter: a 4-byte float each for the weight and its two moments. The last 4
    // are the checksum.
    bytes.reserve(CheckpointHeader + 12 * params + 4);
    for (const char c : std::string("VARNCKP1")) bytes.push_back(uint8_t(c));
    put_bytes(&bytes, 1, 4);  // version
    put_bytes(&bytes, uint64_t(state.model.hidden), 4);
    put_bytes(&bytes, uint64_t(state.epoch), 4);
    // Filler that brings the 8-byte fields to offset 24; the reader skips it.
    put_bytes(&bytes, 0, 4);
    put_bytes(&bytes, state.step, 8);
    put_bytes(&bytes, state.random.state, 8);
    put_bytes(&bytes, state.seed, 8);
    put_bytes(&bytes, state.train_count, 8);
    put_bytes(&bytes, state.validation_count, 8);
    put_bytes(&bytes, params, 8);
    put_floats(&bytes, state.model.params);
    put_floats(&bytes, state.m);
    put_floats(&bytes, state.v);
    // The checksum is computed before its own bytes are appended, so it covers everything ahead of
    // it, magic included.
    put_bytes(&bytes, net_crc32(bytes.data(), bytes.size()), 4);
    return train_file_write(path, bytes, error);
}

// Fills the state only after every check has passed; on false the caller's state is unchanged.
bool train_checkpoint_read(const std::string& path, train_state_t* state, std::string* error) {
    // The largest checkpoint: H 1024.
    std::vector<uint8_t> bytes;
    if (!train_file_read(path, CheckpointHeader + 12 * train_param_count(1024) + 4, &bytes, error)) return false;
    // The length is tested first, so the fixed header offsets read here and below lie inside the
    // buffer.
    if (bytes.size() < CheckpointHeader + 4 || memcmp(bytes.data(), "VARNCKP1", 8) != 0 ||
        get_bytes(&bytes[8], 4) != 1) {
        *error = path + ": not a checkpoint of this trainer";
        return false;
    }
    const int hidden = int(get_bytes(&bytes[12], 4));
    const uint64_t params = get_bytes(&bytes[64], 8);
    // The stored count must equal the one derived from the hidden size before it enters the size
    // arithmetic, so a damaged value cannot overflow it or cause a huge allocation.
    if (!net_hidden_supported(hidden) || params != train_param_count(hidden) ||
        bytes.size() != CheckpointHeader + 12 * params + 4) {
        *error = path + ": the checkpoint's size does not match its shape";
        return false;
    }
    if (net_crc32(bytes.data(), bytes.size() - 4) != uint32_t(get_bytes(&bytes[bytes.size() - 4], 4))) {
        *error = path + ": checksum mismatch (the checkpoint is corrupt)";
        return false;
    }
    state->model.hidden = hidden;
    state->epoch = int(get_bytes(&bytes[16], 4));
    state->step = get_bytes(&bytes[24], 8);
    state->random.state = get_bytes(&bytes[32], 8);
    state->seed = get_bytes(&bytes[40], 8);
    state->train_count = get_bytes(&bytes[48], 8);
    state->validation_count = get_bytes(&bytes[56], 8);
    // get_floats fills to the vector's size, so all three are sized before the reads.
    state->model.params.assign(size_t(params), 0.0f);
    state->m.assign(size_t(params), 0.0f);
    state->v.assign(size_t(params), 0.0f);
    // The three arrays follow the header back to back, each 4 * params bytes, in the order the
    // writer put them.
    get_floats(&bytes[CheckpointHeader], &state->model.params);
    get_floats(&bytes[CheckpointHeader + 4 * params], &state->m);
    get_floats(&bytes[CheckpointHeader + 8 * params], &state->v);
    return true;
}
