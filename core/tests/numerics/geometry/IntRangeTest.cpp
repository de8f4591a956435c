/*
 * Exercises numbers that are checked against a lower and an upper bound whenever they are built,
 * assigned, added, subtracted or scaled. A value below the range throws code 0 and one above it
 * code 1, while NaN passes as the unset value.
 */
#include "numerics/geometry/IntRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace IntRangeTestFile {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using Alignment = IntRange<double, -1, 0, 1, 0>;

// Returns -1 when nothing is thrown, which matches no expected code; an exception of another type
// escapes and fails the test.
int CodeOf(auto&& action) {
    try {
        action();
    } catch (const IntRangeError& error) {
        return error.GetCode();
    }
    return -1;
}

TEST(IntRange, ConstructionChecksTheBounds) {
    EXPECT_EQ(double(UnitInterval(0)), 0);
    EXPECT_EQ(double(UnitInterval(1)), 1);
    EXPECT_EQ(CodeOf([] { UnitInterval(-1e-300); }), 0);
    // This is the next double above 1, so the bound has no tolerance.
    EXPECT_EQ(CodeOf([] { UnitInterval(1.0000000000000002); }), 1);
    EXPECT_TRUE(std::isnan(double(UnitInterval(kNaN))));
    EXPECT_TRUE(std::isnan(double(UnitInterval())));
    EXPECT_EQ(double(Alignment(-1)), -1);
    EXPECT_EQ(CodeOf([] { Alignment(-1.5); }), 0);
    EXPECT_EQ(CodeOf([] { Alignment(1.5); }), 1);
}

TEST(IntRange, AssignmentSumDifferenceAndScaleCheck) {
    UnitInterval t(0.5);
    t = 0.75;
    EXPECT_EQ(double(t), 0.75);
    EXPECT_EQ(CodeOf([&] { t = 2; }), 1);
    EXPECT_EQ(double(t), 0.75);  // a refused value is not stored
    // Results exactly on a bound are accepted; 0.75 + 1 and 0.75 - 0.8 are not.
    EXPECT_EQ(double(t + 0.25), 1);
    EXPECT_EQ(double(t - 0.75), 0);
    EXPECT_EQ(CodeOf([&] { (void)(t + 1); }), 1);
    EXPECT_EQ(CodeOf([&] { (void)(t - 0.8); }), 0);
    EXPECT_EQ(CodeOf([&] { (void)(UnitInterval(0.25) - UnitInterval(0.5)); }), 0);

    double out = 7;
    EXPECT_EQ(UnitInterval::Scale(UnitInterval(0.5), 0.5, out), 0.25);
    EXPECT_EQ(out, 0.25);
    // The 7 shows whether out was written: 0.5 * 3 = 1.5 is refused before the store.
    out = 7;
    EXPECT_EQ(CodeOf([&] { UnitInterval::Scale(UnitInterval(0.5), 3, out); }), 1);
    EXPECT_EQ(out, 7);
    EXPECT_EQ(CodeOf([&] { UnitInterval::Scale(UnitInterval(0.5), -1, out); }), 0);
    UnitInterval::Scale(UnitInterval(0.5), kNaN, out);
    EXPECT_TRUE(std::isnan(out));
    UnitInterval s(0.5);
    // The member form stores the product in the object itself.
    EXPECT_EQ(s.Scale(0.5), 0.25);
    EXPECT_EQ(double(s), 0.25);
    EXPECT_EQ(CodeOf([] { UnitInterval::Check(-0.5); }), 0);
}

TEST(IntRange, ErrorTexts) {
    EXPECT_STREQ(IntRangeError(0).what(), "RangeError: rangeUnderflow");
    EXPECT_STREQ(IntRangeError(1).what(), "RangeError: rangeOverflow");
    EXPECT_STREQ(IntRangeError(2).what(), "RangeError: rangeMismatch");
    // Codes without a text of their own share this one.
    EXPECT_STREQ(IntRangeError(9).what(), "RangeError: unknown error");
}

}  // namespace

}  // namespace IntRangeTestFile
