#include "runtime/threads/task_base.h"

#include "runtime/memory/BlockCache.h"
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
    // Jobs make and drop them by the thousand, mostly on the owner's thread.
    return std::allocate_shared<functional_task>(CachedAllocator<functional_task>(), std::move(function));
}
