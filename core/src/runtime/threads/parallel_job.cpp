#include "runtime/threads/parallel_job.h"

#include "runtime/threads/thread_pool.h"

#include <stdexcept>

parallel_job::parallel_job(thread_pool& pool) : parallel_job_base(pool), fPool(pool) {}

parallel_job::~parallel_job() {
    if (!fListed) return;  // never started, or collected: the pool need not even exist any more
    // Started but never waited for: stop it and let the tasks in flight come back.
    Cancel();
    AwaitCompletion();
    Collect(true);
}

void parallel_job::ThrowMixedTasks() {
    throw std::logic_error("parallel_job: task objects added to a job of index tasks");
}

void parallel_job::AddTasks(std::size_t count, std::function<void(std::size_t index)> function) {
    if (fFunction || !fTasks.empty()) throw std::logic_error("parallel_job: index tasks added to a job that has tasks");
    if (count > kMaxTasks) throw std::length_error("parallel_job: too many tasks");
    if (count == 0) return;
    if (!function) throw std::invalid_argument("parallel_job: index tasks without a function");
    fFunction = std::move(function);
    fIndexFlags.reset(new CancelFlag[count]());
    fIndexCount = count;
}

void parallel_job::Start() {
    if (fTasks.size() > kMaxTasks) throw std::length_error("parallel_job: too many tasks");
    if (!Open()) return;
    fListed = true;
    fPool.AddJob(this);
}

void parallel_job::Wait() {
    const bool listed = fListed;
    fListed = false;  // whatever happens below, the job leaves the pool's list
    try {
        WaitCancellable();
    } catch (...) {
        Collect(listed);
        throw;
    }
    Collect(listed);
}

void parallel_job::WaitCancellable() {
    try {
        fPool.WaitForJob(*this, true);
    } catch (...) {
        // Whatever ended the wait, no task may still be running on this job when Wait leaves.
        Cancel();
        fPool.WaitForJob(*this, false);
        throw;
    }
}

void parallel_job::Collect(bool listed) {
    MarkCollected();
    if (listed) fPool.Unlist(*this);
}
