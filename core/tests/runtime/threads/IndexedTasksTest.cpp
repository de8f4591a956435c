// RunIndexedTasks: every index once, the first error the caller's, the caller's progress fraction
// left alone, cancellation as cancel_exception.

#include "ThreadTestSupport.h"

#include "runtime/threads/Cancellation.h"
#include "runtime/threads/IndexedTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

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

}  // namespace
