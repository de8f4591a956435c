#pragma once
// The sleep of pool workers. A waiter registers with BeginWait while it still holds its own lock,
// right after finding nothing to do; any notification given after that registration wakes it,
// even one given before the waiter has actually gone to sleep. So the pattern is:
//     ticket = c.BeginWait();  unlock own lock;  c.EndWait(ticket);  lock again;  look again.
// Sleeping and waking go straight to the system's wait-on-address service; a notification that
// finds nobody asleep costs no system call.

#include <atomic>
#include <cstdint>

class alignas(128) condition {
public:
    // Identifies the notifications a waiter has already seen (counted modulo 2^32).
    using Ticket = std::uint32_t;

    condition() = default;
    condition(const condition&) = delete;
    condition& operator=(const condition&) = delete;

    Ticket BeginWait() noexcept { return fGeneration.load(std::memory_order_seq_cst); }
    // Sleeps without limit until a notification later than BeginWait's.
    void EndWait(Ticket ticket) noexcept;
    // As EndWait, for at most `seconds` (truncated to whole milliseconds; 0, negative or NaN only
    // looks). True when a notification came, false on time-out.
    bool TimedWait(Ticket ticket, double seconds) noexcept;
    // Wakes every registered waiter.
    void NotifyAll() noexcept;
    // Wakes one sleeping waiter; waiters that registered and have not gone to sleep yet return
    // from their wait too. For work that one woken thread can pass on to the next.
    void NotifyOne() noexcept;
    // As NotifyOne for up to `sleepers` sleeping waiters at once (0: only those not yet asleep).
    void Notify(int sleepers) noexcept;

private:

    std::atomic<std::uint32_t> fGeneration{0};  // the number of notifications so far
    std::atomic<std::uint32_t> fSleepers{0};    // waiters asleep or about to sleep
};
