#include "runtime/threads/Cancellation.h"

namespace {
// Every thread starts bound to a flag of its own, for which a null pointer stands: initialised
// with the flag's address, the pointer would be made on each thread's first use, and every access
// would first ask whether it has been (every task binds and restores it).
thread_local CancelFlag tOwnFlag = 0;
thread_local ProgressFraction* tProgress = nullptr;
thread_local thread_pool* tPool = nullptr;
thread_local const ScopedWaiterFlag* tWaiters = nullptr;  // innermost first
}  // namespace

thread_local constinit CancelFlag* cancellation_detail::tCancelFlag = nullptr;

CancelFlag* CurrentCancelFlag() noexcept {
    using cancellation_detail::tCancelFlag;
    return tCancelFlag != nullptr ? tCancelFlag : &tOwnFlag;
}

bool CancelRequested() noexcept {
    if (CurrentCancelFlag()->load(std::memory_order_relaxed) != 0) return true;
    for (const ScopedWaiterFlag* waiter = tWaiters; waiter != nullptr && waiter->fFlag != nullptr;
         waiter = waiter->fOuter) {
        if (waiter->fFlag->load(std::memory_order_relaxed) != 0) return true;
    }
    return false;
}

ScopedWaiterFlag::ScopedWaiterFlag() noexcept : fFlag(CurrentCancelFlag()), fOuter(tWaiters) { tWaiters = this; }

ScopedWaiterFlag::ScopedWaiterFlag(NoWaiter) noexcept : fFlag(nullptr), fOuter(tWaiters) { tWaiters = this; }

ScopedWaiterFlag::~ScopedWaiterFlag() { tWaiters = fOuter; }

void ThrowCancelled() {
    CurrentCancelFlag()->store(0, std::memory_order_relaxed);
    throw cancel_exception();
}

ProgressFraction* CurrentProgress() noexcept { return tProgress; }
void SetCurrentProgress(ProgressFraction* progress) noexcept { tProgress = progress; }

thread_pool* CurrentThreadPool() noexcept { return tPool; }
void SetCurrentThreadPool(thread_pool* pool) noexcept { tPool = pool; }
