#pragma once
// Cooperative cancellation and the per-thread values of the threading layer.
//
// Each thread reaches a cancel flag byte through a thread-local pointer: a thread object's own
// flag on its thread, a task's flag while the task runs, otherwise a flag of the thread itself.
// Long loops call CheckCancelled() at convenient points; it throws cancel_exception (after
// clearing the flag) once cancellation has been requested, either through the current flag or
// through the flag of a waiter on whose behalf the thread runs a task (see ScopedWaiterFlag).

#include <atomic>
#include <cstdint>
#include <exception>

class thread_pool;

// Ends a cancelled operation; never shown to the user.
class cancel_exception : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

// Set by one thread and polled by another without a lock, hence atomic; relaxed accesses suffice,
// since a late read only delays the reaction by one check.
using CancelFlag = std::atomic<std::uint8_t>;

namespace cancellation_detail {
// The flag bound on this thread; null stands for the thread's own flag. Constant-initialised, so
// that reaching it from other files costs no initialisation check: every task binds it.
extern thread_local constinit CancelFlag* tCancelFlag;
}  // namespace cancellation_detail

CancelFlag* CurrentCancelFlag() noexcept;
inline void SetCurrentCancelFlag(CancelFlag* flag) noexcept { cancellation_detail::tCancelFlag = flag; }

// Clears the current flag, then throws cancel_exception.
[[noreturn]] void ThrowCancelled();

// True when the current flag is set, or the flag of any waiter on whose behalf this thread is
// running a task.
bool CancelRequested() noexcept;

// The check that long-running code performs: throws when CancelRequested(). Only the current
// flag is cleared; a waiter's flag stays set for the waiter to see.
inline void CheckCancelled() {
    if (CancelRequested()) ThrowCancelled();
}

// Binds the current cancel-flag pointer to `flag` for the life of the scope.
class ScopedCancelFlag {
public:
    explicit ScopedCancelFlag(CancelFlag* flag) noexcept : fPrevious(CurrentCancelFlag()) { SetCurrentCancelFlag(flag); }
    ~ScopedCancelFlag() { SetCurrentCancelFlag(fPrevious); }
    ScopedCancelFlag(const ScopedCancelFlag&) = delete;
    ScopedCancelFlag& operator=(const ScopedCancelFlag&) = delete;

private:
    CancelFlag* fPrevious;
};

// A thread that waits for a job and runs the job's tasks meanwhile binds its own current flag as
// a waiter's flag for the life of the scope: CheckCancelled in those tasks then also notices the
// waiter's cancellation, which would otherwise wait until the task in hand ended. Scopes nest;
// every enclosing waiter's flag counts, up to a scope made with kNone, in which none does (for
// tasks of jobs that are not the waiter's own).
class ScopedWaiterFlag {
public:
    enum NoWaiter { kNone };
    ScopedWaiterFlag() noexcept;
    explicit ScopedWaiterFlag(NoWaiter) noexcept;
    ~ScopedWaiterFlag();
    ScopedWaiterFlag(const ScopedWaiterFlag&) = delete;
    ScopedWaiterFlag& operator=(const ScopedWaiterFlag&) = delete;

private:
    CancelFlag* fFlag;  // null: the flags of the enclosing scopes do not count
    const ScopedWaiterFlag* fOuter;
    friend bool CancelRequested() noexcept;
};

// A progress fraction 0..1, written by the working thread and read by the one that shows it.
using ProgressFraction = std::atomic<float>;

// The progress fraction the current thread reports into; null when none is shown.
ProgressFraction* CurrentProgress() noexcept;
void SetCurrentProgress(ProgressFraction* progress) noexcept;

// The pool the current thread works for; null when it is not a pool worker.
thread_pool* CurrentThreadPool() noexcept;
void SetCurrentThreadPool(thread_pool* pool) noexcept;
