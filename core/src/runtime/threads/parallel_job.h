#pragma once
// A set of tasks run on a thread_pool and waited for as one. Every user keeps this order:
//     parallel_job job(thread_pool::Instance());
//     job.AddTask(...) for each task, or job.AddTasks(count, function) once;
//     job.Start();  job.Wait();  then job.GetState()
// and treats any state but kDone as a failure (a failed task has already reported its error).
// Tasks start in the order added. The first task that is cancelled or fails ends the job: the
// tasks in flight are cancelled and the rest never start. While the job runs, the creating
// thread's progress fraction (when it has one) follows finished tasks ÷ all tasks, and reads
// exactly that fraction once the job is complete.

#include "runtime/threads/Cancellation.h"
#include "runtime/threads/PaddedLock.h"
#include "runtime/threads/task_base.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class thread_pool;

class parallel_job {
public:
    enum State : std::int32_t { kNew = 0, kRunning = 1, kDone = 2, kCancelled = 3, kFailed = 4 };

    // An empty job on `pool`, reporting into the calling thread's progress fraction.
    explicit parallel_job(thread_pool& pool);
    parallel_job(const parallel_job&) = delete;
    parallel_job& operator=(const parallel_job&) = delete;
    // A job that was started but not waited for is cancelled and its tasks in flight are waited
    // for, so that the pool never refers to a destroyed job.
    virtual ~parallel_job();

    // Only before Start, on the creating thread.
    void AddTask(std::shared_ptr<task_base> task);
    // Index tasks, for work that is a function over the indices 0 .. count-1 (rows, tiles,
    // chunks): `count` tasks, the i-th of which calls function(i), e.g.
    //     job.AddTasks(rows, [&](std::size_t row) { FillRow(image, row); });
    // No object is made per task and nothing is allocated per index (one byte per index is, once).
    // Each index task is a task like any other: it runs at most once, CheckCancelled in it sees a
    // cancel flag of its own, cancel_exception cancels the job, any other exception is reported
    // and fails the job, and no index starts once the job has ended. They differ in two ways.
    // Consecutive indices are handed out together in blocks (large ones first, single indices
    // towards the end; a few at first, timed, and then none of more than about 20 µs of work,
    // so that indices of 20 µs or more go out one at a time), so a worker turns to a newer job
    // only between blocks, and one index task must never wait for another of the same job. The
    // progress fraction moves on as blocks come back. `function` is called from several threads
    // at once, through one indirect call per index; the job keeps it until it is destroyed. A job
    // holds task objects or one range of index tasks, never both (std::logic_error); only before
    // Start, on the creating thread.
    void AddTasks(std::size_t count, std::function<void(std::size_t index)> function);
    // The most tasks a job may hold; Start refuses more (std::length_error).
    static constexpr std::size_t kMaxTasks = 0x7fffffff;
    // Hands the job to the pool, waking as many sleeping workers as it has tasks (up to the
    // pool's size) at once; a job without tasks is done at once.
    void Start();
    // Returns once no task is in flight and none will start. The waiting thread runs tasks
    // meanwhile, unless the pool has a single worker and the thread is none of its workers:
    //   - a worker of the job's pool (waiting inside a task for a nested job) runs this job's
    //     tasks, then tasks of jobs started after it, never older ones;
    //   - any other thread runs this job's tasks only, and only on a pool of two or more workers
    //     (a one-worker pool runs one task at a time, in order).
    // For the first few microseconds after Start the job's tasks are left to the waiter, so that a
    // job of tiny tasks costs no sharing (index tasks that will all be done by then it takes in
    // large blocks, timing the first few); then idle workers join. Then it watches a few
    // microseconds for the tasks in flight to come back (about 0.1 ms for index tasks of 10 µs or
    // more; not at all when they are long and other jobs have tasks to hand out: its processor
    // is then a worker's), and sleeps until the job completes, looking at its cancel flag every
    // 0.1 s. A task run by the waiter sees no progress fraction and the job's pool as its current
    // pool, as on a worker, and its CheckCancelled also notices the waiter's cancellation. When
    // the calling thread's cancel flag is set at the start or while waiting, the job is
    // cancelled, its tasks in flight are waited for, the flag is cleared and cancel_exception is
    // thrown.
    void Wait();
    // The outcome; meaningful after Wait.
    std::int32_t GetState() const noexcept { return fState.load(std::memory_order_acquire); }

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
    //               that nothing more is handed out
    //   bits 0-31   tasks outstanding: the task count at Start, less the tasks that have come
    //               back, and at closing less the tasks never handed out
    // The thread whose change brings the outstanding tasks to 0 completes the job, exactly once.
    // A runner books a block back and claims its next one in a single change of the word.
    static constexpr std::uint64_t kOneClaim = std::uint64_t{1} << 32;
    static constexpr std::uint64_t kOutstandingMask = 0xffffffffu;
    static std::uint64_t Claims(std::uint64_t word) noexcept { return word >> 32; }
    static std::uint64_t Outstanding(std::uint64_t word) noexcept { return word & kOutstandingMask; }

    // Consecutive tasks [first, end) handed out together: always one task object, or a block of
    // index tasks.
    struct Block {
        std::uint64_t first = 0;
        std::uint64_t end = 0;
        bool Empty() const noexcept { return first == end; }
    };

    // The next block in order, now in flight; empty once the job is closed or every task has
    // been handed out. The caller must know the job alive: its owner, a thread holding one of
    // its blocks, or one that found it in the pool's list under the pool's lock.
    Block Claim() noexcept;
    // Whether Claim may still hand out a block (a snapshot; same condition on the caller).
    bool HasUnclaimed() const noexcept {
        return Claims(fWord.load(std::memory_order_relaxed)) < fTaskCount;
    }
    // Runs a block handed out by Claim on the calling thread and books how its tasks ended; the
    // job stays alive. Returns how many tasks ran (index tasks left once the job has ended are
    // skipped: they count as never handed out). A block of index tasks is timed while their pace
    // is unknown, or when `tookNs` asks for its length (nanoseconds, by the steady clock).
    // `lastTimed`, when given, holds the moment the caller's previous block ended if it was
    // timed (else 0), which then serves as this block's start, and receives this block's end
    // likewise: one clock read per block for a run of blocks of long tasks.
    std::uint64_t RunBlock(Block block, std::int64_t* tookNs = nullptr, std::int64_t* lastTimed = nullptr) noexcept;
    // Called after a block of `ran` index tasks that all finished took `tookNs`: moves the most
    // tasks a block may hold from then on towards what this pace allows (see fMaxBlock).
    void LearnPace(std::uint64_t ran, std::int64_t tookNs) noexcept;
    // Takes the block out of flight and, with `claimNext`, hands out the next block in the same
    // step: of index tasks, at least `atLeast` of them (all that are left when fewer). Without a
    // next block the job may be gone once this returns.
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
    // Called once per started job, by the thread whose claim or closing leaves nothing more to
    // hand out: the pool then stops counting the job among those with tasks to hand out.
    void HandedOutAll() noexcept;
    // Tasks in a block when `remaining` tasks are not yet handed out.
    std::uint64_t BlockSize(std::uint64_t remaining) const noexcept;
    // Index tasks: a block holds no more than about this much work once the tasks' pace is known,
    // and no more than kPaceBlock tasks before. Tasks held in a block are out of everybody else's
    // reach, and a thread that the system preempts while it holds many long ones leaves them all
    // to be run after every other thread has run out of work (with more threads than processors,
    // a job of 50 µs tasks ended about 0.4 ms after its second-last thread). Some 20 µs of work
    // per hand-out keeps the claims' cost (a fraction of a microsecond) small beside it.
    static constexpr std::int64_t kBlockWorkNs = 20'000;
    static constexpr std::uint64_t kPaceBlock = 4;
    // Books how a task ended: the first that did not finish decides the state and closes the job.
    void BookOutcome(std::uint32_t outcome) noexcept;

    // Cancels the job (owner only): state kCancelled unless it ended already, and no further
    // task starts.
    void Cancel() noexcept;
    // Stops handing out and sets the cancel flags of the tasks in flight; completes the job when
    // nothing is in flight.
    void Close() noexcept;
    void Complete() noexcept;
    std::uint32_t CompletionNow() const noexcept {
        return fCompletion.load(std::memory_order_acquire) & ~std::uint32_t{kSleeper | kCountedSleeper};
    }
    bool IsComplete() const noexcept { return CompletionNow() >= kComplete; }
    // Sleeps until the job is complete (true) or `milliseconds` have passed (< 0: no limit). A
    // `counted` waiter stops counting for the pool while asleep (see thread_pool::CountOwner).
    bool SleepUntilComplete(std::int64_t milliseconds, bool counted = false) noexcept;
    // Returns once the job has completed (at once for a job never started).
    void AwaitCompletion() noexcept;
    void WaitCancellable();
    void Collect(bool listed);

    thread_pool& fPool;
    ProgressFraction* fProgress;
    // Touched only by the creator before Start: task objects, or the index function with a
    // cancel flag per index.
    std::vector<std::shared_ptr<task_base>> fTasks;
    std::function<void(std::size_t)> fFunction;
    std::unique_ptr<CancelFlag[]> fIndexFlags;
    std::uint64_t fIndexCount = 0;
    std::uint64_t fTaskCount = 0;      // fixed at Start
    std::uint64_t fBlockDivisor = 0;   // index tasks: blocks of remaining ÷ this; 0: one task
    // Index tasks: the most a block holds, from the pace of the blocks timed (0: not known yet).
    // Read at every hand-out and seldom written, so it lives among the fields fixed at Start.
    std::atomic<std::uint64_t> fMaxBlock{0};
    bool fListed = false;              // in the pool's job list; creator only
    std::atomic<parallel_job*>* fListing = nullptr;  // its place there while listed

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
