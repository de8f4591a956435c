/*
 * Passes notices from any thread to the UI thread and keeps the state of a timer that the caller
 * runs. Post queues a publisher, Pump asks each queued one whether it is drawing and sets the
 * timer fields, and Tick forwards to the publisher handled last. The queue and fPublisher hold
 * plain pointers, so a publisher must outlive both uses.
 */
#include "document/threadrendered/ThreadRenderedMessageWindow.h"

#include "tiles/mipmap/MakeChangesVisible.h"

#include <chrono>

void ThreadRenderedMessageWindow::Post(IDrawingPublisher* publisher) {
    std::function<void()> waker;
    {
        const std::lock_guard<std::mutex> hold(fLock);
        fQueue.push_back(publisher);
        // Copied under the lock, because SetWaker may replace it meanwhile, and called after it,
        // so that the waker may use the window's own methods.
        waker = fWaker;
    }
    fPosted.notify_all();
    if (waker) waker();
}

std::size_t ThreadRenderedMessageWindow::Pump() {
    std::size_t handled = 0;
    for (;;) {
        IDrawingPublisher* publisher = nullptr;
        {
            const std::lock_guard<std::mutex> hold(fLock);
            // The only way out of the loop, so messages posted while others are handled are taken
            // in the same call.
            if (fQueue.empty()) return handled;
            publisher = fQueue.front();
            fQueue.pop_front();
        }
        // Asked outside our lock: the publisher takes its own, and its posts take ours.
        const bool drawing = publisher && publisher->HasDrawing();
        const std::uint32_t period = TiledMipMappedImageUtils::ShowDrawingFrequently() ? 50 : 1000;
        {
            const std::lock_guard<std::mutex> hold(fLock);
            fPublisher = publisher;
            // Stop and restart share one hold of the lock, so the query functions don't see the
            // gap. Two messages handled while the publisher draws count as two starts.
            fTimerRunning = false;
            fPeriod = 0;
            if (drawing) {
                fTimerRunning = true;
                fPeriod = period;
                ++fTimerStarts;
            }
        }
        ++handled;
    }
}

void ThreadRenderedMessageWindow::Tick() {
    IDrawingPublisher* publisher = nullptr;
    {
        const std::lock_guard<std::mutex> hold(fLock);
        if (!fTimerRunning) return;
        publisher = fPublisher;
    }
    // Called without the lock, since publishing may lead to a Post, which takes it.
    if (publisher) publisher->PublishPendingChanges();
}

void ThreadRenderedMessageWindow::Destroy() {
    const std::lock_guard<std::mutex> hold(fLock);
    fTimerRunning = false;
    fPeriod = 0;
}

bool ThreadRenderedMessageWindow::TimerRunning() const {
    const std::lock_guard<std::mutex> hold(fLock);
    return fTimerRunning;
}

std::uint32_t ThreadRenderedMessageWindow::TimerPeriodMilliseconds() const {
    const std::lock_guard<std::mutex> hold(fLock);
    return fPeriod;
}

std::uint64_t ThreadRenderedMessageWindow::TimerStarts() const {
    const std::lock_guard<std::mutex> hold(fLock);
    return fTimerStarts;
}

std::size_t ThreadRenderedMessageWindow::PendingMessages() const {
    const std::lock_guard<std::mutex> hold(fLock);
    return fQueue.size();
}

bool ThreadRenderedMessageWindow::WaitForMessage(std::uint32_t milliseconds) {
    std::unique_lock<std::mutex> hold(fLock);
    // The predicate is tested before waiting, so a message already queued returns at once, and a
    // spurious wake-up doesn't end the wait.
    return fPosted.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return !fQueue.empty(); });
}

void ThreadRenderedMessageWindow::SetWaker(std::function<void()> waker) {
    const std::lock_guard<std::mutex> hold(fLock);
    fWaker = std::move(waker);
}

namespace ThreadRenderedMessageWindows {

ThreadRenderedMessageWindow& Get() {
    static ThreadRenderedMessageWindow window;
    return window;
}

void PostManagerMessage(IDrawingPublisher* publisher) { Get().Post(publisher); }

}  // namespace ThreadRenderedMessageWindows
