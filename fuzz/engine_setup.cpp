/*
 * Runs the start-up steps in order, from LLVMFuzzerInitialize, before any input is tried.
 */
#include "engine_setup.h"

#include "harness.h"
#include "interface/startup.h"
#include "system/option.h"
#include "system/util.h"

void fuzz_engine_init() {
    harness_set_main_thread();
    option_init();
    startup_tables_init();
    startup_eval_init();
}
