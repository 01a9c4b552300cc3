// varn-train: fits the network evaluation to packed positions and writes the quantised
// network file; also scores positions with a network (--eval), measures a network's loss
// on a set (--validate) and writes synthetic sets (--synthetic). README.md beside this
// file gives the flags and the recipe.

#include <sched.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "network_file.h"
#include "train_kernel.h"
#include "train_loop.h"
#include "train_model.h"
#include "train_record.h"

namespace {

// Printed with every usage error and by --help. The bracketed defaults are plain text, so a
// default changed in flags_t, in the option structs or in train_command has to be changed here by
// hand too.
const char Usage[] =
    "usage: varn-train [flags] FILE...                 train on packed-position files\n"
    "       varn-train --eval NET FILE [--count N]     integer and float scores of the first N positions\n"
    "       varn-train --validate NET FILE...          a network's loss on the positions of the files\n"
    "       varn-train --synthetic COUNT FILE [--seed S]  positions scored by material (tests, timing)\n"
    "training flags (defaults in brackets):\n"
    "  --hidden H [256]  --epochs N [30]  --batch B [16384]  --threads T [the cores this process may use]\n"
    "  --seed S [1]  --lambda L [0.4]  --scale S [400]  --max-score C [3000]  --min-ply N [0]\n"
    "  --validation F [0.01]  --lr R [0.001]  --lr-schedule exp|step|cosine [exp]  --lr-gamma G [0.92]\n"
    "  --lr-step N [10]  --lr-final R [0.00001]  --dir DIR [train-run]  --out FILE [varn.nnue]\n"
    "  --resume CHECKPOINT  --portable (the plain loops, not AVX2)\n"
    "NET is a network file or a checkpoint (its float weights, quantised for the integer score).\n";

// Returns 2, for a command line that cannot be acted on, where fail returns 1 for work that was
// started and went wrong. Callers return the result directly as the exit status, so a script can
// tell the two apart.
int usage_error(const std::string& message) {
    fprintf(stderr, "varn-train: %s\n%s", message.c_str(), Usage);
    return 2;
}

int fail(const std::string& message) {
    fprintf(stderr, "varn-train: %s\n", message.c_str());
    return 1;
}

// The cores this process may run on (taskset narrows them), at least 1.
int usable_cores() {
    cpu_set_t set;
    // CPU_COUNT gives the cores in the affinity mask, so a process narrowed to 4 cores of 64 gets
    // 4 threads. hardware_concurrency is only the fallback when the call fails, and since it may
    // return 0 for unknown it is raised to 1 as well.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// A network for --eval and --validate: the float model, and the quantised network.
bool load_network(const std::string& path, train_model_t* model, net_quantised_t* net, std::string* error) {
    // The file is opened here only to read its first 8 bytes and is closed again, because both
    // readers below open it by path themselves. A file that is absent or shorter than 8 bytes
    // leaves read false and goes on to net_read_file.
    FILE* in = fopen(path.c_str(), "rb");
    char magic[8] = {};
    const bool read = in != nullptr && fread(magic, 1, 8, in) == 8;
    if (in != nullptr) fclose(in);
    // A checkpoint holds float weights, so the integer network is derived from them. For a network
    // file the derivation runs the other way, which means its float model carries the rounding of
    // the file's integers and not the precision it was trained with.
    if (read && memcmp(magic, "VARNCKP1", 8) == 0) {
        train_state_t state;
        if (!train_checkpoint_read(path, &state, error)) return false;
        *model = state.model;
        train_model_quantise(*model, net);
        // The quantised weights were made in memory and did not come through net_read_file, so
        // they are checked here before the integer evaluation uses them.
        std::string reason;
        if (!net_check(*net, &reason)) {
            *error = path + ": " + reason;
            return false;
        }
        return true;
    }
    if (!net_read_file(path, net, error)) return false;
    train_model_from_net(*net, model);
    return true;
}

// One set of flags serves all four modes, so a mode accepts flags it has no use for. Positional
// arguments keep their order in files, and each command gives them their meaning: NET first, or
// COUNT first for --synthetic.
struct flags_t {
    train_options_t options;
    train_filter_t filter;
    double validation = 0.01;
    std::string resume;
    // Tells an explicit --hidden from the default. On a resume the size comes from the checkpoint,
    // and only a size the user typed can contradict it.
    bool hidden_given = false;
    bool portable = false;  // the plain loops even where AVX2 is there
    long count = 10;
    std::vector<std::string> files;
};

// Parses the flags shared by the modes; the arguments that are not flags go to files.
bool parse_flags(int argc, char* argv[], flags_t* flags, std::string* error) {
    train_options_t& o = flags->options;
    for (int i = 0; i < argc; i++) {
        const std::string flag = argv[i];
        // A flag that needs a value but stands last matches none of the branches below and is
        // reported as a bad argument. When there is a next argument it is taken as the value
        // whatever it looks like, so "--dir --out" sets the directory to "--out".
        const bool value = i + 1 < argc;
        const char* next = value ? argv[i + 1] : "";
        bool used = true;
        if (flag == "--hidden" && value) {
            o.hidden = atoi(next);
            flags->hidden_given = true;
        } else if (flag == "--epochs" && value) {
            o.epochs = atoi(next);
        } else if (flag == "--batch" && value) {
            o.batch = atoi(next);
        } else if (flag == "--threads" && value) {
            o.threads = atoi(next);
        } else if (flag == "--seed" && value) {
            o.seed = strtoull(next, nullptr, 10);
        } else if (flag == "--lambda" && value) {
            o.loss.lambda = atof(next);
        } else if (flag == "--scale" && value) {
            o.loss.scale = atof(next);
        } else if (flag == "--max-score" && value) {
            flags->filter.max_score = atoi(next);
        } else if (flag == "--min-ply" && value) {
            flags->filter.min_ply = atoi(next);
        } else if (flag == "--validation" && value) {
            flags->validation = atof(next);
        } else if (flag == "--lr" && value) {
            o.lr = atof(next);
        } else if (flag == "--lr-schedule" && value) {
            o.schedule = next;
        } else if (flag == "--lr-gamma" && value) {
            o.gamma = atof(next);
        } else if (flag == "--lr-step" && value) {
            o.step = atoi(next);
        } else if (flag == "--lr-final" && value) {
            o.lr_final = atof(next);
        } else if (flag == "--dir" && value) {
            o.dir = next;
        } else if (flag == "--out" && value) {
            o.out = next;
        } else if (flag == "--resume" && value) {
            flags->resume = next;
        } else if (flag == "--count" && value) {
            flags->count = atol(next);
        } else if (flag == "--portable") {
            flags->portable = true;
            // Skips the i++ below, which steps over a flag's value. This flag has none, and
            // without the continue the argument after it would be lost.
            continue;
        } else {
            used = false;
        }
        if (used) {
            // Steps over the value just consumed, so that it is not read again as a file name.
            i++;
        } else if (flag.compare(0, 2, "--") != 0) {
            // Only a leading "--" marks a flag. An argument such as "-x" or a bare number lands in
            // files, which is how --synthetic receives its COUNT.
            flags->files.push_back(flag);
        } else {
            *error = "bad argument \"" + flag + "\"";
            return false;
        }
    }
    // These checks run in every mode, after all flags are read, so the order of flags does not
    // matter. Each failure overwrites the message of an earlier one, so with several bad values
    // the last check that fails is the one reported.
    if (!net_hidden_supported(o.hidden)) *error = "--hidden must be a multiple of 32 from 32 to 1024";
    if (o.epochs < 1) *error = "--epochs must be 1 or more";
    if (o.batch < 1) *error = "--batch must be 1 or more";
    if (o.threads < 1 || o.threads > 256) *error = "--threads must be 1 to 256";
    // The range checks on floating values are written as a negated condition so that NaN, which
    // atof accepts as "nan", is refused: each comparison with NaN is false. Written as lambda < 0
    // || lambda > 1, the test would let it through.
    if (!(o.loss.lambda >= 0.0 && o.loss.lambda <= 1.0)) *error = "--lambda must be in [0, 1]";
    if (!(o.loss.scale > 0.0)) *error = "--scale must be above 0";
    if (!(flags->validation >= 0.0 && flags->validation < 1.0)) *error = "--validation must be in [0, 1)";
    if (!(o.lr > 0.0) || !(o.gamma > 0.0) || o.step < 1 || !(o.lr_final >= 0.0)) *error = "bad learning rate flags";
    if (o.schedule != "exp" && o.schedule != "step" && o.schedule != "cosine") {
        *error = "--lr-schedule must be exp, step or cosine";
    }
    if (flags->count < 1) *error = "--count must be 1 or more";
    return error->empty();
}

// Loads with the user's filter and reports the counts on stderr, leaving stdout to results. An
// empty set is turned into an error here, so callers that get true have at least one position.
// Like parse_flags, it needs error to be empty on entry.
bool load_positions(const flags_t& flags, const std::vector<std::string>& files, std::vector<train_record_t>* records,
                    std::string* error) {
    train_load_stats_t stats;
    if (!train_load_records(files, flags.filter, records, &stats, error)) return false;
    fprintf(stderr, "read %llu positions: %llu kept, %llu filtered (|score| >= %d or ply < %d), %llu not positions\n",
            (unsigned long long)stats.read, (unsigned long long)stats.kept, (unsigned long long)stats.filtered,
            flags.filter.max_score, flags.filter.min_ply, (unsigned long long)stats.bad);
    if (records->empty()) *error = "no positions to use";
    return error->empty();
}

int eval_command(int argc, char* argv[]) {
    flags_t flags;
    std::string error;
    if (!parse_flags(argc, argv, &flags, &error)) return usage_error(error);
    if (flags.files.size() != 2) return usage_error("--eval needs NET and FILE");
    train_model_t model;
    net_quantised_t net;
    if (!load_network(flags.files[0], &model, &net, &error)) return fail(error);
    train_filter_t everything;
    // Lifts the score filter, because the scores shown should include the extreme ones that
    // training drops. A stored score has 16 bits, so its size is at most 32768 and stays below
    // this limit.
    everything.max_score = 1 << 30;
    std::vector<train_record_t> records;
    train_load_stats_t stats;
    // The whole file is loaded even when --count is small. Records that are not positions are left
    // out, so the index printed below numbers the accepted records.
    if (!train_load_records({flags.files[1]}, everything, &records, &stats, &error)) return fail(error);
    printf("# index  side-to-move score  result  integer  float  FEN\n");
    for (size_t i = 0; i < records.size() && long(i) < flags.count; i++) {
        net_man_t men[NetMaxMen];
        // The count cannot be -1 here, since train_load_records keeps only records that
        // train_record_men accepts. The same check guarantees that byte 27, the side to move, is 0
        // or 1.
        const int count = train_record_men(records[i], men);
        const int stm = records[i].bytes[27];
        printf("%zu  %d  %.1f  %d  %.2f  %s\n", i, train_record_score_stm(records[i]),
               train_record_result_stm(records[i]), net_evaluate(net, men, count, stm),
               train_model_evaluate(model, men, count, stm), train_record_fen(records[i]).c_str());
    }
    return 0;
}

int validate_command(int argc, char* argv[]) {
    flags_t flags;
    // Set before parsing, so that --threads can override it.
    flags.options.threads = usable_cores();
    std::string error;
    if (!parse_flags(argc, argv, &flags, &error)) return usage_error(error);
    if (flags.files.size() < 2) return usage_error("--validate needs NET and at least one FILE");
    train_model_t model;
    net_quantised_t net;
    if (!load_network(flags.files[0], &model, &net, &error)) return fail(error);
    std::vector<train_record_t> records;
    // The first positional argument is the network and the rest are position files. The score and
    // ply filters apply here as in training, so two losses compare only when measured with the
    // same filter, lambda and scale.
    if (!load_positions(flags, std::vector<std::string>(flags.files.begin() + 1, flags.files.end()), &records,
                        &error)) {
        return fail(error);
    }
    train_kernel_init();
    const train_loss_settings_t& loss = flags.options.loss;
    // Both losses are taken over the same records with the same settings, so the gap between them
    // shows what quantisation costs.
    printf("%s: %zu positions, lambda %.3f, scale %.0f: loss %.7f (integer network), %.7f (float model)\n",
           flags.files[0].c_str(), records.size(), loss.lambda, loss.scale,
           train_net_loss(net, records.data(), records.size(), loss, flags.options.threads),
           train_model_loss(model, records.data(), records.size(), loss, flags.options.threads));
    return 0;
}

int synthetic_command(int argc, char* argv[]) {
    flags_t flags;
    std::string error;
    if (!parse_flags(argc, argv, &flags, &error)) return usage_error(error);
    if (flags.files.size() != 2) return usage_error("--synthetic needs COUNT and FILE");
    // atoll gives 0 for text that is not a number, so swapping COUNT and FILE normally ends in the
    // usage error below.
    const long long count = atoll(flags.files[0].c_str());
    if (count < 1) return usage_error("--synthetic needs a COUNT of 1 or more");
    std::vector<train_record_t> records;
    // Each position gets 12 to 32 men. The same COUNT and --seed give the same file again, as the
    // seed is the only source of the random draws.
    train_synthetic_records(uint64_t(count), flags.options.seed, 12, 32, &records);
    if (!train_write_records(flags.files[1], records, &error)) return fail(error);
    return 0;
}

// The order of steps matters: the checkpoint is read before the positions because it fixes the
// hidden size, and the split comes before the state is made or compared because both need its
// counts. The directory is made only after the inputs have been accepted, so a refused run leaves
// nothing behind.
int train_command(int argc, char* argv[]) {
    flags_t flags;
    flags.options.threads = usable_cores();
    flags.options.dir = "train-run";
    flags.options.out = "varn.nnue";
    std::string error;
    if (!parse_flags(argc, argv, &flags, &error)) return usage_error(error);
    if (flags.files.empty()) return usage_error("no packed-position files to train on");
    train_options_t& options = flags.options;
    options.log = stderr;

    train_state_t state;
    if (!flags.resume.empty()) {
        if (!train_checkpoint_read(flags.resume, &state, &error)) return fail(error);
        // Without an explicit --hidden the checkpoint's size is taken silently. With one, a
        // mismatch is an error, since the weights cannot be fitted to another size.
        if (flags.hidden_given && options.hidden != state.model.hidden) {
            return fail("--hidden " + std::to_string(options.hidden) + " but the checkpoint has " +
                        std::to_string(state.model.hidden));
        }
        // The default seed counts here too: a run started with --seed 7 must be resumed with
        // --seed 7, or the default 1 is compared and refused.
        if (state.seed != options.seed) {
            return fail("--seed " + std::to_string(options.seed) + " but the checkpoint's run used " +
                        std::to_string(state.seed) + " (the split and the orders hang on it)");
        }
        options.hidden = state.model.hidden;
    }
    std::vector<train_record_t> records;
    if (!load_positions(flags, flags.files, &records, &error)) return fail(error);
    // Returns the number of training records, and the remainder validates: a result of 990 from
    // 1000 records leaves 10. It takes the records by pointer, so it must run before anything
    // relies on their order.
    const size_t train_count = train_split(&records, flags.validation, options.seed);
    if (flags.resume.empty()) {
        train_state_init(&state, options.hidden, options.seed, train_count, records.size() - train_count);
    } else if (state.train_count != train_count || state.validation_count != records.size() - train_count) {
        return fail("the checkpoint's run had " + std::to_string(state.train_count) + " training and " +
                    std::to_string(state.validation_count) + " validation positions, these files give " +
                    std::to_string(train_count) + " and " + std::to_string(records.size() - train_count));
    }
    // A directory that exists already is fine, which a resumed run normally finds. Only the last
    // path component is created, so its parents must exist.
    if (!options.dir.empty() && mkdir(options.dir.c_str(), 0777) != 0 && errno != EEXIST) {
        return fail("cannot make the directory " + options.dir);
    }
    // Selects the loops before train_run needs them, and returns the name printed below.
    const char* kernel = train_kernel_init(flags.portable);
    fprintf(stderr,
            "training H %d on %zu positions, validating on %zu; %d threads, %s loops; batch %d, lambda %.3f, "
            "scale %.0f; epochs %d to %d\n",
            options.hidden, train_count, records.size() - train_count, options.threads, kernel, options.batch,
            options.loss.lambda, options.loss.scale, state.epoch + 1, options.epochs);
    // --epochs is the total for the whole run, not the number to add. A checkpoint after epoch 12
    // with --epochs 30 runs epochs 13 to 30, while one that has done 30 needs a larger --epochs to
    // go on.
    if (state.epoch >= options.epochs) return fail("the checkpoint has done every epoch asked for already");
    if (!train_run(options, records, &state, nullptr, &error)) return fail(error);
    if (!options.out.empty()) fprintf(stderr, "wrote %s\n", options.out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A mode is recognised only as the first argument. Further along the line --eval would reach
    // parse_flags and be refused as a bad argument. The modes skip two arguments, while training,
    // which has no mode word, skips only the program name.
    if (argc >= 2 && strcmp(argv[1], "--eval") == 0) return eval_command(argc - 2, argv + 2);
    if (argc >= 2 && strcmp(argv[1], "--validate") == 0) return validate_command(argc - 2, argv + 2);
    if (argc >= 2 && strcmp(argv[1], "--synthetic") == 0) return synthetic_command(argc - 2, argv + 2);
    if (argc < 2 || strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
        // Help that was asked for goes to stdout with status 0. A call without arguments is a
        // usage error, so the same text goes to stderr with status 2.
        fputs(Usage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    return train_command(argc - 1, argv + 1);
}
