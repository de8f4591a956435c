/*
 * Drives the ErrorMessages queue through its text conversion, posting, popping and matching
 * removal, and checks that a fatal error ends the process. Posted texts are checked twice: in what
 * is captured from standard error, and in what Pop later returns in posting order. The queue is
 * shared by the whole process, so what one test leaves behind would be seen by the next.
 */
#include "BoxRecorder.h"
#include "DrainedErrorQueue.h"

#include "runtime/errors/ErrorMessages.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

using ErrorMessagesTest = DrainedErrorQueue;

// An exception with no text of its own, for which FromException must supply the fallback.
class EmptyWhat : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};

TEST_F(ErrorMessagesTest, FromException) {
    EXPECT_EQ(ErrorMessages::FromException(std::bad_alloc()).s, "Out of memory");
    EXPECT_EQ(ErrorMessages::FromException(std::runtime_error("disk full")).s, "disk full");
    EXPECT_EQ(ErrorMessages::FromException(EmptyWhat()).s, "Unknown exception");
}

TEST_F(ErrorMessagesTest, QueueKeepsOrderAndHeaders) {
    // A Pop that finds nothing must leave both the text and the number 4 as they were.
    UTF8String out("untouched", 4);
    EXPECT_FALSE(ErrorMessages::Pop(out));
    EXPECT_EQ(out, UTF8String("untouched", 4));
    EXPECT_TRUE(ErrorMessages::IsEmpty());

    // Each text is noted on standard error (standard output is the linking program's).
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ErrorMessages::Post(UTF8String("first", 9));
    ErrorMessages::PostQuiet("second");
    ErrorMessages::ReportException(std::bad_alloc());
    ErrorMessages::ReportUnknownException();
    // PostQuiet is noted here like the others, and the numbers given with a text do not appear.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR!  first\nERROR!  second\nERROR!  Out of memory\n"
              "ERROR!  Unknown exception (not a std::exception)\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_FALSE(ErrorMessages::IsEmpty());
    ASSERT_TRUE(ErrorMessages::Pop(out));
    EXPECT_EQ(out, UTF8String("first", 9));
    ASSERT_TRUE(ErrorMessages::Pop(out));
    EXPECT_EQ(out.s, "second");
}

TEST_F(ErrorMessagesTest, RemoveMatchingIgnoresTheHeader) {
    testing::internal::CaptureStderr();
    ErrorMessages::PostQuiet(UTF8String("a", 1));
    ErrorMessages::PostQuiet("b");
    ErrorMessages::PostQuiet(UTF8String("a", 2));
    testing::internal::GetCapturedStderr();
    // Both "a" entries go, though posted with 1 and 2.
    ErrorMessages::RemoveMatching("a");
    UTF8String out;
    ASSERT_TRUE(ErrorMessages::Pop(out));
    EXPECT_EQ(out.s, "b");
    EXPECT_FALSE(ErrorMessages::Pop(out));
}

TEST(ErrorMessagesDeathTest, FatalErrorShowsItsBoxThenEndsTheProcessWithAFailureCode) {
    // This style runs the test program afresh for the child process instead of only forking it.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(ErrorMessages::FatalError("the end"), testing::ExitedWithCode(ErrorMessages::kFatalExitCode),
                "\\[Fatal Error - Lumora will quit\\] the end");
}

}  // namespace
