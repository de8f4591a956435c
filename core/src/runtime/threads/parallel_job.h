#pragma once
// A set of tasks run on a thread_pool and waited for as one. Every user keeps this order:
//     parallel_job job(thread_pool::Instance());
//     job.AddTask(...) for each task;  job.Start();  job.Wait();  then job.GetState()
// and treats any state but kDone as a failure (a failed task has already reported its error).
// Tasks start in the order added. The first task that is cancelled or fails ends the job: the
// tasks in flight are cancelled and the rest never start. While the job runs, the creating
// thread's progress fraction (when it has one) follows finished tasks ÷ all tasks.

#include "runtime/threads/Cancellation.h"
#include "runtime/threads/PaddedLock.h"
#include "runtime/threads/condition.h"
#include "runtime/threads/task_base.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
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
    // Hands the job to the pool; a job without tasks is done at once.
    void Start();
    // Returns once no task is in flight and none will start. A pool worker that waits runs tasks
    // of this job and of newer jobs meanwhile; other threads sleep in slices of 0.1 s. When the
    // calling thread's cancel flag is set at the start or while waiting, the job is cancelled,
    // its tasks in flight are waited for, the flag is cleared and cancel_exception is thrown.
    void Wait();
    // The outcome; meaningful after Wait.
    std::int32_t GetState() const;

private:
    friend class thread_pool;
    enum Completion : std::int32_t { kNotStarted = 0, kStarted = 1, kComplete = 2, kCollected = 3 };
    using Lock = std::unique_lock<PaddedLock>;

    // All of these run with the pool's lock held.
    task_base* NextTask();
    void TaskFinished(task_base* task);
    void Cancel();
    void CancelInFlight();
    void Complete();
    void WaitCancellable(Lock& lock);

    thread_pool& fPool;
    condition fCondition;
    std::int32_t fState = kNew;
    std::int32_t fCompletion = kNotStarted;
    std::vector<std::shared_ptr<task_base>> fTasks;  // touched only by the creator before Start
    std::size_t fNextTask = 0;
    std::size_t fFinished = 0;
    std::vector<task_base*> fInFlight;  // in hand-out order
    ProgressFraction* fProgress;
    bool fListed = false;  // in the pool's job list; touched only by the creator
};
