/*
 * Tests the queue of error texts and the window that shows them in message boxes. A posted text is
 * echoed to standard output and waits in the queue until it is popped, removed or shown. Showing
 * normally needs a main window and a dispatch of the platform's pending messages, so the tests
 * post, dispatch, and then compare what the recorder saw. The queue outlives a single test, so the
 * fixture empties it around each one.
 */
#include "BoxRecorder.h"

#include "appshell/ErrorDisplay.h"
#include "errors/ErrorMessages.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

class ErrorMessagesTest : public testing::Test {
protected:
    void SetUp() override { Drain(); }
    void TearDown() override { Drain(); }
    // Texts go first, then messages: a notification left over from another test then finds nothing
    // to show when it is dispatched.
    static void Drain() {
        UTF8String ignored;
        while (ErrorMessages::Pop(ignored)) {}
        platform::DispatchPendingMessages();
    }
};

// Has a description, but an empty one, to reach the fallback text.
class EmptyWhat : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};

TEST_F(ErrorMessagesTest, FromException) {
    // The expected text is fixed, since what() of std::bad_alloc differs between standard
    // libraries.
    EXPECT_EQ(ErrorMessages::FromException(std::bad_alloc()).s, "Out of memory");
    EXPECT_EQ(ErrorMessages::FromException(std::runtime_error("disk full")).s, "disk full");
    EXPECT_EQ(ErrorMessages::FromException(EmptyWhat()).s, "Unknown exception");
}

TEST_F(ErrorMessagesTest, QueueKeepsOrderAndHeaders) {
    // Filled beforehand to show that a failed Pop leaves both text and header alone.
    UTF8String out("untouched", 4);
    EXPECT_FALSE(ErrorMessages::Pop(out));
    EXPECT_EQ(out, UTF8String("untouched", 4));
    EXPECT_TRUE(ErrorMessages::IsEmpty());

    testing::internal::CaptureStdout();
    ErrorMessages::Post(UTF8String("first", 9));
    ErrorMessages::PostQuiet("second");
    ErrorMessages::ReportException(std::bad_alloc());
    ErrorMessages::ReportUnknownException();
    // The echo appears at posting time, before anything is popped, and leaves out the header: the
    // 9 of the first text is not printed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR!  first\nERROR!  second\nERROR!  Out of memory\n"
              "ERROR!  Unknown exception (not a std::exception)\n");

    EXPECT_FALSE(ErrorMessages::IsEmpty());
    ASSERT_TRUE(ErrorMessages::Pop(out));
    EXPECT_EQ(out, UTF8String("first", 9));
    ASSERT_TRUE(ErrorMessages::Pop(out));
    EXPECT_EQ(out.s, "second");
}

TEST_F(ErrorMessagesTest, RemoveMatchingIgnoresTheHeader) {
    testing::internal::CaptureStdout();
    ErrorMessages::PostQuiet(UTF8String("a", 1));
    ErrorMessages::PostQuiet("b");
    // Same text as the first but another header; both must go, leaving only "b".
    ErrorMessages::PostQuiet(UTF8String("a", 2));
    // Called only to end the capture; the echoed text is not of interest here.
    testing::internal::GetCapturedStdout();
    ErrorMessages::RemoveMatching("a");
    UTF8String out;
    ASSERT_TRUE(ErrorMessages::Pop(out));
    EXPECT_EQ(out.s, "b");
    EXPECT_FALSE(ErrorMessages::Pop(out));
}

TEST_F(ErrorMessagesTest, WithoutAMainWindowTextsWaitForTheFirstNotification) {
    BoxRecorder boxes;
    testing::internal::CaptureStdout();
    ErrorMessages::Post("early");  // no main window yet: the notification is lost
    ErrorDisplay::HeadlessMainWindow window;
    platform::DispatchPendingMessages();
    // Creating the window and dispatching does not show the waiting text; it takes a new
    // notification.
    EXPECT_TRUE(boxes.Texts().empty());
    ErrorMessages::NotifyMainWindow();
    platform::DispatchPendingMessages();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"early"});
}

TEST_F(ErrorMessagesTest, TheWindowShowsEachTextOnceInOrder) {
    BoxRecorder boxes;
    ErrorDisplay::HeadlessMainWindow window;
    testing::internal::CaptureStdout();
    ErrorMessages::Post("first");
    ErrorMessages::Post("second");
    // Repeats a text that is still waiting, so three posts give two boxes.
    ErrorMessages::Post("first");
    platform::DispatchPendingMessages();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"first", "second"}));
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.style, unsigned(platform::kMessageBoxIconError));
    }
    EXPECT_TRUE(ErrorMessages::IsEmpty());
}

TEST_F(ErrorMessagesTest, ANotificationDuringABoxOpensNoSecondBox) {
    BoxRecorder boxes;
    ErrorDisplay::HeadlessMainWindow window;
    bool postedMore = false;
    // The box's own message loop dispatches the notification of a text posted meanwhile.
    boxes.WhileOpen([&] {
        // The callback runs for the box of "during" as well; without the flag each box would post
        // another text and the sequence would not end.
        if (postedMore) return;
        postedMore = true;
        ErrorMessages::Post("during");
        // Delivers the new notification while the box of "before" is still open. It must open
        // nothing itself; "during" follows once that box has closed.
        platform::DispatchPendingMessages();
    });
    testing::internal::CaptureStdout();
    ErrorMessages::Post("before");
    platform::DispatchPendingMessages();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"before", "during"}));
    EXPECT_EQ(boxes.MaxOpenAtOnce(), 1);
}

TEST_F(ErrorMessagesTest, ABoxThatThrowsDoesNotStopLaterDisplays) {
    ErrorDisplay::HeadlessMainWindow window;
    testing::internal::CaptureStdout();
    ErrorMessages::PostQuiet("first");
    {
        const auto previous = platform::SetMessageBoxHandler(
            [](platform::WindowHandle, const std::u16string&, const std::u16string&, unsigned) -> int {
                throw std::runtime_error("no box today");
            });
        // Called directly, so that the exception reaches the test without passing through message
        // dispatch. EXPECT_THROW catches it, and the previous handler is then restored.
        EXPECT_THROW(ErrorDisplay::ShowPendingErrors(window.Handle()), std::runtime_error);
        platform::SetMessageBoxHandler(previous);
    }
    BoxRecorder boxes;
    ErrorMessages::Post("second");
    platform::DispatchPendingMessages();
    testing::internal::GetCapturedStdout();
    // "first" is absent because it had left the queue before its box threw. That "second" appears
    // shows that the failed display does not block later ones.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"second"});
}

TEST(ErrorMessagesDeathTest, FatalErrorShowsItsBoxThenEndsTheProcessWithAFailureCode) {
    // This style runs the test program afresh for the child process instead of continuing from a
    // bare fork.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The last argument is a regular expression matched against the child's standard error, hence
    // the escaped brackets.
    EXPECT_EXIT(ErrorMessages::FatalError("the end"), testing::ExitedWithCode(ErrorMessages::kFatalExitCode),
                "\\[Fatal Error - Lumora will quit\\] the end");
}

}  // namespace
