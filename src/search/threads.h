// Parallel search threads. Thread 0 is the command-loop thread; threads 1 ..
// NumberThreads - 1 are the workers. Every per-thread table (material and pawn
// caches among them) is indexed by the thread number 0 .. 15.
#pragma once

extern int NumberThreads;  // search threads including the main thread, 1 .. 16
