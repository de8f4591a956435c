#include "document/threadrendered/ThreadRenderedMessageWindow.h"

#include "document/threadrendered/ThreadRenderedObject.h"

#include <chrono>

void ThreadRenderedMessageWindow::Post(ThreadRenderedObjectManager* manager) {
    std::function<void()> waker;
    {
        const std::lock_guard<std::mutex> hold(fLock);
        fQueue.push_back(manager);
        waker = fWaker;
    }
    fPosted.notify_all();
    if (waker) waker();
}

std::size_t ThreadRenderedMessageWindow::Pump() {
    std::size_t handled = 0;
    for (;;) {
        ThreadRenderedObjectManager* manager = nullptr;
        {
            const std::lock_guard<std::mutex> hold(fLock);
            if (fQueue.empty()) return handled;
            manager = fQueue.front();
            fQueue.pop_front();
        }
        // Asked outside our lock: the manager takes its own, and its posts take ours.
        const bool drawing = manager && manager->HasDrawing();
        const std::uint32_t period =
            static_cast<std::uint32_t>(ThreadRenderedObjectManager::UpdateInterval() * 1000.0);
        {
            const std::lock_guard<std::mutex> hold(fLock);
            fManager = manager;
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
    ThreadRenderedObjectManager* manager = nullptr;
    {
        const std::lock_guard<std::mutex> hold(fLock);
        if (!fTimerRunning) return;
        manager = fManager;
    }
    if (manager) manager->PublishPendingChanges();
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

void PostManagerMessage(ThreadRenderedObjectManager* manager) { Get().Post(manager); }

}  // namespace ThreadRenderedMessageWindows
