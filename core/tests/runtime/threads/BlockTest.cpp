// Tasks go out in blocks of consecutive tasks, task objects and index tasks alike: long tasks one
// at a time, quick ones many together, and nothing of a block starts once its job has ended.

#include "ThreadTestSupport.h"

#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using threadtest::DrainErrors;
using threadtest::Form;
using threadtest::kForms;
using threadtest::Name;
using threadtest::ScopedProgress;

// Once the first tasks show them long, tasks are handed out one at a time: a thread held up
// inside one (preempted by the system, say) holds no other task back from the other threads.
// One task of the middle of the job waits until every other task has run; in a block of several
// it would keep the tasks after it from running until it gave up.
TEST(ThreadsBlocks, AThreadHeldInALongTaskHoldsNoOtherTaskBack) {
    thread_pool pool(3);
    constexpr std::size_t kCount = 120;
    for (const Form form : kForms) {
        for (const std::size_t held : {40u, 61u, 83u}) {
            std::atomic<std::size_t> others{0};
            std::atomic<bool> metThem{false};
            const auto task = [&](std::size_t i) {
                if (i != held) {
                    std::this_thread::sleep_for(300us);
                    others.fetch_add(1, std::memory_order_release);
                    return;
                }
                const auto limit = std::chrono::steady_clock::now() + 5s;
                while (others.load(std::memory_order_acquire) != kCount - 1) {
                    if (std::chrono::steady_clock::now() > limit) return;
                    std::this_thread::sleep_for(50us);
                }
                metThem = true;
            };
            parallel_job job(pool);
            threadtest::AddTasksAs(form, job, kCount, task);
            job.Start();
            job.Wait();
            EXPECT_EQ(job.GetState(), parallel_job::kDone) << Name(form);
            EXPECT_TRUE(metThem.load()) << Name(form) << ": task " << held << " held others back";
        }
    }
}

// The first blocks are slow (as a table made on first use would make them) and every later task
// is tiny: the hand-outs must grow back to blocks of many tasks, not stay at one task each.
// Counted as the runs of consecutive tasks on one thread: blocks make a few hundred of them, one
// task per hand-out tens of thousands.
TEST(ThreadsBlocks, QuickTasksAfterSlowFirstOnesGoOutInBlocksAgain) {
    thread_pool pool(2);
    constexpr std::size_t kCount = 100000, kSlow = 64;
    for (const Form form : kForms) {
        std::atomic<int> threads{0};
        std::vector<std::uint8_t> ranOn(kCount);
        const auto task = [&](std::size_t i) {
            thread_local int self = -1;
            if (self < 0) self = threads.fetch_add(1, std::memory_order_relaxed);
            ranOn[i] = static_cast<std::uint8_t>(self);
            if (i < kSlow) std::this_thread::sleep_for(1ms);
        };
        parallel_job job(pool);
        threadtest::AddTasksAs(form, job, kCount, task);
        job.Start();
        job.Wait();
        ASSERT_EQ(job.GetState(), parallel_job::kDone) << Name(form);
        std::size_t runs = 1;
        for (std::size_t i = 1; i < kCount; ++i) runs += ranOn[i] != ranOn[i - 1];
        EXPECT_LT(runs, kCount / 10) << Name(form);
    }
}

// On one worker the tasks run one after another, in blocks of many once they show themselves
// quick, so the task that ends the job mostly lies inside a block: the rest of that block must
// never start, and the progress fraction counts exactly the tasks that ran.
TEST(ThreadsBlocks, NothingOfABlockStartsOnceItsJobHasEnded) {
    constexpr std::size_t kCount = 1000;
    const struct {
        std::size_t bad;
        bool fails;  // else cancelled
    } cases[] = {{0, true}, {1, false}, {137, true}, {500, false}, {998, true}, {999, false}};
    thread_pool pool(1);  // whose other waiters do not run tasks
    for (const Form form : kForms) {
        for (const auto& c : cases) {
            DrainErrors();
            ProgressFraction progress{0};
            ScopedProgress bound(&progress);
            std::vector<std::atomic<int>> runs(kCount);
            const auto task = [&](std::size_t i) {
                ++runs[i];
                if (i != c.bad) return;
                if (c.fails) throw std::runtime_error("task failed");
                throw cancel_exception();
            };
            parallel_job job(pool);
            threadtest::AddTasksAs(form, job, kCount, task);
            job.Start();
            job.Wait();
            const std::string name = std::string(Name(form)) + ", task " + std::to_string(c.bad);
            EXPECT_EQ(job.GetState(), c.fails ? parallel_job::kFailed : parallel_job::kCancelled) << name;
            EXPECT_EQ(DrainErrors().size(), c.fails ? 1u : 0u) << name;
            EXPECT_EQ(progress.load(), static_cast<float>(c.bad + 1) / kCount) << name;
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < kCount; ++i) wrong += runs[i].load() != (i <= c.bad ? 1 : 0);
            EXPECT_EQ(wrong, 0u) << name;
        }
    }
}

// Owners and workers claim the last blocks of jobs of quick tasks at once, and a claim may then
// reach past the last task. Each task must still run once, and each job must be counted off the
// pool's jobs with tasks to hand out exactly once: counted off twice, idle workers would take the
// pool for empty and leave alone a job that its owner does not run; never, they would look at the
// job list in vain for ever after.
TEST(ThreadsBlocks, ClaimsMeetingAtTheEndOfJobsHandOutEveryTaskOnce) {
    thread_pool pool(4);
    std::atomic<int> problems{0};
    threadtest::RunTogether(4, [&](int t) {
        threadtest::StressRandom next(0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(t + 7));
        for (int round = 0; round < 300; ++round) {
            const Form form = kForms[next(2)];
            const std::size_t count = 1 + next(next(4) == 0 ? 400 : 40);
            std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[count]());
            const auto task = [&](std::size_t i) { runs[i].fetch_add(1, std::memory_order_relaxed); };
            parallel_job job(pool);
            threadtest::AddTasksAs(form, job, count, task);
            job.Start();
            job.Wait();
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < count; ++i) wrong += runs[i].load() != 1;
            if (job.GetState() != parallel_job::kDone || wrong != 0) {
                ADD_FAILURE() << "owner " << t << " round " << round << ", " << Name(form) << ": " << count
                              << " tasks, " << wrong << " not run once";
                ++problems;
            }
        }
    });
    EXPECT_EQ(problems.load(), 0);
    EXPECT_EQ(pool.JobsWithTasksToHandOut(), 0u);
}

}  // namespace
