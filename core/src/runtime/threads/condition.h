#pragma once
// The sleep of pool workers and job waiters. A waiter registers with BeginWait while it still holds
// its own lock, right after finding nothing to do; any NotifyAll given after that registration
// wakes it, even one given before the waiter has actually gone to sleep. So the pattern is:
//     ticket = c.BeginWait();  unlock own lock;  c.EndWait(ticket);  lock again;  look again.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class alignas(128) condition {
public:
    // Identifies the notifications a waiter has already seen.
    using Ticket = std::uint64_t;

    condition() = default;
    condition(const condition&) = delete;
    condition& operator=(const condition&) = delete;

    Ticket BeginWait();
    // Sleeps without limit until a NotifyAll later than BeginWait's.
    void EndWait(Ticket ticket);
    // As EndWait, for at most `seconds` (truncated to whole milliseconds; 0, negative or NaN only
    // looks). True when woken by a notification, false on time-out.
    bool TimedWait(Ticket ticket, double seconds);
    // Wakes every registered waiter.
    void NotifyAll();

private:
    std::mutex fMutex;
    std::condition_variable fNotified;
    Ticket fGeneration = 0;  // the number of NotifyAll calls so far
};
