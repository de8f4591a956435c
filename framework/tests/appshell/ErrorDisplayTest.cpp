/*
 * Follows error texts from the ErrorMessages queue to the message boxes of a headless main window.
 * A post queues a text and notifies the window, dispatching the pending messages lets the window
 * show what is queued, and BoxRecorder keeps the boxes for the test to read back. A text outlives
 * a lost notification, so it appears once a later notification is dispatched.
 */
#include "BoxRecorder.h"
#include "DrainedErrorQueue.h"

#include "appshell/ErrorDisplay.h"
#include "runtime/errors/ErrorMessages.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using ErrorDisplayTest = DrainedErrorQueue;

TEST_F(ErrorDisplayTest, WithoutAMainWindowTextsWaitForTheFirstNotification) {
    BoxRecorder boxes;
    testing::internal::CaptureStderr();
    ErrorMessages::Post("early");  // no main window yet: the notification is lost
    ErrorDisplay::HeadlessMainWindow window;
    platform::DispatchPendingMessages();
    EXPECT_TRUE(boxes.Texts().empty());
    // Creating the window did not show the queued text; this fresh notification does.
    ErrorMessages::NotifyMainWindow();
    platform::DispatchPendingMessages();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"early"});
}

TEST_F(ErrorDisplayTest, TheWindowShowsEachTextOnceInOrder) {
    BoxRecorder boxes;
    ErrorDisplay::HeadlessMainWindow window;
    testing::internal::CaptureStderr();
    ErrorMessages::Post("first");
    ErrorMessages::Post("second");
    // Repeats a text that is still queued, so three posts give two boxes.
    ErrorMessages::Post("first");
    platform::DispatchPendingMessages();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"first", "second"}));
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.style, unsigned(platform::kMessageBoxIconError));
    }
    EXPECT_TRUE(ErrorMessages::IsEmpty());
}

TEST_F(ErrorDisplayTest, ANotificationDuringABoxOpensNoSecondBox) {
    BoxRecorder boxes;
    ErrorDisplay::HeadlessMainWindow window;
    bool postedMore = false;
    // The box's own message loop dispatches the notification of a text posted meanwhile.
    boxes.WhileOpen([&] {
        // The callback also runs for the box that shows "during"; without the flag, each box would
        // post and dispatch again.
        if (postedMore) return;
        postedMore = true;
        ErrorMessages::Post("during");
        platform::DispatchPendingMessages();
    });
    testing::internal::CaptureStderr();
    ErrorMessages::Post("before");
    platform::DispatchPendingMessages();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"before", "during"}));
    EXPECT_EQ(boxes.MaxOpenAtOnce(), 1);
}

TEST_F(ErrorDisplayTest, ABoxThatThrowsDoesNotStopLaterDisplays) {
    ErrorDisplay::HeadlessMainWindow window;
    testing::internal::CaptureStderr();
    ErrorMessages::PostQuiet("first");
    {
        const auto previous = platform::SetMessageBoxHandler(
            [](platform::WindowHandle, const std::u16string&, const std::u16string&, unsigned) -> int {
                throw std::runtime_error("no box today");
            });
        EXPECT_THROW(ErrorDisplay::ShowPendingErrors(window.Handle()), std::runtime_error);
        platform::SetMessageBoxHandler(previous);
    }
    // The recorder comes after the throwing handler is replaced. "first" had already left the
    // queue when its box threw, so only "second" is shown here.
    BoxRecorder boxes;
    ErrorMessages::Post("second");
    platform::DispatchPendingMessages();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"second"});
}

}  // namespace
