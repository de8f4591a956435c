#pragma once
// Helpers shared by the threading tests.

#include "runtime/errors/ErrorMessages.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/task_base.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace threadtest {

// Empties the error queue and returns what it held, oldest first.
inline std::vector<std::string> DrainErrors() {
    std::vector<std::string> texts;
    for (UTF8String text; ErrorMessages::Pop(text);) texts.push_back(text.s);
    return texts;
}

// A one-shot signal that can also be waited for with a limit.
class Signal {
public:
    void Raise() {
        std::lock_guard lock(fMutex);
        fRaised = true;
        fChanged.notify_all();
    }
    void Wait() {
        std::unique_lock lock(fMutex);
        fChanged.wait(lock, [&] { return fRaised; });
    }
    // True when raised within `limit`.
    bool WaitFor(std::chrono::milliseconds limit) {
        std::unique_lock lock(fMutex);
        return fChanged.wait_for(lock, limit, [&] { return fRaised; });
    }
    bool Raised() {
        std::lock_guard lock(fMutex);
        return fRaised;
    }

private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    bool fRaised = false;
};

// Binds the calling thread's progress fraction for the life of the scope.
class ScopedProgress {
public:
    explicit ScopedProgress(ProgressFraction* progress) : fPrevious(CurrentProgress()) { SetCurrentProgress(progress); }
    ~ScopedProgress() { SetCurrentProgress(fPrevious); }

private:
    ProgressFraction* fPrevious;
};

// Makes the calling thread count as a worker of `pool` (so that it helps with the jobs it waits for).
class ScopedHelper {
public:
    explicit ScopedHelper(thread_pool& pool) : fPrevious(CurrentThreadPool()) { SetCurrentThreadPool(&pool); }
    ~ScopedHelper() { SetCurrentThreadPool(fPrevious); }

private:
    thread_pool* fPrevious;
};

// The two ways of giving a job its tasks, which are handed out alike.
enum class Form { kIndexTasks, kTaskObjects };
inline const char* Name(Form form) { return form == Form::kIndexTasks ? "index tasks" : "task objects"; }
inline constexpr Form kForms[] = {Form::kIndexTasks, Form::kTaskObjects};

// Gives `job` `count` tasks of which the i-th calls task(i), as index tasks or as task objects.
template <class Task>
void AddTasksAs(Form form, parallel_job& job, std::size_t count, const Task& task) {
    if (form == Form::kIndexTasks) {
        job.AddTasks(count, task);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) job.AddTask(MakeFunctionalTask([&task, i] { task(i); }));
}

// Runs body(0) .. body(threads-1) on as many threads, released together; returns when all ended.
template <class Body>
void RunTogether(int threads, Body body) {
    std::latch go(threads);
    std::vector<std::jthread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            go.arrive_and_wait();
            body(t);
        });
    }
}

// The random choices of a stress test's thread: the same sequence for the same seed.
class StressRandom {
public:
    explicit StressRandom(std::uint64_t seed) : fSeed(seed) {}
    // A number below n.
    std::uint64_t operator()(std::uint64_t n) {
        fSeed = fSeed * 6364136223846793005ull + 1442695040888963407ull;
        return (fSeed >> 33) % n;
    }

private:
    std::uint64_t fSeed;
};

// One round of a stress test: a job of `count` tasks of which task `bad` (-1: none) failed or was
// cancelled. `runsOk` says that the tasks ran as the test requires (at most once each, `bad`
// among them); `ran` how many did. True when the job's state and the progress fraction (-1: never
// written) agree; otherwise a failure names the owner and round.
inline bool CheckStressRound(int owner, int round, std::int64_t count, std::int64_t bad, bool badFails, bool runsOk,
                             std::int64_t ran, std::int32_t state, float progress) {
    const std::int32_t expected =
        bad < 0 ? parallel_job::kDone : badFails ? parallel_job::kFailed : parallel_job::kCancelled;
    const bool ok = runsOk && state == expected && (bad >= 0 || ran == count) &&
                    (count == 0 ? progress == -1 : progress == static_cast<float>(ran) / static_cast<float>(count));
    if (!ok) {
        ADD_FAILURE() << "owner " << owner << " round " << round << ": " << count << " tasks, bad " << bad << ", ran "
                      << ran << ", state " << state << ", progress " << progress;
    }
    return ok;
}

// Threads that wait for one another, with a limit: a test whose threads never all arrive fails
// instead of hanging.
class Meeting {
public:
    explicit Meeting(int count) : fLeft(count) {}
    // True when all have arrived within `limit`.
    bool ArriveAndWait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(fMutex);
        if (--fLeft <= 0) fChanged.notify_all();
        return fChanged.wait_for(lock, limit, [&] { return fLeft <= 0; });
    }

private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    int fLeft;
};

// Keeps every worker of a pool busy with a task of its own until destroyed, so that whatever
// else is started on the pool meanwhile runs on the thread that waits for it.
class HeldWorkers {
public:
    explicit HeldWorkers(thread_pool& pool) : fArrived(static_cast<int>(pool.ThreadCount()) + 2) {
        fOwner = std::thread([this, &pool] {
            parallel_job job(pool);
            // One task for each worker and one for this owner, which helps.
            for (unsigned i = 0; i <= pool.ThreadCount(); ++i) {
                job.AddTask(MakeFunctionalTask([this] {
                    if (fArrived.ArriveAndWait()) fRelease.Wait();
                }));
            }
            job.Start();
            job.Wait();
        });
        fHeld = fArrived.ArriveAndWait();
    }
    ~HeldWorkers() {
        fRelease.Raise();
        fOwner.join();
    }
    // False when the workers were not all held within the limit (they run free then).
    bool Held() const { return fHeld; }

private:
    Meeting fArrived;
    Signal fRelease;
    std::thread fOwner;
    bool fHeld = false;
};

}  // namespace threadtest
