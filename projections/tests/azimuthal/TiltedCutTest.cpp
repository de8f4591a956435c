// Where the tilted perspective's cut meets the horizon. The picture runs off to infinity as the
// tilt denominator w falls to 0; the outline leaves the map along the line w = 0.05 between the two
// longitudes where that line crosses the horizon, and follows the horizon elsewhere. With the
// self-test's camera (azimuth 50 degrees, 500 km, tilt 30 degrees, sphere of 6,371 km) the line
// meets the horizon at -1.2355 and -98.7645 degrees; with the defaults it misses the horizon.

#include "AzimuthalTestSupport.h"

#include "earth/DatumRecords.h"
#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projections/azimuthal/TiltedPerspective.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace AzimuthalTest;
using AzimuthalFamily::Tilted;

std::shared_ptr<const Datum> EarthSphere() {
    static const auto sphere = std::make_shared<const Datum>(Datum::FromEllipsoid(
        Ellipsoid::FromAxes(UTF8String(), DistanceUnits::Meters(6371000), DistanceUnits::Meters(6371000), -1)));
    return sphere;
}

std::vector<std::shared_ptr<IParametricCurve>> Pieces(const IProjection& p) {
    const IProjection::Boundary outline = p.GetBoundary();
    if (!outline || outline->size() != 1) return {};
    return PiecesOf(*outline->front());
}

TEST(TiltedCut, MeetsTheHorizonAtTheSelfTestsLongitudesAndRunsAlongTheCut) {
    const auto p = Make("tilted perspective", {{Tilted::kAzimuth, 50}, {Tilted::kHeight, 500}, {Tilted::kTilt, 30}}, 0, EarthSphere());
    const Tilted& f = dynamic_cast<const TiltedPerspective&>(*p).GetFormulas();
    ASSERT_FALSE(f.fullHorizon);
    EXPECT_NEAR(f.cutStart / kDegree, -1.2355, 1e-4);
    EXPECT_NEAR(f.cutEnd / kDegree, -98.7645, 1e-4);
    // Along the horizon w varies as -cos(lambda + gamma): the crossings lie symmetric about -gamma.
    EXPECT_NEAR(f.cutStart + f.cutEnd, -2 * 50 * kDegree, 1e-12);
    // On the horizon at both crossings the tilt denominator is the cut's.
    for (const double lambda : {f.cutStart, f.cutEnd}) {
        const Tilted::Tilt t = f.ProjectToTilt(f.phiMin, lambda);
        ASSERT_TRUE(t.ok) << lambda;
        EXPECT_NEAR(t.w, Tilted::kCut, 1e-12) << lambda;
    }

    // The outline: the drawn part of the horizon, then the cut westward from the first crossing
    // to the second.
    const auto pieces = Pieces(*p);
    ASSERT_EQ(pieces.size(), 2u);
    const auto* horizon = dynamic_cast<const BoundingPlaneCurves::Parallel*>(pieces[0].get());
    const auto* cut = dynamic_cast<const AzimuthalFamily::TiltedBoundary*>(pieces[1].get());
    ASSERT_TRUE(horizon && cut);
    const Spherical b0 = cut->PointAt(0), b1 = cut->PointAt(1), middle = cut->PointAt(0.5);
    EXPECT_EQ(b0.longitude, f.cutStart);
    EXPECT_NEAR((b1.longitude - b0.longitude) / kDegree, -97.529, 1e-3);
    EXPECT_NEAR(std::remainder(b1.longitude - f.cutEnd, 2 * kPi), 0, 1e-12);
    EXPECT_NEAR(b0.latitude / kDegree, 68.0071, 1e-4);
    // The ends lie on the horizon, 1e-8 to the drawn side; the cut touches the horizon there, so
    // the root keeps half the digits (another 1e-8).
    for (const Spherical& end : {b0, b1}) {
        EXPECT_GE(end.latitude, f.phiMin + 1e-8);
        EXPECT_LE(end.latitude, f.phiMin + 3e-8);
    }
    EXPECT_NEAR(middle.latitude / kDegree, 81.637, 1e-3);
    EXPECT_NEAR(horizon->PointAt(0).latitude, b0.latitude, 1e-15);
    // Every point of the cut lies on w = 0.05, just to the drawn side, and is drawn.
    for (double t = 0; t <= 1; t += 1.0 / 64) {
        const Spherical q = cut->PointAt(t);
        const Tilted::Tilt tilt = f.ProjectToTilt(q.latitude, q.longitude);
        ASSERT_TRUE(tilt.ok) << t;
        EXPECT_GT(tilt.w, Tilted::kCut) << t;
        EXPECT_LT(tilt.w, Tilted::kCut + 1e-7) << t;
        EXPECT_TRUE(p->IsForwardDefined(q)) << t;
    }
    // On the horizon beyond the cut w is below it, on the drawn part above it.
    EXPECT_LT(f.ProjectToTilt(f.phiMin, middle.longitude).w, Tilted::kCut);
    EXPECT_GT(f.ProjectToTilt(f.phiMin, middle.longitude + kPi).w, Tilted::kCut);
}

TEST(TiltedCut, MissesTheHorizonWithTheDefaultsAndWithoutTilt) {
    for (const double tilt : {50.0, 0.0}) {
        const auto p = Make("tilted perspective", {{Tilted::kTilt, tilt}}, 0, EarthSphere());
        const Tilted& f = dynamic_cast<const TiltedPerspective&>(*p).GetFormulas();
        EXPECT_TRUE(f.fullHorizon) << tilt;
        if (tilt != 0) {
            EXPECT_NEAR((Tilted::kCut - f.cosOmega) * f.k, -2.478, 1e-3);
        }
        EXPECT_EQ(Pieces(*p).size(), 3u) << tilt;
    }
}

}  // namespace
