// The tilted perspective's registered self-test: it passes and prints the point it sent forward
// (41 N, 74 W seen over 39 N, 77 W) back, in the stream's default six digits.

#include "RegisteredSelfTests.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TiltedPerspective, RegisteredTiltTestPassesAndPrintsItsPointBack) {
    testing::internal::CaptureStdout();
    ExpectRegisteredSelfTestsPass({"TiltTest"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(0.715585, -1.29154, 0)\n");
}

}  // namespace
