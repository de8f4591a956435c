#pragma once
// A parallel_job as its pool and the threads that run its tasks see it: its tasks, handed out in
// blocks and booked back without the pool's lock, and its completion, which the thread that
// books the last task back stores and the job's waiter sleeps on. Its owner works through
// parallel_job (parallel_job.h), which adds the tasks, starts the job on its thread_pool and
// waits for it; the pool (thread_pool.h) walks its list of started jobs for blocks to run.

#include "runtime/threads/Cancellation.h"
#include "runtime/threads/PaddedLock.h"
#include "runtime/threads/task_base.h"
#include "runtime/threads/thread_pool_base.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class parallel_job_base {
public:
    enum State : std::int32_t { kNew = 0, kRunning = 1, kDone = 2, kCancelled = 3, kFailed = 4 };

    parallel_job_base(const parallel_job_base&) = delete;
    parallel_job_base& operator=(const parallel_job_base&) = delete;

    // The most tasks a job may hold; Start refuses more (std::length_error).
    static constexpr std::size_t kMaxTasks = 0x7fffffff;
    // The outcome; meaningful after Wait.
    std::int32_t GetState() const noexcept { return fState.load(std::memory_order_acquire); }

protected:
    // An empty job on `pool`, reporting into the calling thread's progress fraction.
    explicit parallel_job_base(thread_pool_base& pool);
    ~parallel_job_base() = default;

    // Fixes the task count and the blocks' division, and marks the job started. A job without
    // tasks is done at once, and false: nothing will ever look for its tasks.
    bool Open();
    // Cancels the job (owner only): state kCancelled unless it ended already, and no further
    // task starts.
    void Cancel() noexcept;
    // Returns once the job has completed (at once for a job never started).
    void AwaitCompletion() noexcept;
    // Marks the job collected: no thread of the pool reaches it any more.
    void MarkCollected() noexcept { fCompletion.store(kCollected, std::memory_order_relaxed); }

    // Touched only by the creator before Start: task objects, or the index function with a
    // cancel flag per index.
    std::vector<std::shared_ptr<task_base>> fTasks;
    std::function<void(std::size_t)> fFunction;
    std::unique_ptr<CancelFlag[]> fIndexFlags;
    std::uint64_t fIndexCount = 0;

private:
    friend class thread_pool;
    // How far the job is: set by the owner except kComplete, which the thread that ends the job
    // stores. kSleeper marks a waiter asleep on the word (the completing thread then wakes it);
    // kCountedSleeper one that the pool counts among the threads that want a processor while it
    // is awake, which the completing thread counts again as it wakes it.
    enum Completion : std::uint32_t {
        kNotStarted = 0,
        kStarted = 1,
        kComplete = 2,
        kCollected = 3,
        kSleeper = 0x100,
        kCountedSleeper = 0x200
    };

    // Tasks are handed out and booked back without the pool's lock, through one word:
    //   bits 32-63  claims so far: the tasks below it have been handed out; closing the job (the
    //               first failed or cancelled task, or Cancel) raises it to the task count, so
    //               that nothing more is handed out. A claim adds the size of its block,
    //               reckoned from the claims it saw last, without a second look: where claims
    //               meet at the end, one may reach past the last task and get fewer tasks, or
    //               none. A thread does so at most once a job, and a block holds a share of the
    //               tasks left or at most kMostBlockTasks ÷ kLeastBlockShare, so the claims stay
    //               below twice the task count and a few thousand more for each thread.
    //   bits 0-31   tasks outstanding: the task count at Start, less the tasks that have come
    //               back, and at closing less the tasks never handed out
    // The thread whose change brings the outstanding tasks to 0 completes the job, exactly once.
    // A runner books a block back and claims its next one in a single change of the word.
    static constexpr std::uint64_t kOneClaim = std::uint64_t{1} << 32;
    static constexpr std::uint64_t kOutstandingMask = 0xffffffffu;
    static std::uint64_t Claims(std::uint64_t word) noexcept { return word >> 32; }
    static std::uint64_t Outstanding(std::uint64_t word) noexcept { return word & kOutstandingMask; }

    // Consecutive tasks [first, end) handed out together, task objects and index tasks alike.
    struct Block {
        std::uint64_t first = 0;
        std::uint64_t end = 0;
        bool Empty() const noexcept { return first == end; }
    };

    // The next block in order, now in flight; empty once the job is closed or every task has
    // been handed out. The caller must know the job alive: its owner, a thread holding one of
    // its blocks, or one that found it in the pool's list under the pool's lock.
    Block Claim() noexcept;
    // The block that a claim of `size` tasks drawn at `first` hands out, of the job's `taskCount`
    // tasks (read while the job was known alive: a claim that gets none may find it gone); the
    // claim that takes the last tasks tells the pool.
    Block Claimed(std::uint64_t first, std::uint64_t size, std::uint64_t taskCount) noexcept;
    // Whether Claim may still hand out a block (a snapshot; same condition on the caller).
    bool HasUnclaimed() const noexcept {
        return Claims(fWord.load(std::memory_order_relaxed)) < fTaskCount;
    }
    // Runs a block handed out by Claim on the calling thread and books how its tasks ended; the
    // job stays alive. Returns how many tasks ran (tasks left once the job has ended are skipped:
    // they count as never handed out). A block is timed while the tasks' pace is unknown, or when
    // `tookNs` asks for its length (nanoseconds, by the steady clock).
    // `lastTimed`, when given, holds the moment the caller's previous block ended if it was
    // timed (else 0), which then serves as this block's start, and receives this block's end
    // likewise: one clock read per block for a run of blocks of long tasks.
    std::uint64_t RunBlock(Block block, std::int64_t* tookNs = nullptr, std::int64_t* lastTimed = nullptr) noexcept;
    // RunBlock's run of the tasks themselves: how they ended, and in `index` the first task that
    // did not finish (or the block's end).
    std::uint32_t RunIndexTasks(Block block, std::uint64_t& index) noexcept;
    std::uint32_t RunTaskObjects(Block block, std::uint64_t& index) noexcept;
    // Called after a block of `ran` tasks that all finished took `tookNs`: moves the most
    // tasks a block may hold from then on towards what this pace allows (see fMaxBlock).
    void LearnPace(std::uint64_t ran, std::int64_t tookNs) noexcept;
    // Takes the block out of flight and, with `claimNext`, hands out the next block in the same
    // step, of at least `atLeast` tasks (all that are left when fewer). Without a next block the
    // job may be gone once this returns.
    Block Release(Block block, std::uint64_t ran, bool claimNext, std::uint64_t atLeast = 0) noexcept;
    // Runs `block` and the blocks after it while `more()` allows; returns how many tasks ran. The
    // job may be gone afterwards.
    template <class More>
    std::uint64_t RunBlocks(Block block, More more) noexcept {
        std::uint64_t total = 0;
        std::int64_t lastTimed = 0;
        while (!block.Empty()) {
            const std::uint64_t ran = RunBlock(block, nullptr, &lastTimed);
            total += ran;
            block = Release(block, ran, more());
        }
        return total;
    }
    // Tasks in a block when `remaining` tasks are not yet handed out.
    std::uint64_t BlockSize(std::uint64_t remaining) const noexcept;
    // A block holds no more than about this much work once the tasks' pace is known, and no more
    // than fPaceBlock tasks before. Tasks held in a block are out of everybody else's reach, and a
    // thread that the system preempts while it holds many long ones leaves them all to be run
    // after every other thread has run out of work (with more threads than processors, a job of
    // 50 µs tasks ended about 0.4 ms after its second-last thread). Some 20 µs of work per
    // hand-out keeps the claims' cost (a fraction of a microsecond) small beside it.
    static constexpr std::int64_t kBlockWorkNs = 20'000;
    // Once the pace is known a block also holds at least this share of that, a microsecond of
    // work (all that are left when fewer): the last blocks of a job of quick tasks then go out a
    // microsecond's worth at a time rather than task by task, each hand-out costing about as much
    // as such a task, and the threads still end within a microsecond of one another.
    static constexpr std::uint64_t kLeastBlockShare = 20;
    // The most tasks a block ever holds, so that claims reaching past a job's last task stay few
    // (see fWord): only tasks quicker than a third of a nanosecond would fill more in 20 µs.
    static constexpr std::uint64_t kMostBlockTasks = std::uint64_t{1} << 16;
    // Index tasks are rows, tiles and pixels, and go out a few at first. Task objects are made one
    // by one, mostly for work of some length (a part of a reprojection, a chunk of a raster), and
    // go out one at a time until their pace is known: a few long ones are never held together.
    static constexpr std::uint64_t kPaceBlockIndexTasks = 4;
    static constexpr std::uint64_t kPaceBlockTaskObjects = 1;
    // Books how a task ended: the first that did not finish decides the state and closes the job.
    void BookOutcome(std::uint32_t outcome) noexcept;

    // Stops handing out and sets the cancel flags of the tasks in flight; completes the job when
    // nothing is in flight.
    void Close() noexcept;
    void Complete() noexcept;
    std::uint32_t CompletionNow() const noexcept {
        return fCompletion.load(std::memory_order_acquire) & ~std::uint32_t{kSleeper | kCountedSleeper};
    }
    bool IsComplete() const noexcept { return CompletionNow() >= kComplete; }
    // Sleeps until the job is complete (true) or `milliseconds` have passed (< 0: no limit). A
    // `counted` waiter stops counting for the pool while asleep (see thread_pool_base::CountOwner).
    bool SleepUntilComplete(std::int64_t milliseconds, bool counted = false) noexcept;

    thread_pool_base& fPool;
    ProgressFraction* fProgress;
    // Fixed at Start: the tasks, the reciprocal of the divisor that cuts the tasks left into
    // blocks (see Open), and the most a block holds while the pace is unknown.
    std::uint64_t fTaskCount = 0;
    std::uint64_t fBlockReciprocal = 0;
    std::uint64_t fPaceBlock = 1;
    // The most a block holds, from the pace of the blocks timed (0: not known yet). Read at every
    // hand-out and seldom written, so it lives among the fields fixed at Start.
    std::atomic<std::uint64_t> fMaxBlock{0};
    std::atomic<parallel_job_base*>* fListing = nullptr;  // its place in the pool's list while listed
    thread_pool_base::OwnerCounts* fCountLine = nullptr;   // the line its listing counted it on

    // Written by every hand-out and return: a cache line of its own.
    alignas(kCacheLineSize) std::atomic<std::uint64_t> fWord{0};
    alignas(kCacheLineSize) std::atomic<std::uint64_t> fReturned{0};  // counted only for the progress fraction
    alignas(kCacheLineSize) std::atomic<std::int32_t> fState{kNew};
    std::atomic<std::uint32_t> fCompletion{kNotStarted};  // the waiter sleeps on it
    // Until this moment (steady clock, ns) the job's tasks are left to its waiter (see
    // thread_pool::FindWork); set at Start when the waiter will help, else 0.
    std::atomic<std::int64_t> fHeadStartEnd{0};
    // Set once the waiter has begun running the job's tasks: then, within the head start, others
    // may serve older jobs meanwhile.
    std::atomic<bool> fHelped{false};
};
