// A job's unclaimed tasks wake the sleepers the idle workers awake leave for them.

#include "runtime/threads/WakeCount.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct WakeCase {
    std::uint64_t left, workers, idleAwake, asleep, wake;
};

TEST(ThreadsWakeCount, SleepersAreWokenForTheTasksTheIdleWorkersLeave) {
    const WakeCase cases[] = {
        {100, 8, 3, 2, 2},  // fewer sleepers than idle workers: still woken, all of them
        {100, 8, 3, 5, 5},  // the idle three and five sleepers make the eight workers
        {100, 8, 0, 8, 8},
        {4, 8, 1, 7, 3},    // only as many as the tasks the idle worker leaves
        {2, 8, 3, 5, 0},    // the idle workers take every task left
        {3, 8, 3, 5, 0},
        {0, 8, 0, 8, 0},    // nothing left
        {1000, 2, 0, 8, 2}, // never more than the pool's workers
    };
    for (const WakeCase& c : cases) {
        EXPECT_EQ(SleepersToWake(c.left, c.workers, c.idleAwake, c.asleep), c.wake)
            << c.left << " left, " << c.workers << " workers, " << c.idleAwake << " idle, " << c.asleep << " asleep";
    }
}

}  // namespace
