// The thread that waits for its job runs the job's tasks: as a worker would, once each, without
// changing which job the workers serve first, and still cancellable.

#include "ThreadTestSupport.h"

#include "platform/Threads.h"

#include "runtime/threads/parallel_job.h"
#include "runtime/threads/task_base.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using threadtest::Meeting;
using threadtest::ScopedHelper;
using threadtest::ScopedProgress;
using threadtest::Signal;

// Which thread ran which task, in the order each thread ran them.
class Record {
public:
    void Add(const std::string& task) {
        std::lock_guard lock(fLock);
        fByThread[std::this_thread::get_id()].push_back(task);
        ++fRuns[task];
    }
    std::vector<std::string> Of(std::thread::id thread) {
        std::lock_guard lock(fLock);
        return fByThread[thread];
    }
    std::map<std::thread::id, std::vector<std::string>> ByThread() {
        std::lock_guard lock(fLock);
        return fByThread;
    }
    std::map<std::string, int> Runs() {
        std::lock_guard lock(fLock);
        return fRuns;
    }

private:
    std::mutex fLock;
    std::map<std::thread::id, std::vector<std::string>> fByThread;
    std::map<std::string, int> fRuns;
};

// Two workers and a helping owner each hold one of the older job's first three tasks when a newer
// job starts. Each worker then takes a task of the newer job, though the older one has tasks
// left, while the owner goes on with its own job only.
TEST(ThreadsHelpingOwner, NewerJobsAreStillServedFirst) {
    thread_pool pool(2);
    Record record;
    Meeting oldHeld(4), newHeld(2);  // three tasks and the newer owner
    std::atomic<bool> timedOut{false};
    Signal newerStarted, newerRan;
    constexpr int kOlder = 40;

    const std::thread::id owner = std::this_thread::get_id();
    parallel_job older(pool);
    for (int i = 0; i < kOlder; ++i) {
        older.AddTask(MakeFunctionalTask([&, i] {
            record.Add("old" + std::to_string(i));
            if (i < 3) {
                if (!oldHeld.ArriveAndWait()) timedOut = true;
                newerStarted.Wait();
                // The owner stays out of the way, so that the older job still has tasks to hand
                // out when the workers look for their next.
                if (std::this_thread::get_id() == owner && !newerRan.WaitFor(10s)) timedOut = true;
            }
        }));
    }
    std::thread newerOwner([&] {
        parallel_job newer(pool);
        for (int i = 0; i < 2; ++i) {
            newer.AddTask(MakeFunctionalTask([&, i] {
                record.Add("new" + std::to_string(i));
                if (!newHeld.ArriveAndWait()) timedOut = true;  // both workers at once
                if (i == 1) newerRan.Raise();
            }));
        }
        if (!oldHeld.ArriveAndWait()) timedOut = true;  // the fourth: all three hold an older task
        newer.Start();
        newerStarted.Raise();
        // Not waiting yet, so that this owner runs none of the newer tasks itself.
        if (!newerRan.WaitFor(10s)) timedOut = true;
        newer.Wait();
        EXPECT_EQ(newer.GetState(), parallel_job::kDone);
    });
    older.Start();
    older.Wait();
    newerOwner.join();
    ASSERT_FALSE(timedOut.load()) << "the owner did not take one of the first three tasks";
    EXPECT_EQ(older.GetState(), parallel_job::kDone);

    const auto runs = record.Runs();
    EXPECT_EQ(runs.size(), static_cast<std::size_t>(kOlder + 2));
    for (const auto& [task, count] : runs) EXPECT_EQ(count, 1) << task;
    const std::vector<std::string> ownerRan = record.Of(owner);
    ASSERT_FALSE(ownerRan.empty());
    for (const auto& task : ownerRan) EXPECT_EQ(task.substr(0, 3), "old") << "the owner ran " << task;
    int workers = 0;
    for (const auto& [thread, tasks] : record.ByThread()) {
        if (thread == owner) continue;
        ++workers;
        ASSERT_GE(tasks.size(), 2u);
        EXPECT_EQ(tasks[0].substr(0, 3), "old");
        EXPECT_EQ(tasks[1].substr(0, 3), "new") << "a worker went back to the older job first";
    }
    EXPECT_EQ(workers, 2);
}

// With both workers held by another job, the owner runs every task of its job itself, in a
// worker's surroundings: no progress fraction, the pool as the current pool, each task's own
// cancel flag; afterwards its own surroundings are back.
TEST(ThreadsHelpingOwner, OwnerRunsItsTasksAsAWorkerWould) {
    thread_pool pool(2);
    threadtest::HeldWorkers held(pool);
    ASSERT_TRUE(held.Held());

    for (const threadtest::Form form : threadtest::kForms) {
        const char* name = threadtest::Name(form);
        ProgressFraction progress{0};
        ScopedProgress bound(&progress);
        CancelFlag ownerFlag{0};
        ScopedCancelFlag boundFlag(&ownerFlag);
        Record record;
        std::atomic<int> surroundingsWrong{0};
        std::atomic<int> nestedLeaves{0};
        const auto task = [&](std::size_t i) {
            record.Add(std::to_string(i));
            if (CurrentProgress() != nullptr || CurrentThreadPool() != &pool || CurrentCancelFlag() == &ownerFlag)
                ++surroundingsWrong;
            if (i == 7) {  // a nested wait here runs its tasks too: the workers are still held
                parallel_job nested(pool);
                nested.AddTasks(4, [&](std::size_t) { ++nestedLeaves; });
                nested.Start();
                nested.Wait();
            }
        };
        parallel_job job(pool);
        threadtest::AddTasksAs(form, job, 50, task);
        job.Start();
        job.Wait();
        EXPECT_EQ(job.GetState(), parallel_job::kDone) << name;
        EXPECT_EQ(progress.load(), 1.0f) << name;
        EXPECT_EQ(CurrentProgress(), &progress) << name;  // surroundings restored
        EXPECT_EQ(CurrentThreadPool(), nullptr) << name;
        EXPECT_EQ(CurrentCancelFlag(), &ownerFlag) << name;
        EXPECT_EQ(surroundingsWrong.load(), 0) << name;
        EXPECT_EQ(nestedLeaves.load(), 4) << name;
        EXPECT_EQ(record.Of(std::this_thread::get_id()).size(), 50u) << name;
        for (const auto& [task, count] : record.Runs()) EXPECT_EQ(count, 1) << name << ", task " << task;
    }
}

// Tasks that end only when cancelled, one of them in the hands of their owner: cancelling the
// owner reaches that task too, so the wait ends with cancel_exception.
TEST(ThreadsHelpingOwner, CancellingTheOwnerStopsTheTaskItRuns) {
    for (bool indexTasks : {false, true}) {
        thread_pool pool(2);
        Meeting allRunning(4);
        std::atomic<bool> timedOut{false};
        std::atomic<int> cancelled{0};
        std::atomic<bool> ownerRanOne{false};
        const std::thread::id owner = std::this_thread::get_id();
        const auto spin = [&] {
            if (std::this_thread::get_id() == owner) ownerRanOne = true;
            if (!allRunning.ArriveAndWait()) timedOut = true;
            const auto giveUp = std::chrono::steady_clock::now() + 10s;
            try {
                while (std::chrono::steady_clock::now() < giveUp) CheckCancelled();
            } catch (const cancel_exception&) {
                ++cancelled;
                throw;
            }
            timedOut = true;  // never cancelled
        };
        parallel_job job(pool);
        if (indexTasks) {
            job.AddTasks(3, [&](std::size_t) { spin(); });
        } else {
            for (int i = 0; i < 3; ++i) job.AddTask(MakeFunctionalTask(spin));
        }
        CancelFlag flag{0};
        ScopedCancelFlag bound(&flag);
        std::thread canceller([&] {
            if (!allRunning.ArriveAndWait()) timedOut = true;
            flag.store(1);
        });
        job.Start();
        EXPECT_THROW(job.Wait(), cancel_exception) << indexTasks;
        canceller.join();
        EXPECT_FALSE(timedOut.load()) << indexTasks;
        EXPECT_TRUE(ownerRanOne.load()) << indexTasks;
        EXPECT_EQ(flag.load(), 0) << indexTasks;
        EXPECT_EQ(job.GetState(), parallel_job::kCancelled) << indexTasks;
        EXPECT_EQ(cancelled.load(), 3) << indexTasks;
    }
}

// A waiter that runs a task of somebody else's (newer) job while it waits does not pass its own
// cancellation on to that task.
TEST(ThreadsHelpingOwner, WaitersCancellationStaysOutOfOtherJobs) {
    thread_pool pool(1);
    Signal ownTaskStarted, releaseOwnTask, otherStarted, otherFinish, otherStartedOnWaiter, checkedAfterFlag;
    std::atomic<bool> otherCancelled{false};
    CancelFlag waiterFlag{0};
    std::thread waiter([&] {
        ScopedHelper helper(pool);  // waits as a worker of the pool would, serving newer jobs too
        ScopedCancelFlag bound(&waiterFlag);
        parallel_job own(pool);
        own.AddTask(MakeFunctionalTask([&] {
            ownTaskStarted.Raise();
            releaseOwnTask.Wait();
        }));
        own.Start();
        ownTaskStarted.Wait();  // the only worker has it
        otherStarted.Wait();
        EXPECT_THROW(own.Wait(), cancel_exception);
    });
    ownTaskStarted.Wait();
    parallel_job other(pool);  // started by a thread that is no worker: it waits without helping
    other.AddTask(MakeFunctionalTask([&] {
        otherStartedOnWaiter.Raise();
        try {
            while (!otherFinish.Raised()) {
                const bool waiterCancelled = waiterFlag.load() != 0;
                CheckCancelled();
                if (waiterCancelled) checkedAfterFlag.Raise();
            }
        } catch (const cancel_exception&) {
            otherCancelled = true;
            throw;
        }
    }));
    other.Start();
    otherStarted.Raise();
    ASSERT_TRUE(otherStartedOnWaiter.WaitFor(10s));
    waiterFlag.store(1);
    // The task has checked its cancellation with the waiter's flag set (or wrongly thrown).
    EXPECT_TRUE(checkedAfterFlag.WaitFor(10s) || otherCancelled.load());
    otherFinish.Raise();
    other.Wait();
    EXPECT_EQ(other.GetState(), parallel_job::kDone);
    EXPECT_FALSE(otherCancelled.load());
    releaseOwnTask.Raise();
    waiter.join();
}

// An owner whose first tasks are quick takes larger blocks while its head start lasts, and must
// still not end up with the slow tasks that follow them: those go to the workers as usual.
TEST(ThreadsHelpingOwner, QuickFirstTasksLeaveTheSlowOnesAfterThemShared) {
    thread_pool pool(4);
    constexpr std::size_t kTasks = 2000, kSlowFrom = 1000;
    std::vector<std::atomic<int>> runs(kTasks);
    std::atomic<std::size_t> slowOnOwner{0};
    std::mutex threadsLock;
    std::set<std::thread::id> slowThreads;
    const std::thread::id owner = std::this_thread::get_id();
    parallel_job job(pool);
    job.AddTasks(kTasks, [&](std::size_t index) {
        ++runs[index];
        if (index < kSlowFrom) return;
        std::this_thread::sleep_for(200us);
        if (std::this_thread::get_id() == owner) ++slowOnOwner;
        std::lock_guard lock(threadsLock);
        slowThreads.insert(std::this_thread::get_id());
    });
    job.Start();
    job.Wait();
    ASSERT_EQ(job.GetState(), parallel_job::kDone);
    for (std::size_t i = 0; i < kTasks; ++i) ASSERT_EQ(runs[i].load(), 1) << "index " << i;
    EXPECT_GE(slowThreads.size(), 3u);
    // A fair share is a fifth; the owner's larger blocks may add a fifth of what was left.
    EXPECT_LE(slowOnOwner.load(), (kTasks - kSlowFrom) * 3 / 5);
}

// A pool with more workers than the machine has processors, and owners that help: the threads
// awake outnumber the processors, so workers of a real-time pool park between blocks, and must
// come back. Three owners run jobs of busy index tasks, each of which must run exactly once;
// meanwhile the fourth starts jobs whose tasks must all be held at once, by every worker and
// itself, which the parked workers have to join though the threads holding those tasks keep the
// pool crowded.
void RunCrowdedPool() {
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency()) + 2;
    thread_pool pool(workers);
    const auto busy = [](std::chrono::microseconds length) {
        const auto end = std::chrono::steady_clock::now() + length;
        while (std::chrono::steady_clock::now() < end) {}
    };
    std::atomic<int> problems{0};
    std::atomic<int> missed{0};
    threadtest::RunTogether(4, [&](int t) {
        if (t == 3) {
            std::this_thread::sleep_for(5ms);  // while the others keep every worker busy
            for (int round = 0; round < 5; ++round) {
                Meeting meeting(static_cast<int>(workers) + 1);
                parallel_job job(pool);
                job.AddTasks(workers + 1, [&](std::size_t) {
                    if (!meeting.ArriveAndWait(5s)) ++missed;
                });
                job.Start();
                job.Wait();
                if (job.GetState() != parallel_job::kDone) ++problems;
            }
            return;
        }
        for (int round = 0; round < 3; ++round) {
            constexpr std::size_t kCount = 40;
            std::vector<std::atomic<int>> runs(kCount);
            parallel_job job(pool);
            job.AddTasks(kCount, [&](std::size_t i) {
                ++runs[i];
                busy(1ms);
            });
            job.Start();
            job.Wait();
            if (job.GetState() != parallel_job::kDone) ++problems;
            for (std::size_t i = 0; i < kCount; ++i) {
                if (runs[i].load() != 1) ++problems;
            }
        }
    });
    EXPECT_EQ(problems.load(), 0);
    EXPECT_EQ(missed.load(), 0) << "not every worker came back to take a task";
}

TEST(ThreadsHelpingOwner, ParkedWorkersOfACrowdedPoolComeBack) { RunCrowdedPool(); }

// The same with the pool and its owners under a real-time policy, where busy workers do park to
// leave processors to the owners (when the system lets this test use that policy at all).
TEST(ThreadsHelpingOwner, ParkedWorkersOfACrowdedRealTimePoolComeBack) {
    bool permitted = false;
    std::thread realTime([&] {
        sched_param priority{};
        priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) != 0) return;
        permitted = true;
        EXPECT_TRUE(platform::RunsRealTime());
        RunCrowdedPool();  // the pool's workers and the owners inherit the policy
    });
    realTime.join();
    std::thread timeSharing([] {
        const sched_param priority{};
        ASSERT_EQ(pthread_setschedparam(pthread_self(), SCHED_OTHER, &priority), 0);
        EXPECT_FALSE(platform::RunsRealTime());
    });
    timeSharing.join();
    if (!permitted) GTEST_SKIP() << "real-time scheduling is not permitted here";
}

// A pool whose workers run under a real-time policy, and an owner under time-sharing on the same
// few processors: a real-time worker that waits for the pool's lock while the owner holds it
// keeps its processor from the owner (yielding leaves it only to threads of the same priority),
// so it must stop spinning and sleep on the lock. Otherwise the owner runs again only when the
// system throttles the real-time threads (50 ms of each second here), and one of the rounds, of
// a few milliseconds each, stalls for most of a second. The owner keeps hundreds of jobs listed,
// which makes its time under the lock long enough for workers to run into it. Under the thread
// checker, where everything is slower, fewer of them.
#ifdef __SANITIZE_THREAD__
constexpr int kListedJobs = 40, kOwnerRounds = 20;
#else
constexpr int kListedJobs = 400, kOwnerRounds = 60;
#endif

TEST(ThreadsHelpingOwner, ATimeSharingOwnerOfARealTimePoolIsNotHeldUp) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t some;
    CPU_ZERO(&some);
    unsigned processors = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && processors < 4; ++cpu) {
        if (!CPU_ISSET(cpu, &all)) continue;
        CPU_SET(cpu, &some);
        ++processors;
    }
    if (processors < 2) GTEST_SKIP() << "needs two processors";
    std::optional<thread_pool> pool;
    bool permitted = false;
    std::vector<double> rounds;  // seconds each
    std::thread owner([&] {
        ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof some, &some), 0);
        std::thread maker([&] {  // the workers inherit its policy and processors
            sched_param priority{};
            priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
            if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) != 0) return;
            permitted = true;
            pool.emplace(processors);
        });
        maker.join();
        if (!permitted) return;
        EXPECT_FALSE(platform::RunsRealTime());
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (static_cast<int>(rounds.size()) < kOwnerRounds && last - start < 60s) {
            std::vector<std::unique_ptr<parallel_job>> jobs;
            for (int j = 0; j < kListedJobs; ++j) {
                jobs.push_back(std::make_unique<parallel_job>(*pool));
                jobs.back()->AddTasks(20, [](std::size_t) {
                    const auto end = std::chrono::steady_clock::now() + 2us;
                    while (std::chrono::steady_clock::now() < end) {}
                });
                jobs.back()->Start();
            }
            for (auto& job : jobs) {
                job->Wait();
                EXPECT_EQ(job->GetState(), parallel_job::kDone);
            }
            const auto now = std::chrono::steady_clock::now();
            rounds.push_back(std::chrono::duration<double>(now - last).count());
            last = now;
        }
        pool.reset();
    });
    owner.join();
    if (!permitted) GTEST_SKIP() << "real-time scheduling is not permitted here";
    ASSERT_FALSE(rounds.empty());
    std::vector<double> sorted = rounds;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2], longest = sorted.back();
    // A busy machine slows every round alike; a stall is one round far longer than the others.
    EXPECT_LT(longest, std::max(0.4, 10 * median))
        << "the owner waited for a processor that real-time workers kept (median round " << median << " s)";
}

// A pool whose workers outnumber the processors, so that it is crowded whenever they are awake,
// serving an owner that runs its own tiny jobs: the idle worker that watches for work steps
// aside, still counted among the idle workers awake, so a job started meanwhile wakes no sleeper.
// A job whose tasks must all be held at once, by every worker and its owner, still gets them all.
TEST(ThreadsHelpingOwner, WorkersStillJoinAJobAfterTheWatcherStepsAside) {
    const unsigned workers = platform::ProcessorsAvailable() + 2;
    thread_pool pool(workers);
    for (int round = 0; round < 3; ++round) {
        for (int tiny = 0; tiny < 500; ++tiny) {
            parallel_job job(pool);
            job.AddTasks(4, [](std::size_t) {});
            job.Start();
            job.Wait();
            ASSERT_EQ(job.GetState(), parallel_job::kDone);
        }
        Meeting meeting(static_cast<int>(workers) + 1);
        std::atomic<int> missed{0};
        parallel_job job(pool);
        job.AddTasks(workers + 1, [&](std::size_t) {
            if (!meeting.ArriveAndWait(5s)) ++missed;
        });
        job.Start();
        job.Wait();
        EXPECT_EQ(job.GetState(), parallel_job::kDone);
        EXPECT_EQ(missed.load(), 0) << "round " << round << ": not every worker joined";
    }
}

}  // namespace
