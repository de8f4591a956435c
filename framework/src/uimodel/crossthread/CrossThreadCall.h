#pragma once
// Calls that a worker thread hands to the UI thread. A worker that must read or change a
// document (or anything else only the UI thread may touch) wraps the operation in a
// cross_thread_function_call, passes it to the process's dispatch site and blocks until the UI
// thread has run it; the UI thread runs one pending call per tick of the frame's 50-ms timer
// (DispatchOne). A failure on the UI thread comes back to the worker as Formatting::Exception:
//
//   the operation threw a std::exception with a text    that text, with the placeholder pass of
//                                                        Formatting::Substitute ("^^" -> "^",
//                                                        "^1".."^9" removed)
//   ... with an empty text, or its text not recorded     kUnrecordedText
//   the operation threw anything else                    kUnknownText
//   the site went away with the call still queued        kAbandonedText
//
// A call lives in the waiting worker's stack frame; the site's queue holds pointers only. Calls
// run strictly in the order they were queued, never under the site's lock. Call must never be
// made on the UI thread itself, which would wait for itself.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <utility>

class cross_thread_dispatch_site;

class cross_thread_function_call_base {
public:
    static constexpr const char* kUnrecordedText = "Unrecorded exception - possibly out of memory";
    static constexpr const char* kUnknownText = "Unknown exception (not a std::exception)";
    static constexpr const char* kAbandonedText = "Abandoned cross_thread_dispatch_site";

    cross_thread_function_call_base() = default;
    cross_thread_function_call_base(const cross_thread_function_call_base&) = delete;
    cross_thread_function_call_base& operator=(const cross_thread_function_call_base&) = delete;
    virtual ~cross_thread_function_call_base() = default;

    // The body, run on the UI thread; may throw.
    virtual void Invoke() = 0;
    // UI thread: clears the outcome, runs Invoke, records a failure and wakes the worker. Never
    // throws; after it the UI thread no longer touches the call.
    void Execute() noexcept;

    bool Failed() const noexcept { return fFailed; }
    const std::string& FailureText() const noexcept { return fFailureText; }

private:
    friend class cross_thread_dispatch_site;
    // Marks the call failed with `text` and wakes the worker.
    void Abandon(const char* text) noexcept;

    bool fFailed = false;
    std::string fFailureText;
    std::counting_semaphore<> fDone{0};
};

// The call of an operation returning T (default-constructed until it ran: NaN coordinates for
// Vector2 and Rect2, empty for a vector).
template <class T>
class cross_thread_function_call final : public cross_thread_function_call_base {
public:
    explicit cross_thread_function_call(std::function<T()> operation) : fOperation(std::move(operation)) {}
    // An empty operation throws std::bad_function_call here, on the UI thread.
    void Invoke() override { fResult = fOperation(); }
    // Queues the call on `site`, waits, and returns a copy of the result; throws what the site's
    // Call throws.
    T Call(cross_thread_dispatch_site& site);
    const T& Result() const noexcept { return fResult; }

private:
    std::function<T()> fOperation;
    T fResult{};
};

template <>
class cross_thread_function_call<void> final : public cross_thread_function_call_base {
public:
    explicit cross_thread_function_call(std::function<void()> operation) : fOperation(std::move(operation)) {}
    void Invoke() override { fOperation(); }
    void Call(cross_thread_dispatch_site& site);

private:
    std::function<void()> fOperation;
};

class cross_thread_dispatch_site {
public:
    cross_thread_dispatch_site() = default;
    cross_thread_dispatch_site(const cross_thread_dispatch_site&) = delete;
    cross_thread_dispatch_site& operator=(const cross_thread_dispatch_site&) = delete;
    // Abandons every queued call: each waiting worker wakes and throws kAbandonedText.
    ~cross_thread_dispatch_site();

    // The one site of the process, living until the process ends.
    static cross_thread_dispatch_site& Process();

    // Worker threads only: queues `call`, waits without limit (the worker's cancel flag is not
    // looked at) until the UI thread has run or abandoned it; Formatting::Exception on failure
    // (see the table above). When the queue cannot grow, std::bad_alloc leaves before anything
    // waits.
    void Call(cross_thread_function_call_base& call);
    // UI thread only: runs the oldest pending call, outside the lock; false when none was queued.
    bool DispatchOne();
    // Calls queued and not yet taken.
    std::size_t Pending() const;

private:
    mutable std::mutex fLock;  // guards the queue and nothing else
    std::deque<cross_thread_function_call_base*> fQueue;
};

template <class T>
T cross_thread_function_call<T>::Call(cross_thread_dispatch_site& site) {
    site.Call(*this);
    return fResult;
}

inline void cross_thread_function_call<void>::Call(cross_thread_dispatch_site& site) { site.Call(*this); }
