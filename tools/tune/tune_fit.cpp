// Scores, error, K and the round-by-round fit of the parameter table.

#include "tune_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "board/fen.h"
#include "board/value.h"
#include "eval/eval.h"
#include "system/thread_count.h"
#include "tune.h"

namespace {

// The win probability of a White-view score, and its slope in the score.
double win_probability(double score, double k) { return 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0)); }

// Positions [begin, end) evaluated on the evaluation's caches of `thread`.
void score_range(const std::vector<tune_position_t>* positions, size_t begin, size_t end, int thread,
                 std::vector<float>* scores) {
    // Each worker sets up its positions on a board of its own and writes only its own [begin, end)
    // of the shared scores, so no lock is needed; `scores` must already have its full size.
    std::unique_ptr<board_t> board(new board_t);
    for (size_t i = begin; i < end; i++) {
        board_from_fen(board.get(), (*positions)[i].fen.c_str());
        // The window spans both checkmate values, so no narrower bound cuts the score. The value
        // is for the side to move, hence the sign change when Black moves: +30 with Black to move
        // is stored as -30.
        const int value = eval(board.get(), -ValueCheckmate, ValueCheckmate, thread);
        (*scores)[i] = float(board->side_to_move == 0 ? value : -value);
    }
}

// The step a parameter is moved by to read the slopes: a tenth of its size, at least 1
// (2 for a number the hand-set table leaves at 0, whose size says nothing).
int slope_step(int value) {
    // Integer division sets the step: 57 gives 5, 19 gives 1, -40 gives 4 and 0 gives 2. The step
    // can't be 0, which matters because tune_fit divides the score difference by twice this
    // number.
    const int magnitude = value < 0 ? -value : value;
    if (magnitude == 0) return 2;
    return magnitude / 10 > 1 ? magnitude / 10 : 1;
}

// The slopes of one parameter: the positions where it moves the score, and by how much
// per unit.
struct column_t {
    // Parallel arrays: slopes[e] belongs to position rows[e]. A position that is absent has slope
    // 0, which keeps the sums in descend short for a parameter that few positions feel.
    std::vector<int> rows;
    std::vector<float> slopes;
};

// The size a parameter's distance from its hand-set value is measured in.
double penalty_size(int hand_set) { return std::max(8.0, std::fabs(double(hand_set))); }

// The pull toward the hand-set values, for the descent: each fitted number's hand-set
// value and the penalty's weight per unit squared.
struct anchor_t {
    // Both arrays follow the order of the fitted parameters, like the columns, not the index order
    // of the whole table.
    std::vector<double> target;
    std::vector<double> weight;  // lambda / size^2
};

// Adam on the linear model scores = base + sum_i slope_i * (y_i - x_i), plus the
// anchor's penalty: returns the model's error (penalty included) at the end; y holds
// the result (unrounded), inside [x - region, x + region].
double descend(const std::vector<float>& base, const std::vector<column_t>& columns,
               const std::vector<tune_position_t>& positions, double k, const std::vector<double>& x,
               const std::vector<double>& region, const std::vector<int>& low, const std::vector<int>& high,
               const anchor_t& anchor, int iterations, std::vector<double>* y, FILE* log) {
    const size_t n = positions.size(), p = columns.size();
    std::vector<double> m(p, 0.0), v(p, 0.0), grad(p, 0.0);
    std::vector<double> score(n), dscore(n);
    *y = x;
    // The tiny epsilon only guards the division: a parameter whose gradient has been 0 throughout
    // gets 0 / 1e-12 = 0 and stays put. Gradients here are means over the positions and can be
    // very small themselves, so a larger epsilon would damp real steps.
    const double beta1 = 0.9, beta2 = 0.999, epsilon = 1e-12;
    double error = 0.0;
    for (int it = 1; it <= iterations; it++) {
        // The scores are rebuilt from `base` at every step instead of being adjusted, so rounding
        // errors don't pile up over the iterations. In the first step y equals x, and the model
        // gives exactly the round's own scores.
        for (size_t j = 0; j < n; j++) score[j] = base[j];
        for (size_t i = 0; i < p; i++) {
            const double d = (*y)[i] - x[i];
            if (d == 0.0) continue;
            const column_t& c = columns[i];
            for (size_t e = 0; e < c.rows.size(); e++) score[size_t(c.rows[e])] += d * c.slopes[e];
        }
        error = 0.0;
        for (size_t j = 0; j < n; j++) {
            const double q = win_probability(score[j], k);
            const double diff = q - positions[j].result;
            error += diff * diff;
            // Chain rule through the squared difference and the logistic curve, whose slope in the
            // score is q(1-q) * k * ln(10) / 400. With k = 1, score 0 and a White win, diff is
            // -0.5 and this is 2 * -0.5 * 0.25 * 0.00576, about -0.00144: negative, so the descent
            // raises the score.
            dscore[j] = 2.0 * diff * q * (1.0 - q) * k * std::log(10.0) / 400.0;
        }
        error /= double(n);
        for (size_t i = 0; i < p; i++) {
            const column_t& c = columns[i];
            double g = 0.0;
            for (size_t e = 0; e < c.rows.size(); e++) g += dscore[size_t(c.rows[e])] * c.slopes[e];
            // The penalty joins both the error and the gradient after the data part has been
            // divided by n, so lambda weighs the same whatever the number of positions, as it does
            // in tune_penalty.
            const double away = (*y)[i] - anchor.target[i];
            error += anchor.weight[i] * away * away;
            grad[i] = g / double(n) + 2.0 * anchor.weight[i] * away;
        }
        // Each parameter's step: at most a twentieth of its region, scaled by Adam's
        // running estimate of its gradient's size.
        for (size_t i = 0; i < p; i++) {
            m[i] = beta1 * m[i] + (1.0 - beta1) * grad[i];
            v[i] = beta2 * v[i] + (1.0 - beta2) * grad[i] * grad[i];
            // m and v start at 0 and would read too small at first; dividing by 1 - beta^it
            // corrects that, and counting `it` from 1 keeps the divisor above 0. In step 1 the
            // ratio mh / sqrt(vh) is just the gradient's sign, so a region of 25 gives a move of
            // 1.25.
            const double mh = m[i] / (1.0 - std::pow(beta1, it));
            const double vh = v[i] / (1.0 - std::pow(beta2, it));
            double next = (*y)[i] - region[i] / 20.0 * mh / (std::sqrt(vh) + epsilon);
            // The trust region is applied first and the parameter's fixed range last, so the range
            // wins where the two disagree.
            if (next > x[i] + region[i]) next = x[i] + region[i];
            if (next < x[i] - region[i]) next = x[i] - region[i];
            if (next < low[i]) next = low[i];
            if (next > high[i]) next = high[i];
            (*y)[i] = next;
        }
        if (log != nullptr && (it == 1 || it % 100 == 0 || it == iterations)) {
            fprintf(log, "  model step %d: error %.7f\n", it, error);
            fflush(log);
        }
    }
    return error;
}

}  // namespace

// Applying the table changes the evaluation's global state, so it has to finish before a worker
// starts, and two calls must not overlap. The table stays applied on return; tune_fit therefore
// puts its chosen table back after trying others.
void tune_scores(const tune_table_t& table, const std::vector<tune_position_t>& positions, int threads,
                 std::vector<float>* scores) {
    tune_table_apply(table);
    scores->assign(positions.size(), 0.0f);
    // A count below 1 would divide by zero in the split below.
    if (threads < 1) threads = 1;
    std::vector<std::thread> workers;
    const size_t n = positions.size();
    for (int t = 1; t < threads; t++) {
        // The bounds come from n * t / threads, so neighbouring ranges meet without gap or overlap
        // even when n doesn't divide evenly. Ten positions on four threads give 0-2, 2-5, 5-7 and
        // 7-10, each end excluded; the caller takes the first range as thread 0.
        workers.emplace_back(score_range, &positions, n * size_t(t) / size_t(threads),
                             n * size_t(t + 1) / size_t(threads), t, scores);
    }
    score_range(&positions, 0, n / size_t(threads), 0, scores);
    for (std::thread& worker : workers) worker.join();
}

// K has no effect on a score of 0, which maps to 0.5: it costs 0.25 for a decided game and nothing
// for a draw. An empty set gives 0 rather than a division by zero.
double tune_error(const std::vector<float>& scores, const std::vector<tune_position_t>& positions, double k) {
    double sum = 0.0;
    for (size_t i = 0; i < positions.size(); i++) {
        const double diff = win_probability(scores[i], k) - positions[i].result;
        sum += diff * diff;
    }
    return positions.empty() ? 0.0 : sum / double(positions.size());
}

// The bracket [0.05, 4] shrinks to 0.618 of its width per step, with inner points at first near
// 1.56 and 2.49. The golden ratio makes one old inner point fall where the next bracket needs it,
// so a step costs one tune_error call. Sixty steps leave a width near 1e-12. The scores are fixed
// here, so no position is evaluated again. A best K outside the bracket ends up at its nearer
// edge.
double tune_fit_k(const std::vector<float>& scores, const std::vector<tune_position_t>& positions) {
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = 0.05, b = 4.0;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double fc = tune_error(scores, positions, c), fd = tune_error(scores, positions, d);
    for (int i = 0; i < 60; i++) {
        // The lower inner error tells which outer part to drop. When fc is lower, the part above d
        // goes, and c with its error becomes the new d; the other branch mirrors this.
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = tune_error(scores, positions, c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = tune_error(scores, positions, d);
        }
    }
    return (a + b) / 2.0;
}

// Between rounds `base`, `error` and `penalty` describe *table, and the four are replaced together
// when a trial is kept. That lets the next round start without scoring the table again. K stays
// fixed for the whole fit, since errors taken at different K could not be compared from round to
// round.
double tune_fit(tune_table_t* table, const std::vector<tune_position_t>& positions, const tune_options_t& options,
                double* k_used) {
    FILE* log = options.log;
    std::vector<int> active = options.active;
    // An empty list means the whole table. From here on, arrays of length p are indexed by
    // position in `active`, and active[i] gives the table index.
    if (active.empty()) {
        for (int i = 0; i < tune_param_count(); i++) active.push_back(i);
    }
    const size_t p = active.size(), n = positions.size();

    std::vector<float> base;
    tune_scores(*table, positions, options.threads, &base);
    const double k = options.k > 0.0 ? options.k : tune_fit_k(base, positions);
    *k_used = k;
    double error = tune_error(base, positions, k);
    double penalty = tune_penalty(*table, active, options.lambda);
    if (log != nullptr) {
        fprintf(log, "%zu positions, %zu parameters, K %.4f, error %.7f, penalty %.7f\n", n, p, k, error, penalty);
        fflush(log);
    }
    // The hold-out set's K is fitted once, for the starting table, like the training K.
    double holdout_k = 0.0, holdout_error = 0.0;
    if (options.holdout != nullptr && !options.holdout->empty()) {
        std::vector<float> scores;
        tune_scores(*table, *options.holdout, options.threads, &scores);
        holdout_k = tune_fit_k(scores, *options.holdout);
        holdout_error = tune_error(scores, *options.holdout, holdout_k);
        if (log != nullptr) {
            fprintf(log, "hold-out: %zu positions, K %.4f, error %.7f\n", options.holdout->size(), holdout_k,
                    holdout_error);
            fflush(log);
        }
    }
    anchor_t anchor;
    const tune_table_t hand_set = tune_table_default();
    for (size_t i = 0; i < p; i++) {
        // The pull is toward the hand-set table even when *table was resumed from an earlier fit.
        // The weight carries the squared size, so the sum in descend equals tune_penalty: with
        // lambda 0.001, a number moved from 100 to 110 costs 0.001 * 0.1^2 = 0.00001.
        const int value = tune_param_value(hand_set, active[i]);
        anchor.target.push_back(value);
        const double size = penalty_size(value);
        anchor.weight.push_back(options.lambda / (size * size));
    }

    std::vector<double> region(p);
    std::vector<int> low(p), high(p);
    for (size_t i = 0; i < p; i++) {
        const int value = tune_param_value(*table, active[i]);
        const int magnitude = value < 0 ? -value : value;
        // A share of the size (a quarter unless --region says), at least 1.
        region[i] = std::max(1.0, magnitude * options.region);
        // At shares of 0.25 and up, small numbers get room for several whole steps: a value of 6
        // has 1.5 raised to 4. With a smaller share the floor of 1 stands.
        if (options.region >= 0.25 && region[i] < 4.0) region[i] = 4.0;
        tune_param_range(active[i], &low[i], &high[i]);
    }

    // The regions are sized once, from the starting table, and are not reset here: halvings made
    // in one round carry over into the later ones.
    for (int round = 1; round <= options.rounds; round++) {
        // 1. The slopes of every fitted parameter from its two moved tables.
        std::vector<column_t> columns(p);
        std::vector<double> x(p);
        std::vector<float> down, up;
        // This loop is the bulk of the work: two passes over all positions for each fitted
        // parameter, so 500 parameters mean 1000 passes a round. Each moved table starts as a
        // fresh copy of *table, so only one number differs from it at a time.
        for (size_t i = 0; i < p; i++) {
            const int index = active[i];
            const int value = tune_param_value(*table, index);
            x[i] = value;
            const int step = slope_step(value);
            tune_table_t moved = *table;
            *tune_param_slot(&moved, index) = value - step;
            tune_scores(moved, positions, options.threads, &down);
            *tune_param_slot(&moved, index) = value + step;
            tune_scores(moved, positions, options.threads, &up);
            for (size_t j = 0; j < n; j++) {
                // Positions the parameter doesn't touch score the same both ways and are left out
                // of the column.
                if (up[j] == down[j]) continue;
                columns[i].rows.push_back(int(j));
                // The two tables lie 2 * step apart, so this is the slope per unit: scores of 20
                // and 26 with a step of 5 give 0.6.
                columns[i].slopes.push_back((up[j] - down[j]) / float(2 * step));
            }
        }

        // 2. Descent on the linear model; the rounded table must lower the real error.
        bool kept = false;
        // The slopes stay valid for all four attempts because *table hasn't changed; only the
        // region shrinks, for example 25, 12.5, 6.25, 3.125.
        for (int attempt = 0; attempt < 4 && !kept; attempt++) {
            std::vector<double> y;
            const double model =
                descend(base, columns, positions, k, x, region, low, high, anchor, options.iterations, &y, log);
            tune_table_t next = *table;
            // The evaluation takes whole numbers, so the model's optimum is rounded before it is
            // judged. Parameters outside `active` keep their value from *table.
            for (size_t i = 0; i < p; i++) *tune_param_slot(&next, active[i]) = int(std::lround(y[i]));
            std::vector<float> scores;
            tune_scores(next, positions, options.threads, &scores);
            const double real = tune_error(scores, positions, k);
            const double next_penalty = tune_penalty(next, active, options.lambda);
            // The comparison is strict, so a descent that rounds back to the same table counts as
            // no gain. Without that, rounds could go on being kept with nothing changed.
            const bool lower = real + next_penalty < error + penalty;
            if (log != nullptr) {
                fprintf(log, "round %d: model %.7f, real error %.7f + penalty %.7f (was %.7f + %.7f)%s\n", round, model,
                        real, next_penalty, error, penalty, lower ? "" : ", region halved");
                fflush(log);
            }
            if (lower) {
                kept = true;
                if (options.holdout != nullptr && !options.holdout->empty()) {
                    std::vector<float> held;
                    tune_scores(next, *options.holdout, options.threads, &held);
                    // Scored with the K found for the starting table; a fresh K here would hide
                    // part of the change this round made.
                    const double next_holdout = tune_error(held, *options.holdout, holdout_k);
                    if (log != nullptr) {
                        fprintf(log, "round %d: hold-out error %.7f (was %.7f)\n", round, next_holdout, holdout_error);
                        fflush(log);
                    }
                    // Written as a negated "less than", so an equal error stops the fit as well as
                    // a higher one.
                    if (options.holdout_stop && !(next_holdout < holdout_error)) {
                        if (log != nullptr) fprintf(log, "the hold-out error rose: the fit stops before this round\n");
                        // *table, `error` and the written files still belong to the round before.
                        // Only the evaluation has moved on, to `next`, and this sets it back.
                        tune_table_apply(*table);
                        return error;
                    }
                    // The yardstick is the last kept round, not the best one: without holdout_stop
                    // the error may rise here, and the next round is compared with the risen
                    // value.
                    holdout_error = next_holdout;
                }
                *table = next;
                base = scores;
                error = real;
                penalty = next_penalty;
            } else {
                for (double& r : region) r /= 2.0;
            }
        }
        // Four refusals end the fit, as a further round would start from the same table and slopes
        // with still smaller regions.
        if (!kept) break;
        if (!options.write_dir.empty()) {
            std::string message;
            char note[512];
            // A note longer than 511 characters is cut off. The error in it is the data error
            // alone, without the penalty.
            snprintf(note, sizeof(note), "%s; %zu positions, K %.4f, error %.7f after round %d",
                     options.command.c_str(), n, k, error, round);
            // A failed write is only logged, and the fit goes on with its table in memory.
            if (!tune_write_table(*table, options.write_dir, note, &message) && log != nullptr) {
                fprintf(log, "varn-tune: %s\n", message.c_str());
            }
        }
    }
    // The last table scored may be a moved or refused one, so the result is applied again before
    // returning.
    tune_table_apply(*table);
    return error;
}

double tune_penalty(const tune_table_t& table, const std::vector<int>& active, double lambda) {
    // Skips the search through `active` for the usual case of no penalty.
    if (lambda == 0.0) return 0.0;
    const tune_table_t hand_set = tune_table_default();
    double sum = 0.0;
    for (int i = 0; i < tune_param_count(); i++) {
        if (!active.empty() && std::find(active.begin(), active.end(), i) == active.end()) continue;
        const int target = tune_param_value(hand_set, i);
        // Distance in units of the number's own size, so 100 to 110 counts as 0.1. Numbers below 8
        // are measured against 8: 2 to 4 counts as 0.25 rather than 1.
        const double away = (tune_param_value(table, i) - target) / penalty_size(target);
        sum += away * away;
    }
    return lambda * sum;
}

// The flags are matched by hand in tune_fit_command, so a change there has to be repeated in this
// text.
const char* tune_fit_usage() {
    return "[--threads T] [--rounds R] [--iterations M] [--k K] [--region F] [--only NAME,NAME...] [--limit N]\n"
           "                     [--lambda L] [--holdout FILE [--holdout-stop]] [--resume DIR] [--write DIR] POSITIONS";
}

// varn-tune fit [flags] POSITIONS: fits the table (from the hand-set one, or resumed from
// DIR's tuned sources) and writes it to DIR's tuned sources after every kept round.
int tune_fit_command(int argc, char* argv[]) {
    tune_options_t options;
    std::string resume, path, only, holdout_path;
    long limit = 0;
    options.command = "varn-tune fit";
    for (int i = 0; i < argc; i++) {
        // A long --only list is named by its length, keeping the written note one line.
        const bool list = i > 0 && strcmp(argv[i - 1], "--only") == 0 && strlen(argv[i]) > 60;
        // The names are counted by their commas plus one, so "a,b,c" is 3.
        options.command +=
            list ? " (" + std::to_string(std::count(argv[i], argv[i] + strlen(argv[i]), ',') + 1) + " names)"
                 : std::string(" ") + argv[i];
    }
    for (int i = 0; i < argc; i++) {
        const std::string flag = argv[i];
        // A flag that needs a value but comes last fails its test and falls through to the "bad
        // argument" message, as does a second positions file.
        const bool has_value = i + 1 < argc;
        if (flag == "--threads" && has_value) {
            options.threads = atoi(argv[++i]);
        } else if (flag == "--rounds" && has_value) {
            options.rounds = atoi(argv[++i]);
        } else if (flag == "--iterations" && has_value) {
            options.iterations = atoi(argv[++i]);
        } else if (flag == "--region" && has_value) {
            options.region = atof(argv[++i]);
        } else if (flag == "--k" && has_value) {
            options.k = atof(argv[++i]);
        } else if (flag == "--lambda" && has_value) {
            options.lambda = atof(argv[++i]);
        } else if (flag == "--holdout" && has_value) {
            holdout_path = argv[++i];
        } else if (flag == "--holdout-stop") {
            options.holdout_stop = true;
        } else if (flag == "--only" && has_value) {
            only = argv[++i];
        } else if (flag == "--limit" && has_value) {
            limit = atol(argv[++i]);
        } else if (flag == "--resume" && has_value) {
            resume = argv[++i];
        } else if (flag == "--write" && has_value) {
            options.write_dir = argv[++i];
        } else if (flag.compare(0, 2, "--") != 0 && path.empty()) {
            path = flag;
        } else {
            return tune_usage_error(("fit: bad argument \"" + flag + "\"").c_str());
        }
    }
    if (path.empty()) return tune_usage_error("fit needs a positions file");
    if (options.threads < 1 || options.threads > ThreadMax)
        return tune_usage_error(("fit: --threads must be 1 to " + std::to_string(ThreadMax)).c_str());
    if (options.rounds < 0 || options.iterations < 1) return tune_usage_error("fit: bad --rounds or --iterations");
    // The negated form also refuses NaN, which atof can return and which would pass a plain
    // `region <= 0.0` test. The lambda check below does the same.
    if (!(options.region > 0.0 && options.region <= 1.0)) return tune_usage_error("fit: --region must be in (0, 1]");
    if (!(options.lambda >= 0.0)) return tune_usage_error("fit: --lambda must be 0 or more");
    if (options.holdout_stop && holdout_path.empty()) return tune_usage_error("fit: --holdout-stop needs --holdout");

    std::stringstream names(only);
    std::string name;
    // Without --only the loop doesn't run and `active` stays empty, which tune_fit takes as every
    // parameter.
    while (std::getline(names, name, ',')) {
        const int index = tune_param_find(name);
        if (index < 0) return tune_usage_error(("fit: no parameter \"" + name + "\"").c_str());
        options.active.push_back(index);
    }

    // The start-up waits until the arguments have been checked, but it must come before tune_fit,
    // whose workers use one set of caches per thread.
    tune_engine_init(options.threads);
    std::vector<tune_position_t> positions;
    std::string error;
    if (!tune_read_positions(path, &positions, &error)) return tune_usage_error(error.c_str());
    // Keeps the first N lines of the file, not a random sample. The hold-out set is not shortened.
    if (limit > 0 && size_t(limit) < positions.size()) positions.resize(size_t(limit));
    if (positions.empty()) return tune_usage_error("fit: no positions");
    std::vector<tune_position_t> holdout;
    if (!holdout_path.empty()) {
        if (!tune_read_positions(holdout_path, &holdout, &error)) return tune_usage_error(error.c_str());
        if (holdout.empty()) return tune_usage_error("fit: no hold-out positions");
        // tune_fit only borrows this pointer; `holdout` lives in this function and so outlasts the
        // call.
        options.holdout = &holdout;
    }

    tune_table_t table = tune_table_default();
    if (!resume.empty() && !tune_read_table(resume, &table, &error)) return tune_usage_error(error.c_str());
    options.log = stdout;
    double k = 0.0;
    const double final_error = tune_fit(&table, positions, options, &k);
    printf("final error %.7f, K %.4f\n", final_error, k);
    // The list compares with the hand-set table, not the starting one, so after --resume it also
    // shows what earlier runs changed.
    for (int i = 0; i < tune_param_count(); i++) {
        const int before = tune_param_value(tune_table_default(), i);
        const int after = tune_param_value(table, i);
        if (before != after) printf("  %-28s %5d -> %5d\n", tune_param_name(i), before, after);
    }
    return 0;
}

// varn-tune error [--threads T] [--resume DIR] FILE...: how well the hand-set table, and
// the table written in DIR, predict each file's results.
int tune_error_command(int argc, char* argv[]) {
    int threads = 1;
    std::string resume;
    std::vector<std::string> paths;
    for (int i = 0; i < argc; i++) {
        const std::string flag = argv[i];
        if (flag == "--threads" && i + 1 < argc) {
            threads = atoi(argv[++i]);
        } else if (flag == "--resume" && i + 1 < argc) {
            resume = argv[++i];
        } else if (flag.compare(0, 2, "--") != 0) {
            paths.push_back(flag);
        } else {
            return tune_usage_error(("error: bad argument \"" + flag + "\"").c_str());
        }
    }
    if (paths.empty()) return tune_usage_error("error needs a positions file");
    if (threads < 1 || threads > ThreadMax)
        return tune_usage_error(("error: --threads must be 1 to " + std::to_string(ThreadMax)).c_str());
    const tune_table_t hand_set = tune_table_default();
    tune_table_t table = hand_set;
    std::string error;
    if (!resume.empty() && !tune_read_table(resume, &table, &error)) return tune_usage_error(error.c_str());
    tune_engine_init(threads);
    for (const std::string& path : paths) {
        std::vector<tune_position_t> positions;
        // An unreadable file ends the run here, after the lines of the files before it have been
        // printed.
        if (!tune_read_positions(path, &positions, &error)) return tune_usage_error(error.c_str());
        if (positions.empty()) return tune_usage_error(("error: no positions in " + path).c_str());
        std::vector<float> scores;
        tune_scores(hand_set, positions, threads, &scores);
        const double k = tune_fit_k(scores, positions);
        printf("%s: %zu positions; hand-set table: K %.4f, error %.7f", path.c_str(), positions.size(), k,
               tune_error(scores, positions, k));
        if (!resume.empty()) {
            tune_scores(table, positions, threads, &scores);
            // The table's own K shows how well its scores order and space the positions whatever
            // their scale: doubling every score would halve K and leave this error alone. The
            // error at the hand-set K shows the change of scale too.
            const double own = tune_fit_k(scores, positions);
            printf("; %s: K %.4f, error %.7f (at the hand-set K %.7f)", resume.c_str(), own,
                   tune_error(scores, positions, own), tune_error(scores, positions, k));
        }
        printf("\n");
    }
    return 0;
}
