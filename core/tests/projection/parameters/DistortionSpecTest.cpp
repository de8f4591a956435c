/*
 * Checks that a distortion setting keeps its values through its binary form, that equality covers
 * its fields, and that bad records are refused. Body builds the expected bytes by hand, so writing
 * and reading are both held against a layout that does not come from the class itself. The typed
 * flag picks one of two stream forms, and a record has to be read with the flag it was built with.
 */
#include "projection/parameters/DistortionSpec.h"

#include "ParameterTestSupport.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace ParameterTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The four doubles and the 17 repeat the values of NewMapDefault, so Body(typed, 2, 2, 0) is the
// exact record of the default.
Bytes Body(bool typed, std::uint16_t measure, std::uint16_t mapping, std::uint16_t colour) {
    Fixture f(typed);
    f.ClassID("DistortionSpec").Version(0x3000002).U16(measure).U16(mapping);
    f.Double(0).Double(lum::kPi).Double(1).Double(kInfinity).U16(17).U16(colour);
    return f.bytes();
}

TEST(DistortionSpec, NewMapsStartMixedAndFinitized) {
    const auto spec = DistortionSpec::NewMapDefault();
    EXPECT_EQ(spec->GetMeasure(), DistortionSpec::kMixed);
    EXPECT_EQ(spec->GetMapping(), DistortionSpec::kFinitized);
    EXPECT_EQ(spec->GetGradations(), 17);
    EXPECT_EQ(spec->GetColourScheme(), 0);
    EXPECT_EQ(spec->GetMinimumAngular(), 0);
    EXPECT_EQ(spec->GetMaximumAngular(), lum::kPi);
    EXPECT_EQ(spec->GetMinimumArea(), 1);
    EXPECT_EQ(spec->GetMaximumArea(), kInfinity);
}

TEST(DistortionSpec, BodyMatchesTheLayoutFieldByField) {
    const auto spec = DistortionSpec::NewMapDefault();
    for (const bool typed : {true, false}) {
        EXPECT_EQ(WrittenWithID(*spec, typed), Body(typed, 2, 2, 0)) << typed;
        const auto back = ReadBack<DistortionSpec>(Body(typed, 2, 2, 0), typed);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->Equals(*spec));
    }
}

TEST(DistortionSpec, ArealOnALinearScaleReadsAsTheScalarMeasure) {
    struct Case {
        std::uint16_t measure, mapping, colour;
        std::int32_t measureRead;
    };
    // Measure 1 turns into 3 only with mapping 0; with mapping 1 or 2 it stays 1. The last row
    // must give 65535 and not -1, so the 16 bits are widened without a sign.
    const Case cases[] = {
        {1, 0, 0, 3}, {1, 1, 0, 1}, {1, 2, 0, 1}, {0, 0, 0, 0}, {3, 0, 0, 3}, {2, 1, 2, 2}, {65535, 0, 0, 65535},
    };
    for (const Case& c : cases) {
        const auto back = ReadBack<DistortionSpec>(Body(true, c.measure, c.mapping, c.colour), true);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetMeasure(), c.measureRead) << c.measure << " " << c.mapping;
        EXPECT_EQ(back->GetMapping(), c.mapping);
        EXPECT_EQ(back->GetColourScheme(), c.colour);
    }
}

TEST(DistortionSpec, EqualityComparesEveryField) {
    const DistortionSpec base(1, 1, 10, 0, 0, 1, 0.5, 2);
    EXPECT_TRUE(base.Equals(DistortionSpec(1, 1, 10, 0, 0, 1, 0.5, 2)));
    // Each entry changes one constructor argument of base, in order, so a field left out of Equals
    // makes one entry fail.
    const DistortionSpec others[] = {
        {2, 1, 10, 0, 0, 1, 0.5, 2}, {1, 2, 10, 0, 0, 1, 0.5, 2}, {1, 1, 11, 0, 0, 1, 0.5, 2}, {1, 1, 10, 1, 0, 1, 0.5, 2},
        {1, 1, 10, 0, 0.1, 1, 0.5, 2}, {1, 1, 10, 0, 0, 1.1, 0.5, 2}, {1, 1, 10, 0, 0, 1, 0.6, 2}, {1, 1, 10, 0, 0, 1, 0.5, 3},
    };
    for (const DistortionSpec& other : others) EXPECT_FALSE(base.Equals(other));
    const DistortionSpec withNaN(1, 1, 10, 0, 0, kNaN, 0.5, 2);
    EXPECT_FALSE(withNaN.Equals(DistortionSpec(1, 1, 10, 0, 0, kNaN, 0.5, 2)));
    // NaN differs from itself, so a shortcut for the same object in Equals would break this.
    EXPECT_FALSE(withNaN.Equals(withNaN));

    const auto clone = base.Clone();
    EXPECT_NE(clone.get(), &base);
    EXPECT_TRUE(clone->Equals(base));
}

TEST(DistortionSpec, RefusalsAndShortRecords) {
    for (const bool typed : {true, false}) {
        Bytes old = Body(typed, 2, 2, 0);
        Bytes shortRecord = old;
        // Cuts the closing colour field in half.
        shortRecord.pop_back();
        // The version sits right after the class ID, or two bytes later in the typed form.
        EXPECT_EQ(ConstructError(Patched(old, Fixture(typed).ClassID("DistortionSpec").bytes().size() + (typed ? 2 : 0), 0x3000001), typed),
                  kVersionError);
        EXPECT_EQ(ConstructError(shortRecord, typed), kReadPastEnd);
    }
}

}  // namespace
