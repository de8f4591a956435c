// Jobs of index tasks (parallel_job::AddTasks): each index runs once, endings and progress as
// for task objects, and nothing allocated per index.

#include "ThreadTestSupport.h"

#include "AllocationProbe.h"

#include "runtime/threads/parallel_job.h"
#include "runtime/threads/task_base.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using threadtest::DrainErrors;
using threadtest::ScopedProgress;
using threadtest::Signal;

// Runs a job of `count` index tasks that each bump their own counter; returns the counters.
std::vector<int> RunCounting(thread_pool& pool, std::size_t count, std::int32_t& state) {
    std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[count]());
    parallel_job job(pool);
    job.AddTasks(count, [&](std::size_t i) { runs[i].fetch_add(1, std::memory_order_relaxed); });
    job.Start();
    job.Wait();
    state = job.GetState();
    std::vector<int> result(count);
    for (std::size_t i = 0; i < count; ++i) result[i] = runs[i].load();
    return result;
}

TEST(ThreadsIndexTasks, EveryIndexRunsOnceAndProgressEndsAtOne) {
    for (unsigned workers : {1u, 2u, 5u}) {
        thread_pool pool(workers);
        for (std::size_t count : {1u, 2u, 7u, 1000u, 100000u}) {
            ProgressFraction progress{0};
            ScopedProgress bound(&progress);
            std::int32_t state = -1;
            const std::vector<int> runs = RunCounting(pool, count, state);
            EXPECT_EQ(state, parallel_job::kDone) << workers << " workers, " << count;
            EXPECT_EQ(progress.load(), 1.0f) << workers << " workers, " << count;
            std::size_t wrong = 0;
            for (int r : runs) wrong += r != 1;
            EXPECT_EQ(wrong, 0u) << workers << " workers, " << count << " indices";
        }
    }
}

TEST(ThreadsIndexTasks, NoIndicesIsDoneAtStart) {
    thread_pool pool(2);
    parallel_job job(pool);
    job.AddTasks(0, [](std::size_t) { FAIL(); });
    job.Start();
    EXPECT_EQ(job.GetState(), parallel_job::kDone);
    job.Wait();
    EXPECT_EQ(job.GetState(), parallel_job::kDone);
}

// On one worker the indices run one after another, so the index that throws is the last to start.
TEST(ThreadsIndexTasks, ThrowingIndexEndsTheJobAndTheRestNeverStart) {
    const struct {
        const char* name;
        bool fails;  // else cancelled
        std::int32_t state;
        std::vector<std::string> errors;
    } cases[] = {
        {"std::exception", true, parallel_job::kFailed, {"third index failed"}},
        {"cancel_exception", false, parallel_job::kCancelled, {}},
    };
    for (const auto& c : cases) {
        DrainErrors();
        thread_pool pool(1);
        ProgressFraction progress{0};
        ScopedProgress bound(&progress);
        std::atomic<bool> started[10] = {};
        parallel_job job(pool);
        job.AddTasks(10, [&](std::size_t i) {
            started[i] = true;
            if (i != 2) return;
            if (c.fails) throw std::runtime_error("third index failed");
            throw cancel_exception();
        });
        job.Start();
        job.Wait();
        EXPECT_EQ(job.GetState(), c.state) << c.name;
        EXPECT_EQ(DrainErrors(), c.errors) << c.name;
        EXPECT_EQ(progress.load(), 3.0f / 10.0f) << c.name;
        for (int i = 0; i < 10; ++i) EXPECT_EQ(started[i].load(), i < 3) << c.name << ", index " << i;
    }
}

TEST(ThreadsIndexTasks, FailingIndexCancelsTheIndicesInFlight) {
    DrainErrors();
    thread_pool pool(2);
    Signal spinnerStarted;
    std::atomic<bool> spinnerCancelled{false};
    parallel_job job(pool);
    job.AddTasks(2, [&](std::size_t i) {
        if (i == 0) {
            spinnerStarted.Raise();
            try {
                for (;;) CheckCancelled();
            } catch (const cancel_exception&) {
                spinnerCancelled = true;
                throw;
            }
        }
        spinnerStarted.Wait();
        throw std::runtime_error("failed beside a running index");
    });
    job.Start();
    job.Wait();
    EXPECT_EQ(job.GetState(), parallel_job::kFailed);
    EXPECT_TRUE(spinnerCancelled.load());
    EXPECT_EQ(DrainErrors(), std::vector<std::string>{"failed beside a running index"});
}

// Some code sets its own cancel flag again after catching a cancellation, and returns. That
// request belongs to that index alone: the indices after it on the same thread still run.
TEST(ThreadsIndexTasks, FlagLeftSetByAnIndexIsNotTheNextOnes) {
    thread_pool pool(1);
    std::atomic<int> runs[100] = {};
    parallel_job job(pool);
    job.AddTasks(100, [&](std::size_t i) {
        ++runs[i];
        if (i % 2 == 1) CurrentCancelFlag()->store(1);
        else CheckCancelled();  // the flag left by the index before is not this one's
    });
    job.Start();
    job.Wait();
    EXPECT_EQ(job.GetState(), parallel_job::kDone);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
}

TEST(ThreadsIndexTasks, NestedIndexJobsOnOneWorkerComplete) {
    thread_pool pool(1);
    std::atomic<int> leaves{0};
    parallel_job job(pool);
    job.AddTasks(6, [&](std::size_t) {
        parallel_job nested(pool);
        nested.AddTasks(9, [&](std::size_t) { ++leaves; });
        nested.Start();
        nested.Wait();
        if (nested.GetState() != parallel_job::kDone) throw std::runtime_error("nested job failed");
    });
    job.Start();
    job.Wait();
    EXPECT_EQ(job.GetState(), parallel_job::kDone);
    EXPECT_EQ(leaves.load(), 54);
}

TEST(ThreadsIndexTasks, AJobHoldsTaskObjectsOrIndexTasksNotBoth) {
    thread_pool pool(1);
    const auto none = [](std::size_t) {};
    {
        parallel_job job(pool);
        job.AddTask(MakeFunctionalTask([] {}));
        EXPECT_THROW(job.AddTasks(3, none), std::logic_error);
    }
    {
        parallel_job job(pool);
        job.AddTasks(3, none);
        EXPECT_THROW(job.AddTask(MakeFunctionalTask([] {})), std::logic_error);
        EXPECT_THROW(job.AddTasks(3, none), std::logic_error);
    }
    parallel_job job(pool);
    EXPECT_THROW(job.AddTasks(parallel_job::kMaxTasks + 1, none), std::length_error);
    EXPECT_THROW(job.AddTasks(3, nullptr), std::invalid_argument);
}

// With the workers held elsewhere, the owner runs every index itself, so that all the job's
// allocations happen on its thread.
TEST(ThreadsIndexTasks, NothingIsAllocatedPerIndex) {
    thread_pool pool(2);
    threadtest::HeldWorkers held(pool);
    ASSERT_TRUE(held.Held());
    const auto allocationsFor = [&](std::size_t count) {
        std::size_t sum = 0;  // only the owner adds
        const std::size_t allocations = AllocationProbe::CountDuring([&] {
            parallel_job job(pool);
            job.AddTasks(count, [&](std::size_t i) { sum += i; });
            job.Start();
            job.Wait();
        });
        EXPECT_EQ(sum, count * (count - 1) / 2);
        return allocations;
    };
    allocationsFor(10);  // the pool's list of jobs has room from now on
    const std::size_t few = allocationsFor(10);
    EXPECT_LE(few, 2u);  // the per-index flags, and the function if it does not fit in place
    EXPECT_EQ(allocationsFor(100000), few);
}

// Owners that are no workers, each waiting for its own jobs and helping with them, half of them
// with index tasks and half with task objects, with failures, cancellations and nested jobs:
// every task runs at most once, the one that ends the job among them, every job ends in the
// state its tasks call for, and the progress fraction reads the share that ran.
TEST(ThreadsIndexTasks, ManyHelpingOwnersFailuresCancellationsAndNesting) {
    DrainErrors();
    thread_pool pool(4);
    std::atomic<int> problems{0};
    std::atomic<int> failures{0};
    threadtest::RunTogether(4, [&](int t) {
        const bool objects = t % 2 == 1;
        threadtest::StressRandom next(0x2545f4914f6cdd1dull * static_cast<std::uint64_t>(t + 1));
        for (int round = 0; round < 150; ++round) {
            const std::size_t count = next(4) == 0 ? 1 + next(objects ? 300 : 2000) : next(60);
            const std::int64_t bad = count > 0 && next(3) == 0 ? static_cast<std::int64_t>(next(count)) : -1;
            const bool badFails = next(2) == 0;
            const std::uint64_t nestEvery = 5 + next(20);
            std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[count]());
            ProgressFraction progress{-1};
            ScopedProgress bound(&progress);
            const auto task = [&](std::size_t i) {
                ++runs[i];
                if (i % nestEvery == 0) {
                    std::atomic<int> leaves{0};
                    parallel_job nested(pool);
                    nested.AddTasks(5, [&](std::size_t) { ++leaves; });
                    nested.Start();
                    nested.Wait();
                    if (nested.GetState() != parallel_job::kDone || leaves != 5) ++problems;
                }
                if (static_cast<std::int64_t>(i) == bad) {
                    if (badFails) throw std::runtime_error("bad task");
                    throw cancel_exception();
                }
            };
            parallel_job job(pool);
            if (objects) {
                for (std::size_t i = 0; i < count; ++i) job.AddTask(MakeFunctionalTask([&task, i] { task(i); }));
            } else {
                job.AddTasks(count, task);
            }
            job.Start();
            job.Wait();
            std::size_t ran = 0;
            bool runsOk = true;
            for (std::size_t i = 0; i < count; ++i) {
                const int r = runs[i].load();
                if (r > 1) runsOk = false;
                ran += static_cast<std::size_t>(r);
            }
            if (bad >= 0 && badFails) ++failures;
            runsOk = runsOk && (bad < 0 || runs[static_cast<std::size_t>(bad)] == 1);
            if (!threadtest::CheckStressRound(t, round, static_cast<std::int64_t>(count), bad, badFails, runsOk,
                                              static_cast<std::int64_t>(ran), job.GetState(), progress.load()))
                ++problems;
        }
    });
    EXPECT_EQ(problems.load(), 0);
    EXPECT_EQ(DrainErrors().size(), static_cast<std::size_t>(failures.load()));  // each failure reported once
}


// Idle workers skip looking at the job list while the pool counts no job with tasks left to hand
// out. Every way a job can end must take it off that count exactly once: counted off twice, the
// count would read none while the next job still has tasks, and on a one-worker pool, whose other
// waiters do not help, that job would never run (this test would hang in its last Wait).
TEST(ThreadsIndexTasks, EveryEndingLeavesLaterJobsToTheWorkers) {
    DrainErrors();
    thread_pool pool(1);
    const auto indexJob = [&](std::size_t count, std::size_t throwAt, bool cancel) {
        parallel_job job(pool);
        job.AddTasks(count, [&](std::size_t i) {
            if (i != throwAt) return;
            if (cancel) throw cancel_exception();
            throw std::runtime_error("index failed");
        });
        job.Start();
        job.Wait();
        return job.GetState();
    };
    const auto objectJob = [&](int count, int throwAt) {
        parallel_job job(pool);
        for (int i = 0; i < count; ++i) {
            job.AddTask(MakeFunctionalTask([i, throwAt] {
                if (i == throwAt) throw std::runtime_error("task failed");
            }));
        }
        job.Start();
        job.Wait();
        return job.GetState();
    };
    const struct {
        const char* name;
        std::function<std::int32_t()> run;
        std::int32_t state;
    } endings[] = {
        {"index tasks done", [&] { return indexJob(1000, 1000, false); }, parallel_job::kDone},
        {"single index done", [&] { return indexJob(1, 1, false); }, parallel_job::kDone},
        {"first index fails", [&] { return indexJob(1000, 0, false); }, parallel_job::kFailed},
        {"last index fails", [&] { return indexJob(1000, 999, false); }, parallel_job::kFailed},
        {"index cancelled", [&] { return indexJob(1000, 10, true); }, parallel_job::kCancelled},
        {"task objects done", [&] { return objectJob(20, 20); }, parallel_job::kDone},
        {"first task fails", [&] { return objectJob(20, 0); }, parallel_job::kFailed},
        {"last task fails", [&] { return objectJob(20, 19); }, parallel_job::kFailed},
        {"left without waiting", [&] {
             Signal release;
             {
                 parallel_job job(pool);
                 job.AddTasks(100, [&](std::size_t) { release.Wait(); });
                 job.Start();
                 release.Raise();
             }  // cancelled and collected by its destructor
             return std::int32_t{parallel_job::kDone};
         }, parallel_job::kDone},
    };
    for (const auto& ending : endings) {
        EXPECT_EQ(ending.run(), ending.state) << ending.name;
        std::int32_t state = parallel_job::kNew;
        EXPECT_EQ(RunCounting(pool, 50, state), std::vector<int>(50, 1)) << "after: " << ending.name;
        EXPECT_EQ(state, parallel_job::kDone) << "after: " << ending.name;
    }
    DrainErrors();
}

}  // namespace
