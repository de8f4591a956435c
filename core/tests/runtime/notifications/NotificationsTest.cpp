/*
 * Exercises the one shared Notifications object, which runs, for a sent name, the callbacks that
 * windows subscribed under it. Callbacks append to fCalls, so the tests can read which ones ran
 * and in what order; exceptions thrown by callbacks are read back from ErrorMessages through
 * DrainErrors. Change counts can be held back between DeferChangeCounts and ResumeChangeCounts. As
 * the object outlives each test, the fixture has to undo subscriptions, deferral and leftover
 * errors itself.
 */
#include "runtime/notifications/Notifications.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/threads/Cancellation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Windows are identities only: the addresses of these objects stand for them.
struct FakeWindow { char byte = 0; };

// Holds the fake windows and the call record that callbacks reach through this. The windows must
// be unsubscribed before the fixture is destroyed, or a later send would run a callback on a dead
// object.
class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override { DrainErrors(); }
    void TearDown() override {
        auto& n = Notifications::Instance();
        // Unsubscribing comes first: a change count still pending is sent by ResumeChangeCounts
        // and must find no callback of this test.
        for (FakeWindow& w : fWindows) n.UnsubscribeWindow(&w);
        n.ResumeChangeCounts();
        DrainErrors();
    }
    static std::vector<std::string> DrainErrors() {
        std::vector<std::string> texts;
        UTF8String text;
        while (ErrorMessages::Pop(text)) texts.push_back(text.s);
        return texts;
    }
    Notifications& n = Notifications::Instance();
    // Elements of one array, so comparing their addresses with < is well defined.
    FakeWindow fWindows[3];
    std::vector<std::string> fCalls;
};

TEST_F(NotificationsTest, SendCallsEverySubscriberOfTheNameOnce) {
    n.Subscribe("redrawAllRulers", &fWindows[0], [this] { fCalls.push_back("w0"); });
    n.Subscribe("redrawAllRulers", &fWindows[1], [this] { fCalls.push_back("w1"); });
    // Names must match in full; a prefix match would call this one too.
    n.Subscribe("redrawAllRulersX", &fWindows[0], [this] { fCalls.push_back("longer name"); });
    n.Subscribe("redrawAllModelViews", &fWindows[2], [this] { fCalls.push_back("other name"); });
    n.Send("redrawAllRulers");
    ASSERT_EQ(fCalls.size(), 2u);
    // Order follows the windows' addresses.
    EXPECT_EQ(fCalls[0], &fWindows[0] < &fWindows[1] ? "w0" : "w1");
    EXPECT_NE(fCalls[0], fCalls[1]);
}

TEST_F(NotificationsTest, SecondSubscriptionReplacesTheFirst) {
    n.Subscribe("redrawAllRulers", &fWindows[0], [this] { fCalls.push_back("first"); });
    // Same name and same window: this callback takes the first one's place instead of being added.
    n.Subscribe("redrawAllRulers", &fWindows[0], [this] { fCalls.push_back("second"); });
    n.Send("redrawAllRulers");
    EXPECT_EQ(fCalls, std::vector<std::string>{"second"});
}

TEST_F(NotificationsTest, UnsubscribeRemovesAllNamesOfTheWindowOnly) {
    n.Subscribe("redrawAllRulers", &fWindows[0], [this] { fCalls.push_back("w0 rulers"); });
    n.Subscribe("redrawAllModelViews", &fWindows[0], [this] { fCalls.push_back("w0 views"); });
    n.Subscribe("redrawAllModelViews", &fWindows[1], [this] { fCalls.push_back("w1 views"); });
    n.UnsubscribeWindow(&fWindows[0]);
    n.UnsubscribeWindow(&fWindows[2]);  // never subscribed: no effect
    n.Send("redrawAllRulers");
    n.Send("redrawAllModelViews");
    EXPECT_EQ(fCalls, std::vector<std::string>{"w1 views"});
}

TEST_F(NotificationsTest, SendingANameNobodySubscribedDoesNothing) {
    n.Subscribe("redrawAllRulers", &fWindows[0], [this] { fCalls.push_back("w0"); });
    n.Send("screenResolutionChanged");
    n.Send("");
    EXPECT_TRUE(fCalls.empty());
    EXPECT_TRUE(DrainErrors().empty());
}

TEST_F(NotificationsTest, DeferredChangeCountsAreSentOnceAtResume) {
    n.Subscribe("manageChangeCounts", &fWindows[0], [this] { fCalls.push_back("counts"); });
    n.DeferChangeCounts();
    // Three sends while deferred leave a single pending mark, so the resume makes one call; the
    // direct send at the end makes it two.
    for (int i = 0; i < 3; ++i) n.Send("manageChangeCounts");
    EXPECT_TRUE(fCalls.empty());
    n.ResumeChangeCounts();
    EXPECT_EQ(fCalls.size(), 1u);
    n.ResumeChangeCounts();  // not deferred any more: nothing
    n.Send("manageChangeCounts");  // delivered directly again
    EXPECT_EQ(fCalls.size(), 2u);
}

TEST_F(NotificationsTest, DeferAndResumeWithNothingSentSendsNothing) {
    n.Subscribe("manageChangeCounts", &fWindows[0], [this] { fCalls.push_back("counts"); });
    n.DeferChangeCounts();
    n.ResumeChangeCounts();
    EXPECT_TRUE(fCalls.empty());
}

TEST_F(NotificationsTest, RepeatedDeferralKeepsThePendingMarkAndDoesNotNest) {
    n.Subscribe("manageChangeCounts", &fWindows[0], [this] { fCalls.push_back("counts"); });
    n.DeferChangeCounts();
    n.Send("manageChangeCounts");
    n.DeferChangeCounts();
    n.ResumeChangeCounts();  // one resume ends both deferrals
    EXPECT_EQ(fCalls.size(), 1u);
}

TEST_F(NotificationsTest, OnlyChangeCountsAreDeferred) {
    n.Subscribe("redrawAllRulers", &fWindows[0], [this] { fCalls.push_back("rulers"); });
    n.DeferChangeCounts();
    n.Send("redrawAllRulers");
    EXPECT_EQ(fCalls.size(), 1u);
}

TEST_F(NotificationsTest, AThrowingSubscriberIsReportedAndTheOthersStillRun) {
    // The lower address is called first, so the throwing callback runs before the other and shows
    // that the send goes on after it.
    FakeWindow* first = &fWindows[0] < &fWindows[1] ? &fWindows[0] : &fWindows[1];
    FakeWindow* second = first == &fWindows[0] ? &fWindows[1] : &fWindows[0];
    n.Subscribe("redrawAllRulers", first, [] { throw std::runtime_error("ruler broke"); });
    n.Subscribe("redrawAllRulers", second, [this] { fCalls.push_back("second"); });
    n.Subscribe("redrawAllModelViews", first, [] { throw cancel_exception(); });
    n.Subscribe("redrawAllModelViews", second, [] { throw 42; });
    n.Send("redrawAllRulers");
    EXPECT_EQ(fCalls, std::vector<std::string>{"second"});
    EXPECT_EQ(DrainErrors(), std::vector<std::string>{"ruler broke"});
    n.Send("redrawAllModelViews");  // the cancellation is quiet; the unknown one is reported
    EXPECT_EQ(DrainErrors(), std::vector<std::string>{"Unknown exception (not a std::exception)"});
}

TEST_F(NotificationsTest, SubscribersMayUnsubscribeAndSubscribeDuringASend) {
    // Each window, when told, closes every window (unsubscribing them all) and opens a new
    // subscription; closed windows must not be called afterwards, new ones wait for the next send.
    for (FakeWindow& w : fWindows) {
        // The first callback to run removes all three windows and subscribes its own anew, so the
        // first send records a single "called". The second send finds only that new subscription.
        // The running callback still uses this and w after its own entry is gone, so the send has
        // to keep it alive.
        n.Subscribe("redrawAllRulers", &w, [this, &w] {
            fCalls.push_back("called");
            for (FakeWindow& other : fWindows) n.UnsubscribeWindow(&other);
            n.Subscribe("redrawAllRulers", &w, [this] { fCalls.push_back("reopened"); });
        });
    }
    n.Send("redrawAllRulers");
    EXPECT_EQ(fCalls, std::vector<std::string>{"called"});
    n.Send("redrawAllRulers");
    EXPECT_EQ(fCalls, (std::vector<std::string>{"called", "reopened"}));
}

TEST_F(NotificationsTest, ACallbackMayReplaceItselfWhileRunning) {
    int runs = 0;
    // The subscription replaced here is the one being run. Reading the captured string afterwards
    // relies on the send keeping the running callback, captures included, alive until it returns.
    n.Subscribe("redrawAllRulers", &fWindows[0], [this, &runs, captured = std::string(1000, 'x')] {
        n.Subscribe("redrawAllRulers", &fWindows[0], [] {});
        runs += static_cast<int>(captured.size());  // the running callback's state is still alive
    });
    n.Send("redrawAllRulers");
    EXPECT_EQ(runs, 1000);
}

}  // namespace
