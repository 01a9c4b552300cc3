// Parallel search threads: the thread count; the workers themselves join this module.

#include "search/threads.h"

int NumberThreads = 1;
