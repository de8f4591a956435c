// The Philbrick interruption: its rotated frame, the lobes north of 35 degrees and south of the
// seams' top, the 56-curve outline with the junction latitude from its provider, and the
// stored form.

#include "evaluation/interruption/Philbrick.h"
#include "evaluation/interruption/Presets.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

#include "InterruptionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace InterruptionTest;
using IInterruption::Philbrick;
using IInterruption::PhilbrickInterceptor;

using lum::kPi;
constexpr double kNorthCut = 35 * kDegree;

// Installs a fixed junction latitude for the scope (the one the family computes is near 0.7109).
class FixedJunction {
public:
    explicit FixedJunction(Philbrick::JunctionLatitudeProvider provider)
        : fPrevious(Philbrick::InstallJunctionLatitudeProvider(provider)) {}
    ~FixedJunction() { Philbrick::InstallJunctionLatitudeProvider(fPrevious); }

private:
    Philbrick::JunctionLatitudeProvider fPrevious;
};

double TestJunction() { return 0.7109; }

// A point of the rotated frame, in the coordinates the interceptor receives.
Spherical FromRotated(const Philbrick& scheme, double lat, double lon) { return scheme.GetFromRotated()->Apply(Deg(lat, lon)); }

// The scheme fixes the map's centre at (55 N, 20 E), so the interceptor receives points in the
// frame centred there; the seams are drawn in the frame of ordinary latitudes and longitudes.
TEST(PhilbrickInterruption, TheSeamsAreDrawnInGeographicCoordinatesOfAMapCentredOn55N20E) {
    const Philbrick scheme;
    const Spherical centre = FromRotated(scheme, 55, 20);
    EXPECT_NEAR(centre.latitude, 0, 1e-15);
    EXPECT_NEAR(centre.longitude, 0, 1e-15);
    const Spherical back = scheme.GetToRotated()->Apply(Deg(0, 0));
    EXPECT_NEAR(back.latitude / kDegree, 55, 1e-12);
    EXPECT_NEAR(back.longitude / kDegree, 20, 1e-12);
    // The north pole lies on the map's central meridian, 35 degrees up.
    const Spherical pole = FromRotated(scheme, 90, 0);
    EXPECT_NEAR(pole.latitude / kDegree, 35, 1e-12);
    EXPECT_NEAR(pole.longitude, 0, 1e-14);
    ProjectionCenter fixed;
    EXPECT_TRUE(scheme.GetFixedCenter(fixed));
    EXPECT_TRUE(fixed.Equals(ProjectionCenter::FromDegrees(55, 20, 0)));

    // The seams' tops (10 N, 90 W and 90 E of the rotated frame's origin) lie symmetrically.
    const TestProjections::PlateCarree plateCarree;
    const PhilbrickInterceptor func(plateCarree);
    EXPECT_NEAR(func.GetSouthLimit() / kDegree, -10.1548799555, 1e-10);
    const Spherical top = FromRotated(scheme, 10, 90);
    EXPECT_NEAR(top.longitude / kDegree, 70.0757813662, 1e-10);
}

TEST(PhilbrickInterruption, EachPointFallsInItsLobe) {
    const Philbrick scheme;
    const TestProjections::PlateCarree plateCarree;
    const PhilbrickInterceptor func(plateCarree);
    struct Case {
        const char* what;
        Spherical point;
        double shift;  // degrees the longitude moves by
    };
    const Case cases[] = {
        {"exactly 35 N is in no northern lobe", {kNorthCut, 0.0, 0.0}, 0},
        {"just north of 35 on the prime meridian: north-east", {std::nextafter(kNorthCut, 2.0), 0.0, 0.0}, -20},
        {"north-west", Deg(60, -0.001), 20},
        {"north-east", Deg(89, 170), -20},
        {"the mid-latitudes", Deg(20, -120), 0},
        {"the equator at 90 W", Deg(0, -90), 0},
        {"inside the south-west lobe", FromRotated(scheme, -50, -60), 90},
        {"the south-west lobe's upper step", FromRotated(scheme, 5, -45), 90},
        {"above that step, south of the limit", FromRotated(scheme, 12, -45), 0},
        {"beside the next step, south of the limit", FromRotated(scheme, 2, -35), 0},
        {"inside the south-east lobe", FromRotated(scheme, -50, 100), -90},
        {"the south-east lobe's upper step", FromRotated(scheme, -5, 95), -90},
        {"the south-east lobe's second step", FromRotated(scheme, -5, 75), -90},
        {"beside that step, south of the limit", FromRotated(scheme, -5, 65), 0},
        {"below the seams' top, but north of the limit", FromRotated(scheme, 5, -60), 0},
    };
    for (const Case& c : cases) {
        const Spherical mapped = func.MapToLobe(c.point);
        EXPECT_EQ(mapped.latitude, c.point.latitude) << c.what;
        EXPECT_NEAR(mapped.longitude, c.point.longitude + c.shift * kDegree, 1e-15) << c.what;
    }
    // The whole point is carried over, and nothing is validated or wrapped.
    Spherical high(1.2, 3.0, 0.5);
    high.wrap = 2;
    const Spherical mapped = func.MapToLobe(high);
    EXPECT_EQ(mapped.height, 0.5);
    EXPECT_EQ(mapped.wrap, 2);
    EXPECT_EQ(mapped.longitude, 3.0 - 20 * kDegree);
    EXPECT_EQ(func.MapToLobe({1.2, 7.0, 0.0}).longitude, 7.0 - 20 * kDegree);
    const Vector2 nan = func.Forward({kNaN, 0.1, 0.0}, plateCarree);
    EXPECT_TRUE(std::isnan(nan.y));
}

TEST(PhilbrickInterruption, LobesMeetTheRestWhereTheyTurnOn) {
    const TestProjections::Sinusoidal sinusoidal;
    const PhilbrickInterceptor func(sinusoidal);
    // The northern lobes meet the map below at 35 degrees along their central meridians.
    for (double lon : {-20.0, 20.0}) {
        const Vector2 above = func.Forward({std::nextafter(kNorthCut, 2.0), lon * kDegree, 0.0}, sinusoidal);
        const Vector2 below = func.Forward({kNorthCut, lon * kDegree, 0.0}, sinusoidal);
        EXPECT_NEAR(above.x, below.x, 1e-15) << lon;
    }
    // The southern lobes turn on at the seams' top, on their central meridians.
    for (double lon : {-90.0, 90.0}) {
        const Vector2 inside = func.Forward({std::nextafter(func.GetSouthLimit(), -2.0), lon * kDegree, 0.0}, sinusoidal);
        const Vector2 top = sinusoidal.Forward({func.GetSouthLimit(), lon * kDegree, 0.0});
        EXPECT_NEAR(inside.x, top.x, 1e-14) << lon;
    }
    const auto copy = func.Clone();
    EXPECT_EQ(copy->Forward(Deg(-60, 100), sinusoidal).x, func.Forward(Deg(-60, 100), sinusoidal).x);
    EXPECT_FALSE(copy->AltersProperties());
    EXPECT_FALSE(copy->IsMirrored());
}

TEST(PhilbrickInterruption, KindCentreAndCopies) {
    const auto philbrick = IInterruption::MakePhilbrick();
    EXPECT_TRUE(philbrick->IsSameKind(*IInterruption::MakePhilbrick()));
    EXPECT_FALSE(philbrick->IsSameKind(*IInterruption::MakeNil()));
    EXPECT_FALSE(philbrick->IsSameKind(*IInterruption::MakeBoggs()));
    EXPECT_FALSE(philbrick->IsNil());
    EXPECT_EQ(philbrick->GetVersion(), 1);
    EXPECT_EQ(std::string(philbrick->GetName()), "IInterruption::Philbrick");
    ProjectionCenter center;
    EXPECT_TRUE(philbrick->GetFixedCenter(center));
    EXPECT_TRUE(center.Equals(ProjectionCenter::FromDegrees(55, 20, 0)));
    const auto copy = philbrick->Clone();
    EXPECT_EQ(dynamic_cast<const Philbrick&>(*copy).GetFromRotated(), dynamic_cast<const Philbrick&>(*philbrick).GetFromRotated());
    EXPECT_EQ(dynamic_cast<const Philbrick&>(*copy).GetToRotated(), dynamic_cast<const Philbrick&>(*philbrick).GetToRotated());
}

TEST(PhilbrickInterruption, OutlineNeedsTheJunctionLatitude) {
    const auto philbrick = IInterruption::MakePhilbrick();
    const auto full = Interrupted(std::make_shared<TestProjections::Sinusoidal>(), *philbrick);
    const FixedJunction none(nullptr);
    EXPECT_THROW(philbrick->BuildBoundary(*full), Formatting::Exception);
    EXPECT_EQ(TextOf([&] { philbrick->BuildBoundary(*full); }),
              "IInterruption::Philbrick: the outline needs the junction latitude of the Philbrick projection, "
              "and no provider of it is installed");
}

TEST(PhilbrickInterruption, OutlineOf56CurvesCloses) {
    const FixedJunction junction(TestJunction);
    const auto philbrick = IInterruption::MakePhilbrick();
    for (const std::shared_ptr<const IProjection>& projectionClass :
         {std::shared_ptr<const IProjection>(std::make_shared<TestProjections::Sinusoidal>()),
          std::shared_ptr<const IProjection>(std::make_shared<TestProjections::PlateCarree>())}) {
        const auto full = Interrupted(projectionClass, *philbrick);
        const auto outline = philbrick->BuildBoundary(*full);
        ASSERT_NE(outline, nullptr);
        ASSERT_EQ(outline->size(), 1u);
        const Joins joins = JoinsOf(*outline->front());
        EXPECT_EQ(joins.curves, 56u);
        EXPECT_TRUE(joins.closed);
        EXPECT_LT(joins.widestGap, 1e-9);
        EXPECT_LT(joins.closingGap, 1e-9);
    }
    // The first meridian is split at the junction latitude.
    const auto full = Interrupted(std::make_shared<TestProjections::PlateCarree>(), *philbrick);
    const auto outline = philbrick->BuildBoundary(*full);
    const auto first = outline->front()->Begin()->Current();
    EXPECT_EQ(first->Evaluate(1).y, -0.7109);
    // It is the map's edge: the seams' lowest step, south of the Cape, lies on the far meridian.
    EXPECT_NEAR(std::abs(first->Evaluate(0).x), kPi, 1e-6);
    EXPECT_NEAR(first->Evaluate(0).y / kDegree, -85, 0.5);
}

TEST(PhilbrickInterruption, StoredByteForByte) {
    const auto philbrick = IInterruption::MakePhilbrick();
    const Bytes written = Written(*philbrick);
    EXPECT_EQ(written.size(), 39u);
    Fixture expected;
    expected.Scheme("IInterruption::Philbrick").Version();
    EXPECT_EQ(written, expected.bytes());
    EXPECT_EQ(written, Committed(LUM_TEST_DATA_DIR "/philbrick.bin", written));
    bool atEnd = false;
    const auto back = Read(Committed(LUM_TEST_DATA_DIR "/philbrick.bin", written), &atEnd);
    EXPECT_TRUE(atEnd);
    EXPECT_TRUE(back->IsSameKind(*philbrick));
    // A scheme read back builds its rotations.
    const auto& read = dynamic_cast<const Philbrick&>(*back);
    ASSERT_NE(read.GetFromRotated(), nullptr);
    EXPECT_NEAR(read.GetToRotated()->Apply(Deg(0, 0)).latitude / kDegree, 55, 1e-12);

    Fixture later;
    later.Scheme("IInterruption::Philbrick").Version(0x3000001);
    EXPECT_EQ(ErrorOf(later.bytes()),
              "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.");
}

}  // namespace
