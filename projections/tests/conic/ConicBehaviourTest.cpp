// Every conic of the catalogue (presets included) and its maps: at random points of its domain
// and next to the apex, the poles and the meridians +-180 the forward gives numbers and the map's
// inverse gives the point back within 1e-12 rad, or within what the image resolves (next to a
// pole that is a line); several cones per projection, spherical and ellipsoidal aspects.

#include "ConicTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

using namespace ConicTest;

struct Subject {
    const char* name;
    Settings settings;
    std::shared_ptr<const Datum> datum;
};

std::vector<Subject> Subjects() {
    std::vector<Subject> subjects;
    for (const auto& datum : {Sphere(), WGS84()}) {
        for (const char* name : {"Lambert conformal conic", "Albers equal-area conic", "equidistant conic"}) {
            const char* named = datum == Sphere() ? name
                                : std::string(name) == "Lambert conformal conic" ? "ellipsoidal Lambert conformal conic"
                                                                                 : name;
            for (const Settings& cone : {Cone(0, 30, 60), Cone(-40, -60, -30), Cone(40, 40, 40), Cone(0, -5, 12), Cone(10, 25, -25)})
                subjects.push_back({named, cone, datum});
        }
        subjects.push_back({"Albers equal-area conic", Cone(45, 45, 90), datum});
        subjects.push_back({"equidistant conic", Cone(-45, -45, -90), datum});
    }
    for (const char* name : {"Herschel conformal conic", "Lambert equal-area conic", "Tissot equal-area conic", "Braun stereographic conic"})
        subjects.push_back({name, {}, Sphere()});
    for (const Settings& cone : {Cone(40, 20, 60), Cone(-40, -20, -60), Cone(70, 60, 80), Cone(0, 30, -30)})
        subjects.push_back({"perspective conic", cone, Sphere()});
    return subjects;
}

TEST(ConicBehaviour, RoundTripsAndNumbersInsideTheDomain) {
    std::mt19937_64 random(44);
    std::uniform_real_distribution<double> unit(-1, 1), longitude(-kPi, kPi);
    for (const Subject& s : Subjects()) {
        // Every latitude is set, so the first aspect's array serves the ellipsoid's too; the map
        // picks the aspect by its datum.
        const auto parameters = Parameters(s.name, s.settings);
        const auto full = Full(s.name, ProjectionCenter(0, 0, 0), parameters, s.datum);
        ASSERT_TRUE(full) << s.name;
        std::vector<Spherical> points;
        for (int i = 0; i < 1500; ++i) points.emplace_back(std::asin(unit(random)), longitude(random), 0);
        for (const double lat : {kHalfPi, -kHalfPi, kHalfPi - 1e-9, -kHalfPi + 1e-9, kHalfPi - 1e-5, -kHalfPi + 2e-5, 0.0})
            for (const double lon : {-kPi, kPi - 1e-9, -kPi + 1e-12, 0.0, 2.0}) points.emplace_back(lat, lon, 0);
        double worst = 0;
        int inside = 0;
        for (const Spherical& p : points) {
            if (!full->IsForwardDefined(p)) continue;
            ++inside;
            const Vector2 v = full->Forward(p);
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << s.name << " at " << p.latitude << ", " << p.longitude;
            const double trip = AngularError(full->Inverse(v), p);
            EXPECT_LE(trip, std::fmax(1e-12, 4 * Resolution(*full, p, v))) << s.name << " at " << p.latitude << ", " << p.longitude;
            if (std::fabs(p.latitude) < kHalfPi - 1e-4) worst = std::fmax(worst, trip != trip ? 1.0 : trip);
        }
        EXPECT_GT(inside, 500) << s.name;
        EXPECT_LE(worst, 1e-12) << s.name;
    }
}

}  // namespace
