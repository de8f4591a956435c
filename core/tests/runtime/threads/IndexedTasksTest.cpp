// RunIndexedTasks: every index once, the first error the caller's, the caller's progress fraction
// left alone, cancellation as cancel_exception; work of the caller's own while the tasks run.

#include "ThreadTestSupport.h"

#include "runtime/threads/Cancellation.h"
#include "runtime/threads/IndexedTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using threadtest::DrainErrors;
using threadtest::ScopedProgress;

TEST(IndexedTasks, EveryIndexRunsOnceAndTheProgressFractionIsLeftAlone) {
    ProgressFraction fraction{0.25f};
    const ScopedProgress scope(&fraction);
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{5000}}) {
        const std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[count + 1]());
        RunIndexedTasks(count, [&](std::size_t i) { runs[i].fetch_add(1); });
        int wrong = 0;
        for (std::size_t i = 0; i < count; ++i) wrong += runs[i].load() != 1;
        EXPECT_EQ(wrong, 0) << count;
        EXPECT_EQ(fraction.load(), 0.25f) << count;
        EXPECT_EQ(CurrentProgress(), &fraction);
    }
    EXPECT_TRUE(DrainErrors().empty());
}

TEST(IndexedTasks, AnErrorOfATaskIsTheCallersAndNotReported) {
    std::string caught;
    try {
        RunIndexedTasks(64, [](std::size_t i) {
            if (i == 17) throw std::runtime_error("index 17");
        });
    } catch (const std::runtime_error& e) {
        caught = e.what();
    }
    EXPECT_EQ(caught, "index 17");
    EXPECT_TRUE(DrainErrors().empty());
}

TEST(IndexedTasks, ACancelledTaskCancelsTheCall) {
    EXPECT_THROW(RunIndexedTasks(64, [](std::size_t i) {
                     if (i == 3) ThrowCancelled();
                 }),
                 cancel_exception);
    EXPECT_TRUE(DrainErrors().empty());
}

// The caller's own work runs while the tasks do (they neither wait for it nor it for them), may
// run a job of its own, and every index still runs once.
TEST(IndexedTasks, TheCallersOwnWorkRunsBesideTheTasks) {
    constexpr std::size_t kCount = 64;
    const std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[kCount]());
    std::atomic<int> done{0}, nested{0};
    bool sawTasksRun = false;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id meanwhileThread;
    RunIndexedTasks(
        kCount,
        [&](std::size_t i) {
            runs[i].fetch_add(1);
            done.fetch_add(1);
        },
        [&] {
            meanwhileThread = std::this_thread::get_id();
            // The workers take the tasks up while this thread is busy elsewhere.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (done.load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            sawTasksRun = done.load() > 0;
            RunIndexedTasks(16, [&](std::size_t) { nested.fetch_add(1); });
        });
    EXPECT_EQ(meanwhileThread, caller);
    EXPECT_TRUE(sawTasksRun);
    EXPECT_EQ(nested.load(), 16);
    int wrong = 0;
    for (std::size_t i = 0; i < kCount; ++i) wrong += runs[i].load() != 1;
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(DrainErrors().empty());
}

// An error of the caller's own work is thrown once no task is in flight: the tasks use the
// caller's locals.
TEST(IndexedTasks, AnErrorOfTheCallersOwnWorkWaitsForTheTasksInFlight) {
    std::atomic<int> inFlight{0}, started{0};
    std::string caught;
    try {
        RunIndexedTasks(
            256,
            [&](std::size_t) {
                inFlight.fetch_add(1);
                started.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                inFlight.fetch_sub(1);
            },
            [&] {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (started.load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
                throw std::runtime_error("own work");
            });
    } catch (const std::runtime_error& e) {
        caught = e.what();
        EXPECT_EQ(inFlight.load(), 0);
    }
    EXPECT_EQ(caught, "own work");
    EXPECT_TRUE(DrainErrors().empty());
}

}  // namespace
