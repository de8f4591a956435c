#pragma once
// Worker threads that run the tasks of parallel_jobs, newest job first. Sleeping workers are
// woken as many as a job has tasks, up to the pool's size, in one step: when the job starts, or,
// for a job with a head start (below) while an idle worker is awake, when that worker finds it
// open. A worker that runs out of work looks for new jobs a little while (about 50 µs) before it
// sleeps, so that jobs started back to back find it awake. A busy worker takes block after block
// of its job's tasks without the pool's lock. The thread that waits
// for a job runs its tasks too (see parallel_job::Wait), and a job it will wait for is left to it
// for a few microseconds after its start (its head start): workers join it afterwards, and
// meanwhile turn to older jobs only once the waiter has begun running its tasks. Of the idle
// workers one at a time watches for jobs to open and the others watch it, so that owners running
// their own tiny jobs share their lines with one watcher rather than with every idle worker.
// While the threads that want a processor outnumber the processors, a watcher that has seen many
// jobs start without finding work in any (owners running their own tiny jobs) steps aside a
// millisecond at a time rather than take an owner's processor; a job that wants workers then
// gets them that much later, when there is no free processor for them anyway.
// Idle workers yield the processor often while workers and helping owners outnumber the
// processors, and under a real-time scheduling policy busy workers park between blocks, no more
// of them than the excess, until a waiter leaves a processor free: there a thread that waits for
// a processor gets one only when another blocks, and meanwhile delays what it was to do (an owner
// woken at its job's completion, its next job). No thread spins without limit for another: one
// that finds the lock held, or a walk of the job list under way, for some tens of microseconds
// sleeps on the lock, so that a holder kept from its processor (by real-time threads, which
// yield only to their equals) gets it. A task may start and wait for a nested job on
// the same pool: the worker that waits runs the nested job's tasks (and those of newer jobs)
// itself, never older work, so a pool of any size, even one worker, cannot deadlock on nesting.

#include "runtime/threads/PaddedLock.h"
#include "runtime/threads/condition.h"
#include "runtime/threads/parallel_job_base.h"
#include "runtime/threads/thread_base.h"
#include "runtime/threads/thread_pool_base.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class parallel_job;
class thread_pool_thread;

class thread_pool : public thread_pool_base {
public:
    // Starts `workerCount` workers at once; 0 means GetNumberOfCores().
    explicit thread_pool(unsigned workerCount = 0);
    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;
    // Stops the workers once they finish the task in hand. No job of the pool may be pending.
    ~thread_pool();

    // The process-wide pool, one worker per core; made on first use and never destroyed.
    static thread_pool& Instance();

private:
    friend class parallel_job;
    friend class thread_pool_thread;
    using Lock = std::unique_lock<PaddedLock>;

    struct Work {
        parallel_job_base* job = nullptr;
        parallel_job_base::Block block;
    };

    // Whether the thread that calls this, waiting for a job of this pool, runs tasks meanwhile.
    bool WaiterHelps() const noexcept;
    // Lists a started job and wakes the sleeping workers it needs; a job whose waiter helps gets
    // its head start.
    void AddJob(parallel_job_base* job);
    // With the lock held: a block of the newest job that has one, walking the job list from the
    // newest job towards `stopAt` (excluded; null walks the whole list). A job within its
    // waiter's head start is passed over when it has nothing left to hand out or its waiter is
    // running its tasks; otherwise the walk stops there with no work. `retryAt` receives the
    // first moment one of the jobs passed over or stopped at with tasks left opens (0: none).
    Work FindWork(const parallel_job_base* stopAt, std::int64_t& retryAt);
    // FindWork's walk, between the marks of fWalks.
    Work WalkJobs(const parallel_job_base* stopAt, std::int64_t& retryAt);
    // A worker's wait for work: looks whenever a job starts, for a while, then sleeps. False once
    // the pool is stopping. `started` receives fStarted as of the look that found the work.
    // `self` numbers the worker from 1.
    bool AcquireWork(Work& work, std::uint64_t& started, std::uint32_t self);
    // Of the idle workers, one at a time (the scout) watches the job list and the clock for work;
    // the others watch the scout, so that owners of tiny jobs do not have every idle worker read
    // the lines they write. True when `self` is the scout now.
    bool BecomeScout(std::uint32_t self) noexcept;
    // Gives the role up; `found` tells the other idle workers that there is work to look for.
    void LeaveScout(std::uint32_t self, bool found) noexcept;
    // Sleeps an idle worker that holds the lock (which it gives up) until a job's start wakes it.
    void SleepUntilWoken(Lock& lock);
    // Called by a worker that has just been handed a block of `job`: wakes sleeping workers for
    // the tasks of the job left to hand out that the idle workers awake will not take.
    void WakeFor(const parallel_job_base& job) noexcept;
    // An idle worker's wait while another is the scout: returns true when it should look at the
    // list itself (also to find the pool stopping), having slept meanwhile when nothing happened
    // for a while.
    bool FollowScout(std::uint32_t self);
    // The waiter's run of its own job's blocks while `more()` allows; returns how many tasks ran.
    // Within the head start no one else takes them, so while its first tasks show that more will
    // be done before it ends, the waiter takes a few blocks' worth at a time instead of one.
    template <class More>
    static std::uint64_t RunOwnBlocks(parallel_job_base& job, More more) noexcept;
    // Whether a waiter that has run `ran` tasks of its job, and finds no more to take, should
    // sleep at once rather than watch for the tasks in flight: they are long, and other jobs have
    // tasks that a worker parked for its processor can run meanwhile (see CountOwner).
    bool TailIsLong(const parallel_job_base& job, std::uint64_t ran) const noexcept;
    // Without the lock: the wait of parallel_job::Wait. Only a cancellable wait throws.
    void WaitForJob(parallel_job_base& job, bool cancellable);
    // Without the lock: takes a job off the list once it is complete (see fWalks); waits out a
    // walk under way, on the lock when it takes long.
    void Unlist(parallel_job_base& job) noexcept;
    void RunWorker(std::uint32_t self);
    // A parked worker's sleep: until a waiter leaves a processor free while tasks are left to
    // hand out, or a few milliseconds at most, so that tasks that wait for one another still meet.
    void Park() noexcept;

    PaddedLock fLock;  // guards the job list and the sleep of idle workers
    // A place in the job list: the job, or null once its owner has taken it off. The places are
    // the pool's and are used again, so that an owner empties its job's place without the lock;
    // places emptied are dropped from the list when the next job is listed.
    // A thread that starts jobs one after another lists each in the place its previous one had
    // (see AddJob), so that listing a job writes a line this thread wrote last rather than one
    // that another owner has just emptied, and leaves the other owners' places unread.
    struct alignas(kCacheLineSize) Listing {
        std::atomic<parallel_job_base*> job{nullptr};
        // Under the lock: whether the place is in fJobs (else in fFreeListings), and the thread
        // that listed a job in it last (its OwnListing).
        bool listed = false;
        const void* thread = nullptr;
    };
    // Takes `listing` out of fJobs or fFreeListings, whichever holds it. With the lock held.
    void TakeOut(Listing* listing);
    // Drops the places emptied since they were listed from fJobs, for reuse. With the lock held.
    void SweepJobs();
    // Changed only under the lock, and on one line, so that listing a job fetches a single line
    // besides the lock's and the list's own.
    alignas(kCacheLineSize) std::vector<Listing*> fJobs;  // started and not yet collected, oldest first
    std::vector<Listing*> fFreeListings;
    // Jobs started so far. A worker that finds it unchanged since it last walked the job list
    // knows that no newer job has appeared, so it may take the next block of the job it is
    // working on without the lock; the scout watches it for new jobs.
    std::atomic<std::uint64_t> fStarted{0};
    // Walks of the job list begun and ended (FindWork), odd while one is under way: an owner that
    // has emptied its job's place waits out the walk under way, which may still read the job, and
    // any later walk finds the place empty. Written by walkers only, on a line of its own, so
    // that an owner collecting its job reads it without fetching the line that every listing
    // writes.
    alignas(kCacheLineSize) std::atomic<std::uint64_t> fWalks{0};
    // Tells this pool's places in the threads' OwnListing from those of a pool destroyed before
    // at the same address.
    const std::uint64_t fSerial;
    // Seldom written, and watched by every idle worker. Of the jobs started, those open to
    // workers at once (without a head start): every idle worker looks when this changes.
    alignas(kCacheLineSize) std::atomic<std::uint64_t> fStartedOpen{0};
    std::atomic<bool> fStopping{false};
    // Written by idle workers only. The scout's number (0: none), a count it moves on at every
    // round of watching (a scout that the system has stopped is replaced) and the times it found
    // work (then the others look too, and they sleep after a while without any).
    alignas(kCacheLineSize) std::atomic<std::uint32_t> fScout{0};
    std::atomic<std::uint32_t> fScoutBeat{0};
    std::atomic<std::uint32_t> fScoutFinds{0};
    std::atomic<std::uint32_t> fScoutWord{0};  // a scout that steps aside sleeps on it
    std::vector<std::unique_ptr<Listing>> fListings;  // every place ever made, for the lifetime of the pool
    alignas(kCacheLineSize) condition fCondition;     // idle workers sleep here
    std::vector<std::shared_ptr<thread_pool_thread>> fWorkers;
};

// One worker of a thread_pool.
class thread_pool_thread : public thread_base {
public:
    thread_pool_thread(thread_pool& pool, std::uint32_t number) : fPool(pool), fNumber(number) {}
    ~thread_pool_thread() override;

protected:
    void run() override;
    std::size_t StackSize() const override { return fStackSize; }

private:
    thread_pool& fPool;
    const std::uint32_t fNumber;  // from 1
    std::uint64_t fStackSize = kDefaultStackSize;
};
