/*
 * Checks angles and points on a sphere or an ellipsoid: how they are normalised, compared,
 * converted to and from Cartesian coordinates, and written as text. Angles are in radians except
 * in the degree types, and heights are in units of the radius or semimajor axis, so a surface
 * point has height 0. NaN marks an unset value and is expected to pass through instead of turning
 * into a plausible angle. The ellipsoid conversions are measured against separate long double
 * formulas in this file, while the other tests use known values or round trips. The tests share
 * constants but no mutable state, so their order does not matter.
 */
#include "numerics/geometry/Spherical.h"

#include "numerics/geometry/IntRange.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace SphericalTestFile {
namespace {

using lum::kPi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDeg = kPi / 180;

TEST(Spherical, TwoValueConstructorFoldsOverThePoleAndWrapsLongitude) {
    struct Case { double lat, lon, wantLat, wantLon; };
    // Going 0.1 past the north pole comes down 0.1 on the other side, half a turn away: latitude
    // kPi / 2 + 0.1 becomes kPi / 2 - 0.1 and longitude 0 becomes kPi. The southern case also
    // wraps, since 3 + kPi exceeds kPi. A latitude exactly at a pole is not folded and keeps its
    // longitude, and a longitude of -kPi stays as it is.
    const Case cases[] = {
        {kPi / 2 + 0.1, 0, kPi / 2 - 0.1, kPi},
        {-kPi / 2 - 0.1, 3, -kPi / 2 + 0.1, 3 + kPi - 2 * kPi},
        {kPi / 2, 1, kPi / 2, 1},
        {-kPi / 2, -1, -kPi / 2, -1},
        {0.5, 7, 0.5, 7 - 2 * kPi},
        {0.5, -kPi, 0.5, -kPi},
    };
    for (const Case& c : cases) {
        const Spherical p(c.lat, c.lon);
        EXPECT_NEAR(p.latitude, c.wantLat, 1e-15) << c.lat << ", " << c.lon;
        EXPECT_NEAR(p.longitude, c.wantLon, 1e-15) << c.lat << ", " << c.lon;
        EXPECT_EQ(p.height, 0);
    }
}

TEST(Spherical, DefaultIsUnsetAndThreeValueConstructorStoresAsGiven) {
    const Spherical unset;
    EXPECT_TRUE(std::isnan(unset.latitude) && std::isnan(unset.longitude) && std::isnan(unset.height));
    // Both angles are out of range here. Callers of this constructor get no folding or wrapping
    // and must call Normalize or IsValid themselves.
    const Spherical raw(2, 7, 0.5);
    EXPECT_EQ(raw.latitude, 2);
    EXPECT_EQ(raw.longitude, 7);
    EXPECT_EQ(raw.height, 0.5);
}

TEST(Spherical, FromVector2KeepsLatitudeAndWrapsLongitude) {
    // The vector's x is the latitude and its y the longitude. Latitude 2 is beyond the pole yet is
    // neither folded nor clamped, so the result can be invalid.
    const Spherical p = Spherical::FromVector2(Vector2(2, 4));
    EXPECT_EQ(p.latitude, 2);
    EXPECT_NEAR(p.longitude, 4 - 2 * kPi, 1e-15);
    EXPECT_EQ(p.height, 0);
}

TEST(Spherical, NormalizeClampsRatherThanFolds) {
    // The two-value constructor would fold latitude 2 to kPi - 2 and turn the longitude by half a
    // turn. Normalize stops at the pole and only wraps the longitude, leaving the height alone.
    Spherical p(2, 4, 0.25);
    p.Normalize();
    EXPECT_EQ(p.latitude, kPi / 2);
    EXPECT_NEAR(p.longitude, 4 - 2 * kPi, 1e-15);
    EXPECT_EQ(p.height, 0.25);
    Spherical south(-2, -kPi, 0);
    south.Normalize();
    EXPECT_EQ(south.latitude, -kPi / 2);
    EXPECT_EQ(south.longitude, -kPi);
    // A clamp written with comparisons in the wrong order could turn NaN into a pole, so an unset
    // latitude has to survive.
    Spherical unset(kNaN, 1, 0);
    unset.Normalize();
    EXPECT_TRUE(std::isnan(unset.latitude));

    SphericalDegrees d(95, 190, 3);
    d.Normalize();
    EXPECT_EQ(d.latitude, 90);
    EXPECT_EQ(d.longitude, -170);
    EXPECT_EQ(d.height, 3);
    // 180 and -180 name the same meridian, but neither is rewritten as the other: this case keeps
    // 180, as the radian case above keeps -kPi.
    SphericalDegrees e(-91, 180, 0);
    e.Normalize();
    EXPECT_EQ(e.latitude, -90);
    EXPECT_EQ(e.longitude, 180);
}

TEST(Spherical, ValidityAndDegreeConversions) {
    // This literal is the next double above kPi / 2, so the limit is tested without any slack; the
    // pole itself is valid.
    EXPECT_FALSE(Spherical::IsValid(Spherical(1.5707963267948968, 0, 0)));
    EXPECT_TRUE(Spherical::IsValid(Spherical(kPi / 2, kPi, 0)));
    EXPECT_FALSE(Spherical::IsValid(Spherical(0, 0, kNaN)));
    EXPECT_FALSE(Spherical::IsValid(Spherical(kNaN, 0, 0)));
    const SphericalDegrees d = Spherical::ToDegrees(Spherical(kPi / 2, -kPi, 0.5));
    EXPECT_EQ(d.latitude, 90);
    EXPECT_EQ(d.longitude, -180);
    EXPECT_EQ(d.height, 0.5);
    const Spherical r = SphericalDegrees::ToSpherical(SphericalDegrees(90, -180, 0.5));
    // The expected value is the same product the conversion should form, because an exact
    // comparison with kPi / 2 could fail on the last bit.
    EXPECT_EQ(r.latitude, 90 * lum::kRadiansPerDegree);
    EXPECT_EQ(r.height, 0.5);
}

TEST(Longitude, IsBetweenTakesTheShorterArc) {
    struct Case { double a, x, b; bool want; };
    // From 170 to -170 the shorter arc is the 20 degrees through 180, so -175 is inside and 0, on
    // the other 340 degrees, is not. An end of 350 is the same as -10, which puts 5 between it and
    // 10. A NaN position is between nothing.
    const Case cases[] = {
        {170, -175, -170, true},   // across the antimeridian
        {-170, -175, 170, true},   // the same arc named from its other end
        {-10, 5, 10, true},
        {170, 0, -170, false},     // the long way round is not between
        {170, 175, -170, true},
        {170, 165, -170, false},
        {-10, -10, 10, true},      // ends included
        {10, 11, -10, false},
        {350, 5, 10, true},        // ends given in another turn
        {0, kNaN / kDeg, 10, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Longitude::IsBetween(c.a * kDeg, c.x * kDeg, c.b * kDeg), c.want) << c.a << " " << c.x << " " << c.b;
    }
}

TEST(AngleValues, ArithmeticAndComparisonsOnTheStoredDouble) {
    const Latitude a(0.5), b(0.25);
    EXPECT_EQ((-a).ToScalar(), -0.5);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a > b);
    // A default angle holds NaN, so it is unequal even to itself and neither less nor greater.
    // Code that sorts or searches such values cannot rely on an order.
    EXPECT_FALSE(Latitude() == Latitude());
    EXPECT_TRUE(Latitude() != Latitude());
    EXPECT_FALSE(Latitude() < a || Latitude() > a);
    EXPECT_EQ((a + b).ToScalar(), 0.75);
    EXPECT_EQ((2.0 * b).ToScalar(), 0.5);
    Longitude l(3);
    l += Longitude(1);
    // The sum 4 is beyond kPi and is stored unchanged, so range checks are left to IsValid.
    EXPECT_EQ(l.ToScalar(), 4);  // never wraps
    EXPECT_FALSE(Longitude::IsValid(l.ToScalar()));
    EXPECT_TRUE(Latitude::IsValid(-kPi / 2));
    EXPECT_FALSE(Latitude::IsValid(kNaN));
}

TEST(ToCartesian, UnitSphereScaledByHeight) {
    const Vector3 north = ToCartesian(Spherical(kPi / 2, 0, 0));
    // The double nearest to a quarter turn has a cosine of about 6e-17, not 0, hence a tolerance
    // for x but an exact check for z.
    EXPECT_NEAR(north.x, 0, 1e-16);
    EXPECT_EQ(north.z, 1);
    const Vector3 raised = ToCartesian(Spherical(0, 0, 1));
    EXPECT_EQ(raised.x, 2);  // a height carries the point off the unit sphere: no clamp
    // The scale is 1 + height, so at the south pole a height of -0.5 gives z = -1 * 0.5.
    const Vector3 lowered = ToCartesian(Spherical(-kPi / 2, 0, -0.5));
    EXPECT_EQ(lowered.z, -0.5);
    const Vector3 unset = ToCartesian(Spherical(kNaN, 0, 0));
    EXPECT_TRUE(std::isnan(unset.x) && std::isnan(unset.y) && std::isnan(unset.z));
    // A unit direction never overshoots 1.
    for (double lat = -kPi / 2; lat <= kPi / 2; lat += 0.01) {
        const Vector3 v = ToCartesian(Spherical(lat, 0.3, 0));
        EXPECT_LE(std::fabs(v.x), 1);
        EXPECT_LE(std::fabs(v.z), 1);
    }
}

TEST(ToSpherical, InverseOfToCartesian) {
    Spherical p = ToSpherical(Vector3(0, 0, 1));
    EXPECT_EQ(p.latitude, kPi / 2);
    EXPECT_EQ(p.longitude, 0);
    EXPECT_EQ(p.height, 0);
    // A length within 5e-12 of 1 counts as on the sphere, so rounding in a unit vector does not
    // appear as a height.
    EXPECT_EQ(ToSpherical(Vector3(0, 0, 1 + 5e-12)).height, 0);
    EXPECT_EQ(ToSpherical(Vector3(2, 0, 0)).height, 1);
    // A NaN vector gives NaN angles but height 0, so the height alone does not show that the input
    // was unset.
    p = ToSpherical(Vector3(kNaN, 0, 0));
    EXPECT_TRUE(std::isnan(p.latitude) && std::isnan(p.longitude));
    EXPECT_EQ(p.height, 0);
    const Spherical q(0.7, -2.5, 0.125);
    const Spherical back = ToSpherical(ToCartesian(q));
    EXPECT_NEAR(back.latitude, q.latitude, 1e-15);
    EXPECT_NEAR(back.longitude, q.longitude, 1e-15);
    EXPECT_NEAR(back.height, q.height, 1e-15);
}

// Independent reference: the textbook prime-vertical form in long double.
Vector3 ReferenceCartesian(double lat, double lon, double h, double e) {
    // With a semimajor axis of 1, n is the distance along the surface normal to the polar axis.
    // For e = 0 it is 1, and the formula becomes the plain sphere scaled by 1 + h.
    const long double s = sinl(lat), c = cosl(lat), e2 = (long double)e * e;
    const long double n = 1 / sqrtl(1 - e2 * s * s);
    return {double((n + h) * c * cosl(lon)), double((n + h) * c * sinl(lon)), double((n * (1 - e2) + h) * s)};
}

// Independent reference for the inverse: fixed-point iteration on the latitude in long double,
// height from whichever of the horizontal and vertical distances is better conditioned.
Spherical ReferenceGeodetic(const Vector3& v, double e) {
    const long double e2 = (long double)e * e;
    const long double x = v.x, y = v.y, z = v.z;
    const long double p = sqrtl(x * x + y * y);
    // This start is already exact for a point on the surface; the loop corrects it for height. The
    // loop has a fixed count and no convergence test.
    long double lat = atan2l(z, p * (1 - e2));
    long double n = 1;
    for (int i = 0; i < 200; ++i) {
        const long double s = sinl(lat);
        n = 1 / sqrtl(1 - e2 * s * s);
        lat = atan2l(z + e2 * n * s, p);
    }
    const long double s = sinl(lat), c = cosl(lat);
    n = 1 / sqrtl(1 - e2 * s * s);
    // Near a pole p and c both approach 0 and p / c loses its accuracy, so beyond 60 degrees of
    // latitude, where the cosine falls to 0.5, the height comes from z instead.
    const long double h = fabsl(c) > 0.5L ? p / c - n : z / s - n * (1 - e2);
    return {double(lat), double(atan2l(y, x)), double(h)};
}

// The geodetic inverse is Bowring's method with a single step. Its own error grows with the
// eccentricity and the height: below 1e-15 for e up to 0.01 at every height used here and for the
// Earth's e near the surface, but up to about 5e-12 for the Earth's e at heights of 1e-3 to 1e-2
// of the radius. The bound of each case says which regime it is in.
struct EllipsoidCase {
    double e;
    // Heights of larger magnitude are skipped for the case. With 1e-5, four of the eight heights
    // remain.
    double maxHeight;
    // Applies to latitude and height. Longitude does not depend on e and is held to 1e-15 in every
    // case.
    double inverseTolerance;
};

TEST(Ellipsoid, ConversionsAgreeWithAnIndependentReference) {
    const EllipsoidCase cases[] = {
        {0, 1e-2, 1e-15},
        {0.01, 1e-2, 1e-15},
        {0.0818191908426215, 1e-5, 1e-15},
        {0.0818191908426215, 1e-2, 1e-11},
    };
    const double latitudes[] = {-kPi / 2, -1.4, -0.9, -0.3, 0, 1e-9, 0.2, 0.6, 1.1, 1.5, kPi / 2};
    const double heights[] = {-1e-2, -1e-3, -1e-5, 0, 1e-7, 1e-5, 1e-3, 1e-2};
    for (const EllipsoidCase& c : cases) {
        for (double lat : latitudes) {
            for (double h : heights) {
                if (std::fabs(h) > c.maxHeight) continue;
                // At the southernmost latitudes this exceeds kPi, for example 2.1 + 1.4 = 3.5, so
                // the inverse is compared with the reference inverse and not with lon itself.
                const double lon = 2.1 - lat;
                const Vector3 v = ToCartesianOnEllipsoid(Spherical(lat, lon, h), c.e);
                const Vector3 r = ReferenceCartesian(lat, lon, h, c.e);
                EXPECT_LE((v - r).Length(), 1e-15 * r.Length()) << "e " << c.e << " lat " << lat << " h " << h;

                // The inverse starts from the reference point r, not from v, so an error in the
                // forward conversion cannot hide or cause one here.
                const Spherical g = ToSphericalOnEllipsoid(r, c.e);
                const Spherical want = ReferenceGeodetic(r, c.e);
                const double tolerance = c.inverseTolerance;
                EXPECT_LE(std::fabs(g.latitude - want.latitude), tolerance * std::max(1.0, std::fabs(want.latitude)))
                    << "e " << c.e << " lat " << lat << " h " << h;
                EXPECT_LE(std::fabs(g.longitude - want.longitude), 1e-15 * std::max(1.0, std::fabs(want.longitude)));
                // Heights are in units of the semimajor axis: compared against the radius.
                EXPECT_LE(std::fabs(g.height - want.height), tolerance) << "e " << c.e << " lat " << lat << " h " << h;
            }
        }
    }
}

TEST(Ellipsoid, EccentricityBeyondOneIsRefused) {
    // The limit applies to the magnitude: -0.5 and exactly 1 are accepted, 1.5 and -1.01 are not.
    EXPECT_NO_THROW(ToCartesianOnEllipsoid(Spherical(0.5, 0.5, 0), -0.5));
    EXPECT_NO_THROW(ToCartesianOnEllipsoid(Spherical(0.5, 0.5, 0), 1));
    try {
        ToCartesianOnEllipsoid(Spherical(0.5, 0.5, 0), 1.5);
        FAIL() << "no range error";
    } catch (const UnitInterval::RangeError& error) {
        EXPECT_EQ(error.GetCode(), 1);
    }
    EXPECT_THROW(ToCartesianOnEllipsoid(Spherical(0.5, 0.5, 0), -1.01), IntRangeError);
}

TEST(Ellipsoid, HeightOnTheSurfaceIsExactlyZero) {
    for (double lat : {-1.2, 0.0, 0.4, 1.3}) {
        // Compared exactly, since a residue of rounding from the round trip would look like a real
        // height. Both calls must use the same eccentricity.
        const Spherical g = ToSphericalOnEllipsoid(ToCartesianOnEllipsoid(Spherical(lat, 0.3, 0), 0.08), 0.08);
        EXPECT_EQ(g.height, 0) << lat;
    }
}

TEST(Degrees, FromDMSTakesTheSignOfTheFirstNonZeroComponent) {
    struct Case { double d, m, s, want; };
    // The magnitudes are added and one sign is applied to the sum. For 1, -30, 0 the first
    // non-zero component is positive, so the minus on the minutes is ignored and the result is
    // 1.5; for 0, -30, 0 the minutes decide, giving -0.5.
    const Case cases[] = {
        {0, -30, 0, -0.5}, {-1, 30, 0, -1.5}, {0, 0, -36, -0.01}, {0, 0, 0, 0},
        {1, -30, 0, 1.5},  {0, 30, -36, 0.51}, {12, 30, 36, 12.51},
    };
    for (const Case& c : cases) EXPECT_NEAR(Degrees::FromDMS(c.d, c.m, c.s), c.want, 1e-14) << c.d << " " << c.m << " " << c.s;
    EXPECT_TRUE(std::isnan(Degrees::FromDMS(kNaN, -1, 0)));
}

TEST(TextForms, VectorsAndSphericalPoints) {
    std::ostringstream out;
    out << Vector3(1, 2.5, -3) << ' ' << Spherical(0.5, 1, 0);
    EXPECT_EQ(out.str(), "(1, 2.5, -3) (0.5, 1, 0)");
}

TEST(TextForms, GroupedNumbers) {
    struct Case { double value; const char* text; };
    // Inner groups keep their zeros, so 1000500 is +1,000,500 and not +1,0,500. The fraction is
    // not grouped. At 1e9 the text switches to exponent form, which has neither a plus sign nor
    // commas, and NaN has no sign either.
    const Case cases[] = {
        {5, "+5"}, {999, "+999"}, {1000, "+1,000"}, {1000500, "+1,000,500"}, {1234567.5, "+1,234,567.5"},
        {1000000, "+1,000,000"}, {1050000, "+1,050,000"}, {-0.25, "-0.25"}, {12345, "+12,345"},
        {1001001, "+1,001,001"}, {-999999999, "-999,999,999"}, {1e9, "1e+09"}, {1002, "+1,002"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        WriteGroupedNumber(out, c.value);
        EXPECT_EQ(out.str(), c.text);
    }
    std::ostringstream nan;
    WriteGroupedNumber(nan, kNaN);
    EXPECT_EQ(nan.str(), "nan");
    std::ostringstream v;
    v << Vector2(1500, -2);
    EXPECT_EQ(v.str(), "[+1,500, -2]");
}

}  // namespace

}  // namespace SphericalTestFile
