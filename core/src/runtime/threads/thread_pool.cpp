#include "runtime/threads/thread_pool.h"

#include "runtime/threads/Cores.h"
#include "runtime/threads/RunOnce.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/task_base.h"

#include <algorithm>

namespace {
constinit OnceFlag gInstanceOnce;
thread_pool* gInstance = nullptr;
}  // namespace

thread_pool::thread_pool(unsigned workerCount) {
    if (workerCount == 0) workerCount = GetNumberOfCores();
    fWorkers.reserve(workerCount);
    for (unsigned i = 0; i < workerCount; ++i) {
        fWorkers.push_back(std::make_shared<thread_pool_thread>(*this));
        fWorkers.back()->Start();
    }
}

thread_pool::~thread_pool() {
    {
        Lock lock(fLock);
        fStopping.store(true, std::memory_order_relaxed);
        fCondition.NotifyAll();
    }
    // Each worker's destructor joins it.
    while (!fWorkers.empty()) fWorkers.pop_back();
}

thread_pool& thread_pool::Instance() {
    RunOnce(gInstanceOnce, [] { gInstance = new thread_pool(0); });
    return *gInstance;
}

thread_pool::Work thread_pool::FindWork(const parallel_job* stopAt) {
    for (auto job = fJobs.rbegin(); job != fJobs.rend() && *job != stopAt; ++job) {
        if (task_base* task = (*job)->NextTask()) return {*job, task};
    }
    return {};
}

bool thread_pool::WaitForWork(Lock& lock, Work& work) {
    while (!fStopping.load(std::memory_order_relaxed)) {
        work = FindWork(nullptr);
        if (work.task != nullptr) return true;
        const auto ticket = fCondition.BeginWait();
        lock.unlock();
        fCondition.EndWait(ticket);
        lock.lock();
    }
    return false;
}

void thread_pool::RunWorker() {
    Work work;
    std::uint64_t started = 0;  // fStarted when this worker last walked the job list
    for (;;) {
        if (work.task == nullptr) {
            {
                Lock lock(fLock);
                if (!WaitForWork(lock, work)) return;
                started = fStarted.load(std::memory_order_relaxed);
            }
            // Pass the wake-up on while the job has tasks left for another sleeping worker.
            if (work.job->HasTasksLeft()) fCondition.NotifyOne();
        }
        work.task->Execute();
        work.job->BookOutcome(work.task);
        // The job's next task is this worker's next task too, unless a newer job has started
        // since (that one comes first) or the pool stops; it is taken in the same step that books
        // the task just run back.
        const bool stay =
            fStarted.load(std::memory_order_acquire) == started && !fStopping.load(std::memory_order_relaxed);
        work.task = work.job->Release(stay);
    }
}

void thread_pool::WaitForJob(parallel_job& job) {
    CheckCancelled();
    if (job.CompletionNow() == parallel_job::kNotStarted) return;
    const bool helping = CurrentThreadPool() == this;
    const auto run = [](parallel_job& owner, task_base* task) {
        task->Execute();
        owner.TaskFinished(task);
        CheckCancelled();
    };
    for (;;) {
        CheckCancelled();
        if (helping) {
            while (task_base* task = job.NextTask()) run(job, task);
            // Then newer jobs only: older ones may be waiting for this very job.
            while (!job.IsComplete()) {
                Work work;
                {
                    Lock lock(fLock);
                    work = FindWork(&job);
                }
                if (work.task == nullptr) break;
                run(*work.job, work.task);
            }
        }
        // Wakes at once on completion, and otherwise looks at the cancel flag every 0.1 s.
        if (job.SleepUntilComplete(100)) return;
    }
}

void thread_pool::RemoveJob(const parallel_job* job) {
    const auto listed = std::find(fJobs.begin(), fJobs.end(), job);
    if (listed != fJobs.end()) fJobs.erase(listed);
}

thread_pool_thread::~thread_pool_thread() {
    // Join while this object's run() may still be executing.
    if (IsJoinable()) Join();
}

void thread_pool_thread::run() {
    SetCurrentThreadPool(&fPool);
    fPool.RunWorker();
}
