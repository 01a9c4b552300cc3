#include "engine_setup.h"

#include "harness.h"
#include "interface/option.h"
#include "interface/startup.h"
#include "interface/util.h"

void fuzz_engine_init() {
    harness_set_main_thread();
    option_init();
    startup_tables_init();
    startup_eval_init();
}
