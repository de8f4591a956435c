#include "runtime/threads/thread_pool_base.h"

#include "platform/Threads.h"

#include <algorithm>

namespace {
// Threads take the owners' count lines in turn, each keeping its line for its lifetime.
std::atomic<std::uint32_t> gCountLineTurn{0};
thread_local const std::uint32_t tCountLine = gCountLineTurn.fetch_add(1, std::memory_order_relaxed);
}  // namespace

thread_pool_base::thread_pool_base(std::uint32_t workerCount) noexcept
    : fWorkerCount(workerCount), fProcessors(std::max(1u, platform::ProcessorsAvailable())) {}

thread_pool_base::OwnerCounts& thread_pool_base::OwnLine() noexcept { return fCounts[tCountLine % kCountLines]; }

std::uint32_t thread_pool_base::UnclaimedJobs() const noexcept {
    std::int64_t sum = 0;
    for (const OwnerCounts& line : fCounts) sum += line.unclaimedJobs.load(std::memory_order_acquire);
    return static_cast<std::uint32_t>(std::max<std::int64_t>(sum, 0));
}

std::uint32_t thread_pool_base::JobsWithTasksToHandOut() const noexcept { return UnclaimedJobs(); }

std::int64_t thread_pool_base::Helpers() const noexcept {
    std::int64_t sum = 0;
    for (const OwnerCounts& line : fCounts) sum += line.helpers.load(std::memory_order_seq_cst);
    return sum;
}

std::int64_t thread_pool_base::FreeProcessors() const noexcept {
    // The worker count, not fWorkers, which the constructor is still filling as workers start.
    const std::uint64_t away = std::uint64_t{fAsleep.load(std::memory_order_seq_cst)} +
                               fParked.load(std::memory_order_seq_cst);
    const std::uint64_t awake = fWorkerCount - std::min<std::uint64_t>(away, fWorkerCount);
    return static_cast<std::int64_t>(fProcessors) - static_cast<std::int64_t>(awake) - Helpers();
}

bool thread_pool_base::Crowded() const noexcept { return FreeProcessors() < 0; }

bool thread_pool_base::TakeParking() noexcept {
    // Without owners awake, a pool no larger than the machine is never crowded: one line read.
    const std::int64_t owners = Helpers();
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
        OwnLine().helpers.fetch_add(1, std::memory_order_seq_cst);
        return;
    }
    OwnLine().helpers.fetch_sub(1, std::memory_order_seq_cst);
    // The other half of Park: a worker counted as parked before this is found here.
    if (fParked.load(std::memory_order_seq_cst) == 0 || UnclaimedJobs() == 0 ||
        FreeProcessors() <= 0)
        return;
    fParkWord.fetch_add(1, std::memory_order_seq_cst);
    platform::WakeWord(fParkWord, 1);
}
