#include "ThreadTestSupport.h"

#include "platform/Threads.h"
#include "runtime/threads/Cores.h"
#include "runtime/threads/PaddedLock.h"
#include "runtime/threads/RunOnce.h"
#include "runtime/threads/SpinLock.h"
#include "runtime/threads/condition.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <cstdlib>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- once-guard

TEST(ThreadsRunOnce, RacingCallersRunTheFunctionOnceAndSeeItsResult) {
    OnceFlag guard;
    int calls = 0;  // plain data: written inside the guard only
    int built = 0;
    constexpr int kThreads = 8;
    std::latch go(kThreads);
    std::vector<int> seen(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                go.arrive_and_wait();
                RunOnce(guard, [&] {
                    ++calls;
                    built = 42;
                });
                seen[t] = built;
            });
        }
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(guard.Done());
    for (int value : seen) EXPECT_EQ(value, 42);
}

TEST(ThreadsRunOnce, AThrowingFunctionRunsAgainOnTheNextCall) {
    OnceFlag guard;
    int calls = 0;
    const auto build = [&] {
        if (++calls == 1) throw std::runtime_error("first attempt");
    };
    EXPECT_THROW(RunOnce(guard, build), std::runtime_error);
    EXPECT_FALSE(guard.Done());
    RunOnce(guard, build);
    EXPECT_TRUE(guard.Done());
    RunOnce(guard, build);
    EXPECT_EQ(calls, 2);
}

// ---- spin lock

// Writers keep two plain counters equal under the exclusive lock; readers check them under the
// shared lock. Any lapse of exclusion shows as a reader seeing them differ, a lost increment, or
// (under ThreadSanitizer) a data race.
template <class LockShared, class LockExclusive>
void CheckExclusion(LockShared lockShared, LockExclusive lockExclusive) {
    long first = 0, second = 0;
    std::atomic<int> mismatches{0};
    constexpr int kThreads = 4, kRounds = 2000;
    std::latch go(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                go.arrive_and_wait();
                for (int i = 0; i < kRounds; ++i) {
                    if ((i + t) % 2 == 0) {
                        SpinLock lock;
                        lockExclusive(lock);
                        ++first;
                        ++second;
                    } else {
                        SpinLock lock;
                        lockShared(lock);
                        if (first != second) ++mismatches;
                    }
                }
            });
        }
    }
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(first, kThreads * kRounds / 2);
    EXPECT_EQ(second, first);
}

TEST(ThreadsSpinLock, ProcessWideLockExcludesWritersFromEveryone) {
    CheckExclusion([](SpinLock& lock) { static_cast<SharedSpinLock&>(lock).LockShared(); },
                   [](SpinLock& lock) { static_cast<SharedSpinLock&>(lock).LockExclusive(); });
}

TEST(ThreadsSpinLock, LockOnOwnReaderCountExcludesWritersFromEveryone) {
    SpinReaderCount readers{0};
    CheckExclusion([&](SpinLock& lock) { lock.LockSharedOn(readers); },
                   [&](SpinLock& lock) { lock.LockExclusiveOn(readers); });
    EXPECT_EQ(readers.load(), 0u);
}

TEST(ThreadsSpinLock, ReleaseUndoesWhicheverLockWasTaken) {
    SpinReaderCount readers{0};
    {
        SpinLock a, b;
        a.LockSharedOn(readers);
        b.LockSharedOn(readers);
        EXPECT_EQ(readers.load(), 2u);
        a.Unlock();
        EXPECT_EQ(readers.load(), 1u);
    }
    EXPECT_EQ(readers.load(), 0u);
    {
        SpinLock writer;
        writer.LockExclusiveOn(readers);
    }
    SpinLock again;  // would spin for ever if the writer flag had stayed up
    again.LockExclusiveOn(readers);
}

// ---- cancellation seen through waiters

// A task that a waiter runs sees the waiter's flag, and those of the waiters around it, up to a
// cut; a check that throws clears only the task's own flag.
TEST(ThreadsCancel, WaitersFlagsCountUpToACut) {
    CancelFlag outer{0}, inner{0}, task{0};
    ScopedCancelFlag onOuter(&outer);
    const ScopedWaiterFlag outerWaits;
    ScopedCancelFlag onInner(&inner);
    const ScopedWaiterFlag innerWaits;
    ScopedCancelFlag onTask(&task);
    EXPECT_FALSE(CancelRequested());
    outer.store(1);
    EXPECT_TRUE(CancelRequested());
    EXPECT_THROW(CheckCancelled(), cancel_exception);
    EXPECT_EQ(outer.load(), 1);  // for the outer waiter to see
    {
        const ScopedWaiterFlag cut(ScopedWaiterFlag::kNone);
        EXPECT_FALSE(CancelRequested());
        task.store(1);
        EXPECT_THROW(CheckCancelled(), cancel_exception);
        EXPECT_EQ(task.load(), 0);
    }
    outer.store(0);
    inner.store(1);
    EXPECT_TRUE(CancelRequested());
}

// ---- padded lock

// Plain counters kept equal under the lock by threads that contend for it, some holding it long
// enough (a sleep) for the others to go to sleep on it rather than spin: a lost wake-up hangs,
// a lapse of exclusion shows as a lost increment (or, under ThreadSanitizer, a race).
TEST(ThreadsPaddedLock, ExcludesAndWakesSleepers) {
    PaddedLock lock;
    long first = 0, second = 0;
    constexpr int kThreads = 6, kRounds = 3000;
    threadtest::RunTogether(kThreads, [&](int t) {
        for (int i = 0; i < kRounds; ++i) {
            if (i % 3 == 0 && lock.try_lock()) {
                ++first;
                ++second;
                lock.unlock();
                continue;
            }
            std::lock_guard held(lock);
            ++first;
            if ((i + t) % 500 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            ++second;
        }
    });
    EXPECT_EQ(first, kThreads * kRounds);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(lock.try_lock());
}

// ---- sleeping on a word

// The system service under the pool's sleeps: a wait returns at once on a changed word, at its
// limit when nobody wakes it, and when woken; a wake without sleepers is harmless.
TEST(ThreadsWordWait, ReturnsOnAChangedWordAtTheLimitOrWhenWoken) {
    using Clock = std::chrono::steady_clock;
    std::atomic<std::uint32_t> word{1};
    const auto took = [](auto&& wait) {
        const auto start = Clock::now();
        wait();
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    EXPECT_LT(took([&] { platform::WaitOnWord(word, 0, 10000); }), 5000);  // not the expected value
    EXPECT_GE(took([&] { platform::WaitOnWord(word, 1, 30); }), 29);        // nobody wakes it
    platform::WakeWord(word, platform::kWakeAll);

    std::atomic<bool> asleep{false};
    std::int64_t slept = 0;
    std::thread sleeper([&] {
        slept = took([&] {
            asleep = true;
            while (word.load() == 1) platform::WaitOnWord(word, 1, 10000);
        });
    });
    while (!asleep.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // most likely in the system by now
    word.store(2);
    platform::WakeWord(word, 1);
    sleeper.join();
    EXPECT_LT(slept, 5000);
}

// ---- condition

TEST(ThreadsCondition, NotificationAfterRegistrationIsNeverLost) {
    condition c;
    const auto early = c.BeginWait();
    c.NotifyAll();     // before the waiter sleeps
    c.EndWait(early);  // returns at once
    const auto late = c.BeginWait();
    EXPECT_FALSE(c.TimedWait(late, 0.0));  // nothing since this registration
    c.NotifyAll();
    EXPECT_TRUE(c.TimedWait(late, 0.0));
}

TEST(ThreadsCondition, NotifyAllWakesEveryWaiter) {
    condition c;
    std::mutex lock;
    bool ready = false;
    constexpr int kWaiters = 4;
    std::latch registered(kWaiters);
    {
        std::vector<std::jthread> waiters;
        for (int i = 0; i < kWaiters; ++i) {
            waiters.emplace_back([&] {
                std::unique_lock held(lock);
                bool first = true;
                while (!ready) {
                    const auto ticket = c.BeginWait();
                    held.unlock();
                    if (first) registered.count_down();
                    first = false;
                    c.EndWait(ticket);
                    held.lock();
                }
            });
        }
        registered.wait();
        std::lock_guard held(lock);
        ready = true;
        c.NotifyAll();
    }  // joins: every waiter woke
    SUCCEED();
}

// ---- number of cores

class ThreadsCores : public testing::Test {
protected:
    void SetUp() override {
        if (const char* value = std::getenv("NUMBER_OF_PROCESSORS")) fSaved = value;
    }
    void TearDown() override {
        if (fSaved) setenv("NUMBER_OF_PROCESSORS", fSaved->c_str(), 1);
        else unsetenv("NUMBER_OF_PROCESSORS");
        ForgetNumberOfCores();
    }
    static unsigned Hardware() {
        return std::clamp(platform::ProcessorsAvailable(), 1u, kMaxCores);
    }

private:
    std::optional<std::string> fSaved;
};

TEST_F(ThreadsCores, EnvironmentDecidesWhenItHoldsAPositiveCount) {
    const struct {
        const char* value;  // null: unset
        unsigned cores;     // 0: the hardware count
    } cases[] = {
        {"3", 3}, {" 5 ", 5}, {"256", 256}, {"100000", kMaxCores}, {"99999999999999999999999", kMaxCores},
        {nullptr, 0}, {"", 0}, {"0", 0}, {"-2", 0}, {"abc", 0}, {"4abc", 0}, {"2.5", 0},
    };
    for (const auto& c : cases) {
        if (c.value) setenv("NUMBER_OF_PROCESSORS", c.value, 1);
        else unsetenv("NUMBER_OF_PROCESSORS");
        ForgetNumberOfCores();
        const unsigned expected = c.cores ? c.cores : Hardware();
        testing::internal::CaptureStderr();
        EXPECT_EQ(GetNumberOfCores(), expected) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "using " + std::to_string(expected) + " cores\n");
    }
}

// On a thread narrowed to some of the process's processors (as taskset or a container's processor
// set narrows the whole process), the count is of those, not of the machine; the pool the
// program sizes by it then runs no more workers than it has processors.
TEST_F(ThreadsCores, WithoutSettingsTheProcessorsThatMayBeUsedCount) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(platform::ProcessorsAvailable(), static_cast<unsigned>(CPU_COUNT(&all)));
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) allowed.push_back(cpu);
    unsetenv("NUMBER_OF_PROCESSORS");
    for (const std::size_t keep : {std::size_t{1}, std::size_t{2}, allowed.size()}) {
        if (keep > allowed.size()) continue;
        unsigned seen = 0, cores = 0;
        std::thread narrowed([&] {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (std::size_t i = 0; i < keep; ++i) CPU_SET(allowed[i], &some);
            if (pthread_setaffinity_np(pthread_self(), sizeof some, &some) != 0) return;
            seen = platform::ProcessorsAvailable();
            ForgetNumberOfCores();
            testing::internal::CaptureStderr();
            cores = GetNumberOfCores();
            testing::internal::GetCapturedStderr();
        });
        narrowed.join();
        EXPECT_EQ(seen, keep);
        EXPECT_EQ(cores, std::min<unsigned>(static_cast<unsigned>(keep), kMaxCores)) << keep << " processors";
    }
}

// The note goes to standard error: a library writes nothing to standard output, which belongs to
// the program that links it.
TEST_F(ThreadsCores, AnswerIsKeptAndNotedOnceOnStandardError) {
    setenv("NUMBER_OF_PROCESSORS", "3", 1);
    ForgetNumberOfCores();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetNumberOfCores(), 3u);
    setenv("NUMBER_OF_PROCESSORS", "7", 1);
    EXPECT_EQ(GetNumberOfCores(), 3u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "using 3 cores\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
