#include "runtime/threads/parallel_job.h"

#include "runtime/threads/thread_pool.h"

#include <algorithm>

parallel_job::parallel_job(thread_pool& pool) : fPool(pool), fProgress(CurrentProgress()) {}

parallel_job::~parallel_job() {
    if (!fListed) return;  // never started, or collected: the pool need not even exist any more
    // Started but never waited for: stop it and let the tasks in flight come back.
    Lock lock(fPool.fLock);
    Cancel();
    while (fCompletion == kStarted) {
        const auto ticket = fCondition.BeginWait();
        lock.unlock();
        fCondition.EndWait(ticket);
        lock.lock();
    }
    fCompletion = kCollected;
    fPool.RemoveJob(this);
}

void parallel_job::AddTask(std::shared_ptr<task_base> task) { fTasks.push_back(std::move(task)); }

void parallel_job::Start() {
    fInFlight.reserve(fTasks.size());  // so that handing out a task never allocates
    Lock lock(fPool.fLock);
    fPool.fJobs.push_back(this);
    fListed = true;
    fPool.fCondition.NotifyAll();
    fState = kRunning;
    fCompletion = kStarted;
    if (fTasks.empty()) {
        fState = kDone;
        Complete();
    }
}

std::int32_t parallel_job::GetState() const {
    Lock lock(fPool.fLock);
    return fState;
}

void parallel_job::Wait() {
    Lock lock(fPool.fLock);
    fListed = false;  // whatever happens below, the job leaves the pool's list
    try {
        WaitCancellable(lock);
    } catch (...) {
        fCompletion = kCollected;
        fPool.RemoveJob(this);
        throw;
    }
    fCompletion = kCollected;
    fPool.RemoveJob(this);
}

void parallel_job::WaitCancellable(Lock& lock) {
    try {
        fPool.WaitForJob(*this, lock);
    } catch (...) {
        // Whatever ended the wait, no task may still be running on this job when Wait leaves.
        while (fCompletion == kStarted) {
            Cancel();
            try {
                fPool.WaitForJob(*this, lock);
            } catch (...) {
            }
        }
        throw;
    }
}

task_base* parallel_job::NextTask() {
    if (fState != kRunning || fCompletion != kStarted || fNextTask == fTasks.size()) return nullptr;
    task_base* task = fTasks[fNextTask++].get();
    fInFlight.push_back(task);
    return task;
}

void parallel_job::TaskFinished(task_base* task) {
    fInFlight.erase(std::find(fInFlight.begin(), fInFlight.end(), task));
    ++fFinished;
    if (fProgress != nullptr) {
        fProgress->store(static_cast<float>(fFinished) / static_cast<float>(fTasks.size()));
    }
    if (fState == kRunning) {
        switch (task->GetState()) {
            case task_base::kFinished:
                if (fFinished == fTasks.size()) fState = kDone;
                break;
            case task_base::kCancelled:
                CancelInFlight();
                fState = kCancelled;
                break;
            default:  // kFailed
                CancelInFlight();
                fState = kFailed;
                break;
        }
        if (fState == kRunning) return;
    }
    if (fInFlight.empty()) Complete();
}

void parallel_job::Cancel() {
    CancelInFlight();
    if (fState == kRunning) fState = kCancelled;
    if (fCompletion == kStarted && fInFlight.empty()) Complete();
}

void parallel_job::CancelInFlight() {
    for (task_base* task : fInFlight) task->Cancel();
}

void parallel_job::Complete() {
    fCompletion = kComplete;
    fCondition.NotifyAll();
}
