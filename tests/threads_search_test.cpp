// The cross-thread flags of the search records: a worker polling search_check
// leaves its search through its abort point once the main thread sets its
// stop_request, and what it wrote before setting search_done is visible to the
// main thread after it sees the flag (release/acquire; the thread sanitizer run
// checks that nothing here is a data race).

#include <gtest/gtest.h>

#include <pthread.h>
#include <csetjmp>

#include "moves/move.h"
#include "search/search.h"

namespace {

struct worker_args_t {
    int thread;
    long polls;  // written by the worker before search_done, read by the main thread after
};

// A stand-in for a worker's search_smp: establish the abort point, then "search"
// (poll over and over) until the poll leaves by the non-local exit.
void worker_search(worker_args_t* args) {
    const int thread = args->thread;
    volatile long polls = 0;  // changed after setjmp and read after longjmp: volatile
    if (setjmp(SearchInfo[thread].abort_point) == 0) {
        search_flag_set(&SearchInfo[thread].search_done, false);
        for (;;) {
            polls = polls + 1;
            search_check(thread);
        }
    }
    // Resumed here after the abort: publish the results, then the flag.
    args->polls = polls;
    SearchBest[thread][0].move = 0x0ABC;
    SearchBest[thread][0].depth = 7;
    search_flag_set(&SearchInfo[thread].search_done, true);
}

void* worker_main(void* arg) {
    worker_args_t* args = static_cast<worker_args_t*>(arg);
    while (!search_flag_get(&SearchInput.threads_exit)) {
        worker_search(args);
        while (!search_flag_get(&SearchInput.threads_exit) && search_flag_get(&SearchInfo[args->thread].stop_request)) {
            // wait until the main thread starts the next round
        }
    }
    search_flag_set(&SearchInfo[args->thread].thread_exited, true);
    return nullptr;
}

TEST(ThreadsSearch, StopRequestEndsWorkerSearchesAndPublishesResults) {
    NumberThreads = 4;
    search_clear();
    search_flag_set(&SearchInput.threads_exit, false);
    const int workers = NumberThreads - 1;
    pthread_t handles[ThreadMax];
    worker_args_t args[ThreadMax];
    for (int t = 1; t <= workers; t++) {
        args[t] = {t, 0};
        SearchBest[t][0].move = NoMove;
        ASSERT_EQ(pthread_create(&handles[t], nullptr, worker_main, &args[t]), 0);
    }

    for (int round = 0; round < 3; round++) {
        for (int t = 1; t <= workers; t++) {
            while (search_flag_get(&SearchInfo[t].search_done)) {
                // the worker has not started its new search yet
            }
        }
        for (int t = 1; t <= workers; t++) search_flag_set(&SearchInfo[t].stop_request, true);
        for (int t = 1; t <= workers; t++) {
            while (!search_flag_get(&SearchInfo[t].search_done)) {
                // spinning, as the search does at its end
            }
            EXPECT_EQ(SearchBest[t][0].move, 0x0ABC);
            EXPECT_EQ(SearchBest[t][0].depth, 7);
            EXPECT_GE(args[t].polls, 1);
            SearchBest[t][0].move = NoMove;
        }
        if (round < 2) {
            for (int t = 1; t <= workers; t++) search_flag_set(&SearchInfo[t].stop_request, false);
        }
    }

    search_flag_set(&SearchInput.threads_exit, true);
    for (int t = 1; t <= workers; t++) {
        while (!search_flag_get(&SearchInfo[t].thread_exited)) {
        }
        pthread_join(handles[t], nullptr);
    }
    NumberThreads = 1;
}

}  // namespace
