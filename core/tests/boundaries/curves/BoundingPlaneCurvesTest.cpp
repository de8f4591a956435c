#include "boundaries/curves/BoundingPlaneCurves.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "numerics/planepath/PlanePath.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using lum::kPi;
using lum::kHalfPi;
constexpr double kE8 = 3.1415926535897922;  // pi - 8 units of 2^-53: just inside the antimeridian
using lum::kNaN;

// x = longitude, y = latitude; remembers the points it was given.
class RecordingPlateCarree final : public ForwardTransformation {
public:
    Vector2 Forward(const Spherical& p) const override {
        last = p;
        return {p.longitude, p.latitude};
    }
    mutable Spherical last;
};

using namespace BoundingPlaneCurves;

TEST(BoundingPlaneCurves, MeridianRunsFromTheFirstLatitudeToTheSecond) {
    RecordingPlateCarree t;
    const auto meridian = MakeMeridian(t, 0.25, kHalfPi, -kHalfPi);
    Vector2 p = meridian->Evaluate(0);
    EXPECT_EQ(p.x, 0.25);
    EXPECT_EQ(p.y, kHalfPi);
    EXPECT_EQ(t.last.height, 0);
    EXPECT_EQ(t.last.wrap, 0);
    EXPECT_EQ(meridian->Evaluate(0.5).y, 0);
    EXPECT_EQ(meridian->Evaluate(1).y, -kHalfPi);  // the end exactly
    // An end that the linear form would miss by rounding.
    const auto odd = MakeMeridian(t, 0, -0.39, 0.31);
    EXPECT_NE(1 * (0.31 - -0.39) + -0.39, 0.31);
    EXPECT_EQ(odd->Evaluate(1).y, 0.31);
    EXPECT_TRUE(std::isnan(meridian->Evaluate(UnitInterval()).y));  // a NaN parameter
}

TEST(BoundingPlaneCurves, ParallelSpansAndWrapping) {
    RecordingPlateCarree t;
    struct Row { double from, to; int direction; double span; };
    const Row rows[] = {
        {-kPi, kE8, 1, kE8 + kPi},            // the top of a rectangle outline
        {kE8, -kPi, 0, -(kE8 + kPi)},         // and its bottom, back westward
        {0.5, 0.5, 1, 2 * kPi},               // equal longitudes: a full turn either way
        {0.5, 0.5, 0, -2 * kPi},
        {0.5, 0.5, 2, -2 * kPi},              // every direction but 1 is westward
        {0.5, 0.5, -1, -2 * kPi},
        {170 * kPi / 180, -170 * kPi / 180, 1, -170 * kPi / 180 + 2 * kPi - 170 * kPi / 180},
        {-1, 1, 0, 1 - 2 * kPi + 1},
        {0.2, 0.2 + 6 * kPi, 1, 6 * kPi},          // an end already beyond the start stays
        {0.2, -40 * kPi, 0, -40 * kPi - 0.2},
        {0.2, -40 * kPi, 1, 2 * kPi - 0.2},        // one on the wrong side comes within a turn
        {0.2, 40 * kPi + 0.1, 0, -0.1},
    };
    for (const Row& r : rows) {
        const Parallel parallel(t, 0.3, r.from, r.to, r.direction);
        EXPECT_NEAR(parallel.GetSpan(), r.span, 1e-13) << r.from << " " << r.to << " " << r.direction;
        EXPECT_EQ(parallel.Evaluate(0).x, Angle::NormalizedRadians(r.from));
        EXPECT_EQ(parallel.Evaluate(0.5).y, 0.3);
    }
    // The end is projected wrapped: 170 to 190 degrees east ends at -170 degrees, and halfway it
    // passes the antimeridian.
    const auto across = MakeParallel(t, 0.3, 170 * kPi / 180, 190 * kPi / 180, 1);
    EXPECT_NEAR(across->Evaluate(1).x, -170 * kPi / 180, 1e-15);
    EXPECT_NEAR(std::fabs(across->Evaluate(0.5).x), kPi, 1e-15);
    EXPECT_NEAR(across->Evaluate(0.75).x, -175 * kPi / 180, 1e-15);
    // Huge longitudes end promptly. An end on the wrong side comes within a turn of the start by
    // the exact angles (1e300 radians is 0.7234267005270212 short of a whole number of turns); on
    // the right side it stays; where the start's last place exceeds a turn, the span is NaN.
    const double far = 1e300, farAngle = -0.7234267005270212;
    EXPECT_NEAR(Parallel(t, 0, 0.5, -far, 1).GetSpan(), -farAngle - 0.5, 1e-15);
    EXPECT_NEAR(Parallel(t, 0, 0.5, far, 0).GetSpan(), farAngle - 0.5, 1e-15);
    EXPECT_EQ(Parallel(t, 0, 0.5, far, 1).GetSpan(), far - 0.5);
    for (const int direction : {1, 0}) {
        EXPECT_TRUE(std::isnan(Parallel(t, 0, direction == 1 ? far : -far, 0.5, direction).GetSpan())) << direction;
        EXPECT_TRUE(std::isnan(Parallel(t, 0, 1e17, 1e17, direction).GetSpan())) << direction;
    }
    EXPECT_NEAR(Parallel(t, 0, 1e15, 1e15, 1).GetSpan(), 2 * kPi, 0.125);  // a turn still shows
    // Non-finite ends give a NaN curve instead of looping for ever.
    EXPECT_TRUE(std::isnan(Parallel(t, 0, 0, kNaN, 1).GetSpan()));
    EXPECT_FALSE(std::isfinite(Parallel(t, 0, 0, std::numeric_limits<double>::infinity(), 0).GetSpan()));
    EXPECT_FALSE(std::isfinite(Parallel(t, 0, -std::numeric_limits<double>::infinity(), 0, 1).GetSpan()));
}

TEST(BoundingPlaneCurves, RectangleOutlineCloses) {
    RecordingPlateCarree t;
    IPlanePath::Writable path;
    path.AddCurve(MakeMeridian(t, -kPi, -kHalfPi, kHalfPi));
    path.AddCurve(MakeParallel(t, kHalfPi, -kPi, kE8, 1));
    path.AddCurve(MakeMeridian(t, kE8, kHalfPi, -kHalfPi));
    path.AddCurve(MakeParallel(t, -kHalfPi, kE8, -kPi, 0));
    EXPECT_TRUE(path.Finish());
    // A meridian that does not start where the last curve ended is refused.
    IPlanePath::Writable broken;
    broken.AddCurve(MakeMeridian(t, -kPi, -kHalfPi, kHalfPi));
    try {
        broken.AddCurve(MakeMeridian(t, kE8, kHalfPi, -kHalfPi));
        ADD_FAILURE() << "a gap was accepted";
    } catch (const IPlanePath::Error& e) {
        EXPECT_EQ(e.Code(), 0u);
    }
}

TEST(BoundingPlaneCurves, TransformedCurvesGoThroughTheTransform) {
    RecordingPlateCarree t;
    const SharedSphericalTransform turn = std::make_shared<CoordinateRotation>(CoordinateRotation::FromAngles(0.5, 0, 0));
    const auto meridian = MakeTransformedMeridian(t, 0.25, -1, 1, turn);
    const Vector2 m = meridian->Evaluate(0.5);
    EXPECT_EQ(m.x, 0.75);
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(meridian->Evaluate(1).y, 1);

    const SharedSphericalTransform identity = std::make_shared<CoordinateRotation>(CoordinateRotation::FromAngles(0, 0, 0));
    const TransformedParallel parallel(t, 0.3, 0.5, 0.5, 1, identity);
    EXPECT_NEAR(parallel.GetSpan(), 2 * kPi, 1e-15);
    EXPECT_EQ(parallel.Evaluate(0.25).y, 0.3);

    // The span is nudged by one unit in its last place toward the unwrapped end, as far as the sum
    // start + span tells; t = 1 projects start + span wrapped, which is never farther from the end
    // than the plain difference would reach.
    std::mt19937_64 random(6120);
    std::uniform_real_distribution<double> lon(-kPi, kPi);
    for (int i = 0; i < 2000; ++i) {
        const double a = lon(random), b = lon(random);
        double e = b;
        while (e <= a) e += 2 * kPi;
        const TransformedParallel p(t, 0, a, b, 1, identity);
        EXPECT_LE(std::fabs(p.GetSpan() + a - e), std::fabs((e - a) + a - e));
        EXPECT_LE(std::fabs(p.GetSpan() - (e - a)), std::ldexp(1.0, -50));
        EXPECT_EQ(p.PointAt(1).longitude, Angle::NormalizedRadians(p.GetSpan() + a));
    }
}

TEST(BoundingPlaneCurves, GeodesicFollowsTheUnitSphere) {
    RecordingPlateCarree t;
    const Spherical from(0.5, 0, 0), to(0.5, 1.0, 0);
    const auto geodesic = MakeGeodesic(t, from, to);
    const Vector2 start = geodesic->Evaluate(0), finish = geodesic->Evaluate(1);
    EXPECT_NEAR(start.x, 0, 1e-14);
    EXPECT_NEAR(start.y, 0.5, 1e-14);
    EXPECT_NEAR(finish.x, 1.0, 1e-14);
    EXPECT_NEAR(finish.y, 0.5, 1e-14);
    // Halfway along the great circle: the normalised mean of the two end vectors.
    const double x = std::cos(0.5) * (1 + std::cos(1.0)), y = std::cos(0.5) * std::sin(1.0), z = 2 * std::sin(0.5);
    const Vector2 middle = geodesic->Evaluate(0.5);
    EXPECT_NEAR(middle.x, 0.5, 1e-12);
    EXPECT_NEAR(middle.y, std::atan2(z, std::hypot(x, y)), 1e-12);
    EXPECT_GT(middle.y, 0.5);  // a great circle bulges poleward of the parallel
    EXPECT_EQ(t.last.height, 0);
}

TEST(BoundingPlaneCurves, SmallCircleIsTheArcCarriedThroughTheTransformation) {
    RecordingPlateCarree t;
    const Spherical start(0.2, -0.4, 0), middle(0.5, 0.1, 0), end(0.1, 0.6, 0);
    const SmallCircle arc = SmallCircle::ThroughThreePoints(start, middle, end);
    const auto curve = MakeSmallCircle(t, start, middle, end);
    for (const double u : {0.0, 0.125, 0.5, 0.9, 1.0}) {
        const Vector2 p = curve->Evaluate(u);
        const Spherical q = arc.PointAt(u);
        EXPECT_EQ(p.x, q.longitude) << u;
        EXPECT_EQ(p.y, q.latitude) << u;
        EXPECT_EQ(t.last.height, 0);
        EXPECT_EQ(t.last.wrap, 0);
    }
    EXPECT_NEAR(curve->Evaluate(0).y, 0.2, 1e-15);
    EXPECT_NEAR(curve->Evaluate(1).x, 0.6, 1e-15);
    // A decreasing arc (through the middle the long way round) is traced the same way.
    const auto around = MakeSmallCircle(t, Spherical(1.0, 0, 0), Spherical(1.0, kPi, 0), Spherical(1.0, 0.5, 0));
    EXPECT_NEAR(around->Evaluate(0.5).y, 1.0, 1e-14);
    EXPECT_TRUE(std::isnan(curve->Evaluate(UnitInterval()).x));
    // Two points at one location (a pole with two longitudes, the two sides of the antimeridian).
    for (const auto& [a, b] : {std::pair{Spherical(kHalfPi, 0.3, 0), Spherical(kHalfPi, -2.0, 0)},
                               std::pair{Spherical(0.1, kPi, 0), Spherical(0.1, -kPi, 0)}}) {
        try {
            MakeSmallCircle(t, a, middle, b);
            ADD_FAILURE() << "coincident points were accepted";
        } catch (const SmallCircle::Error& e) {
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

}  // namespace
