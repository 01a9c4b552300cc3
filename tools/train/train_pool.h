// A fixed set of worker threads that run one job at a time: train_pool_run(pool, job)
// calls job(0) on the calling thread and job(1) .. job(T - 1) on the workers, and returns
// when all have finished. The trainer runs two such phases per batch (the gradients of
// the batch's slices, then the optimiser over slices of the parameters), thousands of
// times an epoch, so the threads are started once rather than per phase.
//
// Hazard: a job must not call train_pool_run itself. Everything a job writes before it
// returns is visible to the caller after train_pool_run returns (the mutex orders it).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct train_pool_t {
    int threads = 1;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::function<void(int)> job;
    uint64_t generation = 0;  // counts the jobs handed out
    int running = 0;          // workers still in the current job
    bool quit = false;
};

// Starts threads - 1 workers (threads >= 1).
void train_pool_start(train_pool_t* pool, int threads);
void train_pool_run(train_pool_t* pool, const std::function<void(int)>& job);
// Ends and joins the workers.
void train_pool_stop(train_pool_t* pool);
