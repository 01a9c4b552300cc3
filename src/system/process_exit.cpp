// The ends of the process. This file holds nothing else: a program that runs the command
// loop in-process defines my_fatal and my_exit itself, and the linker then never takes
// this member of the engine's library.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "system/util.h"

void my_fatal(const char format[], ...) {
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
    fflush(stderr);
    exit(EXIT_FAILURE);
}

void my_exit(int status) { exit(status); }
