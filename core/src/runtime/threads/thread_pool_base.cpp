#include "runtime/threads/thread_pool_base.h"

#include "platform/Threads.h"

#include <algorithm>

thread_pool_base::thread_pool_base(std::uint32_t workerCount) noexcept
    : fWorkerCount(workerCount), fProcessors(std::max(1u, platform::ProcessorsAvailable())) {}

std::int64_t thread_pool_base::FreeProcessors() const noexcept {
    // The worker count, not fWorkers, which the constructor is still filling as workers start.
    const std::uint64_t away = std::uint64_t{fAsleep.load(std::memory_order_seq_cst)} +
                               fParked.load(std::memory_order_seq_cst);
    const std::uint64_t awake = fWorkerCount - std::min<std::uint64_t>(away, fWorkerCount);
    return static_cast<std::int64_t>(fProcessors) - static_cast<std::int64_t>(awake) -
           fHelpers.load(std::memory_order_seq_cst);
}

bool thread_pool_base::Crowded() const noexcept { return FreeProcessors() < 0; }

bool thread_pool_base::TakeParking() noexcept {
    // Without owners awake, a pool no larger than the machine is never crowded: one line read.
    const std::int64_t owners = fHelpers.load(std::memory_order_seq_cst);
    const std::int64_t processors = fProcessors;
    if (std::int64_t{fWorkerCount} + owners <= processors) return false;
    std::uint32_t parked = fParked.load(std::memory_order_seq_cst);
    for (;;) {
        const std::uint64_t away = std::uint64_t{fAsleep.load(std::memory_order_seq_cst)} + parked;
        const std::uint64_t awake = fWorkerCount - std::min<std::uint64_t>(away, fWorkerCount);
        if (static_cast<std::int64_t>(awake) + owners <= processors) return false;
        if (fParked.compare_exchange_weak(parked, parked + 1, std::memory_order_seq_cst, std::memory_order_relaxed))
            return true;
    }
}

void thread_pool_base::CountOwner(bool awake) noexcept {
    if (awake) {
        fHelpers.fetch_add(1, std::memory_order_seq_cst);
        return;
    }
    fHelpers.fetch_sub(1, std::memory_order_seq_cst);
    // The other half of Park: a worker counted as parked before this is found here.
    if (fParked.load(std::memory_order_seq_cst) == 0 || fUnclaimedJobs.load(std::memory_order_relaxed) == 0 ||
        FreeProcessors() <= 0)
        return;
    fParkWord.fetch_add(1, std::memory_order_seq_cst);
    platform::WakeWord(fParkWord, 1);
}
