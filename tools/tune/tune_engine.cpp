// The engine's start-up as the tuner needs it.

#include <cstdio>
#include <string>

#include "interface/startup.h"
#include "system/option.h"
#include "system/thread_count.h"
#include "system/util.h"
#include "tune.h"

int tune_usage_error(const char message[]) {
    fprintf(stderr, "varn-tune: %s\n", message);
    return 2;
}

void tune_engine_init(int threads) {
    static bool done = false;
    // Later calls return here whatever `threads` they pass, so the count of the first call has to
    // cover the highest thread index that tune_scores will hand to the evaluation.
    if (done) return;
    done = true;
    util_init();
    option_init();
    option_set("Number of Threads", std::to_string(threads).c_str());
    NumberThreads = thread_count_clamp(threads);  // one cache each
    startup_tables_init();
    startup_eval_init();
}
