// Azimuthal, conic and conformal maps at their rims and far out, where inverses once missed: the
// masque's meridians +-180 (their images came back a few units beyond them and were refused), the
// azimuthal equidistant's antipode (its circle's images a unit beyond pi), a small Albers cone
// next to its far pole (y = rho0 - rho cos theta cancelled to 15 units of its last place), the
// Lagrange map whose seam's end runs off to infinity (ln |W| from a ratio all but 1 kept five
// digits a million out) and the polar ellipsoidal gnomonic's plane beyond its least latitude (a
// point the forward leaves out).

#include "../azimuthal/AzimuthalTestSupport.h"

#include "evaluation/full/FullProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

// Named: the catalogue's tests share a unity batch, whose anonymous namespaces are one.
namespace RimAndFarPoints {

using AzimuthalTest::AngularError;
using AzimuthalTest::Full;
using AzimuthalTest::Make;
using AzimuthalTest::Parameters;
using AzimuthalTest::Settings;
using lum::kHalfPi;
using lum::kPi;
constexpr double kDegree = lum::kRadiansPerDegree;

std::shared_ptr<IFullProjection> Map(const std::string& name, const std::shared_ptr<const Datum>& datum, const ProjectionCenter& centre,
                                     const Settings& settings = {}, std::uint64_t aspect = 0) {
    return Full(name, centre, Parameters(name, settings, aspect), datum);
}

// The point comes back from its image to within `tolerance` rad (over the ground; the same point
// written with another longitude at a pole is no error).
TEST(RimAndFarPoints, RimPointsComeBack) {
    const ProjectionCenter origin(0, 0, 0), north(kHalfPi, 0, 0), oblique = ProjectionCenter::FromDegrees(40, 20, 0);
    const Settings smallCone = {{"Latitude of origin", 0}, {"Standard parallel 1", -5}, {"Standard parallel 2", 12}};
    const struct {
        const char* what;
        std::shared_ptr<IFullProjection> map;
        double latitude, longitude;  // degrees
        double tolerance;            // rad
    } rows[] = {
        {"masque, equator at 180", Map("masque", AzimuthalTest::Sphere(), origin), 0, 180, 1e-13},
        {"masque, equator at -180", Map("masque", AzimuthalTest::Sphere(), origin), 0, -180, 1e-13},
        {"masque on WGS 84, equator at 180", Map("masque", AzimuthalTest::WGS84(), origin), 0, 180, 1e-13},
        {"masque, 53.37 N at 180", Map("masque", AzimuthalTest::Sphere(), origin), 53.37, 180, 1e-13},
        {"masque, 70 S at -180", Map("masque", AzimuthalTest::Sphere(), origin), -70, -180, 1e-13},
        {"azimuthal equidistant, south pole", Map("azimuthal equidistant", AzimuthalTest::Sphere(), north), -90, 0, 1e-15},
        {"azimuthal equidistant, south pole at 123 E", Map("azimuthal equidistant", AzimuthalTest::Sphere(), north), -90, 123, 1e-15},
        {"azimuthal equidistant, south pole at 180", Map("azimuthal equidistant", AzimuthalTest::Sphere(), north), -90, 180, 1e-15},
        {"azimuthal equidistant, oblique antipode", Map("azimuthal equidistant", AzimuthalTest::Sphere(), oblique), -40, -160, 1e-12},
        // One unit of y's last place is 1.2e-9 rad of latitude there (1.2e-10 at 1e-4 degrees).
        {"Albers on WGS 84 (0, -5, 12), 1e-5 degrees from the pole", Map("Albers equal-area conic", AzimuthalTest::WGS84(), origin, smallCone, 1),
         90 - 1e-5, 0, 1.2e-9},
        {"Albers on WGS 84 (0, -5, 12), 1e-5 degrees from the pole at 170 W", Map("Albers equal-area conic", AzimuthalTest::WGS84(), origin, smallCone, 1),
         90 - 1e-5, -170, 1.2e-9},
        {"Albers on WGS 84 (0, -5, 12), 1e-4 degrees from the pole at 45 E", Map("Albers equal-area conic", AzimuthalTest::WGS84(), origin, smallCone, 1),
         90 - 1e-4, 45, 2.4e-10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Spherical p(row.latitude * kDegree, row.longitude * kDegree, 0);
        const Vector2 v = row.map->Forward(p);
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        const Spherical back = row.map->Inverse(v);
        ASSERT_TRUE(Spherical::IsValid(back)) << v.x << " " << v.y;
        EXPECT_LE(AngularError(back, p), row.tolerance) << back.latitude << " " << back.longitude;
        std::printf("%-70s back within %.2g rad\n", row.what, AngularError(back, p));
    }
}

// Plane points far out: each inverts to a point whose image is the plane point (to 1e-9 of its
// distance from the origin), or to none.
TEST(RimAndFarPoints, FarPlanePointsInvertToTheirOwnPreimageOrToNone) {
    const auto gnomonicPolar = [](const std::shared_ptr<const Datum>& datum) {
        const auto factory = AzimuthalTest::FactoryOf("gnomonic", 1);
        ProjectionCenter centre = factory->GetDefaultCenter();
        return FullProjection::Create(factory->Create(datum, centre, centre, factory->GetDefaultValues()->Clone()), datum);
    };
    const auto lagrange = [](double parallel) {
        return FullProjection::Create(Make("Lagrange", {{"Parallel shown straight", parallel}, {"Circular longitude pair", 90}}),
                                      AzimuthalTest::Sphere());
    };
    const struct {
        const char* what;
        std::shared_ptr<IFullProjection> map;
        Vector2 plane;
        bool onTheMap;
    } rows[] = {
        // The pair at 90 degrees: the seam's end on the straight parallel lies at infinity, and
        // the whole plane is the map.
        {"Lagrange (0, 90), a million out", lagrange(0), {1e6, 1}, true},
        {"Lagrange (0, 90), a million down", lagrange(0), {1, -1e6}, true},
        {"Lagrange (30, 90), a million out", lagrange(30), {1e6, 1}, true},
        {"Lagrange (30, 90), 1e4 out", lagrange(30), {-1e4, 3}, true},
        {"gnomonic on WGS 84, polar, a million out", gnomonicPolar(AzimuthalTest::WGS84()), {1e6, 1}, false},
        {"gnomonic on WGS 84, polar, 1e4 out", gnomonicPolar(AzimuthalTest::WGS84()), {1e4, -2}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Spherical s = row.map->Inverse(row.plane);
        EXPECT_EQ(Spherical::IsValid(s), row.onTheMap) << s.latitude << " " << s.longitude;
        if (!Spherical::IsValid(s)) continue;
        const Vector2 w = row.map->Forward(s);
        const double miss = std::hypot(w.x - row.plane.x, w.y - row.plane.y) / std::hypot(row.plane.x, row.plane.y);
        EXPECT_LE(miss, 1e-9) << w.x << " " << w.y;
        std::printf("%-70s image within %.2g of the plane point's distance\n", row.what, miss);
    }
}

}  // namespace RimAndFarPoints
