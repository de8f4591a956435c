/*
 * Runs a task's body and records how it ended, by returning, by cancellation or by another
 * exception, as a state that is read and written under one lock.
 */
#include "threads/task_base.h"

#include "errors/ErrorMessages.h"

#include <mutex>

std::uint32_t task_base::GetState() const {
    std::lock_guard lock(fLock);
    return fState;
}

void task_base::SetState(std::uint32_t state) {
    std::lock_guard lock(fLock);
    fState = state;
}

void task_base::Execute() noexcept {
    SetState(kRunning);
    std::uint32_t outcome;
    {
        ScopedCancelFlag bind(&fCancelFlag);
        try {
            run();
            outcome = kFinished;
        } catch (const cancel_exception&) {
            // Caught ahead of the other handlers, so a cancelled task is recorded without an error
            // report.
            outcome = kCancelled;
        } catch (const std::exception& e) {
            ErrorMessages::ReportException(e);
            outcome = kFailed;
        } catch (...) {
            // Only std::exceptions are expected, but the job must still learn that the task ended,
            // or its waiter would never return.
            ErrorMessages::ReportUnknownException();
            outcome = kFailed;
        }
    }
    // Published after the block above has closed, so the ScopedCancelFlag is already destroyed
    // when a waiter sees the outcome.
    SetState(outcome);
}

std::shared_ptr<functional_task> MakeFunctionalTask(std::function<void()> function) {
    return std::make_shared<functional_task>(std::move(function));
}
