/*
 * Runs a task's work under a guard that reports how it ended.
 */
#include "runtime/threads/task_base.h"

#include "runtime/threads/Outcome.h"

void task_base::Execute() noexcept {
    CancelFlag* const caller = CurrentCancelFlag();
    auto work = [this] { RunUnguarded(); };
    const WorkOutcome outcome = RunReportingOutcome(work);
    SetCurrentCancelFlag(caller);
    // RunUnguarded has already stored kFinished.
    if (outcome != kWorkFinished) Ended(outcome);
}
