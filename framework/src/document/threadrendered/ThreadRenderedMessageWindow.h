#pragma once
// The thread-rendered object manager's message window, in portable form: a non-blocking
// notification that any thread may raise and the UI thread handles later, and a periodic UI
// timer started and stopped by it. The window system's shell drives it: it calls Pump when woken
// (see SetWaker) and Tick from its real timer while TimerRunning; headless callers and tests do
// the same by hand.
//
// A message names the publisher whose drawing the timer follows (IDrawingPublisher): the
// thread-rendered object manager posts itself when its set of drawing objects turns empty or
// non-empty. Handling a message stores the publisher it names, stops the timer and, when the
// publisher has drawing objects at that moment, starts it again with the period the preference
// gives (50 ms, or 1000 ms when "showDrawingFrequently" is false): the window decides from the set
// as it is when the message is handled, so the last message handled reflects the set's final
// state and exactly one timer runs while anything draws. The window knows nothing else of the
// manager.
//
// One window per process, made on first use, so that a post always finds it; it holds no
// window-system resource. The shell attaches to it at start-up (SetWaker, its timer following
// TimerRunning) and calls Destroy when its message loop ends.

#include <cstddef>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// What a manager message names. The defaults are those of a publisher with nothing drawing.
class IDrawingPublisher {
public:
    virtual ~IDrawingPublisher() = default;
    // Whether anything is drawing; asked on the UI thread when a message is handled.
    virtual bool HasDrawing() { return false; }
    // UI thread, at each period of the timer: hands what was drawn to the views.
    virtual void PublishPendingChanges() {}
};

class ThreadRenderedMessageWindow {
public:
    // The manager's message and the timer's identifier.
    static constexpr std::uint32_t kManagerMessage = 32771;
    static constexpr std::uint32_t kTimerId = 1;

    ThreadRenderedMessageWindow() = default;
    ThreadRenderedMessageWindow(const ThreadRenderedMessageWindow&) = delete;
    ThreadRenderedMessageWindow& operator=(const ThreadRenderedMessageWindow&) = delete;

    // Any thread: queues the message naming `publisher` and wakes the UI thread; never waits for
    // the UI thread.
    void Post(IDrawingPublisher* publisher);
    // UI thread: handles every queued message in order; the number handled.
    std::size_t Pump();
    // UI thread, at each period of the timer: the named publisher publishes its pending changes.
    // Nothing while the timer is stopped.
    void Tick();
    // UI thread: what the window does when destroyed: the timer stops.
    void Destroy();

    bool TimerRunning() const;
    // The running timer's period in whole milliseconds; 0 while stopped.
    std::uint32_t TimerPeriodMilliseconds() const;
    // How often the timer was started; a restart counts.
    std::uint64_t TimerStarts() const;
    // Messages queued and not yet pumped.
    std::size_t PendingMessages() const;

    // Waits until a message is queued or `milliseconds` passed; whether one is queued.
    bool WaitForMessage(std::uint32_t milliseconds);
    // Called by Post on the posting thread after queueing (the shell wakes its loop there);
    // must not block. Empty: none.
    void SetWaker(std::function<void()> waker);

private:
    mutable std::mutex fLock;
    std::condition_variable fPosted;
    std::deque<IDrawingPublisher*> fQueue;
    std::function<void()> fWaker;
    // UI thread state; also read by the query functions under the lock.
    bool fTimerRunning = false;
    std::uint32_t fPeriod = 0;
    std::uint64_t fTimerStarts = 0;
    IDrawingPublisher* fPublisher = nullptr;
};

namespace ThreadRenderedMessageWindows {

// The process's window. Any thread.
ThreadRenderedMessageWindow& Get();
// Posts the manager's message, naming `publisher`, to it.
void PostManagerMessage(IDrawingPublisher* publisher);

}  // namespace ThreadRenderedMessageWindows
