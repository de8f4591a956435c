#include "runtime/errors/ErrorMessages.h"

#include "runtime/encoding/Encodings.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "runtime/threads/thread_base.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <new>

namespace ErrorMessages {
namespace {

std::atomic<platform::WindowHandle> gMainWindow{0};

// Function-local statics: usable from any static initialiser, whatever the link order.
std::mutex& QueueLock() {
    static std::mutex lock;
    return lock;
}
std::deque<UTF8String>& Queue() {
    static std::deque<UTF8String> queue;
    return queue;
}
std::mutex& FatalLock() {
    static std::mutex lock;
    return lock;
}

class FatalErrorExitThread : public thread_base {
public:
    FatalErrorExitThread(const UTF8String& caption, const UTF8String& message)
        : fCaption(ToUTF16(caption)), fMessage(ToUTF16(message)) {}
    ~FatalErrorExitThread() override { if (IsJoinable()) Join(); }

protected:
    void run() override {
        platform::MessageBox(0, fMessage.s, fCaption.s, platform::kMessageBoxSystemModal | platform::kMessageBoxIconWarning);
    }

private:
    UTF16String fCaption;
    UTF16String fMessage;
};

}  // namespace

void SetMainWindow(platform::WindowHandle window) noexcept { gMainWindow = window; }
platform::WindowHandle MainWindow() noexcept { return gMainWindow; }

UTF8String FromException(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return UTF8String("Out of memory");
    const char* text = e.what();
    if (!text || !*text) return UTF8String("Unknown exception");
    return UTF8String(text);
}

void PostQuiet(const UTF8String& text) {
    std::lock_guard lock(QueueLock());
    Queue().push_back(text);
    std::printf("ERROR!  %s\n", text.c_str());
    std::fflush(stdout);
}

void NotifyMainWindow() noexcept {
    platform::PostMessage(gMainWindow, kErrorNotification, 0, 0);
}

void Post(const UTF8String& text) noexcept {
    try {
        PostQuiet(text);
        NotifyMainWindow();
    } catch (...) {
        // Losing this one message is all a failure here may cost.
    }
}

void ReportException(const std::exception& e) noexcept {
    try {
        Post(FromException(e));
    } catch (...) {
    }
}

void ReportUnknownException() noexcept {
    Post(UTF8String("Unknown exception (not a std::exception)"));
}

bool IsEmpty() {
    std::lock_guard lock(QueueLock());
    return Queue().empty();
}

bool Pop(UTF8String& out) {
    std::lock_guard lock(QueueLock());
    if (Queue().empty()) return false;
    out = std::move(Queue().front());
    Queue().pop_front();
    return true;
}

void RemoveMatching(const UTF8String& text) {
    std::lock_guard lock(QueueLock());
    std::erase_if(Queue(), [&](const UTF8String& queued) { return queued.s == text.s; });
}

void FatalError(const UTF8String& message) {
    FatalLock().lock();  // never released: the process ends while holding it
    {
        FatalErrorExitThread box(UTF8String("Fatal Error - Lumora will quit"), message);
        box.Start();
        box.Join();
    }
    platform::ExitProcess(kFatalExitCode);
}

}  // namespace ErrorMessages
