#pragma once
// What a thread_pool's jobs see of it: its size, and the counts by which it weighs, without its
// lock, the threads that want its processors. The workers awake (neither asleep nor parked) and
// the owners awake in a job's wait are compared with the hardware's threads: while they outnumber
// them, idle workers yield often and, under a real-time policy, busy workers park between blocks,
// no more of them than the excess, until a waiter leaves a processor free (thread_pool.h). A job
// counts its waiting owner in and out (CountOwner) and tells the pool when it has handed out its
// last task (HandedOutAll), so that an idle worker knows without the lock that the job list holds
// nothing for it.

#include "runtime/threads/PaddedLock.h"

#include <atomic>
#include <cstdint>

class parallel_job_base;

class thread_pool_base {
public:
    thread_pool_base(const thread_pool_base&) = delete;
    thread_pool_base& operator=(const thread_pool_base&) = delete;

    unsigned ThreadCount() const noexcept { return fWorkerCount; }
    // The started jobs that still have tasks to hand out (a snapshot): 0 whenever every job
    // started has handed out its last task or ended.
    std::uint32_t JobsWithTasksToHandOut() const noexcept;

protected:
    // `workerCount` workers (at least 1) on the hardware's threads.
    explicit thread_pool_base(std::uint32_t workerCount) noexcept;
    ~thread_pool_base() = default;

    // A thread in a job's wait takes a processor (`awake`: an owner arriving or waking, a helping
    // worker waking from a nested wait) or leaves one (an owner leaving or going to sleep, a
    // helping worker going to sleep); leaving wakes a parked worker when tasks are left to hand
    // out and a processor is free.
    void CountOwner(bool awake) noexcept;
    // The owners' counts are kept on a few lines, each thread's changes on one of them, so that
    // owners that start and wait for jobs side by side do not pass a single line to and fro
    // several times a job; only the sums mean anything.
    static constexpr std::uint32_t kCountLines = 8;
    struct alignas(kCacheLineSize) OwnerCounts {
        // Jobs listed from this line that still have tasks to hand out: raised before a job is
        // listed, lowered on the same line by the thread whose claim (or closing) hands out the
        // job's last task, so that a line never shows a job's lowering without its raising.
        std::atomic<std::int32_t> unclaimedJobs{0};
        // Threads other than workers in a job's wait that are not asleep there (an owner woken
        // by its job's completion counts from the wake-up, while it may still wait for a
        // processor), less the workers asleep there in a nested wait: with the workers awake
        // they are compared with the processors (see Crowded). Signed, as the workers asleep in
        // nested waits may outnumber the owners, a waiter's own count and the one the completing
        // thread makes for it may arrive in either order, and either may be on another line.
        std::atomic<std::int32_t> helpers{0};
    };
    // The line of the calling thread's changes.
    OwnerCounts& OwnLine() noexcept;
    // A started job listed from `line` has handed out its last task (or closed with tasks never
    // handed out).
    static void HandedOutAll(OwnerCounts& line) noexcept {
        line.unclaimedJobs.fetch_sub(1, std::memory_order_release);
    }
    // Sums over the lines (snapshots). Started jobs that still have tasks to hand out: 0 only
    // when every job whose start the caller has seen has handed out its last task.
    std::uint32_t UnclaimedJobs() const noexcept;
    std::int64_t Helpers() const noexcept;
    // Whether the awake workers (neither asleep nor parked) and the owners awake in a job's wait
    // outnumber the processors.
    bool Crowded() const noexcept;
    // The processors less the workers awake and the owners awake (negative when crowded).
    std::int64_t FreeProcessors() const noexcept;
    // Called by a busy worker of a real-time pool between two blocks: true when it is to park,
    // having counted itself among the parked. No more workers park at once than the threads in
    // excess, so that the processors stay busy: a thread that waits for a processor while another
    // runs tasks delays whatever it was to do, and an owner woken by its job's completion then
    // starts its next job late.
    bool TakeParking() noexcept;

    const std::uint32_t fWorkerCount;
    const unsigned fProcessors;  // the processors the pool may run on (platform::ProcessorsAvailable)
    // Written by owners outside the lock at every job they start and wait for. While the jobs with
    // tasks to hand out sum to 0, an idle worker knows without the lock that the job list holds
    // nothing for it and waits for the next start.
    OwnerCounts fCounts[kCountLines];
    // Workers awake without work (looking or about to sleep), changed under the pool's lock when
    // they go to sleep: a starting job wakes sleepers only for the tasks these will not take. And
    // the workers asleep.
    alignas(kCacheLineSize) std::atomic<std::uint32_t> fIdleAwake{0};
    std::atomic<std::uint32_t> fAsleep{0};
    // Busy workers that stopped taking blocks because the threads that want a processor
    // outnumbered the processors (see TakeParking), and the word they sleep on.
    std::atomic<std::uint32_t> fParked{0};
    std::atomic<std::uint32_t> fParkWord{0};

private:
    friend class parallel_job_base;
};
