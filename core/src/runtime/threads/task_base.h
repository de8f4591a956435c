#pragma once
// A piece of work that a parallel_job runs on a pool. A subclass supplies run(); while it runs,
// the task's own cancel flag is the current flag, so CheckCancelled() in run() notices when the
// job cancels the task. Tasks are held by shared pointers and run at most once.

#include "runtime/memory/BlockCache.h"
#include "runtime/threads/Cancellation.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class task_base {
public:
    enum State : std::uint32_t { kNew = 0, kRunning = 1, kFinished = 2, kCancelled = 3, kFailed = 4 };

    task_base() = default;
    task_base(const task_base&) = delete;
    task_base& operator=(const task_base&) = delete;
    virtual ~task_base() = default;

    // Requests cancellation; run() notices at its next check.
    void Cancel() noexcept { fCancelFlag = 1; }
    std::uint32_t GetState() const noexcept { return fState.load(std::memory_order_acquire); }

    // Runs the task on the calling thread and records how run() ended: kFinished, kCancelled
    // (cancel_exception) or kFailed (any other exception, reported to the error queue first).
    // Never throws; the caller's cancel-flag binding is restored.
    void Execute() noexcept;

protected:
    virtual void run() = 0;

private:
    friend class parallel_job_base;  // runs a block of tasks under one guard

    // Execute without the guard around run(): marks the task running, binds its cancel flag and
    // runs it, then marks it finished. An exception leaves the task running and its flag bound,
    // for the guard to record how the task ended (Ended) and to bind the caller's flag again.
    void RunUnguarded() {
        fState.store(kRunning, std::memory_order_relaxed);
        SetCurrentCancelFlag(&fCancelFlag);
        run();
        fState.store(kFinished, std::memory_order_release);
    }
    void Ended(std::uint32_t outcome) noexcept { fState.store(outcome, std::memory_order_release); }

    CancelFlag fCancelFlag = 0;
    // Written by the thread that executes the task, read by any. An atomic rather than a lock,
    // and the object not over-aligned: tasks are made by the thousand, one allocation each.
    std::atomic<std::uint32_t> fState = kNew;
};

// A task that runs a stored callable; an empty callable fails the task (std::bad_function_call).
// Final, so that dropping one destroys its callable without a further indirect call.
class functional_task final : public task_base {
public:
    explicit functional_task(std::function<void()> function) : fFunction(std::move(function)) {}
    // The stored callable made straight from `function`, without a std::function to move.
    template <class Function>
        requires(!std::is_same_v<std::decay_t<Function>, std::function<void()>> &&
                 std::is_invocable_r_v<void, std::decay_t<Function>&>)
    explicit functional_task(Function&& function) : fFunction(std::forward<Function>(function)) {}

protected:
    void run() override { fFunction(); }

private:
    std::function<void()> fFunction;
};

// A new task that runs `function` (any callable without arguments; an empty std::function or
// function pointer fails the task). Jobs make and drop tasks by the thousand, mostly on the
// owner's thread: the object and its counts are one block of that thread's cache of freed blocks,
// and the callable is stored where it is made, so that making a task costs no call, no
// intermediate std::function and no heap allocation once the thread has dropped tasks before.
template <class Function>
std::shared_ptr<functional_task> MakeFunctionalTask(Function&& function) {
    return std::allocate_shared<functional_task>(CachedAllocator<functional_task>(),
                                                 std::forward<Function>(function));
}
