/*
 * Checks what a failed assertion writes to stderr, what its message box shows and how the answer
 * steers later failures. A BoxRecorder supplies a fixed answer and keeps the boxes for inspection,
 * so no user is needed. Retry and an unshown box let the program go on, Ignore silences one file
 * and line, and Abort ends the process, which takes a death test.
 */
#include "BoxRecorder.h"

#include "runtime/errors/Assertion.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Assertion, ReportsTheExactTexts) {
    BoxRecorder boxes(platform::kAnswerRetry);
    testing::internal::CaptureStderr();
    AssertionFailed("dir/file.cpp", 10, "x == 1");
    // The report has no newline at its end, and the comparison is exact.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Assertion failed: 'x == 1' File: dir/file.cpp Line: 10");
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Lumora ASSERTION FAILED");
    EXPECT_EQ(shown[0].text,
              "Assert: x == 1\nFile: dir/file.cpp Line: 10\n\nABORT debugs, RETRY skips, IGNORE ignores these");
    EXPECT_EQ(shown[0].style, unsigned(platform::kMessageBoxSystemModal | platform::kMessageBoxIconWarning |
                                       platform::kMessageBoxAbortRetryIgnore));
}

TEST(Assertion, RetryAsksAgainAndIgnoreSilencesThatLineOnly) {
    BoxRecorder boxes(platform::kAnswerRetry);
    testing::internal::CaptureStderr();
    AssertionFailed("retry.cpp", 1, "a");
    AssertionFailed("retry.cpp", 1, "a");
    // The recorder's count runs on through the test: two boxes for the retries, a third for the
    // first ignored failure, then three more for the other places.
    EXPECT_EQ(boxes.Boxes().size(), 2u);

    boxes.SetAnswer(platform::kAnswerIgnore);
    AssertionFailed("ignore.cpp", 5, "b");
    // Reading the capture also ends it, so a new one must start before the silent call can be
    // checked.
    const std::string firstReport = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    AssertionFailed("ignore.cpp", 5, "b");  // silent: no box, nothing written
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(boxes.Boxes().size(), 3u);

    testing::internal::CaptureStderr();
    AssertionFailed("ignore.cpp", 6, "b");      // another line asks again
    AssertionFailed("IGNORE.cpp", 5, "b");      // paths compare byte for byte
    AssertionFailed("./ignore.cpp", 5, "b");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.Boxes().size(), 6u);
    // Shows that the first failure did write a report, so the empty one after it is due to the
    // ignore.
    EXPECT_NE(firstReport, "");
}

TEST(Assertion, ABoxThatCannotBeShownSkips) {
    BoxRecorder boxes(platform::kAnswerNone);
    testing::internal::CaptureStderr();
    AssertionFailed("unshown.cpp", 7, "c");  // returns instead of breaking into a debugger
    AssertionFailed("unshown.cpp", 7, "c");  // and is not ignored: it asks again
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST(Assertion, MacroReportsOnlyFailures) {
    BoxRecorder boxes(platform::kAnswerRetry);
    testing::internal::CaptureStderr();
    const int x = 2;
    LUM_ASSERT(x == 2);
    LUM_ASSERT(x == 1);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // The macro passes on the source text of its condition, so the report names 'x == 1' and not
    // its value.
    EXPECT_NE(report.find("'x == 1'"), std::string::npos);
}

TEST(Assertion, ConcurrentFailuresShowOneBoxAtATime) {
    BoxRecorder boxes(platform::kAnswerRetry);
    // Keeps each box open for 20 ms so that the second thread fails meanwhile. Without the wait
    // the boxes might never overlap, and the maximum of 1 would prove little.
    boxes.WhileOpen([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    testing::internal::CaptureStderr();
    std::thread a([] { AssertionFailed("a.cpp", 1, "a"); });
    std::thread b([] { AssertionFailed("b.cpp", 1, "b"); });
    a.join();
    b.join();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.MaxOpenAtOnce(), 1);
}

TEST(AssertionDeathTest, AbortBreaksIntoTheDebugger) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // bare fork, which suits code that uses threads.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            BoxRecorder boxes(platform::kAnswerAbort);
            AssertionFailed("abort.cpp", 1, "fatal");
        },
        "Assertion failed: 'fatal'");
}

}  // namespace
