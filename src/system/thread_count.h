// The number of search threads the engine runs, set from "Number of Threads" when the
// threads are started. It lives here, below every module, because the per-thread caches
// of the evaluation and the records of the search are both sized and cleared by it.
#pragma once

extern int NumberThreads;  // search threads including the main thread, 1 .. 16

// NumberThreads held to 1 .. 16: the threads whose per-thread records and caches exist
// (the main thread's always do).
inline int threads_count() { return NumberThreads < 1 ? 1 : (NumberThreads > 16 ? 16 : NumberThreads); }
