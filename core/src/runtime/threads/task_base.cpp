#include "runtime/threads/task_base.h"

#include "runtime/memory/BlockCache.h"
#include "runtime/threads/Outcome.h"

void task_base::Execute() noexcept {
    CancelFlag* const caller = CurrentCancelFlag();
    auto work = [this] { RunUnguarded(); };
    const WorkOutcome outcome = RunReportingOutcome(work);
    SetCurrentCancelFlag(caller);
    if (outcome != kWorkFinished) Ended(outcome);
}

std::shared_ptr<functional_task> MakeFunctionalTask(std::function<void()> function) {
    // Jobs make and drop them by the thousand, mostly on the owner's thread.
    return std::allocate_shared<functional_task>(CachedAllocator<functional_task>(), std::move(function));
}
