#include "runtime/threads/parallel_job_base.h"

#include "platform/Threads.h"
#include "runtime/threads/Outcome.h"

#include <algorithm>
#include <chrono>

namespace {
std::int64_t SteadyNanoseconds() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

parallel_job_base::parallel_job_base(thread_pool_base& pool) : fPool(pool), fProgress(CurrentProgress()) {}

bool parallel_job_base::Open() {
    fTaskCount = fFunction ? fIndexCount : fTasks.size();
    // Each claim takes a share of what is left, a share small enough that every thread that may
    // take part (the workers and the waiter) gets about two blocks early on and the last blocks
    // are single tasks, so that nobody finishes long before the others.
    const std::uint64_t divisor = 2 * (std::uint64_t{fPool.ThreadCount()} + 1);
    // ceil(2^64 ÷ divisor): the high word of its product with a task count (below 2^31) is the
    // quotient, exactly, at the cost of a multiplication where a division costs tens of cycles.
    fBlockReciprocal = UINT64_MAX / divisor + 1;
    fPaceBlock = fFunction ? kPaceBlockIndexTasks : kPaceBlockTaskObjects;
    fWord.store(fTaskCount, std::memory_order_relaxed);  // no claims, every task outstanding
    fState.store(kRunning, std::memory_order_relaxed);
    fCompletion.store(kStarted, std::memory_order_relaxed);
    if (fTaskCount != 0) return true;
    // Never listed: nothing will ever look for its tasks.
    fState.store(kDone, std::memory_order_relaxed);
    Complete();
    return false;
}

bool parallel_job_base::SleepUntilComplete(std::int64_t milliseconds, bool counted) noexcept {
    const std::uint32_t marked = kStarted | kSleeper | (counted ? kCountedSleeper : 0u);
    std::uint32_t now = fCompletion.load(std::memory_order_acquire);
    // Mark the sleeper, unless the job completes meanwhile.
    while ((now & ~std::uint32_t{kSleeper | kCountedSleeper}) == kStarted && now != marked) {
        if (fCompletion.compare_exchange_weak(now, marked, std::memory_order_acq_rel)) {
            now = marked;
            break;
        }
    }
    if (now != marked) return CompletionNow() != kStarted;
    if (!counted) {
        platform::WaitOnWord(fCompletion, now, milliseconds);
        return CompletionNow() != kStarted;
    }
    // Uncounted while asleep. The completing thread that finds the mark counts this waiter again
    // before it wakes it; one that woke for another reason takes its mark back and counts itself,
    // unless the job completed first.
    fPool.CountOwner(false);
    platform::WaitOnWord(fCompletion, now, milliseconds);
    std::uint32_t expected = marked;
    if (fCompletion.compare_exchange_strong(expected, kStarted, std::memory_order_acq_rel)) fPool.CountOwner(true);
    return CompletionNow() != kStarted;
}

void parallel_job_base::AwaitCompletion() noexcept {
    while (!SleepUntilComplete(-1)) {}
}

std::uint64_t parallel_job_base::BlockSize(std::uint64_t remaining) const noexcept {
    const auto product = static_cast<unsigned __int128>(remaining) * fBlockReciprocal;
    const auto share = static_cast<std::uint64_t>(product >> 64);
    const std::uint64_t most = fMaxBlock.load(std::memory_order_relaxed);
    if (most == 0) return std::clamp<std::uint64_t>(share, 1, fPaceBlock);
    const std::uint64_t least = std::max<std::uint64_t>(most / kLeastBlockShare, 1);
    return std::min(std::clamp(share, least, most), remaining);
}

void parallel_job_base::LearnPace(std::uint64_t ran, std::int64_t tookNs) noexcept {
    if (ran == 0) return;
    // The limit follows the blocks it cut short, growing no more than twofold at a time: a first
    // block slowed by the system, or by work done once (a table made on first use), must not
    // leave quick tasks handed out one at a time, each hand-out costing more than the task, and
    // one quick task among long ones must not let the next blocks hold many of them.
    const double most = static_cast<double>(kBlockWorkNs) * static_cast<double>(ran) /
                        static_cast<double>(std::max<std::int64_t>(tookNs, 1));
    const std::uint64_t blocks = most >= static_cast<double>(kMostBlockTasks) ? kMostBlockTasks
                                 : most >= 1                                  ? static_cast<std::uint64_t>(most)
                                                                              : 1;
    std::uint64_t known = fMaxBlock.load(std::memory_order_relaxed);
    for (;;) {
        const std::uint64_t next = known == 0 ? blocks : std::min(blocks, 2 * known);
        if (next == known || fMaxBlock.compare_exchange_weak(known, next, std::memory_order_relaxed)) return;
    }
}

parallel_job_base::Block parallel_job_base::Claim() noexcept {
    // Looking first keeps claims off a job that has nothing left, and sizes the block.
    const std::uint64_t claims = Claims(fWord.load(std::memory_order_relaxed));
    if (claims >= fTaskCount) return {};
    const std::uint64_t size = BlockSize(fTaskCount - claims);
    return Claimed(Claims(fWord.fetch_add(size * kOneClaim, std::memory_order_acq_rel)), size, fTaskCount);
}

parallel_job_base::Block parallel_job_base::Claimed(std::uint64_t first, std::uint64_t size,
                                                    std::uint64_t taskCount) noexcept {
    if (size == 0 || first >= taskCount) return {};  // the job may be gone: touch nothing of it
    if (first + size < taskCount) return {first, first + size};
    thread_pool_base::HandedOutAll(*fCountLine);  // this claim took the last tasks, which keep the job alive
    return {first, taskCount};
}

std::uint32_t parallel_job_base::RunIndexTasks(Block block, std::uint64_t& index) noexcept {
    // One cancel flag serves the block's tasks one after another: the flag of its first index,
    // which closing the job raises (after ending the job's state). A raised flag between two
    // tasks means either that, and the rest of the block never starts, or a request that the
    // previous task left set, which is not the next task's.
    CancelFlag& flag = fIndexFlags[block.first];
    index = block.first;
    auto work = [&] {
        for (; index < block.end; ++index) {
            if (flag.load(std::memory_order_relaxed) != 0) {
                flag.exchange(0, std::memory_order_acquire);
                if (fState.load(std::memory_order_relaxed) != kRunning) break;
            }
            fFunction(static_cast<std::size_t>(index));
        }
    };
    ScopedCancelFlag bind(&flag);
    return RunReportingOutcome(work);
}

std::uint32_t parallel_job_base::RunTaskObjects(Block block, std::uint64_t& index) noexcept {
    // One guard serves the block's tasks, each run as Execute would run it: the task that throws
    // is the last of the block to start, as it ends the job.
    CancelFlag* const caller = CurrentCancelFlag();
    index = block.first;
    auto work = [&] {
        for (; index < block.end; ++index) {
            // The state line is written only when the job ends, so every thread keeps a copy.
            if (fState.load(std::memory_order_relaxed) != kRunning) break;
            fTasks[index]->RunUnguarded();
        }
    };
    const WorkOutcome outcome = RunReportingOutcome(work);
    SetCurrentCancelFlag(caller);
    if (outcome != kWorkFinished) fTasks[index]->Ended(outcome);
    return outcome;
}

std::uint64_t parallel_job_base::RunBlock(Block block, std::int64_t* tookNs, std::int64_t* lastTimed) noexcept {
    // Once the pace is known the clock is read only for a caller that asks, or for a block that
    // the pace cut short (so of some 20 µs of work, or a single task), which may show the tasks
    // quicker than the first block did: a clock read costs more than a block of tiny tasks.
    const std::uint64_t most = fMaxBlock.load(std::memory_order_relaxed);
    // A run of timed blocks reads the clock once between two: the previous block's end is this
    // one's start, which counts the hand-out between them (a fraction of a microsecond) as work.
    const bool timed = tookNs != nullptr || most == 0 || block.end - block.first >= most;
    const std::int64_t start =
        !timed ? 0 : lastTimed != nullptr && *lastTimed != 0 ? *lastTimed : SteadyNanoseconds();
    std::uint64_t index;
    const std::uint32_t outcome = fFunction ? RunIndexTasks(block, index) : RunTaskObjects(block, index);
    const std::int64_t end = timed ? SteadyNanoseconds() : 0;
    if (lastTimed != nullptr) *lastTimed = end;
    if (timed) {
        const std::int64_t took = end - start;
        if (tookNs != nullptr) *tookNs = took;
        if (outcome == kWorkFinished) LearnPace(index - block.first, took);
    }
    if (outcome == kWorkFinished) return index - block.first;
    BookOutcome(outcome);
    return index + 1 - block.first;  // the index that threw ran
}

parallel_job_base::Block parallel_job_base::Release(Block block, std::uint64_t ran, bool claimNext,
                                          std::uint64_t atLeast) noexcept {
    if (fProgress != nullptr && ran != 0) {
        // Before the tasks count as back: afterwards the job, and the fraction, may be gone. The
        // thread that completes the job stores the exact final fraction last.
        const std::uint64_t returned = fReturned.fetch_add(ran, std::memory_order_relaxed) + ran;
        fProgress->store(static_cast<float>(returned) / static_cast<float>(fTaskCount), std::memory_order_relaxed);
    }
    // Read while the block still keeps the job alive: once it is booked back, another thread may
    // complete the job and its owner reuse the memory, unless this same step claimed a block.
    const std::uint64_t taskCount = fTaskCount;
    const std::uint64_t back = block.end - block.first;
    std::uint64_t size = 0;
    if (claimNext) {
        const std::uint64_t claims = Claims(fWord.load(std::memory_order_relaxed));
        if (claims < taskCount) {
            const std::uint64_t left = taskCount - claims;
            size = std::max(BlockSize(left), std::min(atLeast, left));
        }
    }
    const std::uint64_t before = fWord.fetch_add(size * kOneClaim - back, std::memory_order_acq_rel);
    // A claim that got tasks holds them, so these cannot have been the last ones out.
    if (Outstanding(before) == back) {
        Complete();  // nothing is in flight, and nothing is left to claim either
        return {};
    }
    return Claimed(Claims(before), size, taskCount);
}

void parallel_job_base::BookOutcome(std::uint32_t outcome) noexcept {
    if (outcome == task_base::kFinished) return;
    // The first task that is cancelled or fails decides the job's state and stops it.
    std::int32_t running = kRunning;
    if (fState.compare_exchange_strong(running, outcome == task_base::kCancelled ? kCancelled : kFailed,
                                       std::memory_order_acq_rel))
        Close();
}

void parallel_job_base::Cancel() noexcept {
    std::int32_t running = kRunning;
    fState.compare_exchange_strong(running, kCancelled, std::memory_order_acq_rel);
    Close();
}

void parallel_job_base::Close() noexcept {
    if (CompletionNow() == kNotStarted) return;
    // Claims drawn before the change hand out their tasks; every later one draws the task count
    // or more and gets nothing. Only the first closing finds fewer tasks handed out than there are.
    std::uint64_t before = fWord.load(std::memory_order_relaxed), after, handedOut;
    do {
        handedOut = std::min(Claims(before), fTaskCount);
        const std::uint64_t neverStarted = fTaskCount - handedOut;
        after = (std::max(Claims(before), fTaskCount) << 32) | (Outstanding(before) - neverStarted);
    } while (!fWord.compare_exchange_weak(before, after, std::memory_order_acq_rel, std::memory_order_relaxed));
    if (handedOut < fTaskCount) thread_pool_base::HandedOutAll(*fCountLine);  // this closing is what leaves nothing to hand out
    // Tasks handed out and not yet returned are in flight. One that has returned but is not yet
    // booked back gets a flag it never reads; so does every index task that has run, and every
    // task of a block that now never starts.
    if (fFunction) {
        // Released after the state: a runner that sees a raised flag sees the job ended.
        for (std::uint64_t i = 0; i < handedOut; ++i) fIndexFlags[i].store(1, std::memory_order_release);
    } else {
        for (std::uint64_t i = 0; i < handedOut; ++i) {
            task_base& task = *fTasks[i];
            if (task.GetState() < task_base::kFinished) task.Cancel();
        }
    }
    if (handedOut < fTaskCount && Outstanding(after) == 0) Complete();
}

void parallel_job_base::Complete() noexcept {
    // Nothing is in flight and nothing will start: still running means every task finished.
    std::int32_t running = kRunning;
    fState.compare_exchange_strong(running, kDone, std::memory_order_acq_rel);
    // Every task back has counted itself before it left flight.
    const std::uint64_t returned = fReturned.load(std::memory_order_relaxed);
    if (fProgress != nullptr && returned != 0)
        fProgress->store(static_cast<float>(returned) / static_cast<float>(fTaskCount), std::memory_order_relaxed);
    // The last touch of the job's memory by a thread other than its owner: once the owner sees
    // the new value it may destroy the job, and the wake-up uses only the word's address (the
    // pool outlives its jobs).
    thread_pool_base& pool = fPool;
    const std::uint32_t before = fCompletion.exchange(kComplete, std::memory_order_acq_rel);
    if (before & kCountedSleeper) pool.CountOwner(true);
    if (before & kSleeper) platform::WakeWord(fCompletion, platform::kWakeAll);
}
