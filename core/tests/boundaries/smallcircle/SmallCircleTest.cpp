#include "boundaries/smallcircle/SmallCircle.h"

#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "runtime/math/Constants.h"

#include "SmallCircleTestSupport.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace SmallCircleTestFile {
namespace {

using namespace SmallCircleTest;

using lum::kPi;
using lum::kHalfPi;
using lum::kNaN;
const Moduli kSphere(0, 1);

double Distance(const Spherical& a, const Spherical& b) { return Geodesics::Distance(a, b, kSphere); }

TEST(SmallCircle, ParallelsHaveThePoleOnTheirSideAsCentre) {
    for (const double lat : {0.5, -0.5}) {
        const SmallCircle arc = SmallCircle::ThroughThreePoints({lat, 0, 0}, {lat, 1, 0}, {lat, 2, 0});
        EXPECT_DOUBLE_EQ(arc.GetCenter().latitude, std::copysign(kHalfPi, lat));
        EXPECT_NEAR(arc.GetRadius(), kHalfPi - 0.5, 1e-15);
        EXPECT_NEAR(arc.GetPlaneOffset(), -std::cos(kHalfPi - 0.5), 1e-15);
    }
    // So close together that the normal is shorter than 1e-11: equal latitudes still decide.
    const SmallCircle tiny = SmallCircle::ThroughThreePoints({0.5, 0, 0}, {0.5, 1e-7, 0}, {0.5, 2e-7, 0});
    EXPECT_DOUBLE_EQ(tiny.GetCenter().latitude, kHalfPi);
}

TEST(SmallCircle, MeridianPointsHaveACentreOnTheEquator) {
    for (const double step : {0.3, 1e-7}) {
        const SmallCircle arc = SmallCircle::ThroughThreePoints({0.1, 0.3, 0}, {0.1 + step, 0.3, 0}, {0.1 + 2 * step, 0.3, 0});
        EXPECT_NEAR(arc.GetCenter().latitude, 0, 1e-12) << step;
        EXPECT_NEAR(std::fabs(std::remainder(arc.GetCenter().longitude - 0.3, 2 * kPi)), kHalfPi, 1e-9) << step;
        EXPECT_NEAR(arc.GetRadius(), kHalfPi, 1e-9) << step;
    }
}

TEST(SmallCircle, GreatCircleTieTakesTheNegativeNormal) {
    // Eastward along the equator the normal (M - S) x (E - S) points north; both poles are equally
    // far from the start, and the centre is the south pole.
    const SmallCircle arc = SmallCircle::ThroughThreePoints({0, 0, 0}, {0, 1, 0}, {0, 2, 0});
    EXPECT_DOUBLE_EQ(arc.GetCenter().latitude, -kHalfPi);
    EXPECT_NEAR(arc.GetRadius(), kHalfPi, 1e-15);
    EXPECT_DOUBLE_EQ(arc.GetPlaneOffset(), 0);
}

TEST(SmallCircle, PointAtRunsFromStartToEndInEitherSense) {
    struct Case {
        Spherical s, m, e;
    };
    const Case cases[] = {
        {Deg(10, 0), Deg(20, 30), Deg(10, 60)},
        {Deg(10, 60), Deg(20, 30), Deg(10, 0)},
        {Deg(50, 0), Deg(50, 120), Deg(50, -100)},   // more than half a turn
        {Deg(50, 0), Deg(50, -120), Deg(50, 100)},
        {Deg(-80, 10), Deg(0, 10), Deg(80, 10)},
    };
    for (const Case& c : cases) {
        const SmallCircle arc = SmallCircle::ThroughThreePoints(c.s, c.m, c.e);
        EXPECT_LT(Distance(arc.PointAt(0), c.s), 1e-12);
        EXPECT_LT(Distance(arc.PointAt(1), c.e), 1e-12);
        // The arc passes the middle point somewhere, and every point lies on the circle.
        double closest = 10;
        for (int i = 0; i <= 2000; ++i) {
            const Spherical p = arc.PointAt(i / 2000.0);
            EXPECT_NEAR(Distance(p, arc.GetCenter()), arc.GetRadius(), 1e-12);
            closest = std::min(closest, Distance(p, c.m));
        }
        EXPECT_LT(closest, 2e-3);
    }
    // A middle point halfway in azimuth comes back at 0.5.
    const SmallCircle half = SmallCircle::ThroughThreePoints(Deg(40, -20), Deg(40, 10), Deg(40, 40));
    EXPECT_LT(Distance(half.PointAt(0.5), Deg(40, 10)), 1e-12);
    const SmallCircle reverse = SmallCircle::ThroughThreePoints(Deg(40, 40), Deg(40, 10), Deg(40, -20));
    EXPECT_FALSE(reverse.IsIncreasing() == half.IsIncreasing());
    EXPECT_LT(Distance(reverse.PointAt(0.5), Deg(40, 10)), 1e-12);
}

TEST(SmallCircle, GreatCircleSegments) {
    // Antipodal ends on the equator: through the north pole.
    const SmallCircle over = SmallCircle::GreatCircleSegment({0, 0, 0}, {0, kPi, 0});
    EXPECT_NEAR(over.PointAt(0.5).latitude, kHalfPi, 1e-12);
    EXPECT_NEAR(over.GetRadius(), kHalfPi, 1e-15);
    // Pole to pole: along the lower point's meridian.
    const SmallCircle poles = SmallCircle::GreatCircleSegment({-kHalfPi, 0.7, 0}, {kHalfPi, 0, 0});
    EXPECT_NEAR(poles.PointAt(0.5).latitude, 0, 1e-12);
    EXPECT_NEAR(poles.PointAt(0.5).longitude, 0.7, 1e-12);
    // Otherwise the shorter way, through the midpoint.
    const SmallCircle arc = SmallCircle::GreatCircleSegment(Deg(10, 20), Deg(-30, 80));
    EXPECT_NEAR(arc.GetRadius(), kHalfPi, 1e-12);
    EXPECT_NEAR(Distance(arc.PointAt(0.5), Deg(10, 20)), Distance(Deg(10, 20), Deg(-30, 80)) / 2, 1e-12);
}

TEST(SmallCircle, EastwardAndWestwardSegments) {
    const SmallCircle east = SmallCircle::EastwardSegment(Deg(30, 170), Deg(30, -170));
    EXPECT_LT(Distance(east.PointAt(0.5), Deg(30, 180)), 1e-12);
    const SmallCircle west = SmallCircle::WestwardSegment(Deg(30, 170), Deg(30, -170));
    EXPECT_LT(Distance(west.PointAt(0.5), Deg(30, 0)), 1e-12);
    const SmallCircle west2 = SmallCircle::WestwardSegment(Deg(30, -170), Deg(30, 170));
    EXPECT_LT(Distance(west2.PointAt(0.5), Deg(30, 180)), 1e-12);
    // Longitudes many turns away are brought within a turn at once; infinities, and values so
    // large that a turn no longer changes them, give a NaN arc. Nothing loops for ever.
    const SmallCircle manyTurns = SmallCircle::EastwardSegment(Deg(30, 10), Deg(30, 20 - 360 * 7));
    EXPECT_LT(Distance(manyTurns.PointAt(0.5), Deg(30, 15)), 1e-9);
    const SmallCircle farBelow = SmallCircle::EastwardSegment(Deg(30, 10), {0.5, -1e300, 0});
    EXPECT_TRUE(std::isfinite(farBelow.GetRadius()));
    const SmallCircle farAbove = SmallCircle::WestwardSegment(Deg(30, 10), {0.5, 1e300, 0});
    EXPECT_TRUE(std::isfinite(farAbove.GetRadius()));
    for (const Spherical& start : {Spherical(0.5, 1e300, 0), Spherical(0.5, -1e300, 0), Spherical(0.5, HUGE_VAL, 0)}) {
        for (const bool eastward : {true, false}) {
            try {
                const SmallCircle arc = eastward ? SmallCircle::EastwardSegment(start, Deg(10, 10))
                                                 : SmallCircle::WestwardSegment(start, Deg(10, 10));
                (void)arc;
            } catch (const SmallCircle::Error& e) {
                EXPECT_EQ(e.GetCode(), 0);  // a huge start may wrap onto the other points
            }
        }
    }
    const SmallCircle infinite = SmallCircle::EastwardSegment(Deg(30, 10), {0.5, -HUGE_VAL, 0});
    EXPECT_TRUE(std::isnan(infinite.GetRadius()));
}

TEST(SmallCircle, CoincidentPointsAreRefused) {
    EXPECT_EQ(CodeOf<SmallCircle::Error>([] { SmallCircle::ThroughThreePoints(Deg(1, 2), Deg(1, 2), Deg(3, 4)); }), 0);
    EXPECT_EQ(CodeOf<SmallCircle::Error>([] { SmallCircle::ThroughThreePoints(Deg(90, 0), Deg(3, 4), Deg(90, 77)); }), 0);
    EXPECT_EQ(CodeOf<SmallCircle::Error>([] { SmallCircle::ThroughThreePoints(Deg(3, 4), Deg(0, 180), Deg(0, -180)); }), 0);
    EXPECT_EQ(CodeOf<SmallCircle::Error>([] { SmallCircle::GreatCircleSegment(Deg(5, 5), Deg(5, 5)); }), 0);
    EXPECT_EQ(TextOf([] { SmallCircle::ThroughThreePoints(Deg(1, 2), Deg(1, 2), Deg(3, 4)); }),
              "SmallCircle::Error: coincident points");
    EXPECT_STREQ(SmallCircle::Error(1).what(), "SmallCircle::Error: unordered points");
    EXPECT_STREQ(SmallCircle::Error(2).what(), "SmallCircle::Error: point not on sphere");
    EXPECT_STREQ(SmallCircle::Error(9).what(), "SmallCircle::Error: unknown error");
}

TEST(SmallCircle, DegenerateGeometryGivesNaN) {
    const SmallCircle none;
    EXPECT_TRUE(std::isnan(none.GetRadius()));
    EXPECT_EQ(none.GetStart().height, 0);
    EXPECT_FALSE(none.IsIncreasing());
    bool s = true, e = true;
    EXPECT_EQ(none.CountCrossings(Deg(0, 0), Deg(10, 10), 0.2, 0.7, s, e), 0);
    EXPECT_FALSE(s || e);
    const SmallCircle nan = SmallCircle::ThroughThreePoints({kNaN, 0, 0}, Deg(1, 1), Deg(2, 2));
    EXPECT_TRUE(std::isnan(nan.GetRadius()));
    EXPECT_TRUE(std::isnan(nan.PointAt(0.5).latitude));
}

TEST(SmallCircle, SameArcNeedsTheSameSense) {
    const SmallCircle a = SmallCircle::ThroughThreePoints(Deg(40, 0), Deg(40, 90), Deg(40, 180));
    const SmallCircle b = SmallCircle::ThroughThreePoints(Deg(40, 0), Deg(40, -90), Deg(40, 180));
    EXPECT_TRUE(a.SameArc(a));
    EXPECT_TRUE(a.SameArc(SmallCircle::ThroughThreePoints(Deg(40, 0), Deg(40, 45), Deg(40, -180))));
    EXPECT_FALSE(a.SameArc(b));
    EXPECT_EQ(a.GetCenter().latitude, b.GetCenter().latitude);
}

TEST(SmallCircle, SegmentThatReachesTheStartAcceptsIt) {
    // The meridian arc from (10, 0) north to (50, 0) and the great circle from a through the
    // arc's start: a segment long enough to reach the start accepts it and flags it.
    const SmallCircle arc = SmallCircle::ThroughThreePoints(Deg(10, 0), Deg(30, 0), Deg(50, 0));
    const Spherical a = Deg(10, -20);
    double d, az;
    Geodesics::Inverse(a, arc.GetStart(), d, az, kSphere);
    const Spherical b = Geodesics::Destination(a, 2 * d, az, kSphere);
    // "Exactly long enough" up to the rounding of the crossing point.
    const double enough = d * (1 + 1e-12);
    bool atStart = false, atEnd = false;
    EXPECT_EQ(arc.CountCrossings(a, b, enough, az, atStart, atEnd), 1);
    EXPECT_TRUE(atStart);
    EXPECT_FALSE(atEnd);
    EXPECT_EQ(arc.CountCrossings(a, b, d * 0.99, az, atStart, atEnd), 0);
    EXPECT_FALSE(atStart);  // cleared first
    // The end likewise.
    Geodesics::Inverse(a, arc.GetEnd(), d, az, kSphere);
    EXPECT_EQ(arc.CountCrossings(a, Geodesics::Destination(a, 2 * d, az, kSphere), d * (1 + 1e-12), az, atStart, atEnd), 1);
    EXPECT_TRUE(atEnd);
}

// The arc's angle at its centre, counter-clockwise from the start, of a point on the circle.
double AngleAbout(const Vector3& c, const Vector3& s, const Vector3& x) {
    const auto dot = [](const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const auto cross = [](const Vector3& a, const Vector3& b) {
        return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    const Vector3 sp = s - c * dot(s, c), xp = x - c * dot(x, c);
    double angle = std::atan2(dot(cross(sp, xp), c), dot(sp, xp));
    if (angle < 0) angle += 2 * kPi;
    return angle;
}

TEST(SmallCircle, CrossingCountsAgreeWithABruteForceCount) {
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> unit(-1, 1), lon(-kPi, kPi);
    const auto randomPoint = [&] { return Spherical(std::asin(unit(rng)), lon(rng), 0.0); };
    int compared = 0, withCrossings = 0;
    while (compared < 400) {
        const Spherical s = randomPoint(), m = randomPoint(), e = randomPoint();
        if (Distance(s, m) < 0.2 || Distance(m, e) < 0.2 || Distance(s, e) < 0.2) continue;
        const SmallCircle arc = SmallCircle::ThroughThreePoints(s, m, e);
        const Spherical a = randomPoint(), b = randomPoint();
        double d, az;
        Geodesics::Inverse(a, b, d, az, kSphere);
        if (d < 0.1 || d > kPi - 0.1) continue;

        const Vector3 c = arc.GetCenterVector();
        const double p = arc.GetPlaneOffset();
        const Vector3 S = ToCartesian(s), E = ToCartesian(e), M = ToCartesian(m);
        const double endAngle = AngleAbout(c, S, E), midAngle = AngleAbout(c, S, M);
        const bool counterClockwise = midAngle < endAngle;
        const auto onArc = [&](double angle) { return counterClockwise ? angle <= endAngle : angle >= endAngle; };
        const auto f = [&](const Vector3& x) { return c.x * x.x + c.y * x.y + c.z * x.z + p; };

        constexpr int kSteps = 20000;
        int expected = 0;
        bool doubtful = false;
        Vector3 previous = ToCartesian(a);
        double fPrevious = f(previous);
        double smallest = std::fabs(fPrevious);
        for (int k = 1; k <= kSteps; ++k) {
            const Vector3 x = ToCartesian(Geodesics::Destination(a, d * k / kSteps, az, kSphere));
            const double fx = f(x);
            smallest = std::min(smallest, std::fabs(fx));
            if ((fPrevious < 0) != (fx < 0)) {
                const double w = fPrevious / (fPrevious - fx);
                const Vector3 at = previous + (x - previous) * w;
                const double angle = AngleAbout(c, S, at);
                // Crossings near the arc's ends or the line's ends are too close to call.
                if (std::fabs(angle - endAngle) < 1e-4 || angle < 1e-4 || angle > 2 * kPi - 1e-4 || k == 1 || k == kSteps)
                    doubtful = true;
                if (onArc(angle)) ++expected;
            }
            previous = x;
            fPrevious = fx;
        }
        // Tangency: the line grazes the circle without a clear sign change.
        if (doubtful || (expected == 0 && smallest < 1e-3)) continue;
        bool atStart, atEnd;
        EXPECT_EQ(arc.CountCrossings(a, b, d, az, atStart, atEnd), expected) << "pair " << compared;
        ++compared;
        if (expected > 0) ++withCrossings;
    }
    EXPECT_GT(withCrossings, 60);
}

TEST(SmallCircle, AntipodalLineEndsUseTheAzimuth) {
    // a and b antipodal: the line is the great circle leaving a along the azimuth.
    const SmallCircle meridian = SmallCircle::ThroughThreePoints(Deg(-10, 90), Deg(0, 90), Deg(10, 90));
    bool s, e;
    EXPECT_EQ(meridian.CountCrossings(Deg(0, 0), Deg(0, 180), kPi, kHalfPi, s, e), 1);  // east along the equator
    EXPECT_EQ(meridian.CountCrossings(Deg(0, 0), Deg(0, 180), kPi, -kHalfPi, s, e), 0);  // west: meets 90 W only
}

}  // namespace

}  // namespace SmallCircleTestFile
