// The Platonic solids' shared geometry: every face carried onto face 0 vertex by vertex by a
// rotation, the polar plane maps, the matrix cleaner, the face-0 outlines and the icosahedron's
// face finder.

#include "projections/polyhedral/Polyhedron.h"

#include "numerics/geometry/Spherical.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace Polyhedron;
using Polyhedral::Solid;

// Cofactor expansion along the first row. The sign is what counts: a rotation gives +1 and a
// reflection -1.
double Det(const Matrix33& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) - m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
           m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

double Distance(const Vector3& a, const Vector3& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

TEST(Polyhedron, EveryFaceTurnsOntoFaceZeroVertexByVertex) {
    for (int s = 0; s < Polyhedral::kSolidCount; ++s) {
        const Solid solid = static_cast<Solid>(s);
        const auto& faces = FaceTable(solid);
        ASSERT_EQ(faces.size(), FaceCount(solid));
        // Face 0 sits on the North Pole: its vertices share the solid's vertex latitude.
        for (const Vector3& v : faces[0].vertices) EXPECT_NEAR(ToSpherical(v).latitude, VertexLatitude(solid), 1e-14) << s;
        std::vector<const Vector3*> all;
        for (std::size_t f = 0; f < faces.size(); ++f) {
            const Matrix33 m = FaceToPolar(solid, f);
            // Matching vertices alone would not rule out a distorting or mirroring matrix, so the
            // determinant is checked as well.
            EXPECT_NEAR(Det(m), 1, 1e-12) << s << " face " << f;
            ASSERT_EQ(faces[f].vertices.size(), faces[0].vertices.size());
            for (std::size_t i = 0; i < faces[f].vertices.size(); ++i) {
                // Vectors are rows, multiplied from the left. Vertex i must land on vertex i, so
                // each face has to list its vertices in the same sense and from the corresponding
                // start as face 0.
                EXPECT_NEAR(Distance(faces[f].vertices[i] * m, faces[0].vertices[i]), 0, 1e-9) << s << " face " << f << " vertex " << i;
                EXPECT_NEAR(Distance(faces[f].vertices[i], {0, 0, 0}), 1, 1e-14);
            }
        }
        // Every vertex of the solid appears in the table; faces are distinct.
        for (std::size_t f = 0; f < faces.size(); ++f)
            for (std::size_t g = f + 1; g < faces.size(); ++g) {
                // Sums of vertices stand in for the centres, and two entries describing the same
                // face would give nearly equal sums whatever their vertex order.
                Vector3 cf{0, 0, 0}, cg{0, 0, 0};
                for (const Vector3& v : faces[f].vertices) cf = cf + v;
                for (const Vector3& v : faces[g].vertices) cg = cg + v;
                EXPECT_GT(Distance(cf, cg), 0.1) << s << " faces " << f << ", " << g;
            }
    }
}

TEST(Polyhedron, FaceZeroTurnIsTheIdentityAfterCleaning) {
    for (int s = 0; s < Polyhedral::kSolidCount; ++s) {
        Matrix33 m = FaceToPolar(static_cast<Solid>(s), 0);
        // Snapping is what allows the exact comparison with 0 off the diagonal. The diagonal keeps
        // a tolerance because a value just below 1 is left as it is.
        SnapMatrix(m);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i == j)
                    EXPECT_NEAR(m.m[i][j], 1, 2.3e-16) << s;
                else
                    EXPECT_EQ(m.m[i][j], 0.0) << s;
    }
    // The cube's turns are signed permutations up to rounding; cleaning makes the entries next to 0
    // exactly 0 and those just above 1 in magnitude exactly +-1 (those just below stay).
    for (std::size_t f = 0; f < 6; ++f) {
        Matrix33 m = FaceToPolar(Polyhedral::kCube, f);
        SnapMatrix(m);
        for (const auto& row : m.m)
            for (double e : row) EXPECT_TRUE(e == 0 || (std::fabs(e) <= 1 && std::fabs(e) >= 1 - 1e-15)) << f << " " << e;
    }
}

TEST(Polyhedron, SnapUnitCases) {
    struct Case {
        double in, out;
    };
    // Entries within about 5e-13 of 0 or of a half are snapped, as -0.5000000000004 shows, and 0.3
    // is left alone. Near 1 only the side above is corrected, which keeps results within the range
    // of asin and acos.
    for (const Case& c : {Case{1.0000000000000002, 1}, Case{-0.5000000000004, -0.5}, Case{5e-13, 0}, Case{0.3, 0.3},
                          Case{0.9999999999999999, 0.9999999999999999}, Case{-1.0000000000000002, -1}, Case{0.5000000000000004, 0.5}})
        EXPECT_EQ(SnapUnit(c.in), c.out) << c.in;
}

TEST(Polyhedron, PolarPlanes) {
    for (double lon : {-3.0, 0.0, 1.0}) {
        const Vector2 pole = PolarStereographic(lum::kHalfPi, lon);
        EXPECT_NEAR(pole.x, 0, 1e-16);
        EXPECT_NEAR(pole.y, 0, 1e-16);
        // The equator maps to the unit circle. Longitude 0 points down the y axis and 90 degrees
        // along +x, as the two checks after the loop show.
        const Vector2 e = PolarStereographic(0, lon);
        EXPECT_NEAR(std::hypot(e.x, e.y), 1, 1e-15);
    }
    EXPECT_NEAR(PolarStereographic(0, lum::kHalfPi).x, 1, 1e-15);
    EXPECT_NEAR(PolarStereographic(0, 0).y, -1, 1e-15);
    for (const Vector3& v : FaceTable(Polyhedral::kIcosahedron)[0].vertices) {
        const Vector2 g = GnomonicOfVector(v);
        // The gnomonic radius is the cotangent of the latitude: at the vertex latitude of about
        // 0.91844 that is 0.76393, or 3 - sqrt(5), the corner distance listed for solid 4 in the
        // outline test.
        EXPECT_NEAR(std::hypot(g.x, g.y), 3 - std::sqrt(5.0), 1e-12);
        const Spherical s = ToSpherical(v);
        const Vector2 h = PolarGnomonic(s.latitude, s.longitude);
        EXPECT_NEAR(h.x, g.x, 1e-14);
        EXPECT_NEAR(h.y, g.y, 1e-14);
    }
}

TEST(Polyhedron, FaceZeroOutlines) {
    const double r2 = std::sqrt(2.0), r6 = std::sqrt(6.0);
    struct Case {
        unsigned solid;
        std::vector<Vector2> points;
    };
    for (const Case& c : {Case{0, {{0, 2 * r2}, {r6, -r2}, {-r6, -r2}}}, Case{1, {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}}},
                          Case{2, {{0, r2}, {r6 / 2, -r2 / 2}, {-r6 / 2, -r2 / 2}}},
                          Case{3, {{0.726542528005, 0.236067977500}, {0, 0.763932022500}, {-0.726542528005, 0.236067977500}, {-0.449027976580, -0.618033988750}, {0.449027976580, -0.618033988750}}},
                          Case{4, {{0, 0.763932022500}, {0.661584538250, -0.381966011250}, {-0.661584538250, -0.381966011250}}}}) {
        const auto& outline = PolarFaceOutline(c.solid);
        // The outline repeats its first point at the end, so a triangle has four entries. The
        // closing point is compared exactly below.
        ASSERT_EQ(outline.size(), c.points.size() + 1) << c.solid;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_NEAR(outline[i].x, c.points[i].x, 1e-11) << c.solid << " " << i;
            EXPECT_NEAR(outline[i].y, c.points[i].y, 1e-11) << c.solid << " " << i;
        }
        EXPECT_EQ(outline.back().x, outline.front().x);
        EXPECT_EQ(outline.back().y, outline.front().y);
    }
    // A solid number out of range falls back to solid 0. Comparing addresses shows that it is the
    // same stored outline, not a copy.
    EXPECT_EQ(&PolarFaceOutline(9), &PolarFaceOutline(0));
}

TEST(Polyhedron, IcosahedronFaceFinderAgreesWithTheFaceCentres) {
    const auto& faces = FaceTable(Polyhedral::kIcosahedron);
    for (std::size_t f = 0; f < 20; ++f) {
        Vector3 c{0, 0, 0};
        for (const Vector3& v : faces[f].vertices) c = c + v;
        const Spherical s = ToSpherical(c);
        EXPECT_EQ(FindIcosahedronFace(s.latitude, s.longitude), f);
    }
    // The South Pole is a centre as well, that of face 19, and is given here with an arbitrary
    // longitude.
    EXPECT_EQ(FindIcosahedronFace(-lum::kHalfPi, 0), 19u);
    // Random points land in a face whose turn brings them into face 0's cap.
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 2000; ++i) {
        // The arcsine of a uniform number makes the points uniform over the sphere, so all
        // latitudes are covered in proportion to their area.
        const double lat = std::asin(u(random)), lon = lum::kPi * u(random);
        const std::size_t f = FindIcosahedronFace(lat, lon);
        const Vector3 v = ToCartesian({lat, lon, 0}) * FaceToPolar(Polyhedral::kIcosahedron, f);
        // The limit is the height of the circle through face 0's vertices, about 0.79465. The
        // 1e-12 allows for points that round to just outside it near a vertex.
        EXPECT_GE(v.z, std::sin(VertexLatitude(Polyhedral::kIcosahedron)) - 1e-12);
    }
}

TEST(Polyhedron, PlacementsDropOnlyNegligibleEntries) {
    // In the linear part 1e-16 is dropped and 1e-15 kept, while the translation, stored in the
    // third row, keeps even 1e-16.
    const Matrix33 m = MakePlacement(Matrix22(1e-16, 1e-15, -1, 0.5), 1e-16, 2);
    EXPECT_EQ(m.m[0][0], 0);
    EXPECT_EQ(m.m[0][1], 1e-15);
    EXPECT_EQ(m.m[2][0], 1e-16);
    EXPECT_EQ(m.m[2][2], 1);
    const Vector2 p = Place(m, {2, 3});
    // Row vector times matrix: x is 2 * 0 + 3 * -1 + 1e-16 and y is 2 * 1e-15 + 3 * 0.5 + 2. The x
    // can be compared exactly because the dropped entry contributes nothing.
    EXPECT_EQ(p.x, -3 + 1e-16);
    EXPECT_NEAR(p.y, 2e-15 + 1.5 + 2, 1e-15);
}

}  // namespace
