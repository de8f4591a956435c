/*
 * Registers small functions as self-tests, runs them and compares what they recorded and what
 * their failures posted. The Register objects at namespace scope are constructed before the tests
 * run, so RunAll finds them already listed. Successful functions leave their names in gCalls,
 * while failing ones throw and their texts arrive in the ErrorMessages queue, which is drained for
 * comparison.
 */
#include "BoxRecorder.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/selftest/UnitTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Shared by the three recording functions, so a test clears it before a run to see only that run's
// calls.
std::vector<std::string> gCalls;

void Lower() { gCalls.push_back("zz runner b"); }
void Upper() { gCalls.push_back("zz runner B"); }
void Middle() { gCalls.push_back("zz runner a"); }
void ThrowsStd() { throw std::runtime_error("bad"); }
void ThrowsInt() { throw 42; }
void FailsCheck() {
    const int x = 2;
    // With x at 2 the check fails, and the source text "x == 1" becomes part of the message.
    UNIT_TEST_CHECK(x == 1);
}

// Registered in the order b, a, B; they must run as B, a, b.
UnitTests::Register gLower("zz runner b", Lower);
UnitTests::Register gMiddle("zz runner a", Middle);
UnitTests::Register gUpper("zz runner B", Upper);
UnitTests::Register gThrowsStd("zz TestX", ThrowsStd);
// An int carries no what(), so the runner has to post a fixed text for it.
UnitTests::Register gThrowsInt("zz TestY", ThrowsInt);
UnitTests::Register gFailsCheck("zz TestZ", FailsCheck);

// Empties the queue as it copies it, so a second call returns only what was posted in between.
std::vector<std::string> DrainErrors() {
    std::vector<std::string> texts;
    UTF8String text;
    while (ErrorMessages::Pop(text)) texts.push_back(text.s);
    return texts;
}

// The prefix must stand at position 0; this drops failures of self-tests registered elsewhere in
// the program.
bool IsOurs(const std::string& text) { return text.find("Test zz ") == 0; }

TEST(UnitTests, RunAllSortsByStrcmpAndPostsEachFailure) {
    BoxRecorder boxes(platform::kAnswerRetry);
    DrainErrors();
    gCalls.clear();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    UnitTests::RunAll();
    testing::internal::GetCapturedStdout();
    const std::string assertion = testing::internal::GetCapturedStderr();

    // strcmp goes by byte value: 'B' is 66, 'a' is 97 and 'b' is 98.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"zz runner B", "zz runner a", "zz runner b"}));
    std::vector<std::string> posted = DrainErrors();
    std::erase_if(posted, [](const std::string& t) { return !IsOurs(t); });
    EXPECT_EQ(posted, (std::vector<std::string>{"Test zz TestX failed: bad",
                                                "Test zz TestY failed: Threw non-std::exception",
                                                "Test zz TestZ failed: unexpected: x == 1"}));
    // Searched for rather than compared whole, because the file path and line that follow depend
    // on the build.
    EXPECT_NE(assertion.find("Assertion failed: 'x == 1' File: "), std::string::npos);

    const auto& list = UnitTests::List();
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                               [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; }));
}

TEST(UnitTests, CheckThrowsTheExpressionText) {
    BoxRecorder boxes(platform::kAnswerRetry);
    testing::internal::CaptureStderr();
    try {
        UnitTests::Check(false, "success", "file.cpp", 3);
        FAIL() << "no exception";
    } catch (const Formatting::Exception& e) {
        EXPECT_STREQ(e.what(), "unexpected: success");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Assertion failed: 'success' File: file.cpp Line: 3");
    EXPECT_NO_THROW(UnitTests::Check(true, "fine", "file.cpp", 4));
}

TEST(UnitTests, FailurePostsTheExceptionsOwnText) {
    struct Case {
        const char* name;
        UnitTests::TestFunction function;
        const char* posted;
    };
    // The texts come straight from what(): bad_alloc stays "std::bad_alloc" here, where
    // ErrorMessages::FromException would say "Out of memory".
    const Case cases[] = {
        {"TestEmpty", [] { throw std::runtime_error(""); }, "Test TestEmpty failed: "},
        {"TestMemory", [] { throw std::bad_alloc(); }, "Test TestMemory failed: std::bad_alloc"},
        {"TestCaret", [] { throw std::runtime_error("^1 stays"); }, "Test TestCaret failed: ^1 stays"},
    };
    for (const Case& c : cases) {
        DrainErrors();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(UnitTests::RunOne({c.name, c.function})) << c.name;
        testing::internal::GetCapturedStdout();
        // Comparing the whole vector also proves that a failure posts exactly one text.
        EXPECT_EQ(DrainErrors(), std::vector<std::string>{c.posted}) << c.name;
    }
}

}  // namespace
