// The icosahedron approximate face: its lattice, the choice of lattice triangle, the conformal
// table against mpmath (data/make_polyhedral_mp.py), and how far the interpolation strays from
// the conformal face map it stands in for.

#include "boundaries/planepolygon/PlaneGeometry.h"
#include "projections/polyhedral/PolyhedralMaps.h"
#include "projections/polyhedral/Polyhedron.h"
#include "projections/polyhedral/UnofferedFaces.h"
#include "ReferenceTable.h"

#include "../lenticular/LenticularTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

using namespace LenticularTest;
using PolyhedralMaps::IcosahedronApprox;

const ProjectionCenter kApproxPole(kHalfPi, 0, 0);

std::shared_ptr<IProjection> ApproxFace() {
    return std::make_shared<IcosahedronApproxFace>(Sphere(), kApproxPole, kApproxPole, std::make_shared<ProjectionParameterArray>(), 0);
}

const IcosahedronApprox& ApproxFormulas(const IProjection& p) { return dynamic_cast<const IcosahedronApproxFace&>(p).GetFormulas(); }

// The face map the table stands in for: the polyhedron conformal face, icosahedron, face 0.
std::shared_ptr<IProjection> ExactFace() {
    return std::make_shared<PolyhedronConformalFace>(Sphere(), kApproxPole, kApproxPole,
                                                     PolyhedralMaps::SolidAndFaceParameters(Polyhedral::kIcosahedron), 0);
}

// Points of face 0, uniform in the Fuller triangle's lattice units scaled by `shrink` about the
// centre, mapped back through the Fuller face's inverse.
std::vector<Spherical> FacePoints(const IProjection& fuller, std::size_t count, double shrink, unsigned seed) {
    const auto& g = IcosahedronApprox::Geometry();
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Spherical> points;
    while (points.size() < count) {
        double a = unit(random), b = unit(random);
        if (a + b > 1) a = 1 - a, b = 1 - b;
        // Corners (-L/2, -r), (L/2, -r), (0, H - r) in lattice units, then into the Fuller plane.
        const double x = (-g.side / 2 + a * g.side + b * g.side / 2) * shrink, y = (-g.baseOffset + b * g.height) * shrink;
        const Spherical s = fuller.Inverse({x * g.fromLattice, y * g.fromLattice});
        if (s.latitude == s.latitude) points.push_back(s);
    }
    return points;
}

TEST(IcosahedronApproxFace, LatticeGeometryAndCorners) {
    const auto& g = IcosahedronApprox::Geometry();
    const struct {
        const char* name;
        double value, expected;
    } rows[] = {
        {"side L", g.side, 1.2703401946278492},         {"column step", g.columnStep, 0.004962266385265036},
        {"height H", g.height, 1.1001468799961853},     {"row step", g.rowStep, 0.004297448749985099},
        {"base offset r", g.baseOffset, 0.36671562666539514}, {"Fuller side e", g.fullerSide, 1.1071487177940904},
    };
    for (const auto& r : rows) EXPECT_NEAR(r.value, r.expected, 4e-16) << r.name;
    // The quotients of L and e carry both their roundings (e, twice an arc tangent of a rounded
    // quotient, may be an ulp above the true 1.1071487177940904, L an ulp below), and their own.
    EXPECT_NEAR(g.toLattice, 1.1473979730192936, 8e-16);
    EXPECT_NEAR(g.fromLattice, 0.8715371854532508, 8e-16);
    // L is the conformal triangle's side after the face's scale.
    EXPECT_NEAR(g.side, std::sqrt(3.0) * 1.086517930685953 * 0.6750291298623596, 1e-15);

    const auto& lattice = IcosahedronApprox::Lattice();
    ASSERT_EQ(lattice.size(), 33153u);
    EXPECT_EQ(IcosahedronApprox::LatticeIndex(0, 256), 256u);
    EXPECT_EQ(IcosahedronApprox::LatticeIndex(1, 0), 257u);
    EXPECT_EQ(IcosahedronApprox::LatticeIndex(256, 0), 33152u);
    // The corners, within the accumulation of 256 steps.
    EXPECT_NEAR(lattice[0].x, -g.side / 2, 1e-15);
    EXPECT_NEAR(lattice[0].y, -g.baseOffset, 1e-15);
    EXPECT_NEAR(lattice[256].x, g.side / 2, 1e-13);
    EXPECT_NEAR(lattice[33152].x, 0, 1e-15);
    EXPECT_NEAR(lattice[33152].y, g.height - g.baseOffset, 1e-13);
    for (const Vector2& p : lattice) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(IcosahedronApproxFace, LatticeTriangleHoldsThePoint) {
    const auto& g = IcosahedronApprox::Geometry();
    const auto& lattice = IcosahedronApprox::Lattice();
    // Anywhere in the lattice's triangle the chosen cell holds the point and is a cell of the
    // lattice: a row pair, two points on one row, the third one row apart.
    std::mt19937_64 random(77113);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int n = 0; n < 20000; ++n) {
        double a = unit(random), b = unit(random);
        if (a + b > 1) a = 1 - a, b = 1 - b;
        const Vector2 p{-g.side / 2 + a * g.side + b * g.side / 2, -g.baseOffset + b * g.height};
        const auto t = IcosahedronApprox::FindLatticeTriangle(p);
        ASSERT_LT(t[2], 33153u);
        ASSERT_TRUE(PlaneGeometry::TriangleContains({lattice[t[0]], lattice[t[1]], lattice[t[2]]}, p)) << p.x << ", " << p.y;
        ASSERT_EQ(t[1], t[0] + 1);
    }
    struct Case {
        const char* what;
        Vector2 p;
        std::array<std::size_t, 3> expected;
    };
    const double d = g.columnStep, r = g.baseOffset, h = g.rowStep;
    const Case cases[] = {
        // Below the base: as if on it, row 0.
        {"below the base", {-g.side / 2 + 0.25 * d, -r - 1}, {0, 1, 257}},
        // At or above the apex's height: the apex triangle.
        {"apex height", {0, g.height - r}, {33150, 33151, 33152}},
        {"above the apex", {5, 9}, {33150, 33151, 33152}},
        // In row 0, column 3: the upward cell, and the downward cell left of column 4's.
        {"upward cell", {-g.side / 2 + 3.5 * d, -r + 0.25 * h}, {3, 4, 260}},
        {"downward cell", {-g.side / 2 + 4.0 * d, -r + 0.75 * h}, {260, 261, 4}},
        // Left of the lattice: column 0, whose upward and (missing) left cells fail, so the cell to
        // the right; right of it, the band's last upward cell.
        {"left of the lattice", {-g.side, -r + 0.5 * h}, {257, 258, 1}},
        {"right of the lattice", {g.side, -r + 0.5 * h}, {255, 256, 512}},
        {"NaN abscissa", {std::nan(""), -r + 0.5 * h}, {257, 258, 1}},
        // Just below the apex's band, beyond its right side: the top band's last cell.
        {"top band's right", {g.side, g.height - r - 0.5 * h}, {33150, 33151, 33152}},
    };
    for (const Case& c : cases) EXPECT_EQ(IcosahedronApprox::FindLatticeTriangle(c.p), c.expected) << c.what;
}

// Rows of make_polyhedral_mp.py: index, the lattice point, the conformal image of its Fuller
// preimage by mpmath (solved at 40 digits; the face map by its hypergeometric construction), and
// whether it lies on a side, where the 1e-13 pull toward the centre and the vertex nudge act.
TEST(IcosahedronApproxFace, TableAgainstMpmath) {
    const auto face = ApproxFace();
    const auto start = std::chrono::steady_clock::now();
    const auto& table = ApproxFormulas(*face).ConformalTable();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("conformal table: %zu entries built in %.3f s\n", table.size(), seconds);
    ASSERT_EQ(table.size(), 33153u);
    for (const Vector2& v : table) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));

    const auto rows = ReferenceTable::Read(std::string(LUM_TEST_DATA_DIR) + "/icosahedron_table_mp.csv");
    ASSERT_GT(rows.size(), 1000u);
    const auto& lattice = IcosahedronApprox::Lattice();
    double worst = 0, worstEdge = 0;
    for (const auto& cells : rows) {
        const std::size_t i = std::stoul(cells[0]);
        ASSERT_LT(i, table.size());
        // The script lays the lattice the same way, in doubles.
        ASSERT_NEAR(lattice[i].x, std::stod(cells[1]), 1e-15) << i;
        ASSERT_NEAR(lattice[i].y, std::stod(cells[2]), 1e-15) << i;
        const double error = std::hypot(table[i].x - std::stod(cells[3]), table[i].y - std::stod(cells[4]));
        const bool edge = std::stoi(cells[5]) != 0;
        (edge ? worstEdge : worst) = std::fmax(edge ? worstEdge : worst, error);
        EXPECT_LT(error, edge ? 1e-12 : 1e-14) << i;
    }
    std::printf("conformal table against mpmath: worst %.3g inside, %.3g on the lattice's sides and corners\n", worst, worstEdge);
}

// The interpolation against the conformal face map itself, at random points of face 0.
TEST(IcosahedronApproxFace, InterpolationStaysNearTheConformalMap) {
    const auto face = ApproxFace(), exact = ExactFace();
    const auto fuller = std::make_shared<FullerDymaxionFace>(Sphere(), kApproxPole, kApproxPole, std::make_shared<ProjectionParameterArray>(), 0);
    double worstInner = 0, worstAll = 0, sum = 0;
    const auto inner = FacePoints(*fuller, 4000, 0.9, 1);
    for (const Spherical& s : inner) {
        const Vector2 a = face->Forward(s), e = exact->Forward(s);
        const double error = std::hypot(a.x - e.x, a.y - e.y);
        worstInner = std::fmax(worstInner, error);
        sum += error;
    }
    for (const Spherical& s : FacePoints(*fuller, 4000, 0.999999, 2)) {
        const Vector2 a = face->Forward(s), e = exact->Forward(s);
        worstAll = std::fmax(worstAll, std::hypot(a.x - e.x, a.y - e.y));
    }
    std::printf("interpolation against the conformal map: mean %.3g, worst %.3g within 0.9 of the centre, worst %.3g over the face\n",
                sum / inner.size(), worstInner, worstAll);
    // The lattice's step is 0.005: the affine error grows as its square times the map's
    // curvature, which is strongest towards the vertices, where the map is singular.
    EXPECT_LT(worstInner, 1e-5);
    EXPECT_LT(worstAll, 3e-4);
    // The North Pole, the face's centre, lands by the origin, where the conformal map puts it.
    const Vector2 centre = face->Forward({kHalfPi, 0, 0});
    EXPECT_LT(std::hypot(centre.x, centre.y), 1e-12);
}

TEST(IcosahedronApproxFace, OutsideTheFaceAndBackAgain) {
    const auto face = ApproxFace();
    EXPECT_TRUE(std::isnan(face->Forward({0, 0, 0}).x));
    EXPECT_FALSE(face->IsForwardDefined({0, 0, 0}));
    EXPECT_TRUE(face->IsForwardDefined({1.4, 0.3, 0}));
    EXPECT_TRUE(std::isnan(face->Forward({std::nan(""), 0, 0}).y));
    // The inverse undoes the interpolated map over the face (the walk ends in the right cell).
    const auto fuller = std::make_shared<FullerDymaxionFace>(Sphere(), kApproxPole, kApproxPole, std::make_shared<ProjectionParameterArray>(), 0);
    double worst = 0;
    for (const Spherical& s : FacePoints(*fuller, 3000, 0.9999, 3)) {
        const Spherical back = face->Inverse(face->Forward(s));
        const double error = std::hypot(back.latitude - s.latitude, (back.longitude - s.longitude) * std::cos(s.latitude));
        worst = std::fmax(worst, error);
        ASSERT_LT(error, 1e-12) << s.latitude << ", " << s.longitude;
    }
    std::printf("round trip over face 0: worst %.3g rad\n", worst);
    EXPECT_TRUE(std::isnan(face->Inverse({0, 2}).latitude));
    EXPECT_TRUE(std::isnan(face->Inverse({std::nan(""), 0}).latitude));
    // The Fuller face's own inverse undoes its transformation.
    for (const Spherical s : {Spherical(1.4, 0.3, 0), Spherical(1.0, 1.0, 0), Spherical(0.95, -1.0, 0)}) {
        const Spherical f = PolyhedralMaps::FullerFace::FullerInverse(PolyhedralMaps::FullerFace::FullerTransform(s.latitude, s.longitude));
        EXPECT_NEAR(f.latitude, s.latitude, 1e-14);
        EXPECT_NEAR(f.longitude, s.longitude, 1e-14);
    }
    // The outline is the conformal face's triangle; a copy makes its own components.
    const auto pieces = PiecesOf(*(*face->GetBoundary())[0]);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_NEAR(pieces[0]->Evaluate(0.0).x, IcosahedronApprox::Geometry().side / 2, 1e-15);
    const auto copy = face->Clone();
    EXPECT_NE(ApproxFormulas(*copy).conformal, ApproxFormulas(*face).conformal);
    EXPECT_EQ(copy->Forward({1.2, 0.4, 0}).x, face->Forward({1.2, 0.4, 0}).x);
}

}  // namespace
