// varn-tune: dispatches to the subcommands.

#include <cstdio>
#include <cstring>

#include "tune.h"
#include "tune_data.h"
#include "tune_fit.h"
#include "tune_sprt.h"

// Picks a subcommand by exact name and makes its return value the exit status. Each handler gets
// the arguments after its own name, so its argv[0] is the first real argument, not the program.
int main(int argc, char* argv[]) {
    static const struct {
        const char* name;
        int (*run)(int argc, char* argv[]);
    } Commands[] = {
        {"openings", tune_openings_command}, {"filter", tune_filter_command}, {"fit", tune_fit_command},
        {"error", tune_error_command},       {"sprt", tune_sprt_command},
    };
    if (argc >= 2) {
        for (const auto& command : Commands) {
            if (strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
        }
    }
    // Reached with no subcommand or an unknown one; the fit line's text comes from
    // tune_fit_usage().
    fprintf(stderr,
            "usage: varn-tune openings COUNT PLIES SEED FILE\n"
            "       varn-tune filter IN OUT\n"
            "       varn-tune fit %s\n"
            "       varn-tune error [--threads T] [--resume DIR] POSITIONS...\n"
            "       varn-tune sprt ELO0 ELO1 FILE NAME1\n",
            tune_fit_usage());
    return 2;
}
