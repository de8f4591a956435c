// A full projection whose centre rotation turns by a matrix hands the polar formulas the turned
// unit vector instead of its angles, and turns the unit vector its inverse builds. Its images and
// points must be the angle route's: the same to rounding, and NaN for exactly the points the
// domain refuses, also at the horizon, the centre and the antipode, where the vector formulas
// hand back to the angles.

#include "AzimuthalTestSupport.h"

#include "boundaries/transforms/SphericalTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace AzimuthalTest;

namespace {

struct Subject {
    const char* name;
    Settings settings;
    double horizon;  // distance from the centre where the map ends (radians), or pi
};

const Subject kSubjects[] = {
    {"azimuthal equidistant", {}, kPi},
    {"Lambert azimuthal equal-area", {}, kPi},
    {"stereographic", {}, kPi},
    {"orthographic", {}, kHalfPi},
    {"gnomonic", {}, kHalfPi},
    {"vertical perspective", {}, std::acos(1 / (1 + 15000e3 / 6371007.0))},
    {"vertical perspective", {{"Distance from surface in kms", 400}}, std::acos(1 / (1 + 400e3 / 6371007.0))},
};

const ProjectionCenter kCentres[] = {{40 * kDegree, -100 * kDegree, 0}, {-0.58, 2.64, 0.4}, {1.5, 0.3, -1.1}};

// Random points over the sphere and rings about the centre: next to it, on both sides of the
// horizon and of the antipode, and the centre and antipode themselves.
std::vector<Spherical> Points(const ProjectionCenter& c, double horizon) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> z(-1, 1), lon(-kPi, kPi);
    std::vector<Spherical> points;
    for (int i = 0; i < 4000; ++i) points.push_back({std::asin(z(random)), lon(random), 0});
    const double sp = std::sin(c.GetLatitude()), cp = std::cos(c.GetLatitude());
    for (const double d : {0.0, 1e-12, 1e-5, 5e-4, 2e-3, 1.0, horizon - 1e-7, horizon - 1e-12, horizon, horizon + 1e-12,
                           kPi - 1e-3, kPi - 1e-9, kPi})
        for (double a = -kPi; a < kPi; a += kPi / 12) {
            const double s = sp * std::cos(d) + cp * std::sin(d) * std::cos(a);
            const double dl = std::atan2(std::sin(a) * std::sin(d) * cp, std::cos(d) - sp * s);
            points.push_back({std::asin(std::fmax(-1.0, std::fmin(1.0, s))), std::remainder(c.GetLongitude() + dl, 2 * kPi), 0});
        }
    return points;
}

}  // namespace

TEST(AzimuthalVectorRoute, GivesTheAngleRoutesImagesAndRefusesWhatTheDomainRefuses) {
    for (const Subject& s : kSubjects) {
        for (const ProjectionCenter& centre : kCentres) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(centre.GetLatitude()) + ", " + std::to_string(centre.GetLongitude()));
            const auto full = Full(s.name, centre, Parameters(s.name, s.settings));
            ASSERT_TRUE(full->GetProjectionClass()->UsesUnitVectors());
            // The class chain without the rotation takes the angles the rotation hands it.
            const auto& angles = *full->GetProjectionClass();
            int failures = 0, finite = 0;
            double worst = 0;
            for (const Spherical& p : Points(centre, s.horizon)) {
                const Vector2 v = full->Forward(p);
                const Vector2 expected = angles.Forward(full->PrepareSphericalPoint(p));
                const bool shown = std::isfinite(v.x) && std::isfinite(v.y);
                if (shown != (std::isfinite(expected.x) && std::isfinite(expected.y)) || shown != full->IsForwardDefined(p)) {
                    if (++failures < 4)
                        ADD_FAILURE() << p.latitude << ", " << p.longitude << ": " << v << " against " << expected << ", accepted "
                                      << full->IsForwardDefined(p);
                    continue;
                }
                if (!shown) continue;
                ++finite;
                // Where rho grows without bound (the stereographic's antipode, rho ~ 4 / d) the angle
                // route's latitude next to -pi/2 keeps d only to an ulp of pi/2: rho is then known
                // to a relative rho * 1e-16, hence the square.
                const double scale = 1 + std::hypot(expected.x, expected.y);
                const double error = std::hypot(v.x - expected.x, v.y - expected.y) / (scale * scale);
                worst = std::fmax(worst, error);
                if (!(error < 1e-14) && ++failures < 4) ADD_FAILURE() << p.latitude << ", " << p.longitude << ": " << v << " against " << expected;
            }
            EXPECT_GT(finite, 200);  // a low viewpoint sees a small cap
            EXPECT_EQ(failures, 0) << "worst " << worst;
        }
    }
}

// The inverse turns the class's unit vector: it finds the angle route's point for every image, to
// 1e-12 rad or the plane point's own resolution, and no point where that finds none.
TEST(AzimuthalVectorRoute, InverseFindsThePointsTheAngleRouteFinds) {
    for (const Subject& s : kSubjects) {
        for (const ProjectionCenter& centre : kCentres) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(centre.GetLatitude()) + ", " + std::to_string(centre.GetLongitude()));
            const auto full = Full(s.name, centre, Parameters(s.name, s.settings));
            ASSERT_TRUE(full->GetProjectionClass()->InvertsToUnitVectors());
            const auto& angles = *full->GetProjectionClass();
            const auto& rotation = *full->GetInversePreTransform();
            int failures = 0, found = 0;
            double worst = 0;
            std::vector<Vector2> images;
            for (const Spherical& p : Points(centre, s.horizon)) images.push_back(full->Forward(p));
            // Beyond the rim and the horizon, where neither route finds a point.
            for (const double r : {2.0 + 1e-9, 1.0 + 1e-12, 3.0, 1e300}) images.push_back({r * 0.6, -r * 0.8});
            for (const Vector2& v : images) {
                if (!(std::isfinite(v.x) && std::isfinite(v.y))) continue;
                const Spherical back = full->Inverse(v);
                const Spherical expected = rotation.Apply(angles.Inverse(v));
                const bool has = back.latitude == back.latitude && back.longitude == back.longitude;
                if (has != (expected.latitude == expected.latitude && expected.longitude == expected.longitude)) {
                    if (++failures < 4) ADD_FAILURE() << v << ": " << back.latitude << ", " << back.longitude << " against " << expected.latitude << ", " << expected.longitude;
                    continue;
                }
                if (!has) continue;
                ++found;
                EXPECT_EQ(back.height, 0);
                // Where the map squeezes the sphere (a horizon, a rim) the plane point cannot tell
                // points 1e-12 apart: the bar widens by how far the angle route moves when the
                // image moves by a few units in its last place.
                const double e = 4 * std::fmax(std::fmax(std::fabs(v.x), std::fabs(v.y)), 1.0) * std::numeric_limits<double>::epsilon();
                double resolution = 0;
                for (const Vector2& d : {Vector2(e, 0), Vector2(-e, 0), Vector2(0, e), Vector2(0, -e)}) {
                    const double moved = AngularError(rotation.Apply(angles.Inverse(v + d)), expected);
                    if (moved == moved) resolution = std::fmax(resolution, moved);
                }
                const double error = AngularError(back, expected);
                const double bar = 1e-12 + 2 * resolution;
                worst = std::fmax(worst, error);
                if (!(error <= bar) && ++failures < 4)
                    ADD_FAILURE() << v << ": " << back.latitude << ", " << back.longitude << " against " << expected.latitude << ", " << expected.longitude;
            }
            EXPECT_GT(found, 200);
            EXPECT_EQ(failures, 0) << "worst " << worst;
        }
    }
}

// Whatever interrupts the chain before the class (a range test here) sends the point by its angles.
TEST(AzimuthalVectorRoute, ARangeTestTakesTheAngles) {
    const auto full = Full("orthographic", kCentres[0], Parameters("orthographic", {}));
    const auto base = std::const_pointer_cast<IProjection>(full->GetProjectionClass());
    auto* nested = dynamic_cast<IFullProjection*>(base.get());
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->UsesUnitVectors());
    nested->SetRangeTest(true);
    EXPECT_FALSE(nested->UsesUnitVectors());
    const Spherical p{0.5, -1.9, 0};
    const Vector2 v = full->Forward(p);
    const Vector2 expected = nested->Forward(full->PrepareSphericalPoint(p));
    EXPECT_NEAR(v.x, expected.x, 1e-15);
    EXPECT_NEAR(v.y, expected.y, 1e-15);
}
