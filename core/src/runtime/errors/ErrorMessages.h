#pragma once
// The process-wide queue of error texts. Errors that happen away from a dialog (worker threads,
// tasks, loading, scripts) are posted here; the main window is notified and shows them one by one
// on the user-interface thread. Also the fatal path, which shows a message and ends the process.

#include "runtime/encoding/UTFString.h"
#include "platform/Messages.h"

#include <exception>
#include <vector>

namespace ErrorMessages {

// The notification posted to the main window when a text is queued.
constexpr std::uint32_t kErrorNotification = platform::kAppMessage + 2;  // 0x8002

// The main window handle (0 until the frame window exists).
void SetMainWindow(platform::WindowHandle window) noexcept;
platform::WindowHandle MainWindow() noexcept;

// "Out of memory" for std::bad_alloc, else what(); "Unknown exception" when that is empty.
UTF8String FromException(const std::exception& e);

// Queues a copy, writes "ERROR!  <text>" to standard error and notifies the main window.
void Post(const UTF8String& text) noexcept;
// As Post, without the notification; may throw std::bad_alloc.
void PostQuiet(const UTF8String& text);
void ReportException(const std::exception& e) noexcept;
void ReportUnknownException() noexcept;  // "Unknown exception (not a std::exception)"
void NotifyMainWindow() noexcept;

// While a Collector lives, the texts posted on its thread (Post, PostQuiet and the reports) are
// appended to its list instead of the queue, and nothing is written or notified: the caller
// decides whether the user sees them (a script that catches a failed call shows nothing). The
// innermost of nested collectors collects. Other threads post as ever.
class Collector {
public:
    explicit Collector(std::vector<UTF8String>& texts) noexcept;
    ~Collector();
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

private:
    friend void PostQuiet(const UTF8String& text);
    std::vector<UTF8String>& fTexts;
    Collector* fOuter;
};

bool IsEmpty();
// Moves the oldest text into `out`; false (and `out` untouched) when the queue is empty.
bool Pop(UTF8String& out);
// Removes every queued text with the same bytes (the header is not compared).
void RemoveMatching(const UTF8String& text);

// Shows `message` in a system-modal box titled "Fatal Error - Lumora will quit", then ends the
// process with kFatalExitCode. A second fatal error on another thread waits until the end.
[[noreturn]] void FatalError(const UTF8String& message);
constexpr int kFatalExitCode = 3;

}  // namespace ErrorMessages
