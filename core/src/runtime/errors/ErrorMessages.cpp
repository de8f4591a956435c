/*
 * Gathers error texts from any thread into one locked first-in, first-out queue, and ends the
 * process on a fatal error. Posting goes through PostQuiet, which hands the text to the calling
 * thread's innermost Collector or else queues it and echoes it to standard error. The window
 * notification carries no text, so the texts themselves are fetched with Pop. FatalError bypasses
 * the queue and shows its box through ShowOnOwnThread.
 */
#include "runtime/errors/ErrorMessages.h"

#include "runtime/encoding/Encodings.h"
#include "runtime/errors/BoxThread.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Threads.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <new>

namespace ErrorMessages {
namespace {

// Atomic because posting threads read the handle without taking the queue's lock.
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

// The fatal box's texts, converted before its thread starts.
struct FatalErrorBox {
    UTF16String caption;
    UTF16String message;

    static void Show(void* self) {
        const auto* box = static_cast<const FatalErrorBox*>(self);
        platform::MessageBox(0, box->message.s, box->caption.s, platform::kMessageBoxSystemModal | platform::kMessageBoxIconWarning);
    }
};

// As the program's other threads: enough for a message box.
constexpr std::size_t kBoxThreadStackSize = 262144;

}  // namespace

void SetMainWindow(platform::WindowHandle window) noexcept { gMainWindow = window; }
platform::WindowHandle MainWindow() noexcept { return gMainWindow; }

UTF8String FromException(const std::exception& e) {
    // Tests the dynamic type, so classes derived from std::bad_alloc give this text too, whatever
    // their what() says.
    if (dynamic_cast<const std::bad_alloc*>(&e)) return UTF8String("Out of memory");
    const char* text = e.what();
    if (!text || !*text) return UTF8String("Unknown exception");
    return UTF8String(text);
}

namespace {
thread_local Collector* tCollector = nullptr;
}  // namespace

// fOuter takes the previous collector before the body replaces it, forming a per-thread stack.
// Collectors must therefore end in reverse order, on the thread that made them, and before their
// list does.
Collector::Collector(std::vector<UTF8String>& texts) noexcept : fTexts(texts), fOuter(tCollector) { tCollector = this; }
Collector::~Collector() { tCollector = fOuter; }

void PostQuiet(const UTF8String& text) {
    // Needs no lock, as tCollector is thread-local.
    if (tCollector) {
        tCollector->fTexts.push_back(text);
        return;
    }
    // Held through the write as well, so standard error shows the texts in queue order.
    std::lock_guard lock(QueueLock());
    Queue().push_back(text);
    std::fprintf(stderr, "ERROR!  %s\n", text.c_str());
    std::fflush(stderr);
}

void NotifyMainWindow() noexcept {
    platform::PostMessage(gMainWindow, kErrorNotification, 0, 0);
}

void Post(const UTF8String& text) noexcept {
    try {
        const bool collected = tCollector != nullptr;
        PostQuiet(text);
        if (!collected) NotifyMainWindow();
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

// The answer can be stale once the lock is released; Pop tests and removes under one lock.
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
    // Compares only the bytes, since the strings' operator== would also require equal headers.
    std::erase_if(Queue(), [&](const UTF8String& queued) { return queued.s == text.s; });
}

void ShowOnOwnThread(void (*show)(void*), void* context) {
    platform::ThreadHandle handle;
    if (!platform::StartThread(handle, show, context, kBoxThreadStackSize)) {
        Post(UTF8String("Cannot start a thread"));
        return;
    }
    // The wait lets callers pass a context on their own stack and read its results afterwards.
    platform::WaitForThread(handle, -1);
}

void FatalError(const UTF8String& message) {
    FatalLock().lock();  // never released: the process ends while holding it
    {
        FatalErrorBox box{ToUTF16(UTF8String("Fatal Error - Lumora will quit")), ToUTF16(message)};
        ShowOnOwnThread(&FatalErrorBox::Show, &box);
    }
    // Reached even when no thread could be started for the box.
    platform::ExitProcess(kFatalExitCode);
}

}  // namespace ErrorMessages
