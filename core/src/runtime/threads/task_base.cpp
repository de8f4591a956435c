#include "runtime/threads/task_base.h"

#include "runtime/threads/Outcome.h"

void task_base::Execute() noexcept {
    fState.store(kRunning, std::memory_order_relaxed);
    std::uint32_t outcome;
    {
        ScopedCancelFlag bind(&fCancelFlag);
        auto work = [this] { run(); };
        outcome = RunReportingOutcome(work);
    }
    fState.store(outcome, std::memory_order_release);
}

std::shared_ptr<functional_task> MakeFunctionalTask(std::function<void()> function) {
    return std::make_shared<functional_task>(std::move(function));
}
