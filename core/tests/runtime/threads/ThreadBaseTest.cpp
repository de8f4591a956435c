/*
 * Checks how a timed join turns seconds into milliseconds, then takes thread objects through their
 * life from not started to finished, failed or cancelled. Each thread wraps a lambda, and its
 * outcome is read from GetState and from the shared error queue once it has been joined. Signals
 * hold the worker at a known point, so its running state can be examined without sleeping.
 */
#include "ThreadTestSupport.h"

#include "runtime/threads/thread_base.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

namespace ThreadBaseTestFile {
namespace {

using threadtest::DrainErrors;
using threadtest::Signal;

// The fraction is dropped, not rounded: 0.0025 s is 2.5 ms and gives 2. Results below 1, and NaN,
// become 1. Huge values must be capped before the conversion, since an out-of-range double to
// integer cast is undefined.
TEST(ThreadsTimedJoin, MillisecondsTruncateWithOneMillisecondAtLeast) {
    const struct {
        double seconds;
        std::int64_t milliseconds;
    } cases[] = {
        {0.0, 1}, {-1.0, 1}, {-0.0005, 1}, {0.0005, 1}, {0.001, 1}, {0.0019, 1},
        {0.0025, 2}, {0.0999, 99}, {1.0, 1000}, {2.5, 2500},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {1e300, kLongestTimedJoinMilliseconds}, {std::numeric_limits<double>::infinity(), kLongestTimedJoinMilliseconds},
    };
    for (const auto& c : cases) EXPECT_EQ(TimedJoinMilliseconds(c.seconds), c.milliseconds) << c.seconds;
}

TEST(ThreadsTimedJoin, TimesOutWhileRunningThenJoins) {
    Signal release;
    auto thread = MakeFunctionalThread([&] { release.Wait(); });
    thread->Start();
    // Each of these limits becomes a 1 ms wait, which must expire because the worker is blocked on
    // release. A timed-out join has to leave the thread joinable for the later one.
    for (double seconds : {0.0, -3.0, 0.0005}) {
        EXPECT_FALSE(thread->TimedJoin(seconds)) << seconds;
        EXPECT_TRUE(thread->IsJoinable());
    }
    EXPECT_FALSE(thread->TryJoin());
    release.Raise();
    EXPECT_TRUE(thread->TimedJoin(2.5));
    EXPECT_FALSE(thread->IsJoinable());
    EXPECT_EQ(thread->GetState(), thread_base::kFinished);
}

struct Thrown {};  // not a std::exception

TEST(ThreadsThread, EndStateTellsHowRunEnded) {
    const struct {
        const char* name;
        std::function<void()> run;
        std::uint32_t state;
        std::vector<std::string> errors;
    } cases[] = {
        {"returns", [] {}, thread_base::kFinished, {}},
        {"cancelled", [] { throw cancel_exception(); }, thread_base::kCancelled, {}},
        {"std::exception", [] { throw std::runtime_error("disk full"); }, thread_base::kFailed, {"disk full"}},
        {"other exception", [] { throw Thrown(); }, thread_base::kFailed, {"Unknown exception (not a std::exception)"}},
        {"empty callable", {}, thread_base::kFailed, {std::bad_function_call().what()}},
    };
    // Errors left in the queue by earlier tests would otherwise be counted against the first case.
    DrainErrors();
    for (const auto& c : cases) {
        auto thread = MakeFunctionalThread(c.run);
        EXPECT_EQ(thread->GetState(), thread_base::kNotStarted) << c.name;
        thread->Start();
        thread->Join();
        EXPECT_EQ(thread->GetState(), c.state) << c.name;
        EXPECT_EQ(DrainErrors(), c.errors) << c.name;
    }
}

TEST(ThreadsThread, CancellingARunningThreadEndsItCancelled) {
    Signal started;
    CancelFlag* seen = nullptr;
    auto thread = MakeFunctionalThread([&] {
        seen = CurrentCancelFlag();
        started.Raise();
        for (;;) CheckCancelled();
    });
    thread->Start();
    // Until the lambda has signalled, the state might still be kNotStarted.
    started.Wait();
    EXPECT_EQ(thread->GetState(), thread_base::kRunning);
    thread->Cancel();
    thread->Join();
    EXPECT_EQ(thread->GetState(), thread_base::kCancelled);
    // The worker writes this plain pointer, so it is read only after Join. The flag it points to
    // must outlive the run.
    ASSERT_NE(seen, nullptr);
    EXPECT_NE(seen, CurrentCancelFlag());  // the thread polled its own flag, not the caller's
    EXPECT_EQ(seen->load(), 0);            // cleared by the check that threw
    EXPECT_TRUE(DrainErrors().empty());
}

TEST(ThreadsThread, DestructorJoinsAStartedThread) {
    bool ran = false;
    {
        // The inner scope ends without a Join call, so only the destructor can make the write to
        // ran visible before it is checked.
        auto thread = MakeFunctionalThread([&] { ran = true; });
        thread->Start();
    }
    EXPECT_TRUE(ran);
}

}  // namespace

}  // namespace ThreadBaseTestFile
