// The Vessik bipolar oblique: the turned Hotine plane carried by the interpolating polynomial onto
// the bipolar picture, exact at its nine control points; the regions it leaves out; its domain and
// outline, the bipolar projection's; and its absence from the catalogue.

#include "ConicTestSupport.h"

#include "catalogue/registry/ProjectionManagerError.h"
#include "projectionbase/AngleFromDMS.h"
#include "projections/conic/VessikBipolar.h"

#include <gtest/gtest.h>

namespace {

using namespace ConicTest;

// Builds the Vessik map straight from its class and the bipolar map through the registry, then
// sends the same points through both and compares images, domains and outline. The maps are made
// inside the tests that need them, so this centre is the only state they share; it serves as both
// centre arguments of the constructor and as the first control point.
const ProjectionCenter kCentre(0.30102527537159085, -1.274729018895347, 0);

// Calls the constructor because no catalogue entry leads to this projection, as the last test
// checks.
std::shared_ptr<IProjection> MakeVessik() {
    return std::make_shared<VessikBipolarOblique>(Sphere(), kCentre, kCentre, std::make_shared<ProjectionParameterArray>(),
                                                  Projection::kConformal);
}

TEST(VessikBipolar, AgreesWithTheBipolarPictureAtItsControlPoints) {
    const auto vessik = MakeVessik();
    const auto bipolar = Make("bipolar oblique conic conformal");
    const double points[9][2] = {{kCentre.GetLatitude(), kCentre.GetLongitude()},
                                 {65 * kDegree, -167 * kDegree},
                                 {60 * kDegree, -44 * kDegree},
                                 {34 * kDegree, -120 * kDegree},
                                 {-6 * kDegree, AngleFromDMS(-34, 47, 0)},
                                 {-51 * kDegree, AngleFromDMS(-86, 45, 0)},
                                 {-5 * kDegree, -81 * kDegree},
                                 {-30 * kDegree, -40 * kDegree},
                                 {82 * kDegree, -72 * kDegree}};
    // The tolerance is absolute, in units of the sphere's radius.
    for (const auto& p : points) {
        const Spherical q{p[0], p[1], 0};
        const Vector2 got = vessik->Forward(q), want = bipolar->Forward(q);
        EXPECT_NEAR(got.x, want.x, 1e-12) << p[0] / kDegree << ", " << p[1] / kDegree;
        EXPECT_NEAR(got.y, want.y, 1e-12) << p[0] / kDegree << ", " << p[1] / kDegree;
    }
    // Between them the two pictures stay close (the imitation), without being equal.
    const Vector2 a = vessik->Forward({20 * kDegree, -90 * kDegree, 0}), b = bipolar->Forward({20 * kDegree, -90 * kDegree, 0});
    // A gap of exactly zero would mean that the bipolar map itself was being returned, not the
    // polynomial's picture.
    EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y), 0.05);
    EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 0);
}

TEST(VessikBipolar, LeavesOutItsRegions) {
    const auto vessik = MakeVessik();
    // Spelling out the first std::pair fixes the list's element type, which the bare braces after
    // it cannot do.
    for (const auto& [lat, lon] : {std::pair{-75.0, -60.0}, {20.0, 30.0}, {-10.0, -120.0}, {-3.0, -140.0}, {-1.0, 170.0}})
        EXPECT_TRUE(std::isnan(vessik->Forward({lat * kDegree, lon * kDegree, 0}).x)) << lat << ", " << lon;
    // Without a point that does map, a Forward returning NaN everywhere would pass this test.
    EXPECT_FALSE(std::isnan(vessik->Forward({40 * kDegree, -100 * kDegree, 0}).x));
    // Comparisons with NaN are false, so a NaN latitude can slip past range checks; it must still
    // come out as NaN.
    EXPECT_TRUE(std::isnan(vessik->Forward({lum::kNaN, -1, 0}).x));
}

TEST(VessikBipolar, DomainAndOutlineAreTheBipolarProjections) {
    const auto vessik = MakeVessik();
    const auto bipolar = Make("bipolar oblique conic conformal");
    // Latitudes run from -89 to 87 and skip the equator and the poles; longitudes include both
    // -180 and 180.
    for (int i = -89; i <= 89; i += 4)
        for (int j = -180; j <= 180; j += 5) {
            const Spherical q{i * kDegree, j * kDegree, 0};
            EXPECT_EQ(vessik->IsForwardDefined(q), bipolar->IsForwardDefined(q)) << i << ", " << j;
        }
    const auto outline = vessik->GetBoundary();
    // Asserted, since front() on an empty outline would be undefined.
    ASSERT_EQ(outline->size(), 1u);
    EXPECT_TRUE(outline->front()->IsClosed());
    std::size_t count = 0;
    // Counts the edges by walking the iterator until it equals the end.
    for (auto it = outline->front()->Begin(); !it->Equals(*outline->front()->End()); it->Next()) ++count;
    EXPECT_EQ(count, 10u);
    // A copy is made afresh and maps alike.
    const auto copy = vessik->Clone();
    // The point has to lie inside the map, as NaN never equals NaN.
    const Spherical q{10 * kDegree, -70 * kDegree, 0};
    EXPECT_EQ(copy->Forward(q).x, vessik->Forward(q).x);
}

TEST(VessikBipolar, IsNotInTheCatalogue) {
    // An exception of another type fails here too.
    for (const char* name : {"Vessik bipolar oblique conic conformal", "Vessik bipolar oblique conformal"})
        EXPECT_THROW(ProjectionManager::FindEntry(UTF8String(name)), ProjectionManagerError) << name;
}

}  // namespace
