// The progress dialog's run without its window: the first second, the ticks that end it, what
// each tick shows (message, remaining time every hundred ticks, bar) on a clock of the test's own,
// Cancel, and the core's long operations reaching the shell's dialog only when they outlast the
// first second.

#include "win/portable/ProgressRun.h"
#include "win/portable/ShellFacade.h"

#include "document/file/ProgressDialog.h"
#include "runtime/persist/Progress.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/thread_base.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using WinProgress::Display;
using WinProgress::ProgressRun;

// A worker the test ends by hand.
class FakeWorker final : public WinProgress::IWorker {
public:
    void Start() override { ++starts; }
    bool WaitUpTo(int milliseconds) override {
        waitedMilliseconds = milliseconds;
        return ended;
    }
    bool TryJoin() override { return ended; }
    void Cancel() override { cancelled = true; }
    void Join() override {
        ++joins;
        ended = true;
    }
    bool ended = false;
    bool cancelled = false;
    int starts = 0, joins = 0, waitedMilliseconds = 0;
};

// The published stack as the dialog finds it, with its changed marks taken.
void PublishAfresh(double fraction, const char* message) {
    Progress::Publish(fraction, UTF8String(message));
    Progress::Poll(true);
}

class ProgressRunTest : public testing::Test {
protected:
    void SetUp() override { PublishAfresh(0, ""); }
    double fSeconds = 1000;
    FakeWorker fWorker;
};

TEST_F(ProgressRunTest, AWorkerEndingInTheFirstSecondShowsNothing) {
    fWorker.ended = true;
    ProgressRun run(fWorker, true, [this] { return fSeconds; });
    EXPECT_TRUE(run.StartAndWaitBriefly());
    EXPECT_EQ(fWorker.starts, 1);
    EXPECT_EQ(fWorker.waitedMilliseconds, 1000);
    run.Finish();
    EXPECT_EQ(fWorker.joins, 0);  // the wait joined it already
}

TEST_F(ProgressRunTest, TheFirstTickAfterTheWorkerEndedEndsTheDialog) {
    ProgressRun run(fWorker, true, [this] { return fSeconds; });
    EXPECT_FALSE(run.StartAndWaitBriefly());
    run.Begin();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(run.OnTimer().endDialog);
    fWorker.ended = true;
    EXPECT_TRUE(run.OnTimer().endDialog);
    EXPECT_TRUE(run.Joined());
    // Ticks that arrive after the end do nothing.
    const ProgressRun::Tick late = run.OnTimer();
    EXPECT_FALSE(late.endDialog || late.display.setText || late.display.setBar);
}

TEST_F(ProgressRunTest, BeginShowsTheMessageAndCancelWaitsForTheWorker) {
    PublishAfresh(0.25, "Saving \"Atlas\"");
    ProgressRun run(fWorker, true, [this] { return fSeconds; });
    run.StartAndWaitBriefly();
    const Display first = run.Begin();
    EXPECT_TRUE(first.setText);
    EXPECT_EQ(first.text, "Saving \"Atlas\"");
    EXPECT_FALSE(first.setBar);  // a message taken leaves the bar alone
    run.Cancel();
    EXPECT_TRUE(fWorker.cancelled && fWorker.joins == 1 && run.Joined());
    run.Finish();
    EXPECT_EQ(fWorker.joins, 1);
}

// A steady worker: 1 % a second, sampled on every tick of 0.1 s.
TEST_F(ProgressRunTest, TheRemainingTimeAppearsAfterAHundredTicksAndIsRenewedEveryHundred) {
    PublishAfresh(0, "Exporting");
    ProgressRun run(fWorker, true, [this] { return fSeconds; });
    run.StartAndWaitBriefly();
    run.Begin();
    std::vector<std::pair<int, std::string>> texts;
    double fraction = 0;
    for (int tick = 1; tick <= 300; ++tick) {
        fSeconds += 0.1;
        fraction += 0.001;
        Progress::PublishFraction(fraction);
        const ProgressRun::Tick t = run.OnTimer();
        if (t.display.setText) texts.emplace_back(tick, t.display.text);
        else {
            ASSERT_TRUE(t.display.setBar) << tick;
            EXPECT_EQ(t.display.barPosition, std::uint32_t(fraction * 1000)) << tick;
        }
    }
    // At tick 100 the samples span 9.9 s: remaining (1 - 0.1) / 0.01 = 90 s. At 200: 80 s, at
    // 300: 70 s. The message is taken again on each renewing tick, so the bar waits.
    const std::vector<std::pair<int, std::string>> expected{
        {100, "Exporting  01:30"}, {200, "Exporting  01:20"}, {300, "Exporting  01:10"}};
    EXPECT_EQ(texts, expected);
}

TEST_F(ProgressRunTest, AStalledWorkerKeepsItsLastEstimateAndLongOnesShowHours) {
    PublishAfresh(0, "Printing");
    ProgressRun run(fWorker, true, [this] { return fSeconds; });
    run.StartAndWaitBriefly();
    run.Begin();
    std::string last;
    for (int tick = 1; tick <= 200; ++tick) {
        fSeconds += 0.1;
        // 0.01 % a second until tick 100 (about 2 h 46 m left), then no rise.
        if (tick <= 100) Progress::PublishFraction(tick * 0.00001);
        const ProgressRun::Tick t = run.OnTimer();
        if (t.display.setText) last = t.display.text;
        if (tick == 100) {
            EXPECT_EQ(last, "Printing  02:46:30");
        }
    }
    EXPECT_EQ(last, "Printing  02:46:30");
}

TEST_F(ProgressRunTest, ANewMessageAndFractionOnOneTickChangeOnlyTheText) {
    ProgressRun run(fWorker, true, [this] { return fSeconds; });
    run.StartAndWaitBriefly();
    run.Begin();
    Progress::Publish(0.5, UTF8String("Second step"));
    const Display both = run.OnTimer().display;
    EXPECT_TRUE(both.setText && !both.setBar);
    EXPECT_EQ(both.text, "Second step");
    const Display none = run.OnTimer().display;
    EXPECT_FALSE(none.setText || none.setBar);  // the fraction of that tick was taken
    Progress::PublishFraction(0.6);
    const Display bar = run.OnTimer().display;
    EXPECT_TRUE(bar.setBar && !bar.setText);
    EXPECT_EQ(bar.barPosition, 600u);
}

TEST_F(ProgressRunTest, AMarqueeNeverShowsATimeNorMovesTheBar) {
    PublishAfresh(0, "Copying");
    ProgressRun run(fWorker, false, [this] { return fSeconds; });
    run.StartAndWaitBriefly();
    run.Begin();
    for (int tick = 1; tick <= 250; ++tick) {
        fSeconds += 0.1;
        Progress::PublishFraction(tick * 0.002);
        const Display shown = run.OnTimer().display;
        EXPECT_FALSE(shown.setBar);
        if (shown.setText) {
            EXPECT_EQ(shown.text, "Copying") << tick;
        }
    }
}

// The core's long operations reach the installed dialog only when they outlast the first second,
// and the worker is joined on every path.
int gDialogsShown = 0;
std::atomic<bool> gDialogShowing{false};
void CountingDialog(ProgressRun& run) {
    ++gDialogsShown;
    gDialogShowing = true;
    run.Begin();
    while (!run.OnTimer().endDialog) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(ProgressDialogRunner, OnlyAWorkerOutlastingTheFirstSecondShowsTheDialog) {
    ShellFacade::InstallProgressDialog(CountingDialog);
    gDialogsShown = 0;
    gDialogShowing = false;
    // One that ends at once: only a second without a processor would outlast the wait.
    functional_thread quick([] {});
    ProgressDialog::RunThread(quick, true);
    EXPECT_EQ(gDialogsShown, 0);
    EXPECT_FALSE(quick.IsJoinable());
    EXPECT_EQ(quick.GetState(), thread_base::kFinished);
    // One that ends only once the dialog shows (a minute at most, so that a dialog never shown
    // fails the test rather than hanging it): it outlasts the first second however the threads
    // are scheduled.
    functional_thread slow([] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!gDialogShowing && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ProgressDialog::RunThread(slow, true);
    EXPECT_EQ(gDialogsShown, 1);
    EXPECT_FALSE(slow.IsJoinable());
    EXPECT_EQ(slow.GetState(), thread_base::kFinished);
    ShellFacade::InstallProgressDialog(nullptr);
}

}  // namespace
