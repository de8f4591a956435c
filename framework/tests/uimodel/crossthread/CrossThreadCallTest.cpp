/*
 * Tests calls that a worker thread queues at a dispatch site and the test thread runs. The usual
 * path: the worker blocks in Call, the test waits until Pending shows that the call has arrived,
 * DispatchOne runs it on the test thread, and the worker wakes with the result or with an
 * exception carrying the failure text. The wait matters, because DispatchOne returns false on an
 * empty queue instead of waiting for a call.
 */
#include "uimodel/crossthread/CrossThreadCall.h"

#include "numerics/geometry/Vector2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A worker thread that makes one call and keeps what it saw: the failure text, if any.
class CallingWorker {
public:
    // fThread is declared after fFailure, so the text exists before the thread can write to it.
    // The call is captured by reference and has to outlive the thread.
    CallingWorker(cross_thread_dispatch_site& site, cross_thread_function_call_base& call)
        : fThread([this, &site, &call] {
              try {
                  site.Call(call);
              } catch (const std::exception& error) {
                  fFailure = error.what();
              }
          }) {}
    // Joins when Failure() has not done so; destroying a joinable std::thread would terminate the
    // program.
    ~CallingWorker() {
        if (fThread.joinable()) fThread.join();
    }
    // Joins first, so that the worker's write to fFailure is complete before it is read. Call it
    // once: joining a second time throws std::system_error.
    std::optional<std::string> Failure() {
        fThread.join();
        return fFailure;
    }

private:
    std::optional<std::string> fFailure;
    std::thread fThread;
};

// Polls without a time limit, so count must not exceed the number of calls that workers are going
// to queue.
void WaitForPending(const cross_thread_dispatch_site& site, std::size_t count) {
    while (site.Pending() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs `operation` as a call made by a worker and dispatched here; the worker's failure text.
std::optional<std::string> FailureOf(std::function<void()> operation) {
    // Destruction runs in reverse order: the worker is joined before the call and the site it uses
    // go away.
    cross_thread_dispatch_site site;
    cross_thread_function_call<void> call(std::move(operation));
    CallingWorker worker(site, call);
    WaitForPending(site, 1);
    EXPECT_TRUE(site.DispatchOne());
    return worker.Failure();
}

TEST(CrossThreadCall, AnEmptyQueueDispatchesNothing) {
    cross_thread_dispatch_site site;
    EXPECT_FALSE(site.DispatchOne());
    EXPECT_EQ(site.Pending(), 0u);
}

TEST(CrossThreadCall, TheWorkerSeesTheFailureTextsOfTheTable) {
    struct Case {
        const char* what;
        std::function<void()> operation;
        std::optional<std::string> failure;
    };
    // The text is expanded as a format without arguments: ^1 and ^2 vanish, ^^ becomes ^, and ^x
    // stays. Both blanks around ^1 remain, hence the double blank in "50^ of  done".
    const Case cases[] = {
        {"success", [] {}, std::nullopt},
        {"a standard exception's text", [] { throw std::runtime_error("Not a page item"); }, "Not a page item"},
        {"placeholders and doubled carets pass the formatter",
         [] { throw std::runtime_error("50^^ of ^1 done^2, ^x stays"); }, "50^ of  done, ^x stays"},
        {"an empty text", [] { throw std::runtime_error(""); }, cross_thread_function_call_base::kUnrecordedText},
        {"not a standard exception", [] { throw 42; }, cross_thread_function_call_base::kUnknownText},
        {"an empty operation", std::function<void()>(), "bad_function_call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> failure = FailureOf(c.operation);
        ASSERT_EQ(failure.has_value(), c.failure.has_value());
        if (failure) { EXPECT_EQ(*failure, *c.failure); }
    }
}

TEST(CrossThreadCall, AResultReachesTheWorkerAndAFailedCallKeepsItsDefault) {
    cross_thread_dispatch_site site;
    cross_thread_function_call<Vector2> good([] { return Vector2(3, 4); });
    Vector2 got;
    std::thread worker([&] { got = good.Call(site); });
    WaitForPending(site, 1);
    EXPECT_TRUE(site.DispatchOne());
    // The join orders the worker's write to got before the reads below.
    worker.join();
    EXPECT_EQ(got.x, 3);
    EXPECT_EQ(got.y, 4);

    cross_thread_function_call<Vector2> bad([]() -> Vector2 { throw std::runtime_error("no size"); });
    bool threw = false;
    std::thread failing([&] {
        try {
            bad.Call(site);
        } catch (const std::exception&) {
            threw = true;
        }
    });
    WaitForPending(site, 1);
    EXPECT_TRUE(site.DispatchOne());
    failing.join();
    EXPECT_TRUE(threw);
    // The operation threw before giving a value, so Result() still holds the initial vector, whose
    // coordinates are NaN.
    EXPECT_TRUE(std::isnan(bad.Result().x));
    EXPECT_TRUE(std::isnan(bad.Result().y));
}

TEST(CrossThreadCall, CallsRunOnePerDispatchInTheOrderQueued) {
    cross_thread_dispatch_site site;
    std::vector<int> ran;
    cross_thread_function_call<void> first([&] { ran.push_back(1); });
    cross_thread_function_call<void> second([&] { ran.push_back(2); });
    CallingWorker a(site, first);
    // The first call has to be in the queue before the second worker starts, otherwise the two
    // threads could queue in either order.
    WaitForPending(site, 1);
    CallingWorker b(site, second);
    WaitForPending(site, 2);

    EXPECT_TRUE(site.DispatchOne());
    EXPECT_EQ(ran, std::vector<int>({1}));
    EXPECT_EQ(site.Pending(), 1u);
    EXPECT_TRUE(site.DispatchOne());
    EXPECT_EQ(ran, std::vector<int>({1, 2}));
    EXPECT_FALSE(site.DispatchOne());
    EXPECT_FALSE(a.Failure());
    EXPECT_FALSE(b.Failure());
}

TEST(CrossThreadCall, ASiteThatGoesAwayWakesEveryWaitingWorker) {
    auto site = std::make_unique<cross_thread_dispatch_site>();
    bool ran = false;
    cross_thread_function_call<void> first([&] { ran = true; });
    cross_thread_function_call<std::vector<int>> second([] { return std::vector<int>{1}; });
    CallingWorker a(*site, first);
    CallingWorker b(*site, second);
    WaitForPending(*site, 2);
    // Both calls are still queued at this point. Destroying the site fails them with the abandoned
    // text without running them, so ran stays false and the second result stays an empty vector.
    site.reset();
    EXPECT_EQ(a.Failure(), std::string(cross_thread_function_call_base::kAbandonedText));
    EXPECT_EQ(b.Failure(), std::string(cross_thread_function_call_base::kAbandonedText));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(second.Result().empty());
}

TEST(CrossThreadCall, ACallMadeAgainReportsOnlyItsSecondRun) {
    cross_thread_dispatch_site site;
    int runs = 0;
    cross_thread_function_call<void> call([&] {
        if (++runs == 1) throw std::runtime_error("first run fails");
    });
    {
        // The first worker is joined before the same call object is queued again, so two threads
        // never use it at once.
        CallingWorker worker(site, call);
        WaitForPending(site, 1);
        site.DispatchOne();
        EXPECT_EQ(worker.Failure(), std::string("first run fails"));
    }
    CallingWorker again(site, call);
    WaitForPending(site, 1);
    site.DispatchOne();
    EXPECT_FALSE(again.Failure());
    // Success on the second run has to clear what the first one left: both the flag and the text.
    EXPECT_FALSE(call.Failed());
    EXPECT_TRUE(call.FailureText().empty());
}

}  // namespace
