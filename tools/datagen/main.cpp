// varn-datagen: self-play games of the engine over UCI, written as packed training
// positions (README.md). Exit status 0 when the target was met, 1 on faults or errors,
// 2 on bad arguments, 128 + the signal's number when a signal stopped it.

#include <cstdio>
#include <string>

#include "dump.h"
#include "generate.h"
#include "process.h"
#include "rules.h"
#include "settings.h"

static int usage_error(const std::string& message) {
    fprintf(stderr, "varn-datagen: %s (see varn-datagen --help)\n", message.c_str());
    return 2;
}

int main(int argc, char* argv[]) {
    settings_t settings;
    std::string error;
    if (!settings_parse(argc, argv, &settings, &error)) {
        if (!error.empty()) return usage_error(error);
        fputs(settings_usage(), stdout);
        return 0;
    }
    if (!settings.dump.empty()) return dump_file(settings.dump, settings.limit, stdout);
    if (!command_is_runnable(settings.engine)) return usage_error("cannot run engine \"" + settings.engine + "\"");
    rules_init();
    return generate_run(settings);
}
