#pragma once
// A minimal stand-in for window messages: a window is a handle with a procedure, messages posted
// to it are queued and run by DispatchPendingMessages on the thread that owns the user interface.

#include <cstdint>
#include <functional>

namespace platform {

using WindowHandle = std::uintptr_t;  // 0: no window
using WindowProcedure = std::function<void(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)>;

constexpr std::uint32_t kAppMessage = 0x8000;  // first message number free for the application

WindowHandle CreateWindow(WindowProcedure procedure);
void DestroyWindow(WindowHandle window);

// Queues a message for `window`. A message to handle 0 or to a destroyed window is lost (false).
bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

// Runs the queued messages, oldest first, including any posted while they run; returns how many ran.
std::size_t DispatchPendingMessages();

}  // namespace platform
