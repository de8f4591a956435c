#pragma once
// A set of tasks run on a thread_pool and waited for as one. Every user keeps this order:
//     parallel_job job(thread_pool::Instance());
//     job.AddTask(...) for each task, or job.AddTasks(count, function) once;
//     job.Start();  job.Wait();  then job.GetState()
// and treats any state but kDone as a failure (a failed task has already reported its error).
// Tasks are handed out in the order added, consecutive ones together in blocks: large ones first,
// single tasks towards the end; a few at first (task objects: one), timed, and then none of more
// than about 20 µs of work, so that tasks of 20 µs or more go out one at a time. A thread runs
// the tasks of its block one after another and turns to a newer job only between blocks, so one
// task must never wait for another of the same job. The first task that is cancelled or fails
// ends the job: the tasks in flight are cancelled and no task starts any more, not even the rest
// of a block. While the job runs, the creating thread's progress fraction (when it has one)
// follows finished tasks ÷ all tasks as blocks come back, and reads exactly that fraction once
// the job is complete.

#include "runtime/threads/parallel_job_base.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

class thread_pool;

class parallel_job : public parallel_job_base {
public:
    // An empty job on `pool`, reporting into the calling thread's progress fraction.
    explicit parallel_job(thread_pool& pool);
    parallel_job(const parallel_job&) = delete;
    parallel_job& operator=(const parallel_job&) = delete;
    // A job that was started but not waited for is cancelled and its tasks in flight are waited
    // for, so that the pool never refers to a destroyed job.
    virtual ~parallel_job();

    // Only before Start, on the creating thread. Inline: jobs are filled a task at a time, by the
    // hundred, and a call would pass the pointer through memory twice.
    [[gnu::always_inline]] void AddTask(std::shared_ptr<task_base> task) {
        if (fFunction) ThrowMixedTasks();
        // Jobs are made afresh for each batch, so a job of a hundred tasks would otherwise grow
        // its list seven times; one allocation of 1 KB (served from the allocator's per-thread
        // cache) holds the tasks of most jobs.
        if (fTasks.capacity() == 0) fTasks.reserve(kFirstTaskCapacity);
        fTasks.push_back(std::move(task));
    }
    // Index tasks, for work that is a function over the indices 0 .. count-1 (rows, tiles,
    // chunks): `count` tasks, the i-th of which calls function(i), e.g.
    //     job.AddTasks(rows, [&](std::size_t row) { FillRow(image, row); });
    // No object is made per task and nothing is allocated per index (one byte per index is, once).
    // Each index task is a task like any other: it runs at most once, CheckCancelled in it sees a
    // cancel flag of its own, cancel_exception cancels the job, any other exception is reported
    // and fails the job, and no index starts once the job has ended. `function` is called from
    // several threads at once, through one indirect call per index; the job keeps it until it is
    // destroyed. A job holds task objects or one range of index tasks, never both
    // (std::logic_error); only before Start, on the creating thread.
    void AddTasks(std::size_t count, std::function<void(std::size_t index)> function);
    // Hands the job to the pool, waking as many sleeping workers as it has tasks (up to the
    // pool's size) at once; a job without tasks is done at once.
    void Start();
    // Returns once no task is in flight and none will start. The waiting thread runs tasks
    // meanwhile, unless the pool has a single worker and the thread is none of its workers:
    //   - a worker of the job's pool (waiting inside a task for a nested job) runs this job's
    //     tasks, then tasks of jobs started after it, never older ones;
    //   - any other thread runs this job's tasks only, and only on a pool of two or more workers
    //     (a one-worker pool runs one task at a time, in order).
    // For the first few microseconds after Start the job's tasks are left to the waiter, so that a
    // job of tiny tasks costs no sharing (tasks that will all be done by then it takes in large
    // blocks, timing the first few); then idle workers join. Then it watches a few microseconds for
    // the tasks in flight to come back (about 0.1 ms for tasks of 10 µs or more; not at all when
    // they are long and other jobs have tasks to hand out: its processor is then a worker's), and
    // sleeps until the job completes, looking at its cancel flag every 0.1 s. A task run by the
    // waiter sees no progress fraction and the job's pool as its current pool, as on a worker, and
    // its CheckCancelled also notices the waiter's cancellation. When the calling thread's cancel
    // flag is set at the start or while waiting, the job is cancelled, its tasks in flight are
    // waited for, the flag is cleared and cancel_exception is thrown.
    void Wait();

private:
    static constexpr std::size_t kFirstTaskCapacity = 64;
    [[noreturn]] static void ThrowMixedTasks();
    void WaitCancellable();
    void Collect(bool listed);

    thread_pool& fPool;
    bool fListed = false;  // in the pool's job list; creator only
};
