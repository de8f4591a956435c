#include "ThreadTestSupport.h"

#include "AllocationProbe.h"

#include "runtime/threads/Cores.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/task_base.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <condition_variable>
#include <memory>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using threadtest::DrainErrors;
using threadtest::Meeting;
using threadtest::ScopedHelper;
using threadtest::ScopedProgress;
using threadtest::Signal;

struct Thrown {};  // not a std::exception

// ---- tasks

TEST(ThreadsTask, ExecuteRecordsHowRunEnded) {
    const struct {
        const char* name;
        std::function<void()> run;
        std::uint32_t state;
        std::vector<std::string> errors;
    } cases[] = {
        {"returns", [] {}, task_base::kFinished, {}},
        {"cancelled", [] { throw cancel_exception(); }, task_base::kCancelled, {}},
        {"checks a set flag", [] { CurrentCancelFlag()->store(1); CheckCancelled(); }, task_base::kCancelled, {}},
        {"std::exception", [] { throw std::runtime_error("bad tile"); }, task_base::kFailed, {"bad tile"}},
        {"other exception", [] { throw Thrown(); }, task_base::kFailed, {"Unknown exception (not a std::exception)"}},
        {"empty callable", {}, task_base::kFailed, {std::bad_function_call().what()}},
    };
    DrainErrors();
    CancelFlag callerFlag{0};
    ScopedCancelFlag bound(&callerFlag);
    for (const auto& c : cases) {
        auto task = MakeFunctionalTask(c.run);
        EXPECT_EQ(task->GetState(), task_base::kNew) << c.name;
        task->Execute();
        EXPECT_EQ(task->GetState(), c.state) << c.name;
        EXPECT_EQ(DrainErrors(), c.errors) << c.name;
        EXPECT_EQ(CurrentCancelFlag(), &callerFlag) << c.name;  // binding restored
        EXPECT_EQ(callerFlag.load(), 0) << c.name;              // the task had a flag of its own
    }
}

// A callable of any kind is stored as made; a null function pointer stands for an empty callable
// and fails the task rather than being called.
TEST(ThreadsTask, ANullFunctionPointerFailsTheTask) {
    DrainErrors();
    void (*none)() = nullptr;
    auto task = MakeFunctionalTask(none);
    task->Execute();
    EXPECT_EQ(task->GetState(), task_base::kFailed);
    EXPECT_EQ(DrainErrors(), std::vector<std::string>{std::bad_function_call().what()});
}

TEST(ThreadsTask, RunSeesItsOwnCancelRequest) {
    auto task = MakeFunctionalTask([] { CheckCancelled(); });
    task->Cancel();
    task->Execute();
    EXPECT_EQ(task->GetState(), task_base::kCancelled);
}

// Jobs make and drop task objects by the thousand: once some have been dropped on a thread, the
// next ones it makes take their memory.
TEST(ThreadsTask, FunctionalTasksTakeTheMemoryOfTheOnesDropped) {
    std::vector<std::shared_ptr<functional_task>> tasks(500);
    const auto makeAndDrop = [&] {
        for (auto& task : tasks) task = MakeFunctionalTask([] {});
        for (auto& task : tasks) task.reset();
    };
    std::thread([&] {
        makeAndDrop();
        EXPECT_EQ(AllocationProbe::CountDuring(makeAndDrop), 0u);
    }).join();
}

// ---- jobs

TEST(ThreadsJob, ThirdOfTenFailingOnOneWorkerStopsTheRest) {
    DrainErrors();
    thread_pool pool(1);
    ProgressFraction progress{0};
    ScopedProgress bound(&progress);
    std::atomic<bool> started[10] = {};
    parallel_job job(pool);
    for (int i = 0; i < 10; ++i) {
        job.AddTask(MakeFunctionalTask([&started, i] {
            started[i] = true;
            if (i == 2) throw std::runtime_error("third task failed");
        }));
    }
    job.Start();
    job.Wait();  // this thread is no worker of the pool
    EXPECT_EQ(job.GetState(), parallel_job::kFailed);
    EXPECT_EQ(DrainErrors(), std::vector<std::string>{"third task failed"});
    EXPECT_EQ(progress.load(), 3.0f / 10.0f);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(started[i].load(), i < 3) << "task " << i + 1;
}

TEST(ThreadsJob, AllTasksSucceedingGiveDoneAndFullProgress) {
    for (unsigned workers : {1u, 4u}) {
        thread_pool pool(workers);
        ProgressFraction progress{0};
        ScopedProgress bound(&progress);
        std::atomic<int> runs[25] = {};
        parallel_job job(pool);
        for (auto& run : runs) job.AddTask(MakeFunctionalTask([&run] { ++run; }));
        job.Start();
        job.Wait();
        EXPECT_EQ(job.GetState(), parallel_job::kDone) << workers;
        EXPECT_EQ(progress.load(), 1.0f) << workers;
        for (auto& run : runs) EXPECT_EQ(run.load(), 1) << workers;
    }
}

TEST(ThreadsJob, EmptyJobCompletesInStart) {
    thread_pool pool(1);
    parallel_job job(pool);
    EXPECT_EQ(job.GetState(), parallel_job::kNew);
    job.Start();
    EXPECT_EQ(job.GetState(), parallel_job::kDone);
    job.Wait();
    EXPECT_EQ(job.GetState(), parallel_job::kDone);
}

TEST(ThreadsJob, TaskCancellationEndsTheJobCancelled) {
    DrainErrors();
    thread_pool pool(1);
    bool laterStarted = false;
    parallel_job job(pool);
    job.AddTask(MakeFunctionalTask([] { throw cancel_exception(); }));
    job.AddTask(MakeFunctionalTask([&] { laterStarted = true; }));
    job.Start();
    job.Wait();
    EXPECT_EQ(job.GetState(), parallel_job::kCancelled);
    EXPECT_FALSE(laterStarted);
    EXPECT_TRUE(DrainErrors().empty());
}

TEST(ThreadsJob, FailingTaskCancelsTheTasksInFlight) {
    DrainErrors();
    thread_pool pool(2);
    std::atomic<std::uint32_t> spinnerEnd{0};
    Signal spinnerStarted;
    auto spinner = MakeFunctionalTask([&] {
        spinnerStarted.Raise();
        for (;;) CheckCancelled();
    });
    parallel_job job(pool);
    job.AddTask(spinner);
    job.AddTask(MakeFunctionalTask([&] {
        spinnerStarted.Wait();
        throw std::runtime_error("failed beside a running task");
    }));
    job.Start();
    job.Wait();
    EXPECT_EQ(job.GetState(), parallel_job::kFailed);
    EXPECT_EQ(spinner->GetState(), task_base::kCancelled);  // came back before Wait returned
    EXPECT_EQ(DrainErrors(), std::vector<std::string>{"failed beside a running task"});
}

TEST(ThreadsJob, OtherExceptionEndsTheJobFailedOnWorkerAndOnHelpingWaiter) {
    for (bool onWaiter : {false, true}) {
        DrainErrors();
        thread_pool pool(1);
        Signal blockerStarted, releaseBlocker;
        std::thread blockerOwner;
        if (onWaiter) {
            // Keep the only worker busy, so that the waiter runs the task itself.
            blockerOwner = std::thread([&] {
                parallel_job blocker(pool);
                blocker.AddTask(MakeFunctionalTask([&] {
                    blockerStarted.Raise();
                    releaseBlocker.Wait();
                }));
                blocker.Start();
                blocker.Wait();
            });
            blockerStarted.Wait();
        }
        std::thread::id ranOn;
        {
            std::optional<ScopedHelper> helper;
            if (onWaiter) helper.emplace(pool);
            parallel_job job(pool);
            job.AddTask(MakeFunctionalTask([&] {
                ranOn = std::this_thread::get_id();
                throw Thrown();
            }));
            job.Start();
            job.Wait();
            EXPECT_EQ(job.GetState(), parallel_job::kFailed) << onWaiter;
        }
        EXPECT_EQ(ranOn == std::this_thread::get_id(), onWaiter);
        EXPECT_EQ(DrainErrors(), std::vector<std::string>{"Unknown exception (not a std::exception)"});
        if (onWaiter) {
            releaseBlocker.Raise();
            blockerOwner.join();
        }
    }
}

TEST(ThreadsJob, WaiterWithCancelFlagSetThrowsEvenWhenTheJobIsDone) {
    for (int tasks : {0, 3}) {
        thread_pool pool(1);
        std::atomic<int> finished{0};
        parallel_job job(pool);
        for (int i = 0; i < tasks; ++i) job.AddTask(MakeFunctionalTask([&] { ++finished; }));
        job.Start();
        // Done, not only its tasks returned: a worker marks the job done a moment after the last.
        while (job.GetState() != parallel_job::kDone) std::this_thread::yield();
        ASSERT_EQ(finished.load(), tasks);

        CancelFlag flag{1};
        ScopedCancelFlag bound(&flag);
        EXPECT_THROW(job.Wait(), cancel_exception) << tasks;
        EXPECT_EQ(flag.load(), 0) << tasks;
    }
}

TEST(ThreadsJob, WaitWithoutStartReturns) {
    thread_pool pool(1);
    parallel_job job(pool);
    job.AddTask(MakeFunctionalTask([] {}));
    job.Wait();
    EXPECT_EQ(job.GetState(), parallel_job::kNew);
    CancelFlag flag{1};
    ScopedCancelFlag bound(&flag);
    EXPECT_THROW(job.Wait(), cancel_exception);
    EXPECT_EQ(flag.load(), 0);
}

TEST(ThreadsJob, WaiterCancelledWhileWaitingCancelsAndCollectsTheJob) {
    thread_pool pool(1);
    Signal started;
    bool secondStarted = false;
    auto spinner = MakeFunctionalTask([&] {
        started.Raise();
        for (;;) CheckCancelled();
    });
    parallel_job job(pool);
    job.AddTask(spinner);
    job.AddTask(MakeFunctionalTask([&] { secondStarted = true; }));
    job.Start();

    CancelFlag flag{0};
    ScopedCancelFlag bound(&flag);
    std::thread canceller([&] {
        started.Wait();
        flag.store(1);
    });
    EXPECT_THROW(job.Wait(), cancel_exception);
    canceller.join();
    EXPECT_EQ(flag.load(), 0);
    EXPECT_EQ(spinner->GetState(), task_base::kCancelled);  // back before Wait left
    EXPECT_FALSE(secondStarted);
    EXPECT_EQ(job.GetState(), parallel_job::kCancelled);
}

TEST(ThreadsJob, NestedJobOnOneWorkerRunsOnThatWorker) {
    thread_pool pool(1);
    std::thread::id outerThread;
    thread_pool* outerPool = nullptr;
    std::int32_t nestedState = -1;
    std::vector<std::thread::id> nestedThreads(5);
    parallel_job job(pool);
    job.AddTask(MakeFunctionalTask([&] {
        outerThread = std::this_thread::get_id();
        outerPool = CurrentThreadPool();
        parallel_job nested(pool);
        for (auto& id : nestedThreads) nested.AddTask(MakeFunctionalTask([&id] { id = std::this_thread::get_id(); }));
        nested.Start();
        nested.Wait();
        nestedState = nested.GetState();
    }));
    job.Start();
    job.Wait();
    EXPECT_EQ(job.GetState(), parallel_job::kDone);
    EXPECT_EQ(nestedState, parallel_job::kDone);
    EXPECT_EQ(outerPool, &pool);
    for (const auto& id : nestedThreads) EXPECT_EQ(id, outerThread);
}

TEST(ThreadsJob, NestedJobsOnTheDefaultPoolComplete) {
    thread_pool& pool = thread_pool::Instance();
    std::atomic<int> leaves{0};
    parallel_job job(pool);
    for (int i = 0; i < 8; ++i) {
        job.AddTask(MakeFunctionalTask([&] {
            parallel_job nested(thread_pool::Instance());
            for (int k = 0; k < 8; ++k) nested.AddTask(MakeFunctionalTask([&] { ++leaves; }));
            nested.Start();
            nested.Wait();
            if (nested.GetState() != parallel_job::kDone) throw cancel_exception();
        }));
    }
    job.Start();
    job.Wait();
    EXPECT_EQ(job.GetState(), parallel_job::kDone);
    EXPECT_EQ(leaves.load(), 64);
}

// While a worker waits for a nested job J whose only task runs elsewhere, it must not pick up the
// pending tasks of the older job that contains its own task.
TEST(ThreadsJob, WorkerWaitingForAJobNeverRunsOlderWork) {
    thread_pool pool(2);
    static thread_local bool tInNestedWait = false;
    Signal nestedStarted, nestedTaskStarted, olderTaskRanInside;
    std::int32_t nestedState = -1;

    parallel_job older(pool);
    older.AddTask(MakeFunctionalTask([&] {
        parallel_job nested(pool);
        nested.AddTask(MakeFunctionalTask([&] {
            nestedTaskStarted.Raise();
            // Give the waiting worker time to misbehave; it never should.
            olderTaskRanInside.WaitFor(200ms);
        }));
        nested.Start();
        nestedStarted.Raise();
        nestedTaskStarted.Wait();  // the other worker has it; nothing is left to hand out
        tInNestedWait = true;
        nested.Wait();
        tInNestedWait = false;
        nestedState = nested.GetState();
    }));
    for (int i = 0; i < 3; ++i) {
        older.AddTask(MakeFunctionalTask([&] {
            nestedStarted.Wait();
            if (tInNestedWait) olderTaskRanInside.Raise();
        }));
    }
    older.Start();
    older.Wait();
    EXPECT_EQ(older.GetState(), parallel_job::kDone);
    EXPECT_EQ(nestedState, parallel_job::kDone);
    EXPECT_FALSE(olderTaskRanInside.Raised());
}

TEST(ThreadsJob, DestroyingAStartedJobCancelsAndCollectsIt) {
    thread_pool pool(1);
    Signal started;
    auto spinner = MakeFunctionalTask([&] {
        started.Raise();
        for (;;) CheckCancelled();
    });
    {
        parallel_job job(pool);
        job.AddTask(spinner);
        job.Start();
        started.Wait();
    }
    EXPECT_EQ(spinner->GetState(), task_base::kCancelled);
    parallel_job next(pool);  // the pool goes on working
    next.AddTask(MakeFunctionalTask([] {}));
    next.Start();
    next.Wait();
    EXPECT_EQ(next.GetState(), parallel_job::kDone);
}

// Many owners at once, jobs of every size with at most one failing or cancelled task, some tasks
// waiting for nested jobs: every job ends in the state its tasks call for, each task ran at most
// once, the one that ended the job among them, and the owner's progress fraction reads the share
// that came back.
TEST(ThreadsJob, ManyOwnersFailuresCancellationsAndNesting) {
    DrainErrors();
    thread_pool pool(4);
    std::atomic<int> problems{0};
    std::atomic<int> failures{0};
    threadtest::RunTogether(4, [&](int t) {
        ScopedHelper helper(pool);  // owners help, as workers waiting for nested jobs do
        threadtest::StressRandom next(0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(t + 1));
        for (int round = 0; round < 150; ++round) {
            const int count = static_cast<int>(next(60));
            const int bad = count > 0 && next(3) == 0 ? static_cast<int>(next(static_cast<std::uint64_t>(count))) : -1;
            const bool badFails = next(2) == 0;
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            ProgressFraction progress{-1};
            ScopedProgress bound(&progress);
            parallel_job job(pool);
            for (int i = 0; i < count; ++i) {
                const bool nests = next(10) == 0;
                job.AddTask(MakeFunctionalTask([&, i, nests] {
                    ++runs[static_cast<std::size_t>(i)];
                    if (nests) {
                        // A nested job reports into its creator's fraction, which is the
                        // owner's when the owner runs this task itself.
                        ScopedProgress none(nullptr);
                        std::atomic<int> leaves{0};
                        parallel_job nested(pool);
                        for (int k = 0; k < 5; ++k) nested.AddTask(MakeFunctionalTask([&] { ++leaves; }));
                        nested.Start();
                        nested.Wait();
                        if (nested.GetState() != parallel_job::kDone || leaves != 5) ++problems;
                    }
                    if (i == bad) {
                        if (badFails) throw std::runtime_error("bad task");
                        throw cancel_exception();
                    }
                }));
            }
            job.Start();
            job.Wait();
            int ran = 0;
            bool once = true;
            for (int i = 0; i < count; ++i) {
                const int r = runs[static_cast<std::size_t>(i)].load();
                if (r > 1) once = false;
                ran += r;
            }
            if (bad >= 0 && badFails) ++failures;
            const bool badRan = bad < 0 || runs[static_cast<std::size_t>(bad)].load() == 1;
            if (!threadtest::CheckStressRound(t, round, count, bad, badFails, once && badRan, ran, job.GetState(),
                                              progress.load()))
                ++problems;
        }
    });
    EXPECT_EQ(problems.load(), 0);
    EXPECT_EQ(DrainErrors().size(), static_cast<std::size_t>(failures.load()));  // each failure reported once
}

// ---- pools

TEST(ThreadsPool, EveryWorkerTakesPartInAJob) {
    for (unsigned workers : {2u, 5u}) {
        thread_pool pool(workers);
        EXPECT_EQ(pool.ThreadCount(), workers);
        // Each task waits for all the others, so the job completes only when every worker has one.
        std::barrier meeting(static_cast<std::ptrdiff_t>(workers));
        parallel_job job(pool);
        for (unsigned i = 0; i < workers; ++i) job.AddTask(MakeFunctionalTask([&] { meeting.arrive_and_wait(); }));
        job.Start();
        job.Wait();
        EXPECT_EQ(job.GetState(), parallel_job::kDone);
    }
}

// Idle workers wait behind the one of them that watches for work, and must all look once it finds
// some. Each job here completes only when every worker and the owner hold one of its tasks at
// once; the jobs follow one another at once, and now and then after a pause long enough for the
// workers to fall asleep.
TEST(ThreadsPool, IdleWorkersAllJoinJobsStartedBackToBackOrAfterSleeping) {
    constexpr unsigned kWorkers = 4;
    thread_pool pool(kWorkers);
    for (int round = 0; round < 60; ++round) {
        if (round % 20 == 10) std::this_thread::sleep_for(5ms);
        Meeting meeting(kWorkers + 1);
        std::atomic<int> missed{0};
        parallel_job job(pool);
        job.AddTasks(kWorkers + 1, [&](std::size_t) {
            if (!meeting.ArriveAndWait(5s)) ++missed;
        });
        job.Start();
        job.Wait();
        ASSERT_EQ(job.GetState(), parallel_job::kDone) << "round " << round;
        ASSERT_EQ(missed.load(), 0) << "round " << round << ": not every worker took a task";
    }
}

// An owner lists each job in the place its previous one had, unless that place is still taken by
// its own outer job (a job started inside one of its tasks) or another thread has taken it over
// since. Through every such turn, each job here must be open to every worker: its tasks meet only
// when the workers and the owner hold them all at once (a nested job's, all the workers or the
// outer task's thread and the rest).
TEST(ThreadsPool, JobsListedInPlacesUsedBeforeStayOpenToEveryWorker) {
    constexpr unsigned kWorkers = 3;
    thread_pool pool(kWorkers);
    std::atomic<int> missed{0};
    const auto meet = [&](unsigned count) {
        Meeting meeting(static_cast<int>(count));
        parallel_job job(pool);
        job.AddTasks(count, [&](std::size_t) {
            if (!meeting.ArriveAndWait(5s)) ++missed;
        });
        job.Start();
        job.Wait();
        EXPECT_EQ(job.GetState(), parallel_job::kDone);
    };
    const auto nested = [&] {
        parallel_job outer(pool);
        outer.AddTask(MakeFunctionalTask([&] { meet(kWorkers); }));
        outer.Start();
        outer.Wait();
        EXPECT_EQ(outer.GetState(), parallel_job::kDone);
    };
    // The owners take turns: plain jobs back to back, nested jobs while the owner's place is
    // taken, then owners whose places another has taken meanwhile.
    const char* const script = "AAnBnBAnCACBBnAnCnCAB";
    std::vector<std::thread> owners;
    std::mutex turnLock;
    std::condition_variable turnChanged;
    std::size_t turn = 0;
    for (char name : {'A', 'B', 'C'}) {
        owners.emplace_back([&, name] {
            for (;;) {
                std::unique_lock lock(turnLock);
                turnChanged.wait(lock, [&] { return script[turn] == 0 || script[turn] == name; });
                if (script[turn] == 0) return;
                const bool isNested = script[turn + 1] == 'n';
                if (isNested) {
                    nested();
                } else {
                    meet(kWorkers + 1);
                }
                turn += isNested ? 2 : 1;
                turnChanged.notify_all();
            }
        });
    }
    for (std::thread& owner : owners) owner.join();
    EXPECT_EQ(missed.load(), 0) << "a job was out of some worker's reach";
    EXPECT_EQ(pool.JobsWithTasksToHandOut(), 0u);
}

// A worker between two tasks of a job turns to a job started meanwhile, and comes back to the
// older one only when the newer one has nothing left to hand out.
TEST(ThreadsPool, NewerJobsAreServedFirst) {
    thread_pool pool(1);
    std::mutex orderLock;
    std::vector<std::string> order;
    const auto record = [&](std::string name) {
        std::lock_guard lock(orderLock);
        order.push_back(std::move(name));
    };
    Signal olderRunning, newerStarted;
    parallel_job older(pool);
    older.AddTask(MakeFunctionalTask([&] {
        record("old0");
        olderRunning.Raise();
        newerStarted.Wait();
    }));
    for (int i = 1; i < 4; ++i) older.AddTask(MakeFunctionalTask([&, i] { record("old" + std::to_string(i)); }));
    older.Start();
    olderRunning.Wait();
    std::thread newerOwner([&] {
        parallel_job newer(pool);
        for (int i = 0; i < 3; ++i) newer.AddTask(MakeFunctionalTask([&, i] { record("new" + std::to_string(i)); }));
        newer.Start();
        newerStarted.Raise();
        newer.Wait();
    });
    newerOwner.join();
    older.Wait();
    EXPECT_EQ(order, (std::vector<std::string>{"old0", "new0", "new1", "new2", "old1", "old2", "old3"}));
}

TEST(ThreadsPool, InstanceIsOnePoolWithOneWorkerPerCore) {
    thread_pool* seen[4] = {};
    {
        std::vector<std::jthread> askers;
        for (auto& s : seen) askers.emplace_back([&s] { s = &thread_pool::Instance(); });
    }
    for (auto* s : seen) EXPECT_EQ(s, &thread_pool::Instance());
    EXPECT_EQ(thread_pool::Instance().ThreadCount(), GetNumberOfCores());
}

TEST(ThreadsPool, JobsOfSeveralThreadsShareAPool) {
    thread_pool pool(3);
    std::atomic<int> runs{0};
    {
        std::vector<std::jthread> owners;
        for (int t = 0; t < 4; ++t) {
            owners.emplace_back([&] {
                for (int round = 0; round < 20; ++round) {
                    parallel_job job(pool);
                    for (int i = 0; i < 10; ++i) job.AddTask(MakeFunctionalTask([&] { ++runs; }));
                    job.Start();
                    job.Wait();
                    EXPECT_EQ(job.GetState(), parallel_job::kDone);
                }
            });
        }
    }
    EXPECT_EQ(runs.load(), 4 * 20 * 10);
}

}  // namespace
