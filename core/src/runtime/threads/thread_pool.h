#pragma once
// Worker threads that run the tasks of parallel_jobs, newest job first. Starting a job wakes as
// many sleeping workers as it has tasks, up to the pool's size, in one step; a worker that runs
// out of work looks for new jobs a little while (about 50 µs) before it sleeps, so that jobs
// started back to back find it awake. A busy worker takes task after task (or block after block
// of index tasks) of its job without the pool's lock. The thread that waits for a job runs its
// tasks too (see parallel_job::Wait), and a job it will wait for is left to it for a few
// microseconds after its start (its head start): workers join it afterwards, and meanwhile turn
// to older jobs only once the waiter has begun running its tasks. Idle workers yield the
// processor often while workers and helping owners outnumber the processors. A task may start and wait for a nested job on the same
// pool: the worker that waits runs the nested job's tasks (and those of newer jobs) itself, never
// older work, so a pool of any size, even one worker, cannot deadlock on nesting.

#include "runtime/threads/PaddedLock.h"
#include "runtime/threads/condition.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_base.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class parallel_job;
class task_base;
class thread_pool_thread;

class thread_pool {
public:
    // Starts `workerCount` workers at once; 0 means GetNumberOfCores().
    explicit thread_pool(unsigned workerCount = 0);
    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;
    // Stops the workers once they finish the task in hand. No job of the pool may be pending.
    ~thread_pool();

    // The process-wide pool, one worker per core; made on first use and never destroyed.
    static thread_pool& Instance();

    unsigned ThreadCount() const noexcept { return static_cast<unsigned>(fWorkers.size()); }

private:
    friend class parallel_job;
    friend class thread_pool_thread;
    using Lock = std::unique_lock<PaddedLock>;

    struct Work {
        parallel_job* job = nullptr;
        parallel_job::Block block;
    };

    // Whether the thread that calls this, waiting for a job of this pool, runs tasks meanwhile.
    bool WaiterHelps() const noexcept;
    // Lists a started job and wakes the sleeping workers it needs; a job whose waiter helps gets
    // its head start.
    void AddJob(parallel_job* job);
    // With the lock held: a block of the newest job that has one, walking the job list from the
    // newest job towards `stopAt` (excluded; null walks the whole list). A job within its
    // waiter's head start is passed over when it has nothing left to hand out or its waiter is
    // running its tasks; otherwise the walk stops there with no work. `retryAt` receives the
    // first moment one of the jobs passed over or stopped at with tasks left opens (0: none).
    Work FindWork(const parallel_job* stopAt, std::int64_t& retryAt);
    // A worker's wait for work: looks whenever a job starts, for a while, then sleeps. False once
    // the pool is stopping. `started` receives fStarted as of the look that found the work.
    bool AcquireWork(Work& work, std::uint64_t& started);
    // Without the lock: the wait of parallel_job::Wait. Only a cancellable wait throws.
    void WaitForJob(parallel_job& job, bool cancellable);
    // With the lock held.
    void RemoveJob(const parallel_job* job);
    void RunWorker();
    // Whether the awake workers and the helping owners outnumber the processors.
    bool Crowded() const noexcept;

    PaddedLock fLock;  // guards the job list and the sleep of idle workers
    std::vector<std::shared_ptr<thread_pool_thread>> fWorkers;
    condition fCondition;              // idle workers sleep here
    std::vector<parallel_job*> fJobs;  // started and not yet collected, oldest first
    // Jobs started so far, counted under the lock. A worker that finds it unchanged since it last
    // walked the job list knows that no newer job has appeared, so it may take the next block of
    // the job it is working on without the lock; an idle worker watches it for new jobs.
    alignas(kCacheLineSize) std::atomic<std::uint64_t> fStarted{0};
    // Of those, the jobs open to workers at once (without a head start): an idle worker looks at
    // once only when this changes (see AcquireWork).
    std::atomic<std::uint64_t> fStartedOpen{0};
    std::atomic<bool> fStopping{false};
    // Listed jobs that still have tasks to hand out: raised when a job is listed, lowered by the
    // thread whose claim (or closing) hands out the job's last task. While it is 0, an idle worker
    // knows without the lock that the list holds nothing for it and waits for the next start.
    alignas(kCacheLineSize) std::atomic<std::uint32_t> fUnclaimedJobs{0};
    // Workers awake without work (looking or about to sleep), changed under the lock when they go
    // to sleep: a starting job wakes sleepers only for the tasks these will not take.
    alignas(kCacheLineSize) std::atomic<std::uint32_t> fIdleAwake{0};
    // Threads other than workers running tasks in WaitForJob, and workers asleep: an idle worker
    // compares them with the processors (see Crowded).
    alignas(kCacheLineSize) std::atomic<std::uint32_t> fHelpers{0};
    std::atomic<std::uint32_t> fAsleep{0};
    const std::uint32_t fWorkerCount;
    const unsigned fProcessors;  // the hardware's thread count
};

// One worker of a thread_pool.
class thread_pool_thread : public thread_base {
public:
    explicit thread_pool_thread(thread_pool& pool) : fPool(pool) {}
    ~thread_pool_thread() override;

protected:
    void run() override;
    std::size_t StackSize() const override { return fStackSize; }

private:
    thread_pool& fPool;
    std::uint64_t fStackSize = kDefaultStackSize;
};
