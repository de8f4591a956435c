#pragma once
// A set of tasks run on a thread_pool and waited for as one. Every user keeps this order:
//     parallel_job job(thread_pool::Instance());
//     job.AddTask(...) for each task;  job.Start();  job.Wait();  then job.GetState()
// and treats any state but kDone as a failure (a failed task has already reported its error).
// Tasks start in the order added. The first task that is cancelled or fails ends the job: the
// tasks in flight are cancelled and the rest never start. While the job runs, the creating
// thread's progress fraction (when it has one) follows finished tasks ÷ all tasks, and reads
// exactly that fraction once the job is complete.

#include "runtime/threads/Cancellation.h"
#include "runtime/threads/PaddedLock.h"
#include "runtime/threads/task_base.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class thread_pool;

class parallel_job {
public:
    enum State : std::int32_t { kNew = 0, kRunning = 1, kDone = 2, kCancelled = 3, kFailed = 4 };

    // An empty job on `pool`, reporting into the calling thread's progress fraction.
    explicit parallel_job(thread_pool& pool);
    parallel_job(const parallel_job&) = delete;
    parallel_job& operator=(const parallel_job&) = delete;
    // A job that was started but not waited for is cancelled and its tasks in flight are waited
    // for, so that the pool never refers to a destroyed job.
    virtual ~parallel_job();

    // Only before Start, on the creating thread.
    void AddTask(std::shared_ptr<task_base> task);
    // The most tasks a job may hold; Start refuses more (std::length_error).
    static constexpr std::size_t kMaxTasks = 0x7fffffff;
    // Hands the job to the pool; a job without tasks is done at once.
    void Start();
    // Returns once no task is in flight and none will start. A pool worker that waits runs tasks
    // of this job and of newer jobs meanwhile; other threads sleep in slices of 0.1 s. When the
    // calling thread's cancel flag is set at the start or while waiting, the job is cancelled,
    // its tasks in flight are waited for, the flag is cleared and cancel_exception is thrown.
    void Wait();
    // The outcome; meaningful after Wait.
    std::int32_t GetState() const noexcept { return fState.load(std::memory_order_acquire); }

private:
    friend class thread_pool;
    // How far the job is: set by the owner except kComplete, which the thread that ends the job
    // stores. kSleeper marks a waiter asleep on the word (the completing thread then wakes it).
    enum Completion : std::uint32_t {
        kNotStarted = 0,
        kStarted = 1,
        kComplete = 2,
        kCollected = 3,
        kSleeper = 0x100
    };

    // Tasks are handed out and booked back without the pool's lock, through one word:
    //   bits 32-63  claims so far: a claim that draws an index below the task count hands out
    //               that task; closing the job (the first failed or cancelled task, or Cancel)
    //               raises it to the task count, so that nothing more is handed out
    //   bits 0-31   tasks outstanding: the task count at Start, less one for each task that has
    //               come back, and at closing less the tasks never handed out
    // The thread whose change brings the outstanding tasks to 0 completes the job, exactly once.
    // A worker books a task back and claims its next one in a single change of the word.
    static constexpr std::uint64_t kOneClaim = std::uint64_t{1} << 32;
    static constexpr std::uint64_t kOutstandingMask = 0xffffffffu;
    static std::uint64_t Claims(std::uint64_t word) noexcept { return word >> 32; }
    static std::uint64_t Outstanding(std::uint64_t word) noexcept { return word & kOutstandingMask; }

    // The next task in order, now in flight; null once the job is closed. The caller must know
    // the job alive: its owner, a thread holding one of its tasks, or one that found it in the
    // pool's list under the pool's lock.
    task_base* NextTask() noexcept;
    // After a task handed out by NextTask has executed: books how it ended and takes it out of
    // flight. The job may be complete, even destroyed, once this returns.
    void TaskFinished(task_base* task) noexcept;
    // The two halves of TaskFinished: books how the task ended (the job stays alive), then takes
    // it out of flight and, with `claimNext`, hands out the next task in the same step. Without
    // a next task the job may be gone once Release returns.
    void BookOutcome(task_base* task) noexcept;
    task_base* Release(bool claimNext) noexcept;

    // Cancels the job (owner only): state kCancelled unless it ended already, and no further
    // task starts.
    void Cancel() noexcept;
    // Stops handing out and sets the cancel flags of the tasks in flight; completes the job when
    // nothing is in flight.
    void Close() noexcept;
    void Complete() noexcept;
    std::uint32_t CompletionNow() const noexcept {
        return fCompletion.load(std::memory_order_acquire) & ~std::uint32_t{kSleeper};
    }
    bool IsComplete() const noexcept { return CompletionNow() >= kComplete; }
    bool HasTasksLeft() const noexcept { return Claims(fWord.load(std::memory_order_relaxed)) < fTaskCount; }
    // Sleeps until the job is complete (true) or `milliseconds` have passed (< 0: no limit).
    bool SleepUntilComplete(std::int64_t milliseconds) noexcept;
    // Returns once the job has completed (at once for a job never started).
    void AwaitCompletion() noexcept;
    void WaitCancellable();
    void Collect(bool listed);

    thread_pool& fPool;
    ProgressFraction* fProgress;
    std::vector<std::shared_ptr<task_base>> fTasks;  // touched only by the creator before Start
    std::uint64_t fTaskCount = 0;                   // fTasks.size(), fixed at Start
    bool fListed = false;                            // in the pool's job list; creator only

    // Written by every hand-out and return: a cache line of its own.
    alignas(kCacheLineSize) std::atomic<std::uint64_t> fWord{0};
    alignas(kCacheLineSize) std::atomic<std::uint64_t> fReturned{0};  // counted only for the progress fraction
    alignas(kCacheLineSize) std::atomic<std::int32_t> fState{kNew};
    std::atomic<std::uint32_t> fCompletion{kNotStarted};  // the waiter sleeps on it
};
