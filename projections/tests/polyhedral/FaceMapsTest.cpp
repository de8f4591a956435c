// The conformal face maps of the five solids and the octant map: centres, vertex images and the
// worked values, mirror symmetry, conformality (h = k) and the scale at the face centre.

#include "projections/polyhedral/PolyhedronConformal.h"

#include "projections/polyhedral/Polyhedron.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace PolyhedronConformal;
using Polyhedral::Solid;
constexpr double kFaceDeg = lum::kRadiansPerDegree;

Vector2 F(Solid s, double latDeg, double lonDeg) { return Face(s, latDeg * kFaceDeg, lonDeg * kFaceDeg); }

TEST(FaceMaps, CentresAndVertices) {
    struct Case {
        Solid solid;
        double lon, x, y;
    };
    for (const Case& c : {Case{Polyhedral::kTetrahedron, 60, 1.214325315, -0.701091048}, Case{Polyhedral::kCube, 135, 0.785398163, 0.785398163},
                          Case{Polyhedral::kOctahedron, 180, 0, 1.209199576}, Case{Polyhedral::kDodecahedron, 108, 0.980877991, 0.318706579},
                          Case{Polyhedral::kIcosahedron, -60, -0.940952130, -0.543258965}}) {
        const Vector2 centre = F(c.solid, 90, 17);
        EXPECT_NEAR(centre.x, 0, 1e-14) << c.solid;
        EXPECT_NEAR(centre.y, 0, 1e-14) << c.solid;
        // A hair inside the vertex: at the vertex itself P = 1 - Q is 0 and its rounding picks the branch.
        const Vector2 v = Face(c.solid, Polyhedron::VertexLatitude(c.solid) + 1e-13, c.lon * kFaceDeg);
        // The maps are singular at the vertices (the tetrahedron's image moves as the square root
        // of the distance), so a hair inside is within 1e-6.
        EXPECT_NEAR(v.x, c.x, 1e-6) << c.solid;
        EXPECT_NEAR(v.y, c.y, 1e-6) << c.solid;
    }
}

TEST(FaceMaps, WorkedValues) {
    struct Case {
        Solid solid;
        double lat, lon, x, y;
    };
    for (const Case& c : {Case{Polyhedral::kTetrahedron, 60, 30, 0.1872082399, -0.3294051493}, Case{Polyhedral::kTetrahedron, 75, -100, -0.1832594920, 0.0324453162},
                          Case{Polyhedral::kCube, 60, 30, 0.2577546837, -0.4497585544}, Case{Polyhedral::kCube, 70, 170, 0.0589565579, 0.3352061504},
                          Case{Polyhedral::kOctahedron, 60, 30, 0.2541406535, -0.4518983241},
                          Case{Polyhedral::kDodecahedron, 60, 30, 0.3957423578, -0.6904075196}, Case{Polyhedral::kDodecahedron, 75, -100, -0.3832735395, 0.0675431379},
                          Case{Polyhedral::kIcosahedron, 70, 170, 0.0927518310, 0.5167863583}, Case{Polyhedral::kIcosahedron, 60, 30, 0.6005122189, -0.3467058913}}) {
        const Vector2 v = F(c.solid, c.lat, c.lon);
        EXPECT_NEAR(v.x, c.x, 1e-9) << c.solid << " " << c.lat << " " << c.lon;
        EXPECT_NEAR(v.y, c.y, 1e-9) << c.solid << " " << c.lat << " " << c.lon;
    }
}

TEST(FaceMaps, OctantMap) {
    struct Case {
        double lat, lon, x, y;
        int hemisphere, quadrant;
    };
    for (const Case& c : {Case{90, 0, 0, 1.2091995761, 1, 1}, Case{35.2643897, 45, 0, 0, 1, 1}, Case{0, 0, -1.0471975512, -0.6045997881, 1, 1},
                          Case{-30, -100, 0.5145934466, 0.0043125221, -1, -2}, Case{20, 170, 0.5814554623, -0.1704053214, 1, 2}}) {
        const OctantPoint o = OctantFace(c.lat * kFaceDeg, c.lon * kFaceDeg);
        EXPECT_NEAR(o.point.x, c.x, 1e-9) << c.lat << " " << c.lon;
        EXPECT_NEAR(o.point.y, c.y, 1e-9) << c.lat << " " << c.lon;
        EXPECT_EQ(o.hemisphere, c.hemisphere);
        EXPECT_EQ(o.quadrant, c.quadrant);
    }
}

TEST(FaceMaps, ScaleOneAtTheCentreAndConformalAwayFromVertices) {
    std::mt19937_64 random(21);
    std::uniform_real_distribution<double> u(0, 1);
    for (int s = 0; s < Polyhedral::kSolidCount; ++s) {
        const Solid solid = static_cast<Solid>(s);
        const double scale = CentreScale(solid);
        const Vector2 near = Face(solid, lum::kHalfPi - 1e-4, 0.4);
        EXPECT_NEAR(std::hypot(near.x, near.y) / 1e-4 * scale, 1, 1e-8) << s;
        // h = k by central differences inside face 0: within 0.9 of the angle from its centre to
        // its edges' midpoints.
        static constexpr double kInradius[] = {54.7356103, 45, 35.2643897, 31.7174744, 20.9051574};
        const double cap = 0.9 * kInradius[s] * kFaceDeg;
        double worst = 0, worstPhi = 0, worstLambda = 0;
        for (int i = 0; i < 400; ++i) {
            const double phi = lum::kHalfPi - cap * std::sqrt(u(random)), lambda = lum::kPi * (2 * u(random) - 1);
            const double h = 1e-5;
            const Vector2 n = Face(solid, phi + h, lambda), so = Face(solid, phi - h, lambda);
            const Vector2 e = Face(solid, phi, lambda + h), w = Face(solid, phi, lambda - h);
            const double hScale = std::hypot(n.x - so.x, n.y - so.y) / (2 * h);
            const double kScale = std::hypot(e.x - w.x, e.y - w.y) / (2 * h * std::cos(phi));
            // Perpendicular images too.
            const double dot = ((n.x - so.x) * (e.x - w.x) + (n.y - so.y) * (e.y - w.y)) / (4 * h * h * std::cos(phi));
            const double miss = std::fmax(std::fabs(hScale / kScale - 1), std::fabs(dot) / (hScale * kScale));
            if (miss > worst) worst = miss, worstPhi = phi, worstLambda = lambda;
        }
        EXPECT_LT(worst, 1e-8) << s << " at " << worstPhi << ", " << worstLambda;
    }
}

TEST(FaceMaps, MirrorImagesAcrossTheSymmetryLines) {
    std::mt19937_64 random(4);
    std::uniform_real_distribution<double> u(0, 1);
    for (int s = 0; s < Polyhedral::kSolidCount; ++s) {
        const Solid solid = static_cast<Solid>(s);
        // The meridian 180 degrees is a symmetry line of every face 0 (it holds a vertex or an
        // edge midpoint), so lambda and -lambda map to mirror images across the y axis.
        for (int i = 0; i < 200; ++i) {
            const double phi = lum::kHalfPi - 0.5 * u(random), lambda = lum::kPi * u(random);
            const Vector2 a = Face(solid, phi, lambda), b = Face(solid, phi, -lambda);
            EXPECT_NEAR(a.x, -b.x, 1e-12) << s;
            EXPECT_NEAR(a.y, b.y, 1e-12) << s;
        }
    }
}

}  // namespace
