// What every azimuthal projection of the catalogue owes a map, through the full projection a map
// builds at polar, equatorial and oblique centres: each point its domain test accepts has a finite
// image that inverts back within 1e-12 rad (random points over the sphere and rings a hair inside
// the horizon, next to the antipode and at the poles; no better than the image's last bits resolve
// where the map squeezes the sphere); non-finite input gives NaN, never an
// infinity or an exception; every outline is closed and contiguous; and a projection shared by
// eight threads forwards and inverts bit for bit as on one (run under ThreadSanitizer in CI).

#include "AzimuthalTestSupport.h"

#include "numerics/curves/ParametricCurve.h"
#include "projections/azimuthal/AzimuthalEquidistant.h"
#include "projections/azimuthal/Perspective.h"
#include "projections/azimuthal/TiltedPerspective.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <thread>

namespace {

using namespace AzimuthalTest;

struct Subject {
    const char* name;
    Settings settings;
};

// Every projection and preset of the family's first part, some with other parameters than their
// defaults.
std::vector<Subject> Subjects() {
    using AzimuthalFamily::Perspective;
    using AzimuthalFamily::Tilted;
    return {{"azimuthal equidistant", {}},
            {"Airy", {}},
            {"Airy", {{AzimuthalFamily::Airy::kRadius, 150}}},
            {"Lambert azimuthal equal-area", {}},
            {"Lorgna", {}},
            {"Wiechel", {}},
            {"stereographic", {}},
            {"orthographic", {}},
            {"gnomonic", {}},
            {"vertical perspective", {}},
            {"vertical perspective", {{Perspective::kSurfaceHeight, 300}}},
            {"far-side perspective", {}},
            {"James far-side perspective", {}},
            {"AMS lunar", {}},
            {"Fischer far-side perspective", {}},
            {"Lowry", {}},
            {"Gretschel", {}},
            {"Clarke twilight", {}},
            {"tilted perspective", {}},
            {"tilted perspective", {{Tilted::kHeight, 800}, {Tilted::kTilt, 0}, {Tilted::kAzimuth, 0}}},
            {"tilted perspective", {{Tilted::kHeight, 36000}, {Tilted::kTilt, 10}, {Tilted::kAzimuth, -120}}},
            {"two-point equidistant", {}},
            {"two-point azimuthal", {}}};
}

const ProjectionCenter kCentres[] = {{kHalfPi, 0, 0}, {-kHalfPi, 0, 0}, {0, 0, 0}, {0.7, -1.75, 0}, {-0.58, 2.64, 0.4}};

std::shared_ptr<IFullProjection> Build(const Subject& s, ProjectionCenter centre) {
    const auto parameters = Parameters(s.name, s.settings);
    // A parametric aspect's centre comes from its anchors; a preset with a fixed centre (Lorgna)
    // maps at its own.
    const auto factory = FactoryOf(s.name);
    if (factory->GetAspect()->GetKind() == IProjectionFactory::kParametricAspect) factory->ConstrainCenter(centre, *parameters);
    if (factory->GetAspectFlags().CenterFixed()) centre = factory->GetDefaultCenter();
    return Full(s.name, centre, parameters);
}

// Random points over the sphere, and rings about the map's centre: a hair from the centre, from
// the horizon of a hemisphere, from the antipode, and from each pole.
std::vector<Spherical> Points(const ProjectionCenter& c, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> z(-1, 1), lon(-kPi, kPi);
    std::vector<Spherical> points;
    for (int i = 0; i < 1500; ++i) points.push_back({std::asin(z(random)), lon(random), 0});
    const double sp = std::sin(c.GetLatitude()), cp = std::cos(c.GetLatitude());
    for (const double d : {1e-9, 1e-6, 0.3, kHalfPi - 1e-6, kHalfPi + 1e-6, 2.0, kPi - 1e-3, kPi - 1e-6})
        for (double a = -kPi; a < kPi; a += kPi / 6) {
            const double s = sp * std::cos(d) + cp * std::sin(d) * std::cos(a);
            const double lat = std::asin(std::fmax(-1.0, std::fmin(1.0, s)));
            const double dl = std::atan2(std::sin(a) * std::sin(d) * cp, std::cos(d) - sp * s);
            points.push_back({lat, std::remainder(c.GetLongitude() + dl, 2 * kPi), 0});
        }
    for (const double lat : {kHalfPi, kHalfPi - 1e-6, -kHalfPi, -kHalfPi + 1e-6})
        for (const double lambda : {0.0, 2.0, -kPi, kPi}) points.push_back({lat, lambda, 0});
    return points;
}

TEST(AzimuthalBehaviour, EveryAcceptedPointHasAFiniteImageThatInvertsBack) {
    for (const Subject& s : Subjects()) {
        for (const ProjectionCenter& centre : kCentres) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(centre.GetLatitude()) + ", " + std::to_string(centre.GetLongitude()));
            const auto full = Build(s, centre);
            ASSERT_TRUE(full);
            int accepted = 0, failures = 0;
            double worst = 0;
            for (const Spherical& p : Points(centre, 7)) {
                if (!full->IsForwardDefined(p)) continue;
                ++accepted;
                const Vector2 image = full->Forward(p);
                if (!(std::isfinite(image.x) && std::isfinite(image.y))) {
                    if (++failures < 4) ADD_FAILURE() << p.latitude << ", " << p.longitude << " accepted but gives " << image;
                    continue;
                }
                const Spherical back = full->Inverse(image);
                const double error = AngularError(back, p);
                worst = std::fmax(worst, error != error ? 1.0 : error);
                if (!(error <= 1e-12 + 2 * Resolution(*full, image, back)) && ++failures < 4)
                    ADD_FAILURE() << p.latitude << ", " << p.longitude << " -> " << image << " -> " << back.latitude << ", " << back.longitude
                                  << " (" << error << ")";
            }
            EXPECT_GT(accepted, 50);  // a low viewpoint sees a small cap
            EXPECT_EQ(failures, 0) << "worst " << worst;
        }
    }
}

TEST(AzimuthalBehaviour, NonFiniteInputGivesNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Spherical in[] = {{nan, 0, 0}, {0, nan, 0}, {inf, 0, 0}, {0, -inf, 0}, {-inf, inf, 0}};
    const Vector2 planar[] = {{nan, 0}, {0, nan}, {inf, 0}, {0, -inf}, {inf, inf}};
    for (const Subject& s : Subjects()) {
        SCOPED_TRACE(s.name);
        const auto full = Build(s, {0.7, -1.75, 0});
        for (const Spherical& p : in) {
            EXPECT_FALSE(full->IsForwardDefined(p));
            Vector2 image;
            EXPECT_NO_THROW(image = full->Forward(p));
            EXPECT_FALSE(std::isinf(image.x) || std::isinf(image.y)) << image;
            EXPECT_TRUE(std::isnan(image.x) || std::isnan(image.y)) << image;
        }
        for (const Vector2& v : planar) {
            Spherical back;
            EXPECT_NO_THROW(back = full->Inverse(v));
            EXPECT_FALSE(std::isinf(back.latitude) || std::isinf(back.longitude));
            EXPECT_TRUE(std::isnan(back.latitude) || std::isnan(back.longitude)) << back.latitude << ", " << back.longitude;
        }
    }
}

TEST(AzimuthalBehaviour, OutlinesAreClosedAndContiguous) {
    for (const Subject& s : Subjects()) {
        SCOPED_TRACE(s.name);
        const auto p = Make(s.name, s.settings);
        const IProjection::Boundary outline = p->GetBoundary();
        ASSERT_TRUE(outline);
        ASSERT_FALSE(outline->empty());
        for (const auto& path : *outline) {
            EXPECT_TRUE(path->IsClosed());
            const std::vector<std::shared_ptr<IParametricCurve>> curves = PiecesOf(*path);
            ASSERT_FALSE(curves.empty());
            for (std::size_t i = 0; i < curves.size(); ++i) {
                const Vector2 end = curves[i]->Evaluate(1.0), start = curves[(i + 1) % curves.size()]->Evaluate(0.0);
                const double size = std::fmax(1.0, end.Length());
                EXPECT_LT((end - start).Length(), 1e-12 * size) << "after piece " << i << ": " << end << " then " << start;
                for (const double t : {0.0, 0.3, 0.7, 1.0}) {
                    const Vector2 v = curves[i]->Evaluate(t);
                    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << "piece " << i << " at " << t;
                }
            }
        }
        // A clone has an outline of its own.
        EXPECT_NE(p->Clone()->GetBoundary(), outline);
    }
}

bool Same(const Vector2& a, const Vector2& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(const Spherical& a, const Spherical& b) {
    return std::memcmp(&a.latitude, &b.latitude, sizeof a.latitude) == 0 && std::memcmp(&a.longitude, &b.longitude, sizeof a.longitude) == 0;
}

TEST(AzimuthalThreads, SharedProjectionsForwardAndInvertAsOnOneThread) {
    constexpr int kThreads = 8;
    for (const char* name : {"azimuthal equidistant", "Wiechel", "tilted perspective", "two-point equidistant", "gnomonic"}) {
        SCOPED_TRACE(name);
        const auto full = Build({name, {}}, {0.7, -1.75, 0});
        std::vector<Spherical> points;
        for (const Spherical& p : Points({0.7, -1.75, 0}, 11))
            if (full->IsForwardDefined(p)) points.push_back(p);
        points.resize(std::min<std::size_t>(points.size(), 300));
        // The answers of one thread, computed after the others so that every cache is filled by the
        // threads racing for it.
        std::vector<std::vector<Vector2>> images(kThreads);
        std::vector<std::vector<Spherical>> inverses(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (const Spherical& p : points) {
                    images[t].push_back(full->Forward(p));
                    inverses[t].push_back(full->Inverse(images[t].back()));
                }
            });
        for (auto& thread : threads) thread.join();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vector2 image = full->Forward(points[i]);
            const Spherical back = full->Inverse(image);
            for (int t = 0; t < kThreads; ++t) {
                EXPECT_TRUE(Same(images[t][i], image)) << t << ": " << i;
                EXPECT_TRUE(Same(inverses[t][i], back)) << t << ": " << i;
            }
        }
    }
}

}  // namespace
