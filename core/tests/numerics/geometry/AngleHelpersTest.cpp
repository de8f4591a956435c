/*
 * Checks angle wrapping, rounding, unit conversion and the two point equalities against tables of
 * inputs and expected results. Results are compared with exact equality, so a change in the last
 * bit of an answer fails. NaN never equals itself and -0 equals +0, so those outcomes go through
 * isnan and signbit instead. The point tests at the end rest on the same wrapping rules as the
 * angle tests at the start.
 */
#include "numerics/geometry/SphericalPoint.h"
#include "runtime/angles/Angle.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kPi;

// Both ends of the range are kept as given: pi stays pi and -pi stays -pi. A half turn reached by
// taking turns off comes out as -pi whatever its sign, so 3 pi and -3 pi both give -pi.
TEST(NormalizeRadians, Table) {
    struct Row { double in, out; };
    const Row rows[] = {{kPi, kPi}, {-kPi, -kPi}, {3 * kPi, -kPi}, {-3 * kPi, -kPi}, {7, 7 - 2 * kPi}, {0.5, 0.5}, {-7, -7 + 2 * kPi}};
    for (const Row& r : rows) {
        // NormalizeRadians writes the wrapped angle back through its argument and also returns it,
        // so each row needs a copy that can change, and both results are checked.
        // NormalizedRadians leaves its argument alone and can take the const row directly.
        double a = r.in;
        EXPECT_EQ(Angle::NormalizeRadians(a), r.out) << r.in;
        EXPECT_EQ(a, r.out) << r.in;
        EXPECT_EQ(Angle::NormalizedRadians(r.in), r.out) << r.in;
    }
    double nan = kNaN;
    EXPECT_TRUE(std::isnan(Angle::NormalizeRadians(nan)));
    // An infinity has no remainder to fall back on, so it comes back unchanged and does not turn
    // into NaN.
    double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Angle::NormalizeRadians(inf), inf);
}

TEST(NormalizeDegrees, Table) {
    struct Row { double in, out; };
    // The same rule in degrees: 900 is two and a half turns and 900 - 3 * 360 gives -180, not 180,
    // while -181 gains one turn and becomes 179.
    const Row rows[] = {{180, 180}, {-180, -180}, {540, -180}, {900, -180}, {-181, 179}, {360, 0}, {181, -179}, {-540, -180}};
    for (const Row& r : rows) {
        double a = r.in;
        EXPECT_EQ(Angle::NormalizeDegrees(a), r.out) << r.in;
        EXPECT_EQ(a, r.out) << r.in;
    }
}

// Every finite angle lands in range, however many turns it holds: the turns come off exactly
// (the answers are the exact remainders, beyond 2^53 turns too), and NaN and infinities are left.
TEST(NormalizeAngles, HugeAnglesLoseTheirTurnsExactly) {
    struct Row { double in, degrees, radians; };
    const Row rows[] = {
        {1e308, -64, -0.5623268197904849},
        {-1e308, 64, 0.5623268197904849},
        {1.7976931348623157e308, 128, 0.5806531521201137},
        {-1.7976931348623157e308, -128, -0.5806531521201137},
        {4.7585086100917034e92, -96, -0.3837316436506413},
        {-4.7585086100917034e92, 96, 0.3837316436506413},
        {1e22, -80, 1.0634318162761502},
        {1e16, -80, 2.637242432414304},
        {1152921504606846976.0, 136, -1.2007557997541483},  // 2^60
        {6333186975989940.0, -180, -2.1852222794815646},    // 180 (2^45 + 1): half a turn on
        {720, 0, -2.5663103256524167},
        {-720, 0, 2.5663103256524167},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Angle::NormalizedDegrees(r.in), r.degrees) << r.in;
        EXPECT_EQ(Angle::NormalizedRadians(r.in), r.radians) << r.in;
    }
    // The table cannot see this, because -0 == 0 passes EXPECT_EQ; only the sign bit tells the two
    // zeros apart.
    EXPECT_FALSE(std::signbit(Angle::NormalizedDegrees(-720)));  // a whole number of turns is +0
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Angle::NormalizedDegrees(-inf), -inf);
    EXPECT_TRUE(std::isnan(Angle::NormalizedDegrees(kNaN)));
    // The points' normalising wraps the same way.
    Spherical p(0.5, 1e308, 0);
    // Normalize changes the point in place; the expected longitudes here and below are those of
    // the 1e308 and -1e308 rows, in radians and in degrees.
    p.Normalize();
    EXPECT_EQ(p.longitude, -0.5623268197904849);
    SphericalDegrees q(10, -1e308, 0);
    q.Normalize();
    EXPECT_EQ(q.longitude, 64);
}

TEST(RoundHalfEven, Table) {
    struct Row { double in; std::int64_t out; };
    // Ties go to the even neighbour: 1.5 and 2.5 both give 2. The values just under a tie guard
    // against rounding by adding a half and flooring: 0.49999999999999994 + 0.5 is already 1.0 in
    // doubles, which would give 1 instead of 0. In the same way 4503599627370497 is 2^52 + 1,
    // where adding a half would round up to the next even integer.
    const Row rows[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-1.5, -2}, {-2.5, -2}, {-3.5, -4}, {-0.5, 0},
        {2.4999999999999996, 2}, {0.49999999999999994, 0}, {2.6, 3}, {-2.6, -3},
        {2159999999.64, 2160000000}, {4503599627370497.0, 4503599627370497}, {-9.2e18, -9200000000000000000},
    };
    for (const Row& r : rows) EXPECT_EQ(Math::RoundHalfEven(r.in), r.out) << r.in;
    // NaN gives -2^31 even though the result has 64 bits, while infinity and values past the
    // 64-bit range, such as 1e19, give the smallest 64-bit integer.
    EXPECT_EQ(Math::RoundHalfEven(kNaN), -2147483648);
    EXPECT_EQ(Math::RoundHalfEven(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Math::RoundHalfEven(1e19), std::numeric_limits<std::int64_t>::min());
}

TEST(RoundHalfEvenToDouble, Table) {
    EXPECT_TRUE(std::isnan(Math::RoundHalfEvenToDouble(kNaN)));
    // -0.4 must round to +0, and a plain comparison with 0 would accept -0 as well.
    EXPECT_FALSE(std::signbit(Math::RoundHalfEvenToDouble(-0.4)));
    EXPECT_EQ(Math::RoundHalfEvenToDouble(2.5), 2.0);
    EXPECT_EQ(Math::RoundHalfEvenToDouble(-3.5), -4.0);
    // Doubles beyond 2^53 are whole already, so they must pass through unchanged.
    EXPECT_EQ(Math::RoundHalfEvenToDouble(1e17), 1e17);
}

TEST(TruncationAndFloor, Table) {
    EXPECT_EQ(Math::Truncate(-2.7), -2);
    EXPECT_EQ(Math::Truncate(kNaN), -2147483648);
    EXPECT_EQ(Math::TruncateToDouble(-2.7), -2.0);
    EXPECT_TRUE(std::isnan(Math::TruncateToDouble(kNaN)));
    // Floor goes towards minus infinity where truncation goes towards zero: -2.5 gives -3 here,
    // while -2.7 truncated gives -2.
    EXPECT_EQ(Math::Floor(-2.5), -3.0);
    EXPECT_EQ(Math::Floor(-2.0), -2.0);
    EXPECT_EQ(Math::Floor(2.5), 2.0);
    EXPECT_TRUE(std::isnan(Math::Floor(kNaN)));
    // The fraction keeps the sign of its input, -2.25 - (-2) = -0.25; measured from the floor it
    // would be 0.75.
    EXPECT_EQ(Math::Fraction(-2.25), -0.25);
}

TEST(Conversions, RadiansAndDegrees) {
    EXPECT_EQ(Angle::RadiansToDegrees(1), lum::kDegreesPerRadian);
    EXPECT_EQ(Angle::DegreesToRadians(1), lum::kRadiansPerDegree);
    EXPECT_EQ(Angle::Add(170, 20), 190);  // never wrapped
}

// A NaN in a compared member makes two points unequal, even a point and its own copy. At a pole
// the longitude is ignored only if it is a number.
TEST(SphericalPointEquals, Table) {
    struct Row { SphericalDegrees p, q; bool equal; };
    const Row rows[] = {
        {{10, 180, 0}, {10, -180, 0}, true},   // the two sides of the antimeridian
        {{10, 190, 0}, {10, -170, 0}, true},   // longitudes compared after wrapping
        {{10, 540, 0}, {10, 180, 0}, true},    // 540 wraps to -180
        {{90, 45, 0}, {90, -100, 0}, true},    // any longitude at a pole
        {{-90, 0, 0}, {-90, 179, 0}, true},
        {{90, kNaN, 0}, {90, 0, 0}, false},
        {{10, 20, 0}, {10, 20, 0.5}, false},   // heights differ
        {{10, 20, kNaN}, {10, 20, kNaN}, false},
        {{kNaN, 20, 0}, {kNaN, 20, 0}, false},
        {{10, 20, 0}, {10, 21, 0}, false},
        {{10, 20, 0}, {11, 20, 0}, false},
        {{89, 45, 0}, {89, -100, 0}, false},
    };
    for (const Row& r : rows) {
        // Equality has to be symmetric, so each row is tried both ways round.
        EXPECT_EQ(SphericalPoint::Equals(r.p, r.q), r.equal) << r.p.latitude << "," << r.p.longitude << " / " << r.q.latitude << "," << r.q.longitude;
        EXPECT_EQ(SphericalPoint::Equals(r.q, r.p), r.equal);
    }
}

TEST(SphericalPointSamePoint, Table) {
    using lum::kHalfPi;
    struct Row { Spherical p, q; bool same; };
    // Whether a longitude one turn on still matches depends on rounding. 0.5 + 2 pi is exact in
    // doubles and wraps back to 0.5, but 0.2 has finer bits than a double near 6.48 can hold, so
    // the sum loses them and wraps to a slightly different number. The poles are latitudes equal
    // to kHalfPi or -kHalfPi; 1.5 is close but is not one.
    const Row rows[] = {
        {{0.3, 0.2, 0}, {0.3, 0.2, 0}, true},
        {{0.3, 0.5, 0}, {0.3, 0.5 + 2 * kPi, 0}, true},     // a longitude a turn on
        {{0.3, 0.2 + 2 * kPi, 0}, {0.3, 0.2, 0}, false},    // ... but wrapping may round
        {{0.3, kPi, 0}, {0.3, -kPi, 0}, true},              // the two sides of the antimeridian
        {{0.3, 3 * kPi, 0}, {0.3, kPi, 0}, true},           // 3 pi wraps to -pi
        {{kHalfPi, 1, 0}, {kHalfPi, -2, 0}, true},          // any longitude at a pole
        {{-kHalfPi, 0, 0}, {-kHalfPi, 3, 0}, true},
        {{kHalfPi, kNaN, 0}, {kHalfPi, 0, 0}, false},
        {{kHalfPi, kNaN, 0}, {kHalfPi, kNaN, 0}, false},
        {{1.5, 1, 0}, {1.5, -2, 0}, false},
        {{0.3, 0.2, 0}, {0.3, 0.2, 1e-9}, false},           // another height
        {{0.3, 0.2, kNaN}, {0.3, 0.2, kNaN}, false},
        {{kNaN, 0.2, 0}, {kNaN, 0.2, 0}, false},
        {{0.3, kNaN, 0}, {0.3, kNaN, 0}, false},
        {{0.3, 0.2, 0}, {0.3, 0.2000000000000001, 0}, false},  // exact: no tolerance
        {{kNaN, kNaN, 0}, {kNaN, kNaN, 0}, false},             // the analyzer's empty last point
    };
    for (const Row& r : rows) {
        EXPECT_EQ(SphericalPoint::SamePoint(r.p, r.q), r.same) << r.p << " / " << r.q;
        EXPECT_EQ(SphericalPoint::SamePoint(r.q, r.p), r.same) << r.q << " / " << r.p;
    }
    // The wrap count plays no part.
    Spherical wrapped(0.3, 0.2, 0);
    wrapped.wrap = 5;
    EXPECT_TRUE(SphericalPoint::SamePoint(wrapped, Spherical(0.3, 0.2, 0)));
}

}  // namespace
