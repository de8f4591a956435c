/*
 * Builds the fixed face geometry of the five Platonic solids and the plane helpers that lay faces
 * out in a net. Canonical vertices are matched to three reference places to get each solid's
 * orientation matrix, that matrix places all the vertices, and text face lists pick them out by
 * ring and longitude. The resulting faces feed the matrices that carry a face onto face 0, which
 * the icosahedron search applies in turn to one point. Tables are function-local statics that
 * build those they depend on, so callers need no set-up order.
 */
#include "projections/polyhedral/Polyhedron.h"

#include "boundaries/planepolygon/PlaneGeometry.h"
#include "numerics/geometry/Spherical.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace Polyhedron {

namespace {

using Polyhedral::GetConstants;
using Polyhedral::kCube;
using Polyhedral::kDodecahedron;
using Polyhedral::kIcosahedron;
using Polyhedral::kOctahedron;
using Polyhedral::kSolidCount;
using Polyhedral::kTetrahedron;

// Takes mixed units: the latitude in radians, the longitude in degrees as the face lists write it.
Vector3 UnitAt(double latitude, double longitudeDegrees) { return ToCartesian({latitude, longitudeDegrees * lum::kRadiansPerDegree, 0}); }

// The canonical vertices of each solid, the three reference vertices and their places.
struct Canon {
    // Not of unit length: a cube corner has length sqrt 3. The orientation matrix takes up the
    // difference.
    std::vector<Vector3> vertices;
    // Must be linearly independent, since they are inverted as a matrix, and entry i belongs to
    // longitudes[i].
    std::array<Vector3, 3> reference;
    double latitude;
    std::array<double, 3> longitudes;
};

Canon CanonOf(Solid solid) {
    const double g = GetConstants().goldenRatio, ig = 1 / g;
    Canon c;
    c.latitude = VertexLatitude(solid);
    switch (solid) {
        case kTetrahedron:
            c.vertices = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
            c.reference = {Vector3{1, 1, 1}, Vector3{1, -1, -1}, Vector3{-1, 1, -1}};
            c.longitudes = {180, 60, -60};
            break;
        case kCube:
            // The low three bits of i choose the signs of x, y and z: i = 5 gives (-1, 1, -1).
            for (int i = 0; i < 8; ++i) c.vertices.push_back({i & 1 ? -1.0 : 1.0, i & 2 ? -1.0 : 1.0, i & 4 ? -1.0 : 1.0});
            // The second and third corners are both neighbours of the first and diagonal to each
            // other, which matches 45 and -135 each lying 90 degrees from 135.
            c.reference = {Vector3{1, 1, 1}, Vector3{1, -1, 1}, Vector3{-1, 1, 1}};
            c.longitudes = {135, 45, -135};
            break;
        case kOctahedron:
            c.vertices = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            c.reference = {Vector3{0, 0, 1}, Vector3{0, -1, 0}, Vector3{-1, 0, 0}};
            c.longitudes = {180, 60, -60};
            break;
        case kDodecahedron:
            for (int i = 0; i < 8; ++i) c.vertices.push_back({i & 1 ? -1.0 : 1.0, i & 2 ? -1.0 : 1.0, i & 4 ? -1.0 : 1.0});
            // Twelve more vertices join the eight cube corners, to make twenty. They have the same
            // length, because g squared plus ig squared is 3.
            for (int i = 0; i < 4; ++i) {
                const double s1 = i & 1 ? -1 : 1, s2 = i & 2 ? -1 : 1;
                c.vertices.push_back({0, s1 * g, s2 * ig});
                c.vertices.push_back({s1 * ig, 0, s2 * g});
                c.vertices.push_back({s1 * g, s2 * ig, 0});
            }
            // Three consecutive corners of one pentagon, hence longitudes 72 degrees apart.
            c.reference = {Vector3{ig, 0, g}, Vector3{1, -1, 1}, Vector3{0, -g, ig}};
            c.longitudes = {108, 36, -36};
            break;
        default:
            for (int i = 0; i < 4; ++i) {
                const double s1 = i & 1 ? -1 : 1, s2 = i & 2 ? -1 : 1;
                c.vertices.push_back({0, s1, s2 * g});
                c.vertices.push_back({s1, s2 * g, 0});
                c.vertices.push_back({s1 * g, 0, s2});
            }
            c.reference = {Vector3{0, 1, g}, Vector3{1, g, 0}, Vector3{g, 0, 1}};
            c.longitudes = {180, 60, -60};
            break;
    }
    return c;
}

// Vectors become rows, so in the p x M convention unit row i times the matrix gives back vector i.
Matrix33 Rows(const Vector3& a, const Vector3& b, const Vector3& c) { return {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z}; }

Matrix33 BuildOrientation(Solid solid) {
    const Canon c = CanonOf(solid);
    const Matrix33 s = Rows(UnitAt(c.latitude, c.longitudes[0]), UnitAt(c.latitude, c.longitudes[1]), UnitAt(c.latitude, c.longitudes[2]));
    // The inverse sends reference vertex i to unit row i, and s sends that row to its place. As
    // the places are unit vectors, the product also rescales: every canonical vertex of the solid
    // comes out with length 1.
    return Matrix33::Inverse(Rows(c.reference[0], c.reference[1], c.reference[2])) * s;
}

// The fixed face lists, one face a line, each vertex as ring and longitude: "aN180" is latitude +a
// at 180 degrees, "SP" the South Pole. The rings: a = asin(1/3), b = atan(1/sqrt 2), c the
// solid's vertex latitude (dodecahedron, icosahedron), d = atan((3 - sqrt 5)/4).
const char* FaceList(Solid solid) {
    // Line order is the face number and label order is the vertex place that Frame relies on, so
    // neither can be rearranged freely. The newline closing each string piece is needed too, or
    // the faces on both sides of the join would merge.
    switch (solid) {
        case kTetrahedron: return "aN180 aN60 aN-60\naN60 SP aN-60\naN-60 SP aN180\nSP aN60 aN180";
        case kCube:
            return "bN135 bN45 bN-45 bN-135\nbN135 bS135 bS45 bN45\nbN45 bS45 bS-45 bN-45\nbN-45 bS-45 bS-135 bN-135\n"
                   "bN-135 bS-135 bS135 bN135\nbS135 bS-135 bS-45 bS45";
        case kOctahedron:
            return "bN180 bN60 bN-60\nbN180 bN-60 bS-120\nbN180 bS-120 bS120\nbN180 bS120 bN60\nbN60 bS0 bN-60\n"
                   "bN-60 bS0 bS-120\nbS-120 bS0 bS120\nbS120 bS0 bN60";
        case kDodecahedron:
            return "cN108 cN36 cN-36 cN-108 cN180\ndN-36 cN-36 cN36 dN36 dS0\ndN-108 cN-108 cN-36 dN-36 dS-72\n"
                   "dN180 cN180 cN-108 dN-108 dS-144\ndN108 cN108 cN180 dN180 dS144\ndS72 dN36 cN36 cN108 dN108\n"
                   "dS-72 dN-36 dS0 cS0 cS-72\ncS-144 dS-144 dN-108 dS-72 cS-72\ncS144 dS144 dN180 dS-144 cS-144\n"
                   "cS72 dS72 dN108 dS144 cS144\ndS0 dN36 dS72 cS72 cS0\ncS0 cS72 cS144 cS-144 cS-72";
        default:
            return "cN-60 cN60 cN180\ncN180 dN-120 cN-60\ncN60 cN-60 dN0\ndS-60 cN-60 dN-120\ncN-60 dS-60 dN0\n"
                   "dN120 cN180 cN60\ndN-120 cN180 dS180\ncN180 dN120 dS180\ndN0 dS60 cN60\ncN60 dS60 dN120\n"
                   "dN-120 cS-120 dS-60\ncS-120 dN-120 dS180\ndN0 dS-60 cS0\ndS60 dN0 cS0\ndN120 cS120 dS180\n"
                   "cS120 dN120 dS60\ncS0 dS-60 cS-120\ncS-120 dS180 cS120\ndS60 cS0 cS120\ncS-120 cS120 cS0";
    }
}

// Gives the northern latitude only; the caller applies the sign from the N or S of the label.
double RingLatitude(char ring, Solid solid) {
    switch (ring) {
        case 'a': return lum::Asin(1.0 / 3).ToScalar();
        case 'b': return lum::Atan(1 / lum::Sqrt(2)).ToScalar();
        case 'c': return VertexLatitude(solid);
        default: return lum::Atan((3 - GetConstants().sqrt5) / 4).ToScalar();
    }
}

std::vector<Face> BuildFaceTable(Solid solid) {
    const Matrix33& orientation = Orientation(solid);
    std::vector<Vector3> placed;
    for (const Vector3& v : CanonOf(solid).vertices) placed.push_back(v * orientation);
    std::vector<Face> faces;
    std::istringstream lines(FaceList(solid));
    std::string line;
    while (std::getline(lines, line)) {
        Face face;
        std::istringstream labels(line);
        std::string label;
        while (labels >> label) {
            // "dS-72" splits into ring d, a negative latitude and longitude -72. "SP" has to be
            // caught first, because it leaves no digits and std::stod would throw.
            const Vector3 target = label == "SP" ? Vector3{0, 0, -1}
                                                 : UnitAt((label[1] == 'N' ? 1 : -1) * RingLatitude(label[0], solid), std::stod(label.substr(2)));
            // The placed canonical vertex at that place (the nearest; the others lie far off).
            std::size_t best = 0;
            double bestDistance = INFINITY;
            for (std::size_t i = 0; i < placed.size(); ++i) {
                const Vector3 d = placed[i] - target;
                const double distance = d.x * d.x + d.y * d.y + d.z * d.z;
                if (distance < bestDistance) best = i, bestDistance = distance;
            }
            // Storing the placed vertex instead of the target gives faces that meet at a corner
            // identical coordinates there.
            face.vertices.push_back(placed[best]);
        }
        faces.push_back(face);
    }
    return faces;
}

std::vector<Vector2> BuildOutline(unsigned solid) {
    std::vector<Vector2> outline;
    const auto at = [](Solid s, double degrees) { return PolarGnomonic(VertexLatitude(s), degrees * lum::kRadiansPerDegree); };
    switch (solid) {
        case kCube:
            for (double lon : {135.0, 45.0, -45.0, -135.0}) outline.push_back(at(kCube, lon));
            break;
        case kOctahedron:
        case kIcosahedron:
            // Starts at longitude 180, whereas the icosahedron's face 0 starts at -60: an outline
            // index is not a vertex index of the face.
            for (double lon : {180.0, 60.0, -60.0}) outline.push_back(at(static_cast<Solid>(solid), lon));
            break;
        case kDodecahedron: {
            const double c = lum::Cos(GetConstants().deg18), s = lum::Sin(GetConstants().deg18);
            for (int k = 0; k < 5; ++k) {
                // The corners start at longitude 90 degrees, which lies on +x, and step by 72. The
                // turn by 18 degrees then brings the first to 108, a vertex of face 0.
                const Vector2 p = PolarGnomonic(VertexLatitude(kDodecahedron), lum::kHalfPi + 2 * lum::kPi * k / 5);
                outline.push_back({p.x * c - p.y * s, p.x * s + p.y * c});
            }
            break;
        }
        default:
            for (double lon : {180.0, 60.0, -60.0}) outline.push_back(at(kTetrahedron, lon));
            break;
    }
    outline.push_back(outline.front());
    return outline;
}

}  // namespace

// The same places are taken in every face of a solid, so two frames pair up vertex by vertex.
// Three corners of a face never share a plane with the centre, so the frame can be inverted.
Matrix33 Face::Frame() const {
    const std::size_t n = vertices.size();
    if (n == 4) return Rows(vertices[0], vertices[2], vertices[3]);
    if (n == 5) return Rows(vertices[0], vertices[2], vertices[4]);
    return Rows(vertices[0], vertices[1], vertices[2]);
}

std::size_t FaceCount(Solid solid) {
    static constexpr std::size_t kCounts[] = {4, 6, 8, 12, 20};
    return kCounts[solid];
}

double VertexLatitude(Solid solid) { return GetConstants().solids[solid].alpha; }

const Matrix33& Orientation(Solid solid) {
    static const std::array<Matrix33, kSolidCount> orientations = [] {
        std::array<Matrix33, kSolidCount> m;
        for (int s = 0; s < kSolidCount; ++s) m[s] = BuildOrientation(static_cast<Solid>(s));
        return m;
    }();
    return orientations[solid];
}

const std::vector<Face>& FaceTable(Solid solid) {
    static const std::array<std::vector<Face>, kSolidCount> tables = [] {
        std::array<std::vector<Face>, kSolidCount> t;
        for (int s = 0; s < kSolidCount; ++s) t[s] = BuildFaceTable(static_cast<Solid>(s));
        return t;
    }();
    return tables[solid];
}

// Vertex i of the face goes to unit row i and from there to vertex i of face 0. For face 0 itself
// the product is the identity up to rounding.
Matrix33 FaceToPolar(Solid solid, std::size_t face) {
    const auto& faces = FaceTable(solid);
    return Matrix33::Inverse(faces[face].Frame()) * faces[0].Frame();
}

const std::vector<Vector2>& PolarFaceOutline(unsigned solid) {
    static const std::array<std::vector<Vector2>, kSolidCount> outlines = [] {
        std::array<std::vector<Vector2>, kSolidCount> o;
        for (unsigned s = 0; s < kSolidCount; ++s) o[s] = BuildOutline(s);
        return o;
    }();
    return outlines[solid < kSolidCount ? solid : 0];
}

// The limits are squared, so values within 1e-12 of 0 or +-0.5 snap. Anything beyond +-1 is
// clamped however far off, values just inside pass through, and so does NaN, which fails every
// test.
double SnapUnit(double x) noexcept {
    if (x * x < 1e-24) return 0;
    if (x > 1) return 1;
    if (x < -1) return -1;
    if ((x - 0.5) * (x - 0.5) < 1e-24) return 0.5;
    if ((x + 0.5) * (x + 0.5) < 1e-24) return -0.5;
    return x;
}

void SnapMatrix(Matrix33& m) noexcept {
    for (auto& row : m.m)
        for (double& e : row) e = SnapUnit(e);
}

// Latitude 30 degrees gives r = tan(30 degrees), about 0.577; r grows without bound toward the
// South Pole.
Vector2 PolarStereographic(double latitude, double longitude) noexcept {
    const double r = lum::Tan(lum::kQuarterPi - latitude * 0.5);
    return {r * lum::Sin(longitude), -(r * lum::Cos(longitude))};
}

// Unbounded toward the equator. Below it r turns negative, so a southern point lands where its
// antipode does.
Vector2 PolarGnomonic(double latitude, double longitude) noexcept {
    const double r = lum::Tan(lum::kHalfPi - latitude);
    return {r * lum::Sin(longitude), -(r * lum::Cos(longitude))};
}

// Needs v.z other than 0; v and -v give the same point.
Vector2 GnomonicOfVector(const Vector3& v) noexcept { return {v.y / v.z, -v.x / v.z}; }

std::size_t FindIcosahedronFace(double latitude, double longitude) noexcept {
    struct Finder {
        std::array<Matrix33, 20> toPolar;
        // The z of face 0's corners, the lowest z a point of that face can have.
        double cap;
    };
    static const Finder finder = [] {
        Finder f;
        for (std::size_t i = 0; i < 20; ++i) f.toPolar[i] = FaceToPolar(kIcosahedron, i);
        f.cap = lum::Sin(VertexLatitude(kIcosahedron));
        return f;
    }();
    const std::vector<Vector2>& outline = PolarFaceOutline(kIcosahedron);
    const Vector3 p = ToCartesian({latitude, longitude, 0});
    std::size_t best = 0;
    double bestDistance = INFINITY;
    static constexpr int kSides[3][2] = {{1, 2}, {0, 1}, {2, 0}};
    for (std::size_t i = 0; i < 20; ++i) {
        const Vector3 v = p * finder.toPolar[i];
        // A point lower than the corners cannot be in this face. The test also keeps z positive
        // for the division below.
        if (finder.cap > v.z) continue;
        const Vector2 g{v.y * (1 / v.z), -(v.x * (1 / v.z))};
        // The first match wins, so a point accepted by two neighbouring faces goes to the lower
        // number.
        if (PlaneGeometry::PolygonContains(outline, g)) return i;
        double nearest = INFINITY;
        for (const auto& side : kSides) {
            const Vector2 a = outline[side[0]], b = outline[side[1]];
            const double cross = (b.y - a.y) * g.x - (b.x - a.x) * g.y + b.x * a.y - a.x * b.y;
            // Squared distance from g to the whole line through the side: cross is the side length
            // times the distance, so its square is divided by the squared length.
            const double d = cross * cross / ((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
            if (d < nearest) nearest = d;
        }
        // Catches a point that rounding left just outside every outline, along a shared side. The
        // limit is squared: 1e-12 means 1e-6 in the plane.
        if (nearest < 1e-12 && nearest < bestDistance) best = i, bestDistance = nearest;
    }
    return best;
}

namespace {
// Clears rounding residue below 1e-15 in size: a cosine of 6e-17 from a quarter turn becomes an
// exact 0.
double PlacementEntry(double e) noexcept { return e * e < 1e-30 ? 0.0 : e; }
}  // namespace

Matrix33 MakePlacement(const Matrix22& rotation, double tx, double ty) noexcept {
    return MakePlacementFromAxes(rotation[0], rotation[1], {tx, ty});
}

Matrix33 MakePlacementFromAxes(const Vector2& row0, const Vector2& row1, const Vector2& translation) noexcept {
    // The last column 0, 0, 1 keeps the third coordinate at 1, so placements can be chained by
    // multiplying them left to right. The translation is stored uncleaned.
    return {PlacementEntry(row0.x), PlacementEntry(row0.y), 0, PlacementEntry(row1.x), PlacementEntry(row1.y), 0, translation.x, translation.y, 1};
}

Vector2 Place(const Matrix33& t, const Vector2& p) noexcept {
    const Vector3 v = Vector3{p.x, p.y, 1} * t;
    return {v.x, v.y};
}

// The rows of m are the images of the x and y axes: with rows (0, 1) and (-1, 0), the point (1, 0)
// turns to (0, 1).
Vector2 Turn(const Vector2& p, const Matrix22& m) noexcept { return {p.x * m[0].x + p.y * m[1].x, p.x * m[0].y + p.y * m[1].y}; }

}  // namespace Polyhedron
