#include "runtime/threads/Cancellation.h"

namespace {
// Every thread starts bound to a flag of its own, so the pointer is never null.
thread_local CancelFlag tOwnFlag = 0;
thread_local CancelFlag* tCancelFlag = &tOwnFlag;
thread_local ProgressFraction* tProgress = nullptr;
thread_local thread_pool* tPool = nullptr;
thread_local const ScopedWaiterFlag* tWaiters = nullptr;  // innermost first
}  // namespace

CancelFlag* CurrentCancelFlag() noexcept { return tCancelFlag; }
void SetCurrentCancelFlag(CancelFlag* flag) noexcept { tCancelFlag = flag ? flag : &tOwnFlag; }

bool CancelRequested() noexcept {
    if (tCancelFlag->load(std::memory_order_relaxed) != 0) return true;
    for (const ScopedWaiterFlag* waiter = tWaiters; waiter != nullptr && waiter->fFlag != nullptr;
         waiter = waiter->fOuter) {
        if (waiter->fFlag->load(std::memory_order_relaxed) != 0) return true;
    }
    return false;
}

ScopedWaiterFlag::ScopedWaiterFlag() noexcept : fFlag(tCancelFlag), fOuter(tWaiters) { tWaiters = this; }

ScopedWaiterFlag::ScopedWaiterFlag(NoWaiter) noexcept : fFlag(nullptr), fOuter(tWaiters) { tWaiters = this; }

ScopedWaiterFlag::~ScopedWaiterFlag() { tWaiters = fOuter; }

void ThrowCancelled() {
    tCancelFlag->store(0, std::memory_order_relaxed);
    throw cancel_exception();
}

ProgressFraction* CurrentProgress() noexcept { return tProgress; }
void SetCurrentProgress(ProgressFraction* progress) noexcept { tProgress = progress; }

thread_pool* CurrentThreadPool() noexcept { return tPool; }
void SetCurrentThreadPool(thread_pool* pool) noexcept { tPool = pool; }
