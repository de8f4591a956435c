/*
 * Keeps a table of window procedures and one queue of posted messages, both guarded by the same
 * lock. PostMessage appends for a window that exists, and DispatchPendingMessages takes messages
 * off one at a time and runs them on the calling thread until the queue is empty.
 */
#include "platform/Messages.h"

#include <deque>
#include <map>
#include <mutex>

namespace platform {
namespace {

struct Posted {
    WindowHandle window;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

std::mutex gLock;
std::map<WindowHandle, WindowProcedure> gWindows;
std::deque<Posted> gQueue;
WindowHandle gNextHandle = 1;

}  // namespace

WindowHandle CreateWindow(WindowProcedure procedure) {
    std::lock_guard lock(gLock);
    const WindowHandle handle = gNextHandle++;
    gWindows.emplace(handle, std::move(procedure));
    return handle;
}

void DestroyWindow(WindowHandle window) {
    std::lock_guard lock(gLock);
    gWindows.erase(window);
}

bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    std::lock_guard lock(gLock);
    if (window == 0 || !gWindows.count(window)) return false;
    gQueue.push_back({window, message, wParam, lParam});
    return true;
}

std::size_t DispatchPendingMessages() {
    std::size_t count = 0;
    while (true) {
        Posted next;
        WindowProcedure procedure;
        {
            std::lock_guard lock(gLock);
            if (gQueue.empty()) return count;
            next = gQueue.front();
            gQueue.pop_front();
            auto it = gWindows.find(next.window);
            // The window was destroyed after the post: its message is dropped and not counted.
            if (it == gWindows.end()) continue;
            // Copied so that it can run without the lock; a procedure may then post, or destroy
            // its own window.
            procedure = it->second;
        }
        procedure(next.message, next.wParam, next.lParam);
        ++count;
    }
}

}  // namespace platform
