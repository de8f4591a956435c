#include "runtime/threads/thread_pool.h"

#include "platform/Threads.h"
#include "runtime/threads/Cores.h"
#include "runtime/threads/RunOnce.h"
#include "runtime/threads/WakeCount.h"
#include "runtime/threads/task_base.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
constinit OnceFlag gInstanceOnce;
thread_pool* gInstance = nullptr;

// Numbers the pools as they are made, from 1.
std::atomic<std::uint64_t> gPoolSerials{0};
// The place in a pool's job list where this thread listed its last job (see thread_pool::Listing).
struct OwnListing {
    std::uint64_t pool = 0;  // the pool's fSerial; 0: none
    void* listing = nullptr;
};
thread_local OwnListing tOwnListing;

using Clock = std::chrono::steady_clock;

// How long an idle worker keeps looking for a new job before it sleeps, and how long a waiter
// watches for its job's last tasks to come back before it sleeps: long enough to bridge the gap
// between jobs started back to back and the tail of a job of small tasks, short against a wake-up
// through the system (tens of microseconds). Counted in rounds of spinning rather than by the
// clock, so that a thread the system preempts meanwhile does not fall asleep the moment it runs
// again; every few rounds it yields, which lets the threads with work run on a busy machine.
constexpr auto kWorkerSpin = std::chrono::microseconds(50);
constexpr auto kWaiterSpin = std::chrono::microseconds(20);
// A job whose owner will help (see WaitForJob) is left to the owner this long after it starts
// before workers join, so that a job of tiny tasks is done by its owner without the cost of
// sharing it (cache lines passed to and fro, blocks held by a thread the system has just
// preempted), while any job of more than a few microseconds of work is shared all the same.
// Counting from the start rather than from the owner's first task lets a worker know, without
// the lock, that no job started after it last looked can be open to it before this has passed.
// Several owners of jobs of a hundred tiny tasks take 3-4 µs a job from start to collection, so
// a shorter head start has workers join many such jobs just as they end.
constexpr auto kHeadStart = std::chrono::microseconds(5);
constexpr std::int64_t kHeadStartNs = std::chrono::nanoseconds(kHeadStart).count();
// Within its head start a waiter whose tasks are quick takes this many blocks' worth of tasks at
// a time: fewer hand-outs, while a job whose later tasks turn out slow still has most of
// them left for the workers.
constexpr std::uint64_t kOwnBlocksJoined = 2;
// A parked worker waits for a free processor in sleeps of a millisecond, at most this many: the
// threads counted as running may be waiting for one another (tasks that meet), and then only
// the parked workers' taking part all the same lets them go on.
constexpr int kParkWaits = 5;
// A scout that has watched this many jobs start without finding work in any, while the threads
// that want a processor outnumber the processors, steps aside for this long (see AcquireWork).
constexpr std::uint64_t kStartsBeforeStepAside = 64;
constexpr std::int64_t kStepAsideMs = 1;
// How long the owner of a job of long tasks watches for their last ones to come back (see
// WaitForJob): a couple of tasks of 50 µs, ten of the shortest that count as long.
constexpr auto kLongTailSpin = 5 * kWaiterSpin;
// Tasks longer than this on average leave a waiter that has run out of its own a tail too long to
// watch for while other threads want the processors (see TailIsLong).
constexpr std::int64_t kLongTaskNs = 2 * std::chrono::nanoseconds(kWaiterSpin).count();

std::int64_t Nanoseconds(Clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

constexpr int kPausesPerRound = 64;
constexpr int kRoundsPerYield = 4;

// Spins one round; true as soon as `done()`.
template <class Done>
bool SpinRound(Done& done) {
    for (int i = 0; i < kPausesPerRound; ++i) {
        if (done()) return true;
        platform::SpinPause();
    }
    return false;
}

// Rounds of spinning that take about `limit` on this processor, measured once.
int SpinRounds(std::chrono::microseconds limit) {
    static const double kRoundsPerMicrosecond = [] {
        const auto never = [] { return false; };
        double best = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {  // the fastest is the least disturbed
            const auto start = Clock::now();
            for (int round = 0; round < 64; ++round) SpinRound(never);
            const std::chrono::duration<double, std::micro> took = Clock::now() - start;
            best = std::max(best, 64 / std::max(took.count(), 1e-3));
        }
        return best;
    }();
    return std::max(1, static_cast<int>(static_cast<double>(limit.count()) * kRoundsPerMicrosecond));
}

constexpr auto kNeverCrowded = [] { return false; };

// Spins until `done()` or about `limit` of spinning; true when done. Yields every round while
// `crowded()`, asked once a round, else every few rounds.
template <class Done, class Crowded = decltype(kNeverCrowded)>
bool SpinUntil(Done done, std::chrono::microseconds limit, Crowded crowded = kNeverCrowded) {
    const int rounds = SpinRounds(limit);
    for (int round = 1; round <= rounds; ++round) {
        if (SpinRound(done)) return true;
        if (crowded() || round % kRoundsPerYield == 0) std::this_thread::yield();
    }
    return done();
}

// Spins until `done()` or `deadline` by the clock; true when done.
template <class Done, class Crowded = decltype(kNeverCrowded)>
bool SpinUntil(Done done, Clock::time_point deadline, Crowded crowded = kNeverCrowded) {
    for (int round = 1;; ++round) {
        if (SpinRound(done)) return true;
        if (Clock::now() >= deadline) return done();
        if (crowded() || round % kRoundsPerYield == 0) std::this_thread::yield();
    }
}

// While a waiter runs tasks, it stands in for a worker of `pool`: the tasks see no progress
// fraction and the pool as the current pool (so that nested waits run tasks too), and the
// cancellation checks of its own job's tasks also see the waiter's cancel flag.
class ScopedHelping {
public:
    explicit ScopedHelping(thread_pool& pool) noexcept : fPool(CurrentThreadPool()), fProgress(CurrentProgress()) {
        SetCurrentThreadPool(&pool);
        SetCurrentProgress(nullptr);
    }
    ~ScopedHelping() {
        SetCurrentThreadPool(fPool);
        SetCurrentProgress(fProgress);
    }
    ScopedHelping(const ScopedHelping&) = delete;
    ScopedHelping& operator=(const ScopedHelping&) = delete;

private:
    ScopedWaiterFlag fWaiter;
    thread_pool* fPool;
    ProgressFraction* fProgress;
};

}  // namespace

thread_pool::thread_pool(unsigned workerCount)
    : thread_pool_base(workerCount != 0 ? workerCount : GetNumberOfCores()),
      fSerial(gPoolSerials.fetch_add(1, std::memory_order_relaxed) + 1) {
    workerCount = fWorkerCount;
    fWorkers.reserve(workerCount);
    for (unsigned i = 0; i < workerCount; ++i) {
        fWorkers.push_back(std::make_shared<thread_pool_thread>(*this, i + 1));
        fWorkers.back()->Start();
    }
}

thread_pool::~thread_pool() {
    {
        Lock lock(fLock);
        fStopping.store(true, std::memory_order_relaxed);
        fCondition.NotifyAll();
    }
    fParkWord.fetch_add(1, std::memory_order_seq_cst);
    platform::WakeWord(fParkWord, platform::kWakeAll);
    fScoutWord.fetch_add(1, std::memory_order_seq_cst);
    platform::WakeWord(fScoutWord, platform::kWakeAll);
    // Each worker's destructor joins it.
    while (!fWorkers.empty()) fWorkers.pop_back();
}

thread_pool& thread_pool::Instance() {
    RunOnce(gInstanceOnce, [] { gInstance = new thread_pool(0); });
    return *gInstance;
}

bool thread_pool::WaiterHelps() const noexcept { return CurrentThreadPool() == this || fWorkerCount >= 2; }

void thread_pool::AddJob(parallel_job_base* job) {
    const bool headStart = WaiterHelps();
    // Timed before the lock, which keeps the clock out of the section that every owner and the
    // scout wait for: the head start may then end before a head start has passed since a look
    // that came just before the listing, and a worker waiting out that look joins the job only
    // as late as the owner took to get the lock.
    if (headStart) job->fHeadStartEnd.store(Nanoseconds(Clock::now() + kHeadStart), std::memory_order_relaxed);
    // Before the job is listed, and outside the lock: a worker that sees the start sees the job's
    // tasks counted, and one that finds the count raised and the job not yet listed only looks
    // in vain.
    job->fCountLine = &OwnLine();
    job->fCountLine->unclaimedJobs.fetch_add(1, std::memory_order_release);
    std::uint32_t idle;
    {
        // Everything the owner set up reaches the workers through the lock.
        Lock lock(fLock);
        // The place of this thread's previous job, when that one has been collected (a job
        // started inside a task of this thread's own job finds the place still taken) and no
        // other thread has taken the place over since; it moves to the newest end of the list.
        Listing* listing = nullptr;
        if (tOwnListing.pool == fSerial) {
            auto* own = static_cast<Listing*>(tOwnListing.listing);
            if (own->thread == &tOwnListing && own->job.load(std::memory_order_relaxed) == nullptr) {
                TakeOut(own);
                listing = own;
            }
        }
        if (listing == nullptr) {
            // Places emptied since they were listed leave the list, for good or for this job.
            // Owners that keep to their own places leave each one listed between their jobs, so
            // the list is swept only here or once it grows long.
            SweepJobs();
            if (fFreeListings.empty()) {
                fListings.push_back(std::make_unique<Listing>());
                fFreeListings.push_back(fListings.back().get());
            }
            listing = fFreeListings.back();
            fFreeListings.pop_back();
            const auto* own = tOwnListing.pool == fSerial ? static_cast<Listing*>(tOwnListing.listing) : nullptr;
            // A thread whose place is taken by its own outer job keeps that place as its own.
            if (own == nullptr || own->thread != &tOwnListing) tOwnListing = {fSerial, listing};
            listing->thread = &tOwnListing;
        } else if (fJobs.size() >= 2 * (std::size_t{fWorkerCount} + 2)) {
            SweepJobs();
        }
        listing->job.store(job, std::memory_order_relaxed);
        listing->listed = true;
        job->fListing = &listing->job;
        fJobs.push_back(listing);
        // Written under the lock only, so no locked instruction is needed.
        fStarted.store(fStarted.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        if (!headStart) fStartedOpen.fetch_add(1, std::memory_order_release);
        idle = fIdleAwake.load(std::memory_order_relaxed);
    }
    // After the lock: a worker woken here must not find it taken. No wake-up is lost, since a
    // worker registers for its sleep, and stops counting as idle, before it leaves the lock. A
    // job with a head start that an idle worker will look at wakes nobody: most such jobs are
    // done by their owners within it, and the worker that finds one open wakes the sleepers it
    // needs (see WakeFor), so that owners of tiny jobs neither wake workers through the system
    // nor share the processors with idle workers kept awake for them.
    const std::uint64_t wanted = std::min<std::uint64_t>(job->fTaskCount, fWorkerCount);
    if ((!headStart || idle == 0) && wanted > idle) fCondition.Notify(static_cast<int>(wanted - idle));
}

void thread_pool::TakeOut(Listing* listing) {
    std::vector<Listing*>& from = listing->listed ? fJobs : fFreeListings;
    from.erase(std::find(from.begin(), from.end(), listing));
    listing->listed = false;
}

void thread_pool::SweepJobs() {
    std::erase_if(fJobs, [&](Listing* listing) {
        if (listing->job.load(std::memory_order_relaxed) != nullptr) return false;
        listing->listed = false;
        fFreeListings.push_back(listing);
        return true;
    });
}

void thread_pool::WakeFor(const parallel_job_base& job) noexcept {
    const std::uint32_t asleep = fAsleep.load(std::memory_order_relaxed);
    if (asleep == 0) return;
    // Only a snapshot: a worker woken in vain looks once and sleeps again.
    const std::uint64_t claimed = parallel_job_base::Claims(job.fWord.load(std::memory_order_relaxed));
    const std::uint64_t left = job.fTaskCount - std::min(job.fTaskCount, claimed);
    // (Capping the wanted count by the sleepers before taking the idle ones off woke none while
    // the sleepers were fewer than the idle workers: in jobs of a thousand tasks of 50 µs started
    // back to back, the last worker to join came on average 0.6 ms after the start, at times 6.)
    const std::uint64_t wake =
        SleepersToWake(left, fWorkerCount, fIdleAwake.load(std::memory_order_relaxed), asleep);
    if (wake > 0) fCondition.Notify(static_cast<int>(wake));
}

thread_pool::Work thread_pool::FindWork(const parallel_job_base* stopAt, std::int64_t& retryAt) {
    // Marks the walk under way before any place is read (the other half of Unlist), and its end
    // once no job is read any more: a job handed out a block stays alive through it.
    const std::uint64_t walk = fWalks.load(std::memory_order_relaxed);
    fWalks.store(walk + 1, std::memory_order_seq_cst);
    const Work work = WalkJobs(stopAt, retryAt);
    fWalks.store(walk + 2, std::memory_order_release);
    return work;
}

thread_pool::Work thread_pool::WalkJobs(const parallel_job_base* stopAt, std::int64_t& retryAt) {
    retryAt = 0;
    std::int64_t now = 0;
    for (auto listing = fJobs.rbegin(); listing != fJobs.rend(); ++listing) {
        parallel_job_base* const job = (*listing)->job.load(std::memory_order_seq_cst);
        if (job == nullptr) continue;
        if (job == stopAt) break;
        if (const std::int64_t end = job->fHeadStartEnd.load(std::memory_order_relaxed); end != 0) {
            if (now == 0) now = Nanoseconds(Clock::now());
            if (now < end) {
                // Once its waiter runs its tasks it is being served and older jobs may be; until
                // then they wait, as newer jobs come first, while it has tasks to hand out. A
                // served job is not asked whether it has any left: that word is the one its
                // owner changes at every block, and a job of tiny tasks usually has none left
                // when its head start ends, so a look then is seldom in vain all the same.
                if (job->fHelped.load(std::memory_order_relaxed)) {
                    if (retryAt == 0 || end < retryAt) retryAt = end;
                } else if (job->HasUnclaimed()) {
                    retryAt = end;
                    return {};
                }
                continue;
            }
        }
        const parallel_job_base::Block block = job->Claim();
        if (!block.Empty()) return {job, block};
    }
    return {};
}

bool thread_pool::BecomeScout(std::uint32_t self) noexcept {
    std::uint32_t scout = fScout.load(std::memory_order_relaxed);
    if (scout == self) return true;
    return scout == 0 && fScout.compare_exchange_strong(scout, self, std::memory_order_relaxed);
}

void thread_pool::LeaveScout(std::uint32_t self, bool found) noexcept {
    std::uint32_t scout = self;
    if (!fScout.compare_exchange_strong(scout, 0, std::memory_order_relaxed) || !found) return;
    fScoutFinds.fetch_add(1, std::memory_order_release);
}

bool thread_pool::FollowScout(std::uint32_t self) {
    const std::uint32_t finds = fScoutFinds.load(std::memory_order_acquire);
    const std::uint64_t open = fStartedOpen.load(std::memory_order_acquire);
    const auto look = [&] {
        return fScoutFinds.load(std::memory_order_acquire) != finds ||
               fStartedOpen.load(std::memory_order_acquire) != open || fStopping.load(std::memory_order_relaxed) ||
               fScout.load(std::memory_order_relaxed) == 0;
    };
    std::uint32_t beat = fScoutBeat.load(std::memory_order_relaxed);
    const int roundsAwake = SpinRounds(kWorkerSpin);
    // Rounds of the scout's own watching are as long as these, so a scout that has not moved its
    // count on for a few of them is not running.
    constexpr int kStaleRounds = 4;
    for (int quiet = 0, stale = 0; quiet < roundsAwake;) {
        if (SpinRound(look)) return true;
        ++quiet;
        if (const std::uint32_t now = fScoutBeat.load(std::memory_order_relaxed); now != beat) {
            beat = now;
            stale = 0;
        } else if (++stale >= kStaleRounds) {
            std::uint32_t scout = fScout.load(std::memory_order_relaxed);
            if (scout != self && scout != 0) fScout.compare_exchange_strong(scout, self, std::memory_order_relaxed);
            return true;
        }
        // A worker that only watches another leaves the processor to whoever has work.
        std::this_thread::yield();
    }
    // No work found for a while: sleep, but only while there is a scout. Under the lock, so that
    // a job started meanwhile either finds this worker asleep and wakes it, or finds an idle
    // worker awake that is or will be the scout, which stays awake for it (see AddJob).
    Lock lock(fLock);
    if (look()) return true;
    SleepUntilWoken(lock);
    return true;
}

void thread_pool::SleepUntilWoken(Lock& lock) {
    // Registered as asleep before the lock goes, so that whoever starts a job next sees this
    // worker among the sleepers and wakes it.
    const auto ticket = fCondition.BeginWait();
    fIdleAwake.fetch_sub(1, std::memory_order_relaxed);
    fAsleep.fetch_add(1, std::memory_order_relaxed);
    lock.unlock();
    fCondition.EndWait(ticket);
    fAsleep.fetch_sub(1, std::memory_order_relaxed);
    fIdleAwake.fetch_add(1, std::memory_order_relaxed);
}

bool thread_pool::AcquireWork(Work& work, std::uint64_t& started, std::uint32_t self) {
    fIdleAwake.fetch_add(1, std::memory_order_relaxed);
    // A worker that comes off a job, or wakes, looks at the list at once; then it watches for
    // work, as the scout or behind it.
    bool look = true;
    int lockedOut = 0;  // looks in a row that found the lock taken
    // Jobs started as this worker went idle: it counts the starts it has watched go by in vain.
    const std::uint64_t idleSince = fStarted.load(std::memory_order_relaxed);
    for (;;) {
        if (!look && !BecomeScout(self)) {
            look = FollowScout(self);
            continue;
        }
        look = false;
        std::int64_t retryAt = 0, lookedAt = 0;
        std::uint64_t startedOpen = fStartedOpen.load(std::memory_order_acquire);
        started = fStarted.load(std::memory_order_acquire);
        if (UnclaimedJobs() == 0 && !fStopping.load(std::memory_order_relaxed)) {
            // Every job listed as of `started` has handed out all its tasks, so the list holds
            // nothing for this worker and the lock need not be taken to learn it; with owners
            // that run their own tiny jobs, this is the usual case.
            lookedAt = Nanoseconds(Clock::now());
            lockedOut = 0;
        } else {
            // A worker that finds the lock taken looks again after a moment instead of queueing
            // for it: the lock is held by owners starting and collecting jobs, or by other
            // workers looking, and a worker never sleeps on it, so that unlocking seldom has a
            // sleeper to wake through the system. Trying a held lock would take its line from
            // the holder only to fail, so a worker reads it first.
            Lock lock(fLock, std::defer_lock);
            if (fLock.IsHeld() || !lock.try_lock()) {
                if (++lockedOut < SpinRounds(kWorkerSpin)) {
                    // A fixed pause rather than watching for the lock's release: workers that
                    // pounce on the lock the moment it is free crowd out the owners that start
                    // and collect jobs, which costs several owners of tiny jobs more than the
                    // line it saves. Yielding now and then lets a holder waiting for this
                    // processor have it.
                    for (int i = 0; i < kPausesPerRound; ++i) platform::SpinPause();
                    if (lockedOut % kRoundsPerYield == 0) std::this_thread::yield();
                    look = true;
                    continue;
                }
                // Held this long, the lock's holder is not running: it waits for a processor
                // that spinning workers keep (under a real-time policy a yield leaves it only to
                // threads of the same priority, never to a time-sharing holder), or for a thread
                // that does. Queueing sleeps on the lock and frees this processor.
                lock.lock();
            }
            lockedOut = 0;
            if (fStopping.load(std::memory_order_relaxed)) {
                fIdleAwake.fetch_sub(1, std::memory_order_relaxed);
                LeaveScout(self, false);
                return false;
            }
            work = FindWork(nullptr, retryAt);
            started = fStarted.load(std::memory_order_relaxed);
            startedOpen = fStartedOpen.load(std::memory_order_relaxed);
            if (work.job != nullptr) {
                fIdleAwake.fetch_sub(1, std::memory_order_relaxed);
                lock.unlock();
                LeaveScout(self, true);
                WakeFor(*work.job);
                return true;
            }
            lookedAt = Nanoseconds(Clock::now());
        }
        if (!BecomeScout(self)) continue;  // another watches; follow it
        if (started - idleSince >= kStartsBeforeStepAside && Crowded()) {
            // Owners have been running their own tiny jobs with no help wanted, and the threads
            // that want a processor outnumber them: watching on would take a processor from an
            // owner, which then runs its jobs at half speed. The scout steps aside for a moment,
            // still counted among the idle workers awake, so that job starts wake nobody.
            const std::uint32_t word = fScoutWord.load(std::memory_order_seq_cst);
            if (!fStopping.load(std::memory_order_seq_cst)) platform::WaitOnWord(fScoutWord, word, kStepAsideMs);
            look = true;
            continue;
        }
        // Nothing now. A job started from here on is open at once only when its owner will not
        // help; any other opens a head start after its start, so no sooner than a head start
        // from now. With several owners starting jobs of tiny tasks back to back, the scout
        // therefore takes the lock about once a head start, not at every start.
        const std::uint64_t seen = started;
        const std::uint64_t seenOpen = startedOpen;
        const auto openedOrStopping = [&] {
            return fStartedOpen.load(std::memory_order_acquire) != seenOpen ||
                   fStopping.load(std::memory_order_relaxed) || fScout.load(std::memory_order_relaxed) != self;
        };
        const auto changed = [&] { return fStarted.load(std::memory_order_acquire) != seen || openedOrStopping(); };
        // Once a round the scout shows that it runs. With helping owners, the awake workers and
        // the owners may outnumber the processors; the scout then yields at every round, so that
        // the owners' tasks run.
        const auto crowded = [&] {
            fScoutBeat.fetch_add(1, std::memory_order_relaxed);
            return Crowded();
        };
        look = true;
        if (retryAt != 0) {  // ends no later than any job started from now on opens
            SpinUntil(openedOrStopping, Clock::time_point(std::chrono::nanoseconds(retryAt)), crowded);
            continue;
        }
        if (SpinUntil(changed, kWorkerSpin, crowded)) {
            if (!openedOrStopping())
                SpinUntil(openedOrStopping, Clock::time_point(std::chrono::nanoseconds(lookedAt + kHeadStartNs)),
                          crowded);
            continue;
        }
        Lock lock(fLock);
        if (changed()) continue;
        LeaveScout(self, false);  // another idle worker, if any, watches on
        SleepUntilWoken(lock);
    }
}

void thread_pool::RunWorker(std::uint32_t self) {
    // Parking makes room for owners only where they could not get a processor otherwise: under a
    // real-time policy (inherited from the thread that made the pool) a woken owner waits until
    // some thread blocks. Under time-sharing the system lets it in by itself, and a parked
    // worker would only leave its share of the machine to other programs: with four owners of
    // jobs of 50 µs tasks beside other work, the pool ran about a tenth slower parking than not.
    const bool parks = platform::RunsRealTime();
    Work work;
    std::uint64_t started = 0;  // fStarted when this worker last walked the job list
    while (AcquireWork(work, started, self)) {
        // The job's next block is this worker's next block too, unless a newer job has started
        // since (that one comes first), the pool stops or this worker parks; it is taken in the
        // same step that books the block just run back.
        bool park = false;
        work.job->RunBlocks(work.block, [&] {
            if (fStarted.load(std::memory_order_acquire) != started || fStopping.load(std::memory_order_relaxed))
                return false;
            park = parks && TakeParking();
            return !park;
        });
        // Also when the job or the newest jobs have nothing more for it: parking only between
        // blocks of one job would hardly ever happen while several owners start jobs.
        if (park || (parks && !fStopping.load(std::memory_order_relaxed) && TakeParking())) Park();
    }
}

template <class More>
std::uint64_t thread_pool::RunOwnBlocks(parallel_job_base& job, More more) noexcept {
    const std::int64_t end = job.fHeadStartEnd.load(std::memory_order_relaxed);
    parallel_job_base::Block block = job.Claim();
    if (end == 0 || block.Empty()) return job.RunBlocks(block, more);  // shared from the start
    // The first block is a few tasks while their pace is unknown; timed, it tells how many more
    // fit into the rest of the head start. Reading the clock costs more than a block of tiny
    // tasks, so it is read around this block, and again only when the tasks reckoned to fit are
    // done before the head start is over: the pace of a few tasks says little about the next
    // hundreds, that of all tasks run so far much more.
    std::int64_t took = 0, now = 0;
    std::uint64_t ran = job.RunBlock(block, &took, &now);  // `now`: the block's end, as timed
    std::uint64_t total = ran;
    const std::int64_t begun = now - took;
    const auto fitting = [&] {
        if (total == 0 || now >= end) return std::uint64_t{0};
        return static_cast<std::uint64_t>(static_cast<double>(end - now) * static_cast<double>(total) /
                                          static_cast<double>(std::max<std::int64_t>(now - begun, 1)));
    };
    std::uint64_t fit = fitting();
    for (;;) {
        // No more than a few blocks' worth at a time: the pace of the first tasks tells little
        // about the last (empty rows, then full ones), and whatever one block holds, nobody else
        // can take once the head start is over.
        const std::uint64_t left = job.fTaskCount - std::min(block.end, job.fTaskCount);
        const std::uint64_t atLeast = std::min(fit, kOwnBlocksJoined * job.BlockSize(left));
        block = job.Release(block, ran, more(), atLeast);
        if (block.Empty()) return total;
        fit -= std::min(fit, block.end - block.first);
        ran = job.RunBlock(block);
        total += ran;
        if (fit == 0 && now < end) {
            now = Nanoseconds(Clock::now());
            fit = fitting();
        }
    }
}

bool thread_pool::TailIsLong(const parallel_job_base& job, std::uint64_t ran) const noexcept {
    const std::int64_t end = job.fHeadStartEnd.load(std::memory_order_relaxed);
    if (ran == 0 || end == 0 || UnclaimedJobs() == 0) return false;
    // The owner ran its tasks from the job's start on (a little later at worst), so this is an
    // upper bound of their mean length.
    const std::int64_t took = Nanoseconds(Clock::now()) - (end - kHeadStartNs);
    return took > static_cast<std::int64_t>(ran) * kLongTaskNs;
}

void thread_pool::WaitForJob(parallel_job_base& job, bool cancellable) {
    if (cancellable) CheckCancelled();
    if (job.CompletionNow() == parallel_job_base::kNotStarted) return;
    // A worker of this pool (waiting inside a task) serves newer jobs too; another thread only
    // its own job, and on a one-worker pool none, which therefore runs its tasks one at a time.
    const bool worker = CurrentThreadPool() == this;
    const bool helps = WaiterHelps();
    // After a cancellation the wait only lets the tasks in flight come back, helping all the same:
    // they may be waiting for nested jobs that only this thread is free to run.
    const auto goOn = [&] { return !cancellable || !CancelRequested(); };
    std::uint64_t ownRan = 0;  // tasks of the job this thread ran
    // A worker is counted among the workers awake anyway; another thread that helps adds to the
    // threads that want a processor while it is not asleep here.
    const bool counted = helps && !worker;
    struct Counted {
        thread_pool* pool;
        ~Counted() {
            if (pool != nullptr) pool->CountOwner(false);
        }
    } countedOwner{counted ? this : nullptr};
    if (counted) CountOwner(true);
    for (;;) {
        if (cancellable) CheckCancelled();
        if (helps && !job.IsComplete()) {
            {
                ScopedHelping helping(*this);
                job.fHelped.store(true, std::memory_order_relaxed);
                ownRan += RunOwnBlocks(job, goOn);
                // Then newer jobs only: older ones may be waiting for this very job.
                while (worker && !job.IsComplete() && goOn()) {
                    Work work;
                    std::uint64_t started;
                    std::int64_t retryAt;
                    {
                        Lock lock(fLock);
                        work = FindWork(&job, retryAt);
                        started = fStarted.load(std::memory_order_relaxed);
                    }
                    if (work.job == nullptr) break;
                    // Someone else's job: this waiter's cancellation is none of its business.
                    const ScopedWaiterFlag notOurs(ScopedWaiterFlag::kNone);
                    work.job->RunBlocks(work.block, [&] {
                        return goOn() && !job.IsComplete() && fStarted.load(std::memory_order_acquire) == started;
                    });
                }
            }
            if (!goOn()) continue;  // throws at the top
        }
        // An owner that ran its job's last tasks itself finds it complete here, and needs neither
        // the clock nor the line that every owner's start writes to know that.
        if (job.IsComplete()) return;
        // The last tasks out take about a task's length to come back. Watching for them keeps a
        // processor that a worker could run other jobs' tasks on; when tasks are long and other
        // jobs have tasks to hand out, the wake-up costs little beside. Without such jobs, the
        // owner of long tasks (one per hand-out) watches longer: woken at its job's end, it
        // takes the processor of a worker watching for work, and the worker it displaces may
        // wait there for the system's next balancing (milliseconds) while processors go idle.
        const auto spin = job.fMaxBlock.load(std::memory_order_relaxed) == 1 ? kLongTailSpin : kWaiterSpin;
        if (!(counted && TailIsLong(job, ownRan)) && SpinUntil([&] { return job.IsComplete(); }, spin))
            return;
        // Wakes at once on completion, and otherwise looks at the cancel flag every 0.1 s.
        // A helping worker asleep here leaves its processor as free as an owner does.
        if (job.SleepUntilComplete(100, helps)) return;
    }
}

void thread_pool::Park() noexcept {
    for (int wait = 0; wait < kParkWaits; ++wait) {
        // The word is read before the threads are counted again: an owner that leaves a
        // processor free after this count changes the word, and the sleep does not begin.
        const std::uint32_t word = fParkWord.load(std::memory_order_seq_cst);
        if (FreeProcessors() > 0 || fStopping.load(std::memory_order_relaxed)) break;
        platform::WaitOnWord(fParkWord, word, 1);
    }
    fParked.fetch_sub(1, std::memory_order_seq_cst);
}

void thread_pool::Unlist(parallel_job_base& job) noexcept {
    // Sequentially consistent with the start of every walk: either the walk finds the place
    // empty, or this finds the walk under way and waits for it to end.
    job.fListing->store(nullptr, std::memory_order_seq_cst);
    const std::uint64_t walk = fWalks.load(std::memory_order_seq_cst);
    if (walk % 2 == 0) return;
    const auto walked = [&] { return fWalks.load(std::memory_order_acquire) != walk; };
    if (SpinUntil(walked, kWaiterSpin)) return;
    // A walk that takes this long is held up: its thread waits for a processor, maybe this one,
    // which a real-time waiter that only yields would never leave to a time-sharing walker. Every
    // walk happens under the lock, so once this thread has had the lock the walk is over.
    Lock lock(fLock);
}

thread_pool_thread::~thread_pool_thread() {
    // Join while this object's run() may still be executing.
    if (IsJoinable()) Join();
}

void thread_pool_thread::run() {
    SetCurrentThreadPool(&fPool);
    fPool.RunWorker(fNumber);
}
