/*
 * Checks the entries for the elementary functions in the lists of benchmarks and self-tests. The
 * benchmarks must stand in one unbroken run in a fixed order, while the self-tests only have to be
 * present, wherever they are in their list.
 */
#include "runtime/selftest/Benchmarks.h"
#include "runtime/selftest/UnitTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Benchmarks run and are written in registration order: each C library function directly
// followed by the program's own version.
TEST(Registrations, ElementaryBenchmarksInPairs) {
    const std::vector<std::string> expected = {
        "log", "lum::Ln", "log10", "lum::Log10", "exp", "lum::Exp", "sin", "lum::Sin", "cos", "lum::Cos", "tan", "lum::Tan",
        "asin", "lum::Asin", "acos", "lum::Acos", "atan", "lum::Atan", "sinh", "lum::Sinh", "cosh", "lum::Cosh", "tanh", "lum::Tanh"};
    std::vector<std::string> names;
    for (const auto& entry : Benchmarks::List()) names.emplace_back(entry.name);
    // Other benchmarks may come before or after the run, so the comparison starts at the first
    // entry named log.
    auto first = std::find(names.begin(), names.end(), "log");
    ASSERT_NE(first, names.end());
    // Must come before the slice below: with fewer than 24 names left, first + 24 would lie past
    // the end.
    ASSERT_GE(names.end() - first, 24);
    EXPECT_EQ(std::vector<std::string>(first, first + 24), expected);
}

TEST(Registrations, ElementarySelfTestsArePresent) {
    for (const char* name : {"log vs lum::Ln", "log10 vs lum::Log10", "exp vs lum::Exp", "sin vs lum::Sin", "cos vs lum::Cos",
                             "tan vs lum::Tan", "asin vs lum::Asin", "acos vs lum::Acos", "atan vs lum::Atan",
                             "sinh vs lum::Sinh", "cosh vs lum::Cosh"}) {
        const auto& list = UnitTests::List();
        EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const UnitTests::Entry& e) { return std::strcmp(e.name, name) == 0; })) << name;
    }
}

}  // namespace
