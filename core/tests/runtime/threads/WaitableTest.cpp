// The platform's waitable mutex and semaphore, the recursive critical section, and the
// cancellable wait built on them.

#include "platform/Sync.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/WaitForEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Keeps fractions of a millisecond, so comparisons with a limit are not skewed by truncation.
double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes are counted: two takes by the owner need two releases before another thread can get the
// mutex.
TEST(PlatformMutex, OwnerTakesItAgainAndOthersWaitUntilTheLastRelease) {
    platform::Mutex mutex;
    ASSERT_TRUE(mutex.TryWait(0));
    ASSERT_TRUE(mutex.TryWait(0));  // the owner again
    EXPECT_TRUE(mutex.IsOwned());
    std::atomic<int> got{-1};
    // The probe needs a thread of its own, because a take by the owner would simply succeed again.
    // Starting got at -1 shows that the 0 came from the probe.
    std::thread([&] { got = mutex.TryWait(0) ? 1 : 0; }).join();
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(mutex.Release());
    std::thread([&] { got = mutex.TryWait(0) ? 1 : 0; }).join();
    EXPECT_EQ(got, 0) << "one take is still outstanding";
    EXPECT_TRUE(mutex.Release());
    EXPECT_FALSE(mutex.IsOwned());
    EXPECT_FALSE(mutex.Release()) << "a free lock is not released again";
    std::thread([&] {
        got = mutex.TryWait(0) ? 1 : 0;
        // Gives the mutex back before the thread ends, so it is not destroyed while still owned.
        if (got) mutex.Release();
    }).join();
    EXPECT_EQ(got, 1);
}

TEST(PlatformMutex, AnotherThreadCannotReleaseIt) {
    platform::Mutex mutex;
    ASSERT_TRUE(mutex.TryWait(-1));
    // Starts as true so that only a refused Release can make the check pass.
    bool released = true;
    std::thread([&] { released = mutex.Release(); }).join();
    EXPECT_FALSE(released);
    EXPECT_TRUE(mutex.IsOwned());
    EXPECT_TRUE(mutex.Release());
}

TEST(PlatformMutex, TimedWaitGivesUpAfterItsLimitAndAWaiterWakesOnRelease) {
    platform::Mutex mutex;
    ASSERT_TRUE(mutex.TryWait(-1));
    std::atomic<bool> timedOut{false};
    std::thread([&] {
        const auto start = Clock::now();
        // Accepts 29 ms for a 30 ms limit, which leaves room for timer rounding.
        timedOut = !mutex.TryWait(30) && MillisecondsSince(start) >= 29;
    }).join();
    EXPECT_TRUE(timedOut);

    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        taken = mutex.TryWait(-1);
        mutex.Release();
    });
    // Gives the waiter time to block. If it starts late the next check still holds, since the
    // mutex is not free until the release below.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(taken);
    mutex.Release();
    waiter.join();
    EXPECT_TRUE(taken);
}

TEST(PlatformMutex, ExcludesManyThreads) {
    platform::Mutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                std::lock_guard lock(mutex);
                // A plain long with a separate read and write: if two threads were ever inside
                // together, increments could be lost and the total would fall short of 160000.
                counter = counter + 1;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 8 * 20000);
}

// A release that would pass the maximum is refused whole: with 2 of 3 units present, releasing 2
// more leaves the count at 2, not 3. Releasing zero units is refused too, and a starting count of
// 9 with a maximum of 4 is cut to 4.
TEST(PlatformSemaphore, CountsUnitsUpToItsMaximum) {
    platform::Semaphore semaphore(0, 3);
    EXPECT_FALSE(semaphore.TryWait(0));
    EXPECT_TRUE(semaphore.Release(2));
    EXPECT_FALSE(semaphore.Release(2)) << "past the maximum";
    EXPECT_EQ(semaphore.Count(), 2u);
    EXPECT_FALSE(semaphore.Release(0));
    EXPECT_TRUE(semaphore.TryWait(0));
    EXPECT_TRUE(semaphore.TryWait(0));
    EXPECT_FALSE(semaphore.TryWait(0));
    EXPECT_EQ(platform::Semaphore(9, 4).Count(), 4u);
}

TEST(PlatformSemaphore, AWaiterWakesWhenAUnitIsReleased) {
    platform::Semaphore semaphore(0, 100);
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 4; ++t)
        waiters.emplace_back([&] {
            // The limit turns a missed wake-up into a wrong count instead of a test that hangs.
            if (semaphore.TryWait(5000)) ++taken;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(taken, 0);
    // One call must wake four waiters, each taking one unit, so the count ends at zero.
    semaphore.Release(4);
    for (auto& t : waiters) t.join();
    EXPECT_EQ(taken, 4);
    EXPECT_EQ(semaphore.Count(), 0u);
}

// The owner enters twice and must leave twice before another thread's TryEnter succeeds.
TEST(PlatformCriticalSection, IsRecursiveForItsOwner) {
    platform::CriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    bool other = true;
    std::thread([&] { other = section.TryEnter(); }).join();
    EXPECT_FALSE(other);
    section.Leave();
    section.Leave();
    std::thread([&] {
        other = section.TryEnter();
        if (other) section.Leave();
    }).join();
    EXPECT_TRUE(other);
}

// The wait returns owning the mutex, so each caller has to release it afterwards.
TEST(ThreadWaitForEvent, TakesAFreeHandleAndWaitsForABusyOne) {
    platform::Mutex mutex;
    Thread::WaitForEvent(mutex);
    EXPECT_TRUE(mutex.IsOwned());
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        Thread::WaitForEvent(mutex);
        taken = true;
        mutex.Release();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(taken);
    mutex.Release();
    waiter.join();
    EXPECT_TRUE(taken);
}

TEST(ThreadWaitForEvent, ACancelledWaiterLeavesWithinASliceWithoutTakingTheHandle) {
    platform::Semaphore semaphore(0, 1);
    CancelFlag flag{0};
    std::atomic<bool> cancelled{false};
    std::thread waiter([&] {
        // The flag is bound inside the waiter because the current cancel flag belongs to the
        // calling thread; binding it outside would leave this wait without it.
        ScopedCancelFlag bind(&flag);
        try {
            Thread::WaitForEvent(semaphore);
        } catch (const cancel_exception&) {
            cancelled = true;
        }
    });
    // Lets the waiter block first, so the flag normally interrupts a wait already under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto start = Clock::now();
    flag = 1;
    waiter.join();
    const double latency = MillisecondsSince(start);
    EXPECT_TRUE(cancelled);
    // Nothing ever releases the semaphore: a waiter that did not watch its flag would never leave.
    // The bound tells that from a slow machine's late wake-up (a slice is 10 ms).
    EXPECT_LT(latency, 30000) << "a slice is 10 ms";
    EXPECT_EQ(flag, 0) << "the flag is cleared by the throw";
    EXPECT_EQ(semaphore.Count(), 0u);
    // Released only after the waiter has gone: a claim it had left behind would swallow this
    // single unit and fail the TryWait.
    semaphore.Release();
    EXPECT_TRUE(semaphore.TryWait(0)) << "the unit released later was not taken by the cancelled waiter";
}

// The flag is tested before the handle, so the count stays at 1 although a unit was there to take.
TEST(ThreadWaitForEvent, ASetFlagThrowsBeforeTakingEvenAFreeHandle) {
    platform::Semaphore semaphore(1, 1);
    CancelFlag flag{1};
    ScopedCancelFlag bind(&flag);
    EXPECT_THROW(Thread::WaitForEvent(semaphore), cancel_exception);
    EXPECT_EQ(semaphore.Count(), 1u);
}

}  // namespace
