// The thread count's one definition (see thread_count.h).

#include "system/thread_count.h"

int NumberThreads = 1;
