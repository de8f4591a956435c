#include "runtime/threads/task_base.h"

#include "runtime/threads/Outcome.h"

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
        auto work = [this] { run(); };
        outcome = RunReportingOutcome(work);
    }
    SetState(outcome);
}

std::shared_ptr<functional_task> MakeFunctionalTask(std::function<void()> function) {
    return std::make_shared<functional_task>(std::move(function));
}
