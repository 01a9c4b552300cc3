// Parallel search threads. Thread 0 is the command-loop thread; threads 1 ..
// NumberThreads - 1 are the workers, created once at the engine's initialisation and
// asleep on a semaphore of their own between searches. Every per-thread table
// (material, pawn and evaluation caches, killers, history, search records) is indexed by the
// thread number 0 .. ThreadMax - 1.
//
// Hazards: the workers read SearchInput and the options' settings while they search, so
// those change only between searches; the semaphore post that starts a search orders
// everything the main thread wrote before it. The flags that end a search or a worker
// (stop_request, search_done, thread_exited, threads_exit) are release/acquire atomics.
#pragma once

#include "system/thread_count.h"

// Stack of a worker thread: room for the recursion to height 255 with every frame.
constexpr unsigned long ThreadStackSize = 16ul * 1024 * 1024;

// Creates NumberThreads - 1 workers, each waiting for a search.
void start_suspend_threads();
// Wakes every worker once: to search, or to see threads_exit and leave.
void resume_threads();
// Ends every worker and waits until each has left; then no worker exists.
void exit_threads();
// The number of workers that exist now.
int threads_worker_count();
// A pause for the spinning waits on the cross-thread flags.
void threads_pause();
