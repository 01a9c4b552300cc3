// The number of search threads the engine runs, set from "Number of Threads" when the
// threads are started, and its limit. They live here, below every module, because the
// per-thread caches of the evaluation and the records of the search are both sized by
// the limit and cleared by the count.
#pragma once

// "Number of Threads" is at most this many; every per-thread record and cache has one
// slot per possible thread.
constexpr int ThreadMax = 16;

extern int NumberThreads;  // search threads including the main thread, 1 .. ThreadMax

// A thread count held to 1 .. ThreadMax (what "Number of Threads" may ask for).
inline int thread_count_clamp(int threads) { return threads < 1 ? 1 : (threads > ThreadMax ? ThreadMax : threads); }

// NumberThreads held to 1 .. ThreadMax: the threads whose per-thread records and caches
// exist (the main thread's always do).
inline int threads_count() { return thread_count_clamp(NumberThreads); }
