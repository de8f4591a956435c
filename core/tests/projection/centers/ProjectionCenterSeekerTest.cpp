#include "boundaries/transforms/CoordinateRotation.h"
#include "core/tests/projection/support/TestProjections.h"
#include "projection/centers/ProjectionCenterSeeker.h"
#include "projectionbase/ProjectionCenter.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using lum::kPi;
using lum::kHalfPi;

// The plate carree behind CoordinateRotation((0, 0, 0), center): the sphere turned so that
// `center` comes to (0, 0) with its rotation.
class RotatedPlateCarree final : public ForwardTransformation {
public:
    explicit RotatedPlateCarree(const ProjectionCenter& center) : fRotation(ProjectionCenter(0, 0, 0), center) {}
    Vector2 Forward(const Spherical& p) const override { return fPlate.Forward(fRotation.Apply(p)); }

private:
    TestProjections::PlateCarree fPlate;
    CoordinateRotation fRotation;
};

TEST(ProjectionCenterSeeker, FindsTheCentreOfARotatedPlateCarree) {
    const ProjectionCenter centers[] = {{0.5, 0.3, 0.4}, {-0.7, 2.0, -1.1}, {1.2, -3.0, 2.5}, {0.0, 0.0, -0.3}, {-1.4, 0.1, 3.0}};
    for (const ProjectionCenter& c : centers) {
        const RotatedPlateCarree projection(c);
        const ProjectionCenterSeeker seeker(projection, Spherical(c.GetLatitude(), c.GetLongitude(), 0));
        EXPECT_EQ(&seeker.GetTransformation(), &projection);
        EXPECT_EQ(seeker.GetPoint().latitude, c.GetLatitude());
        const ProjectionCenter found = ProjectionCenter::FromSeeker(seeker);
        EXPECT_EQ(found.GetLatitude(), c.GetLatitude());
        EXPECT_EQ(found.GetLongitude(), c.GetLongitude());
        EXPECT_NEAR(found.GetRotation(), c.GetRotation(), 1e-7) << c.GetLatitude() << " " << c.GetLongitude();
        // The seeker's function vanishes at minus the rotation.
        EXPECT_NEAR(seeker.Evaluate(-c.GetRotation()), 0, 1e-9);
    }
}

// Records every point it projects; a north-polar azimuthal equidistant map.
class RecordingPolar final : public ForwardTransformation {
public:
    Vector2 Forward(const Spherical& p) const override {
        probes.push_back(p);
        const double rho = kHalfPi - p.latitude;
        return {rho * std::sin(p.longitude), -rho * std::cos(p.longitude)};
    }
    mutable std::vector<Spherical> probes;
};

TEST(ProjectionCenterSeeker, ProbesSouthwardAtTheNorthPole) {
    RecordingPolar projection;
    const ProjectionCenterSeeker seeker(projection, Spherical(kHalfPi, 0.25, 0));
    // With rotation 0 the rotation is the identity, so the probe is projected as it is made.
    const double value = seeker.Evaluate(0);
    ASSERT_EQ(projection.probes.size(), 1u);
    EXPECT_EQ(projection.probes[0].latitude, kHalfPi - 1e-4);
    EXPECT_EQ(projection.probes[0].longitude, 0.25);
    // The probe's image lies below the origin along the meridian; with y negated it points up and
    // turned by the meridian's longitude.
    EXPECT_NEAR(value, -0.25, 1e-12);

    projection.probes.clear();
    const ProjectionCenter found = ProjectionCenter::FromSeeker(seeker);
    ASSERT_GE(projection.probes.size(), 4u);
    EXPECT_EQ(projection.probes[0].latitude, kHalfPi - 2e-4);  // meridian probes kept below the pole
    EXPECT_EQ(projection.probes[1].latitude, kHalfPi);
    EXPECT_EQ(projection.probes[2].longitude, 0.25 - 1e-4);    // parallel probes
    EXPECT_EQ(projection.probes[3].longitude, 0.25 + 1e-4);
    EXPECT_EQ(found.GetLatitude(), kHalfPi);
    ASSERT_FALSE(std::isnan(found.GetRotation()));
    EXPECT_NEAR(seeker.Evaluate(-found.GetRotation()), 0, 1e-7);
}

TEST(ProjectionCenterSeeker, SouthPoleProbesStayWithinThePole) {
    RecordingPolar projection;
    const ProjectionCenterSeeker seeker(projection, Spherical(-kHalfPi, 0, 0));
    ProjectionCenter::FromSeeker(seeker);
    ASSERT_GE(projection.probes.size(), 2u);
    EXPECT_EQ(projection.probes[0].latitude, -kHalfPi);
    EXPECT_EQ(projection.probes[1].latitude, -kHalfPi + 2e-4);
}

TEST(ProjectionCenterSeeker, UnmappableProbesGiveNaN) {
    class Nothing final : public ForwardTransformation {
    public:
        Vector2 Forward(const Spherical&) const override { return {}; }
    } nothing;
    const ProjectionCenterSeeker seeker(nothing, Spherical(0.2, 0.3, 0));
    EXPECT_TRUE(std::isnan(seeker.Evaluate(0.1)));
    EXPECT_TRUE(std::isnan(ProjectionCenter::FromSeeker(seeker).GetRotation()));
}

}  // namespace
