// The transverse plate carrée (Cassini-Soldner) on the sphere and on WGS 84: its closed form on
// the sphere, the central meridian, the equator and its far side (the seam), the meridian through
// the pole of the central meridian, the poles, the inverse's limits and the line x = 0, and round
// trips over the whole map, next to the central meridian, the equator and the poles included.

#include "CylindricTestSupport.h"

#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projections/cylindric/Cassini.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace CylindricTest;

struct Surface {
    const char* name;
    std::shared_ptr<const Datum> datum;
};

const Surface kSurfaces[] = {{"sphere", Sphere()}, {"WGS 84", WGS84()}};

std::shared_ptr<IProjection> Cassini(const std::shared_ptr<const Datum>& datum) { return Make("plate carrée", 2, datum); }

double QuarterMeridian(const IProjection& p) { return dynamic_cast<const PlateCarreeCassini&>(p).GetQuarterMeridian(); }

TEST(Cassini, OnTheSphereItIsTheClosedForm) {
    const auto cassini = Cassini(Sphere());
    EXPECT_EQ(QuarterMeridian(*cassini), kHalfPi);
    EXPECT_EQ(dynamic_cast<const PlateCarreeCassini&>(*cassini).GetF0(), kHalfPi);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> z(-1, 1), lon(-kHalfPi, kHalfPi);
    double worst = 0;
    for (int i = 0; i < 2000; ++i) {
        const double phi = std::asin(z(random)), lambda = lon(random);
        const Vector2 v = cassini->Forward({phi, lambda, 0});
        worst = std::fmax(worst, std::fabs(v.x + std::atan(std::tan(phi) / std::cos(lambda))));
        worst = std::fmax(worst, std::fabs(v.y - std::asin(std::cos(phi) * std::sin(lambda))));
    }
    EXPECT_LT(worst, 1e-13);
}

TEST(Cassini, TheCentralMeridianAndTheEquator) {
    for (const Surface& s : kSurfaces) {
        SCOPED_TRACE(s.name);
        const auto cassini = Cassini(s.datum);
        const RectifyingLatitude rectifying(s.datum->GetModuli());
        const double m = QuarterMeridian(*cassini);
        for (const double phi : {0.0, 1e-14, 1e-7, 0.3, 1.0, 1.5, kHalfPi}) {
            // x is minus the meridian arc (minus phi on the sphere), y is 0.
            for (const double sign : {1.0, -1.0}) {
                const Vector2 v = cassini->Forward({sign * phi, 0, 0});
                EXPECT_NEAR(v.x, -sign * rectifying.MeridianArc(phi), 1e-15) << phi;
                EXPECT_EQ(v.y, 0.0) << phi;
            }
        }
        // The equator within a quarter turn maps onto the line x = 0 exactly, y = lambda.
        for (const double lambda : {0.0, 1e-9, 0.5, -1.2, 1.5, -1.5707}) EXPECT_EQ(cassini->Forward({0, lambda, 0}), Vector2(0, lambda)) << lambda;
        // The pole of the central meridian.
        EXPECT_EQ(cassini->Forward({0, kHalfPi, 0}), Vector2(-m, m));
        EXPECT_EQ(cassini->Forward({0, -kHalfPi, 0}), Vector2(-m, -m));
        // The equator beyond, on both sides, lies on the seam x = -2M at y = sign(lambda) (pi - |lambda|).
        for (const double lambda : {2.0, -2.0, 3.0, -kPi, kPi, 1.6}) {
            const Vector2 v = cassini->Forward({0, lambda, 0});
            EXPECT_EQ(v.x, -2 * m) << lambda;
            EXPECT_NEAR(v.y, std::copysign(kPi - std::fabs(lambda), lambda), 1e-15) << lambda;
        }
    }
}

TEST(Cassini, TheMeridianThroughThePoleOfTheCentralMeridianAndThePoles) {
    for (const Surface& s : kSurfaces) {
        SCOPED_TRACE(s.name);
        const auto cassini = Cassini(s.datum);
        const RectifyingLatitude rectifying(s.datum->GetModuli());
        const double m = QuarterMeridian(*cassini);
        for (const double phi : {0.1, 0.8, 1.4}) {
            EXPECT_EQ(cassini->Forward({phi, kHalfPi, 0}), Vector2(-m, m - rectifying.MeridianArc(phi)));
            EXPECT_EQ(cassini->Forward({-phi, kHalfPi, 0}), Vector2(m, m - rectifying.MeridianArc(phi)));
            EXPECT_EQ(cassini->Forward({phi, -kHalfPi, 0}), Vector2(-m, -(m - rectifying.MeridianArc(phi))));
            // and back
            const Spherical back = cassini->Inverse({-m, m - rectifying.MeridianArc(phi)});
            EXPECT_NEAR(back.latitude, phi, 1e-14);
            EXPECT_EQ(back.longitude, kHalfPi);
        }
        // The poles are their own foot points, whatever the longitude.
        for (const double lambda : {0.0, 0.7, -2.5, kPi}) {
            EXPECT_EQ(cassini->Forward({kHalfPi, lambda, 0}), Vector2(-m, 0)) << lambda;
            EXPECT_EQ(cassini->Forward({-kHalfPi, lambda, 0}), Vector2(m, 0)) << lambda;
        }
        EXPECT_EQ(cassini->Inverse({-m, 0}).latitude, kHalfPi);
        EXPECT_EQ(cassini->Inverse({m, 0}).latitude, -kHalfPi);
    }
}

TEST(Cassini, TheInversesLimits) {
    for (const Surface& s : kSurfaces) {
        SCOPED_TRACE(s.name);
        const auto cassini = Cassini(s.datum);
        const double m = QuarterMeridian(*cassini);
        const double f0 = dynamic_cast<const PlateCarreeCassini&>(*cassini).GetF0();
        // The seam holds the equator beyond a quarter turn, as the forward puts it there, on
        // both edges; anything beyond the seam and the long edges is refused.
        for (const double x : {2 * m, -2 * m}) {
            for (const double y : {0.0, 0.25, -1.5}) {
                const Spherical p = cassini->Inverse({x, y});
                EXPECT_EQ(p.latitude, 0.0) << x << " " << y;
                EXPECT_EQ(p.longitude, std::copysign(kPi - std::fabs(y), y)) << x << " " << y;
            }
            EXPECT_TRUE(std::isnan(cassini->Inverse({x, 1.6}).latitude));
        }
        for (const Vector2 v : {Vector2(std::nextafter(2 * m, 10.0), 0), Vector2(2.5 * m, 0.1), Vector2(-0.5, 1.6),
                                Vector2(std::nan(""), 0), Vector2(0.3, std::nan(""))}) {
            const Spherical p = cassini->Inverse(v);
            EXPECT_TRUE(std::isnan(p.latitude) && std::isnan(p.longitude)) << v;
            EXPECT_EQ(p.height, 0.0);
        }
        // On the line x = 0 lie the equator's points within a quarter turn, on the ellipsoid out
        // to pi/2 although the edge of the map there is f0 = k' pi/2.
        for (const double y : {0.0, 0.5, -1.2, f0, -f0, 1.5707, -1.5707}) {
            if (std::fabs(y) == kHalfPi) continue;  // f0 on the sphere
            const Spherical p = cassini->Inverse({0, y});
            EXPECT_EQ(p.latitude, 0.0) << y;
            EXPECT_EQ(p.longitude, y) << y;
        }
        for (const double y : {kHalfPi, -kHalfPi, 2.0}) EXPECT_TRUE(std::isnan(cassini->Inverse({0, y}).latitude)) << y;
        EXPECT_FALSE(cassini->IsForwardDefined({0.1, 3.2, 0}));
        EXPECT_FALSE(cassini->IsForwardDefined({1.6, 0, 0}));
        EXPECT_TRUE(cassini->IsForwardDefined({0, -kPi, 0}));
        const Vector2 outside = cassini->Forward({1.6, 0, 0});
        EXPECT_TRUE(std::isnan(outside.x) && std::isnan(outside.y));
    }
}

// Points over the map, with the hard places: next to the central meridian and to its far side,
// next to the equator (within a quarter turn: beyond it the equator is the seam), next to the
// poles and to the meridians +-pi/2.
std::vector<Spherical> CassiniPoints() {
    std::vector<Spherical> points;
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> z(-1, 1), lon(-kPi, kPi);
    for (int i = 0; i < 1500; ++i) points.emplace_back(std::asin(z(random)), lon(random), 0);
    for (const double phi : {0.7, -1.2, 1e-5, 89.9999 * kDegree, -0.01})
        for (const double lambda : {1e-12, -1e-9, 1e-6, 1e-4, 9.99e-4, 1.001e-3, 0.01, kPi - 1e-9, -kPi + 1e-6, kHalfPi - 1e-7, -kHalfPi + 1e-9,
                                    kHalfPi + 1e-7})
            points.emplace_back(phi, lambda, 0);
    for (const double phi : {1e-13, -1e-11, 1e-9, -1e-7})
        for (const double lambda : {0.3, -1.0, 1.5, 1.56})
            points.emplace_back(phi, lambda, 0);
    return points;
}

TEST(Cassini, ForwardThenInverseReturnsThePoint) {
    for (const Surface& s : kSurfaces) {
        SCOPED_TRACE(s.name);
        const auto cassini = Cassini(s.datum);
        const double m = QuarterMeridian(*cassini);
        double worst = 0;
        int count = 0;
        for (const Spherical& p : CassiniPoints()) {
            const Vector2 v = cassini->Forward(p);
            ASSERT_TRUE(v.IsValid()) << p;
            if (std::fabs(std::fabs(v.x) - 2 * m) < 1e-12) continue;  // on the seam
            // Next to the equator beyond the branch longitude (1 - f) pi/2 the perpendicular
            // geodesics leave the equator's neighbourhood; no point of the map returns there.
            if (s.datum != Sphere() && std::fabs(p.latitude) < 1e-6 && std::fabs(p.longitude) > 1.5655) continue;
            const double error = AngularError(cassini->Inverse(v), p);
            ASSERT_FALSE(std::isnan(error)) << p << " " << v;
            EXPECT_LT(error, 1e-12) << p << " " << v;
            worst = std::fmax(worst, error);
            ++count;
        }
        std::printf("Cassini %s: %d round trips, worst %.2e rad\n", s.name, count, worst);
    }
}

TEST(Cassini, ACloneProjectsAlikeAndTheOutlineOutlivesTheProjection) {
    auto cassini = Cassini(WGS84());
    const auto clone = cassini->Clone();
    for (const Spherical p : {Spherical(0.4, 0.9, 0), Spherical(-1.1, 2.9, 0), Spherical(1e-8, 1.2, 0)})
        EXPECT_EQ(clone->Forward(p), cassini->Forward(p)) << p;
    const IProjection::Boundary outline = cassini->GetBoundary();
    std::vector<Vector2> before;
    for (auto it = (*outline)[0]->Begin(); !it->Equals(*(*outline)[0]->End()); it->Next())
        for (const double t : {0.0, 0.1, 0.3, 0.6, 1.0}) before.push_back(it->Current()->Evaluate(t));
    cassini.reset();  // the edges hold their own converter
    std::size_t k = 0;
    for (auto it = (*outline)[0]->Begin(); !it->Equals(*(*outline)[0]->End()); it->Next())
        for (const double t : {0.0, 0.1, 0.3, 0.6, 1.0}) EXPECT_EQ(it->Current()->Evaluate(t), before[k++]);
}

}  // namespace
