#include "runtime/threads/parallel_job.h"

#include "platform/Threads.h"
#include "runtime/threads/thread_pool.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

parallel_job::parallel_job(thread_pool& pool) : fPool(pool), fProgress(CurrentProgress()) {}

parallel_job::~parallel_job() {
    if (!fListed) return;  // never started, or collected: the pool need not even exist any more
    // Started but never waited for: stop it and let the tasks in flight come back.
    Cancel();
    AwaitCompletion();
    Collect(true);
}

void parallel_job::AddTask(std::shared_ptr<task_base> task) { fTasks.push_back(std::move(task)); }

void parallel_job::Start() {
    if (fTasks.size() > kMaxTasks) throw std::length_error("parallel_job: too many tasks");
    fTaskCount = fTasks.size();
    fWord.store(fTaskCount, std::memory_order_relaxed);  // no claims, every task outstanding
    fState.store(kRunning, std::memory_order_relaxed);
    fCompletion.store(kStarted, std::memory_order_relaxed);
    {
        // Everything above reaches the workers through the pool's lock.
        std::lock_guard lock(fPool.fLock);
        fPool.fJobs.push_back(this);
        fListed = true;
        fPool.fStarted.fetch_add(1, std::memory_order_release);
    }
    // After the lock: a worker woken here must not find it taken. No wake-up is lost, since
    // idle workers register before they leave the lock. One worker wakes; each worker that takes
    // a task while more are left wakes the next.
    if (fTaskCount != 0) fPool.fCondition.NotifyOne();
    if (fTaskCount == 0) {
        fState.store(kDone, std::memory_order_relaxed);
        Complete();
    }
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
        fPool.WaitForJob(*this);
    } catch (...) {
        // Whatever ended the wait, no task may still be running on this job when Wait leaves.
        while (CompletionNow() == kStarted) {
            Cancel();
            try {
                fPool.WaitForJob(*this);
            } catch (...) {
            }
        }
        throw;
    }
}

void parallel_job::Collect(bool listed) {
    fCompletion.store(kCollected, std::memory_order_relaxed);
    if (!listed) return;
    std::lock_guard lock(fPool.fLock);
    fPool.RemoveJob(this);
}

bool parallel_job::SleepUntilComplete(std::int64_t milliseconds) noexcept {
    std::uint32_t now = fCompletion.load(std::memory_order_acquire);
    while (now == kStarted) {  // mark the sleeper, unless the job completes meanwhile
        if (fCompletion.compare_exchange_weak(now, kStarted | kSleeper, std::memory_order_acq_rel)) {
            now = kStarted | kSleeper;
            break;
        }
    }
    if (now == (kStarted | kSleeper)) platform::WaitOnWord(fCompletion, now, milliseconds);
    return CompletionNow() != kStarted;
}

void parallel_job::AwaitCompletion() noexcept {
    while (!SleepUntilComplete(-1)) {}
}

task_base* parallel_job::NextTask() noexcept {
    // Looking first keeps claims off a job that has nothing left.
    if (Claims(fWord.load(std::memory_order_relaxed)) >= fTaskCount) return nullptr;
    const std::uint64_t index = Claims(fWord.fetch_add(kOneClaim, std::memory_order_acq_rel));
    return index < fTaskCount ? fTasks[index].get() : nullptr;
}

void parallel_job::TaskFinished(task_base* task) noexcept {
    BookOutcome(task);
    Release(false);
}

void parallel_job::BookOutcome(task_base* task) noexcept {
    const std::uint32_t outcome = task->GetState();
    if (outcome == task_base::kFinished) return;
    // The first task that is cancelled or fails decides the job's state and stops it.
    std::int32_t running = kRunning;
    if (fState.compare_exchange_strong(running, outcome == task_base::kCancelled ? kCancelled : kFailed,
                                       std::memory_order_acq_rel))
        Close();
}

task_base* parallel_job::Release(bool claimNext) noexcept {
    if (fProgress != nullptr) {
        // Before the task counts as back: afterwards the job, and the fraction, may be gone. The
        // thread that completes the job stores the exact final fraction last.
        const std::uint64_t returned = fReturned.fetch_add(1, std::memory_order_relaxed) + 1;
        fProgress->store(static_cast<float>(returned) / static_cast<float>(fTaskCount), std::memory_order_relaxed);
    }
    // Read while the task still keeps the job alive: once it is booked back, another thread may
    // complete the job and its owner reuse the memory, unless this same step claimed a task.
    const std::uint64_t taskCount = fTaskCount;
    const std::uint64_t change = claimNext ? kOneClaim - 1 : ~std::uint64_t{0};  // -1 outstanding
    const std::uint64_t before = fWord.fetch_add(change, std::memory_order_acq_rel);
    if (Outstanding(before) == 1) {
        Complete();  // this was the last task out, so nothing is left to claim either
        return nullptr;
    }
    if (!claimNext || Claims(before) >= taskCount) return nullptr;
    return fTasks[Claims(before)].get();
}

void parallel_job::Cancel() noexcept {
    std::int32_t running = kRunning;
    fState.compare_exchange_strong(running, kCancelled, std::memory_order_acq_rel);
    Close();
}

void parallel_job::Close() noexcept {
    if (CompletionNow() == kNotStarted) return;
    // Claims drawn before the change hand out their tasks; every later one draws the task count
    // or more and gets nothing. Only the first closing finds fewer tasks handed out than there are.
    std::uint64_t before = fWord.load(std::memory_order_relaxed), after, handedOut;
    do {
        handedOut = std::min(Claims(before), fTaskCount);
        const std::uint64_t neverStarted = fTaskCount - handedOut;
        after = (std::max(Claims(before), fTaskCount) << 32) | (Outstanding(before) - neverStarted);
    } while (!fWord.compare_exchange_weak(before, after, std::memory_order_acq_rel, std::memory_order_relaxed));
    // Tasks handed out and not yet returned are in flight. One that has returned but is not yet
    // booked back gets a flag it never reads.
    for (std::uint64_t i = 0; i < handedOut; ++i) {
        task_base& task = *fTasks[i];
        if (task.GetState() < task_base::kFinished) task.Cancel();
    }
    if (handedOut < fTaskCount && Outstanding(after) == 0) Complete();
}

void parallel_job::Complete() noexcept {
    // Nothing is in flight and nothing will start: still running means every task finished.
    std::int32_t running = kRunning;
    fState.compare_exchange_strong(running, kDone, std::memory_order_acq_rel);
    // Every task back has counted itself before it left flight.
    const std::uint64_t returned = fReturned.load(std::memory_order_relaxed);
    if (fProgress != nullptr && returned != 0)
        fProgress->store(static_cast<float>(returned) / static_cast<float>(fTaskCount), std::memory_order_relaxed);
    // The last touch of the job's memory by a thread other than its owner: once the owner sees
    // the new value it may destroy the job, and the wake-up uses only the word's address.
    if (fCompletion.exchange(kComplete, std::memory_order_acq_rel) & kSleeper)
        platform::WakeWord(fCompletion, platform::kWakeAll);
}
