// The worker threads of the trainer.

#include "train_pool.h"

namespace {

// Each worker remembers the last generation it ran, so it takes every job once and ignores
// spurious wakeups. One that starts late still sees generation 1 against its 0 and joins in.
void worker_loop(train_pool_t* pool, int index) {
    uint64_t seen = 0;
    for (;;) {
        std::function<void(int)> job;
        {
            std::unique_lock<std::mutex> lock(pool->mutex);
            pool->wake.wait(lock, [&] { return pool->quit || pool->generation != seen; });
            if (pool->quit) return;
            seen = pool->generation;
            job = pool->job;
        }
        job(index);
        std::lock_guard<std::mutex> lock(pool->mutex);
        if (--pool->running == 0) pool->finished.notify_one();
    }
}

}  // namespace

void train_pool_start(train_pool_t* pool, int threads) {
    pool->threads = threads < 1 ? 1 : threads;
    pool->quit = false;
    for (int t = 1; t < pool->threads; t++) pool->workers.emplace_back(worker_loop, pool, t);
}

void train_pool_run(train_pool_t* pool, const std::function<void(int)>& job) {
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->job = job;
        // Set under the same lock as the job and generation, so no worker can count down a stale
        // value. With one thread it is 0 and the wait below returns at once.
        pool->running = pool->threads - 1;
        pool->generation++;
    }
    pool->wake.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(pool->mutex);
    pool->finished.wait(lock, [&] { return pool->running == 0; });
}

void train_pool_stop(train_pool_t* pool) {
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->quit = true;
    }
    pool->wake.notify_all();
    // Joined without holding the mutex, which the workers need to see quit.
    for (std::thread& worker : pool->workers) worker.join();
    pool->workers.clear();
}
