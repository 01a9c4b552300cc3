// Worker threads: creation, the wake-up of a search, and their end.

#include "search/threads.h"

#include <pthread.h>
#include <sched.h>
#include <cstring>

#include "search/search.h"
#include "search/search_driver.h"
#include "system/util.h"

namespace {

struct worker_t {
    int number;  // 1 .. ThreadMax - 1
    my_sem_t semaphore;
    bool semaphore_ready;  // a semaphore is initialised once and reused by later workers
    pthread_t handle;
};

// Thread n uses Workers[n - 1]: with four threads, workers 1 to 3 fill slots 0 to 2. Static
// storage starts every semaphore_ready false.
worker_t Workers[ThreadMax - 1];
int WorkerCount = 0;

// A worker's whole life: sleep, search when woken, until threads_exit is seen.
void* search_thread(void* arg) {
    // The argument points into Workers, not at the creator's loop variable, so it stays valid
    // however late the thread starts.
    const int n = *static_cast<const int*>(arg);
    worker_t* worker = &Workers[n - 1];
    search_control_t* info = &SearchInfo[n];
    search_flag_set(&info->thread_exited, false);
    my_sem_wait(&worker->semaphore);
    while (!search_flag_get(&SearchInput.threads_exit)) {
        search_smp(n);
        // Set only once search_smp has returned, so a waiter that sees it knows this worker's
        // search is over.
        search_flag_set(&info->search_done, true);
        my_sem_wait(&worker->semaphore);
    }
    search_flag_set(&info->thread_exited, true);
    return nullptr;
}

}  // namespace

void start_suspend_threads() {
    const int threads = threads_count();
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, ThreadStackSize);
    // A detached thread cannot be joined, which is why exit_threads waits on thread_exited
    // instead.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    for (int n = 1; n < threads; n++) {
        worker_t* worker = &Workers[n - 1];
        worker->number = n;
        if (!worker->semaphore_ready) {
            my_sem_init(&worker->semaphore, 0);
            worker->semaphore_ready = true;
        }
        // Cleared before creation too: a true left by an earlier worker of this number could end
        // exit_threads' wait before the new thread has run.
        search_flag_set(&SearchInfo[n].thread_exited, false);
        const int error = pthread_create(&worker->handle, &attr, search_thread, &worker->number);
        if (error != 0) my_fatal("start_suspend_threads(): pthread_create(): %s\n", strerror(error));
        WorkerCount = n;
    }
    pthread_attr_destroy(&attr);
}

void resume_threads() {
    for (int n = 1; n <= WorkerCount; n++) my_sem_post(&Workers[n - 1].semaphore);
}

void exit_threads() {
    // Must precede the posts, since a woken worker tests the flag at once and would otherwise
    // start a search.
    search_flag_set(&SearchInput.threads_exit, true);
    resume_threads();
    for (int n = 1; n <= WorkerCount; n++) {
        while (!search_flag_get(&SearchInfo[n].thread_exited)) threads_pause();
    }
    WorkerCount = 0;
    // Lowered only after every worker has left; one that had not yet tested it would search
    // instead of leaving.
    search_flag_set(&SearchInput.threads_exit, false);
}

int threads_worker_count() { return WorkerCount; }

void threads_pause() { sched_yield(); }
