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
        fStopping = true;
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
    while (!fStopping) {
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
    Lock lock(fLock);
    for (Work work; WaitForWork(lock, work);) {
        lock.unlock();
        work.task->Execute();
        lock.lock();
        work.job->TaskFinished(work.task);
    }
}

void thread_pool::WaitForJob(parallel_job& job, Lock& lock) {
    CheckCancelled();
    const bool helping = CurrentThreadPool() == this;
    // Runs one task with the lock left, then books its return.
    const auto run = [&](parallel_job& owner, task_base* task) {
        lock.unlock();
        task->Execute();
        lock.lock();
        owner.TaskFinished(task);
        CheckCancelled();
    };
    while (job.fCompletion == parallel_job::kStarted) {
        CheckCancelled();
        if (helping) {
            while (task_base* task = job.NextTask()) run(job, task);
            // Then newer jobs only: older ones may be waiting for this very job.
            while (job.fCompletion < parallel_job::kComplete) {
                const Work work = FindWork(&job);
                if (work.task == nullptr) break;
                run(*work.job, work.task);
            }
        }
        if (job.fCompletion >= parallel_job::kComplete) break;
        // Wakes at once on completion, and otherwise looks at the cancel flag every 0.1 s.
        const auto ticket = job.fCondition.BeginWait();
        lock.unlock();
        job.fCondition.TimedWait(ticket, 0.1);
        lock.lock();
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
