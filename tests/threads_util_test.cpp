// The counting semaphore the search threads sleep on.

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <thread>
#include <vector>

#include "system/util.h"

TEST(Semaphore, SemaphoreCountsPermits) {
    my_sem_t sem;
    my_sem_init(&sem, 2);
    my_sem_wait(&sem);  // two permits: neither wait blocks
    my_sem_wait(&sem);
    EXPECT_EQ(sem.count, 0);

    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; i++)
        waiters.emplace_back([&] {
            my_sem_wait(&sem);
            passed++;
        });
    usleep(50 * 1000);
    EXPECT_EQ(passed.load(), 0);  // no permit yet: every waiter sleeps
    for (int i = 0; i < 3; i++) my_sem_post(&sem);
    while (passed.load() < 3) usleep(1000);
    usleep(50 * 1000);
    EXPECT_EQ(passed.load(), 3);  // each post wakes exactly one
    my_sem_post(&sem);
    for (auto& t : waiters) t.join();
    EXPECT_EQ(passed.load(), 4);
    EXPECT_EQ(sem.count, 0);
}
