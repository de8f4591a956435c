/*
 * Holds the formulas of three plane maps of parts of the sphere. FullerFace turns a point into the
 * polar frame of one icosahedron face, tests that it lies inside and converts three linear
 * gnomonic coordinates to angles, with a Newton iteration for the way back. Cuboctahedron is a
 * closed stereographic formula with an outline of four geodesics. IcosahedronApprox joins a Fuller
 * face and a conformal face: a point goes through the Fuller plane onto a triangular lattice and
 * is interpolated in a table of conformal images. Constants, lattice and table are function-local
 * statics, each built on first use from the ones before it.
 */
#include "projections/polyhedral/UnofferedFaces.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "boundaries/planepolygon/PlaneGeometry.h"
#include "numerics/curves/LineCurve.h"
#include "projection/object/Outline.h"
#include "projections/polyhedral/Polyhedron.h"
#include "projections/polyhedral/PolyhedronConformal.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace PolyhedralMaps {

namespace {

// s2 is the sum of the three linear coordinates and s3 a third of it, the value each has at the
// face centre. s4 is half the face's edge angle, 0.5536 radians, and equals atan(s2 / (2 s1)), so
// a coordinate running from 0 to s2 gives an angle from -s4 to s4.
struct FullerConstants {
    double s1, s2, s3, s4, s5;
};

const FullerConstants& Fuller() {
    static const FullerConstants c = [] {
        const double r5 = Polyhedral::GetConstants().sqrt5;
        FullerConstants k;
        k.s1 = lum::Sqrt((r5 + 3) / (r5 + 5));
        k.s2 = lum::Sqrt(8 / (r5 + 5));
        k.s3 = k.s2 * 0.3333333333333333;
        k.s4 = lum::Asin(lum::Sqrt((5 - r5) / 10)).ToScalar();
        k.s5 = 1 / lum::Sqrt(3);
        return k;
    }();
    return c;
}

}  // namespace

FullerFace::FullerFace()
    : capThreshold(lum::Sin(Polyhedron::VertexLatitude(Polyhedral::kIcosahedron))), rotation(Polyhedron::FaceToPolar(Polyhedral::kIcosahedron, 0)) {
    Polyhedron::SnapMatrix(rotation);
}

FaceLocation FullerFace::LocatePoint(const Spherical& p) const noexcept {
    if (!kit::InWorld(p)) return {false, {NAN, NAN, NAN}};
    Vector3 v = ToCartesian({p.latitude, p.longitude, p.height}) * rotation;
    v = {Polyhedron::SnapUnit(v.x), Polyhedron::SnapUnit(v.y), Polyhedron::SnapUnit(v.z)};
    // The cap through the face's vertices is a cheap first test, and it ensures v.z > 0 before the
    // second operand divides by it. The gnomonic point (y/z, -x/z) follows the polar plane's axes,
    // with longitude 0 pointing down.
    const bool inside = v.z >= capThreshold &&
                        PlaneGeometry::PolygonContains(Polyhedron::PolarFaceOutline(Polyhedral::kIcosahedron), {v.y * (1 / v.z), -v.x * (1 / v.z)});
    // A valid point outside the face still returns its turned vector, so callers have to look at
    // the flag and not for NaN.
    return {inside, v};
}

Vector2 FullerFace::Forward(const Spherical& p) const noexcept {
    const FaceLocation at = LocatePoint(p);
    if (!at.inside) return kit::kNoImage;
    const Spherical s = ToSpherical(at.v);
    return FullerTransform(s.latitude, s.longitude);
}

Vector2 FullerFace::FullerTransform(double latitude, double longitude) noexcept {
    const FullerConstants& k = Fuller();
    const double r5 = Polyhedral::GetConstants().sqrt5;
    const Vector3 c = ToCartesian({latitude, longitude, 0});
    // This is K / |z| with K = sqrt((5 + 2 sqrt 5) / 15), so q times x or y is the gnomonic
    // position in the scale of the linear coordinates.
    const double q = lum::Sqrt((r5 + r5 + 5) / (c.z * 15 * c.z));
    const double l = -c.x * q;
    // The parts in l and in y cancel in the sum, which leaves 3 s3 = s2. At the vertex on
    // longitude 180 degrees w = s2 and u = m = 0.
    const double u = q * c.y - k.s5 * l + k.s3, w = l * 2 * k.s5 + k.s3, m = k.s3 - q * c.y - k.s5 * l;
    if (std::fabs(u + w + m - k.s2) > 1e-12) std::fputs("Identity broken\n", stderr);
    const double bigW = lum::Atan((w - k.s2 * 0.5) / k.s1).ToScalar(), bigU = lum::Atan((u - k.s2 * 0.5) / k.s1).ToScalar();
    const double bigM = lum::Atan((m - k.s2 * 0.5) / k.s1).ToScalar();
    // Each angle plus s4 runs from 0 to atan 2 = 1.1071 along the face. At the vertex with w = s2
    // the three are 1.1071 for W and 0 for U and M, so x = 0 and y = 2 * 1.1071 * 0.5774 / 2 =
    // 0.6392, the apex of the outline.
    return {((bigU + k.s4) - (bigM + k.s4)) * 0.5, (2 * (bigW + k.s4) - (bigU + k.s4) - (bigM + k.s4)) * (k.s5 * 0.5)};
}

Spherical FullerFace::FullerInverse(const Vector2& p) noexcept {
    const FullerConstants& k = Fuller();
    if (!(std::isfinite(p.x) && std::isfinite(p.y))) return kit::kNoPoint;
    // The angles without their offset s4: U = t + x, M = t - x, W = t + y / (s5 / 2) / 2.
    const double dw = p.y / k.s5, target = -k.s2 / (2 * k.s1);
    // The three angles add up to 3 t + dw, where dw is y sqrt 3. The start takes their mean to be
    // atan(target / 3), which is exact where all three are equal; at the centre, x = y = 0, it is
    // already the solution.
    double t = lum::Atan(target / 3).ToScalar() - dw / 3;
    for (int pass = 0; pass < 60; ++pass) {
        const double a = lum::Tan(t + p.x), b = lum::Tan(t - p.x), c = lum::Tan(t + dw);
        // The divisor is the derivative of the tangent sum, 1 + tan^2 for each angle. It is at
        // least 3, so the step has no zero divisor and the sum rises with t between the tangents'
        // poles.
        const double step = (a + b + c - target) / (3 + a * a + b * b + c * c);
        if (!std::isfinite(step)) return kit::kNoPoint;
        t -= step;
        if (std::fabs(step) <= 1e-16 * (1 + std::fabs(t))) break;
    }
    // Undoes the arctangents of FullerTransform: the tangent times s1, plus half of s2, is the
    // linear coordinate again.
    const double u = k.s1 * lum::Tan(t + p.x) + k.s2 * 0.5, m = k.s1 * lum::Tan(t - p.x) + k.s2 * 0.5, w = k.s1 * lum::Tan(t + dw) + k.s2 * 0.5;
    // Back through the linear coordinates: w = 2 s5 l + s3, u - m = 2 q y, l = -q x, q = K / z.
    const double r5 = Polyhedral::GetConstants().sqrt5;
    const double bigK = lum::Sqrt((r5 + r5 + 5) / 15);
    const double l = (w - k.s3) / (2 * k.s5);
    // Setting z = 1 makes q equal to bigK. The vector is not of unit length, so only its direction
    // is used and the height is returned as 0.
    const Spherical s = ToSpherical(Vector3{-l / bigK, (u - m) / (2 * bigK), 1});
    return {s.latitude, s.longitude, 0};
}

IProjection::Boundary FullerFace::Outline(const ForwardTransformation&) {
    // The triangle's centroid is the origin, where FullerTransform puts the face centre: with a =
    // 1.1071 the base lies 0.3196 below it and the apex 0.6392 above.
    const double a = 2 * Fuller().s4, r3 = Polyhedral::GetConstants().sqrt3;
    const Vector2 p0{a * 0.5, -(r3 / 6) * a}, p1{p0.x - a, p0.y}, p2{p1.x + a * 0.5, p1.y + a * r3 * 0.5};
    return kit::OutlineOf({LineCurve::Create(p0, p1), LineCurve::Create(p1, p2), LineCurve::Create(p2, p0)});
}

Spherical GetCuboctahedralVertex(char letter) {
    static constexpr int kTriples[26][3] = {{1, 1, 0},  {0, 1, 1},  {-1, 1, 0},  {0, 1, -1}, {1, 0, 1},   {-1, 0, 1},   {-1, 0, -1},
                                            {1, 0, -1}, {1, -1, 0}, {0, -1, 1},  {-1, -1, 0}, {0, -1, -1}, {0, 1, 0},    {1, 0, 0},
                                            {0, 0, 1},  {-1, 0, 0}, {0, 0, -1},  {0, -1, 0}, {1, 1, 1},   {-1, 1, 1},   {-1, 1, -1},
                                            {1, 1, -1}, {1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}};
    if (letter < 'A' || letter > 'Z') throw std::invalid_argument("GetCuboctahedralVertex: Expected 'A'\u2013'Z'");
    const int i = letter - 'A';
    // The factor makes each triple a unit vector: two nonzero entries need sqrt(1/2), one needs 1
    // and three need 1/sqrt 3. It goes by position in the table, so the three groups of rows must
    // stay where they are.
    const double f = i < 12 ? Polyhedral::GetConstants().halfSqrt2 : i < 18 ? 1.0 : 1 / lum::Sqrt(3);
    const int* t = kTriples[i];
    // The second entry is the polar axis, and longitude counts from the third entry towards the
    // first: 'B' = (0, 1, 1) has latitude 45 and longitude 0, 'A' = (1, 1, 0) latitude 45 and
    // longitude 90.
    return {lum::Asin(t[1] * f).ToScalar(), lum::Atan2(t[0] * f, t[2] * f).ToScalar(), 0};
}

bool Cuboctahedron::InDomain(const Spherical& p) const noexcept {
    // The latitude limit is that of vertex S, the lowest point of the outline. NaN fails the range
    // tests of latitude and longitude, but the height has no range and is compared with itself to
    // reject NaN.
    return p.latitude >= -lum::kHalfPi && p.latitude <= lum::kHalfPi && p.longitude >= 0 && p.longitude <= lum::kPi && p.height == p.height &&
           p.latitude >= lum::Asin(1 / lum::Sqrt(3)).ToScalar();
}

Vector2 Cuboctahedron::Forward(const Spherical& p) const noexcept {
    if (!kit::InWorld(p)) return kit::kNoImage;
    // The scale is 1 at the pole. Vertex A, at latitude 45 and longitude 90 degrees, gets rho = 2
    // tan(22.5 degrees) = 0.8284 and the point (0.8284, 0). Only InWorld is tested here, so a
    // point outside InDomain has an image too.
    const double rho = 2 * lum::Tan(lum::kQuarterPi - p.latitude / 2);
    return {rho * lum::Sin(p.longitude), -rho * lum::Cos(p.longitude)};
}

IProjection::Boundary Cuboctahedron::Outline(const ForwardTransformation& projection) {
    using BoundingPlaneCurves::MakeGeodesic;
    // The closed path leaves the pole M along longitude 0 to B, passes S at longitude 45 and
    // returns from A along longitude 90; each curve starts where the one before it ends.
    const Spherical m = GetCuboctahedralVertex('M'), b = GetCuboctahedralVertex('B'), s = GetCuboctahedralVertex('S'), a = GetCuboctahedralVertex('A');
    return kit::OutlineOf({MakeGeodesic(projection, m, b), MakeGeodesic(projection, b, s), MakeGeodesic(projection, s, a), MakeGeodesic(projection, a, m)});
}

// ---- icosahedron approximate face ----

IcosahedronApprox::IcosahedronApprox(const kit::Inputs& in) {
    const ProjectionCenter pole(lum::kHalfPi, 0, 0);
    const std::shared_ptr<const Datum> datum = in.projection.GetDatum();
    conformal = std::make_shared<const PolyhedronConformalFace>(datum, pole, pole, SolidAndFaceParameters(Polyhedral::kIcosahedron), 0);
    fuller = std::make_shared<const FullerDymaxionFace>(datum, pole, pole, std::make_shared<ProjectionParameterArray>(), 0);
    // Comes after fuller is made and inverts its already snapped rotation, so that Inverse undoes
    // the same turn that LocatePoint applies.
    toFace0 = Matrix33::Inverse(fuller->GetFormulas().rotation);
}

const LatticeGeometry& IcosahedronApprox::Geometry() {
    static const LatticeGeometry g = [] {
        const double r3 = Polyhedral::GetConstants().sqrt3, r5 = Polyhedral::GetConstants().sqrt5;
        const Polyhedral::Solid ico = Polyhedral::kIcosahedron;
        LatticeGeometry k;
        // The vertex radius cancels: sqrt3 R times the scale |offset| / (c R) leaves sqrt3
        // |offset| / c.
        k.side = r3 * PolyhedronConformal::OffsetLength(ico) / PolyhedronConformal::CentreFactor(ico);
        // The factor is 1/256, here and in rowStep, and has to change together with kDivisions.
        k.columnStep = k.side * 0.00390625;
        k.height = k.side * (r3 * 0.5);
        k.rowStep = k.height * 0.00390625;
        k.baseOffset = (r3 / 6) * k.side;
        const double a = lum::Sqrt((5 - r5) / 10);
        // a / sqrt(1 - a^2) is the tangent of asin(a), so this is twice the s4 of FullerConstants.
        k.fullerSide = 2 * lum::Atan(a / lum::Sqrt(1 - a * a)).ToScalar();
        k.toLattice = k.side / k.fullerSide;
        k.fromLattice = k.fullerSide / k.side;
        return k;
    }();
    return g;
}

const std::vector<Vector2>& IcosahedronApprox::Lattice() {
    static const std::vector<Vector2> lattice = [] {
        const LatticeGeometry& g = Geometry();
        // The rows hold 257, 256, down to 1 points, 33153 together, so the loops below replace
        // every NaN.
        std::vector<Vector2> points(kLatticeSize, Vector2::NaN());
        double y = -g.baseOffset;
        for (std::size_t i = 0; i <= kDivisions; ++i) {
            // Each row starts half a column step further right than the one below and has one
            // point less, which keeps it between the triangle's sloping sides.
            double x = static_cast<double>(i) * 0.5 * g.columnStep - g.side * 0.5;
            for (std::size_t j = 0; j + i <= kDivisions; ++j) {
                points[LatticeIndex(i, j)] = {x, y};
                x += g.columnStep;
            }
            y += g.rowStep;
        }
        return points;
    }();
    return lattice;
}

std::array<std::size_t, 3> IcosahedronApprox::FindLatticeTriangle(Vector2 p) noexcept {
    const LatticeGeometry& g = Geometry();
    constexpr std::size_t n = kDivisions;
    std::size_t c = 0;
    if (p.y < -g.baseOffset) {
        p.y = -g.baseOffset;
    } else if (p.y >= g.height - g.baseOffset) {
        return {LatticeIndex(n - 1, 0), LatticeIndex(n - 1, 1), LatticeIndex(n, 0)};
    } else {
        // (Rounding can lift the quotient of a point just below the apex's band to 256.)
        c = std::min(static_cast<std::size_t>((p.y + g.baseOffset) / g.height * static_cast<double>(n)), n - 1);
    }
    // h counts column steps from the start of the band's lower row. A point with whole part j lies
    // in upward triangle j or in a downward one beside it. Halfway up the band the upward one
    // covers j + 0.25 to j + 0.75, so j + 0.1 belongs to the left neighbour and j + 0.9 to the
    // right one.
    double h = (p.x - (static_cast<double>(c) * 0.5 * g.columnStep - g.side * 0.5)) / g.columnStep;
    if (!(h > 0)) h = 0;
    // A point a hair beyond the right side would name the row's last point, which starts no
    // triangle: its band's last column serves instead.
    const std::size_t j = static_cast<std::size_t>(std::min(h, static_cast<double>(n - 1 - c)));
    const std::vector<Vector2>& at = Lattice();
    const std::array<std::size_t, 3> up{LatticeIndex(c, j), LatticeIndex(c, j + 1), LatticeIndex(c + 1, j)};
    if (PlaneGeometry::TriangleContains({at[up[0]], at[up[1]], at[up[2]]}, p)) return up;
    if (j > 0) {
        const std::array<std::size_t, 3> left{LatticeIndex(c + 1, j - 1), LatticeIndex(c + 1, j), LatticeIndex(c, j)};
        if (PlaneGeometry::TriangleContains({at[left[0]], at[left[1]], at[left[2]]}, p)) return left;
    }
    // The band's last column has no triangle to the right of its upward one.
    if (j + c + 1 == n) return up;
    return {LatticeIndex(c + 1, j), LatticeIndex(c + 1, j + 1), LatticeIndex(c, j + 1)};
}

const std::vector<Vector2>& IcosahedronApprox::ConformalTable() const {
    static const std::vector<Vector2> table = [this] {
        const LatticeGeometry& g = Geometry();
        const std::vector<Vector2>& lattice = Lattice();
        const double vertexLatitude = Polyhedron::VertexLatitude(Polyhedral::kIcosahedron) + 1e-15;
        // The slight shrink keeps rounding from carrying a border point across the face's edge
        // before the conformal face maps it.
        const double pull = g.fromLattice * 0.9999999999999;
        std::vector<Vector2> images(kLatticeSize, Vector2::NaN());
        for (std::size_t i = 0; i < kLatticeSize; ++i) {
            Spherical s;
            // The corners follow the polar plane's directions (sin lambda, -cos lambda): -60
            // degrees is the lower left one, 60 the lower right one and 180 the apex.
            if (i == LatticeIndex(0, 0)) s = {vertexLatitude, -lum::kPi / 3, 0};
            else if (i == LatticeIndex(0, kDivisions)) s = {vertexLatitude, lum::kPi / 3, 0};
            else if (i == LatticeIndex(kDivisions, 0)) s = {vertexLatitude, lum::kPi, 0};
            else s = FullerFace::FullerInverse({lattice[i].x * pull, lattice[i].y * pull});
            s.height = 0;
            images[i] = conformal->Forward(s);
        }
        return images;
    }();
    return table;
}

FaceLocation IcosahedronApprox::LocatePoint(const Spherical& p) const noexcept { return fuller->GetFormulas().LocatePoint(p); }

Vector2 IcosahedronApprox::Forward(const Spherical& p) const noexcept {
    const FaceLocation at = LocatePoint(p);
    if (!at.inside) return kit::kNoImage;
    const Spherical s = ToSpherical(at.v);
    const LatticeGeometry& g = Geometry();
    const Vector2 f = FullerFace::FullerTransform(s.latitude, s.longitude);
    // The lattice is sized for the conformal triangle, so the Fuller point is scaled by the ratio
    // of the two sides before the lookup.
    const Vector2 q{f.x * g.toLattice, f.y * g.toLattice};
    const std::array<std::size_t, 3> t = FindLatticeTriangle(q);
    const std::vector<Vector2>& table = ConformalTable();
    const std::vector<Vector2>& lattice = Lattice();
    // The affine map that carries the lattice triangle onto its table triangle, by the point's
    // coordinates along the lattice triangle's edges A->B and A->C.
    const Vector2 a = lattice[t[0]], b = lattice[t[1]], c = lattice[t[2]];
    const Vector2 ab{b.x - a.x, b.y - a.y}, ac{c.x - a.x, c.y - a.y}, ap{q.x - a.x, q.y - a.y};
    const double det = ab.x * ac.y - ab.y * ac.x;
    // Cramer's rule for ap = u ab + w ac. Numerators and det change sign together with the
    // triangle's orientation, so upward and downward triangles need no separate treatment. A point
    // slightly outside its triangle is extrapolated by the same map.
    const double u = (ap.x * ac.y - ap.y * ac.x) / det, w = (ab.x * ap.y - ab.y * ap.x) / det;
    const Vector2 a2 = table[t[0]], b2 = table[t[1]], c2 = table[t[2]];
    return {a2.x + u * (b2.x - a2.x) + w * (c2.x - a2.x), a2.y + u * (b2.y - a2.y) + w * (c2.y - a2.y)};
}

Spherical IcosahedronApprox::Inverse(const Vector2& p) const noexcept {
    if (!(std::isfinite(p.x) && std::isfinite(p.y))) return kit::kNoPoint;
    const LatticeGeometry& g = Geometry();
    const std::vector<Vector2>& table = ConformalTable();
    const std::vector<Vector2>& lattice = Lattice();
    // The conformal triangle and the lattice's coincide at their corners: p itself is the walk's
    // start. Each step inverts the affine map of the current lattice triangle and moves to the
    // triangle that answer lies in, until it stays.
    Vector2 q = p;
    // Every pass solves for p afresh and q only selects the triangle, so a wrong early triangle
    // leaves no error in the answer. The bound ends a walk that keeps alternating between
    // neighbours.
    for (int pass = 0; pass < 64; ++pass) {
        const std::array<std::size_t, 3> t = FindLatticeTriangle(q);
        const Vector2 a = lattice[t[0]], b = lattice[t[1]], c = lattice[t[2]];
        const Vector2 a2 = table[t[0]], b2 = table[t[1]], c2 = table[t[2]];
        const Vector2 ab{b2.x - a2.x, b2.y - a2.y}, ac{c2.x - a2.x, c2.y - a2.y}, ap{p.x - a2.x, p.y - a2.y};
        const double det = ab.x * ac.y - ab.y * ac.x;
        const double u = (ap.x * ac.y - ap.y * ac.x) / det, w = (ab.x * ap.y - ab.y * ap.x) / det;
        const Vector2 next{a.x + u * (b.x - a.x) + w * (c.x - a.x), a.y + u * (b.y - a.y) + w * (c.y - a.y)};
        // The affine answer holds only in the triangle whose map produced it, hence the second
        // lookup. q takes the new value before the loop can end, so the settled answer is the one
        // used below.
        const bool settled = FindLatticeTriangle(next) == t;
        q = next;
        if (settled || !(std::isfinite(q.x) && std::isfinite(q.y))) break;
    }
    // Off the lattice's triangle (beyond rounding) there is no point of face 0.
    const double slack = 1e-12;
    // At height y the triangle reaches (apex y - y) / sqrt 3 to either side; at the base that is H
    // / sqrt 3 = L / 2. The condition is negated as a whole so that a NaN q also ends here.
    if (!(q.y >= -g.baseOffset - slack && q.y <= g.height - g.baseOffset + slack &&
          std::fabs(q.x) <= (g.height - g.baseOffset - q.y) / lum::Sqrt(3) + slack))
        return kit::kNoPoint;
    const Spherical f = FullerFace::FullerInverse({q.x * g.fromLattice, q.y * g.fromLattice});
    if (f.latitude != f.latitude) return kit::kNoPoint;
    // FullerInverse answers in face 0's polar frame; toFace0 carries the point back to the frame
    // in which Forward takes its input.
    const Spherical s = ToSpherical(ToCartesian({f.latitude, f.longitude, 0}) * toFace0);
    return {s.latitude, s.longitude, 0};
}

// The table's corners are the conformal images of face 0's vertices, so the conformal face's
// boundary also encloses the interpolated map.
IProjection::Boundary IcosahedronApprox::Outline(const ForwardTransformation&) const { return conformal->GetBoundary(); }

}  // namespace PolyhedralMaps
