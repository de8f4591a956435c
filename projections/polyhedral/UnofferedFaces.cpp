#include "projections/polyhedral/UnofferedFaces.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "boundaries/planepolygon/PlaneGeometry.h"
#include "numerics/curves/LineCurve.h"
#include "projection/kit/Outline.h"
#include "projections/polyhedral/Polyhedron.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace PolyhedralMaps {

namespace {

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
    const bool inside = v.z >= capThreshold &&
                        PlaneGeometry::PolygonContains(Polyhedron::PolarFaceOutline(Polyhedral::kIcosahedron), {v.y * (1 / v.z), -v.x * (1 / v.z)});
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
    const double q = lum::Sqrt((r5 + r5 + 5) / (c.z * 15 * c.z));
    const double l = -c.x * q;
    const double u = q * c.y - k.s5 * l + k.s3, w = l * 2 * k.s5 + k.s3, m = k.s3 - q * c.y - k.s5 * l;
    if (std::fabs(u + w + m - k.s2) > 1e-12) std::printf("Identity broken\n");
    const double bigW = lum::Atan((w - k.s2 * 0.5) / k.s1).ToScalar(), bigU = lum::Atan((u - k.s2 * 0.5) / k.s1).ToScalar();
    const double bigM = lum::Atan((m - k.s2 * 0.5) / k.s1).ToScalar();
    return {((bigU + k.s4) - (bigM + k.s4)) * 0.5, (2 * (bigW + k.s4) - (bigU + k.s4) - (bigM + k.s4)) * (k.s5 * 0.5)};
}

IProjection::Boundary FullerFace::Outline(const ForwardTransformation&) {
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
    const double f = i < 12 ? Polyhedral::GetConstants().halfSqrt2 : i < 18 ? 1.0 : 1 / lum::Sqrt(3);
    const int* t = kTriples[i];
    return {lum::Asin(t[1] * f).ToScalar(), lum::Atan2(t[0] * f, t[2] * f).ToScalar(), 0};
}

bool Cuboctahedron::InDomain(const Spherical& p) const noexcept {
    return p.latitude >= -lum::kHalfPi && p.latitude <= lum::kHalfPi && p.longitude >= 0 && p.longitude <= lum::kPi && p.height == p.height &&
           p.latitude >= lum::Asin(1 / lum::Sqrt(3)).ToScalar();
}

Vector2 Cuboctahedron::Forward(const Spherical& p) const noexcept {
    if (!kit::InWorld(p)) return kit::kNoImage;
    const double rho = 2 * lum::Tan(lum::kQuarterPi - p.latitude / 2);
    return {rho * lum::Sin(p.longitude), -rho * lum::Cos(p.longitude)};
}

IProjection::Boundary Cuboctahedron::Outline(const ForwardTransformation& projection) {
    using BoundingPlaneCurves::MakeGeodesic;
    const Spherical m = GetCuboctahedralVertex('M'), b = GetCuboctahedralVertex('B'), s = GetCuboctahedralVertex('S'), a = GetCuboctahedralVertex('A');
    return kit::OutlineOf({MakeGeodesic(projection, m, b), MakeGeodesic(projection, b, s), MakeGeodesic(projection, s, a), MakeGeodesic(projection, a, m)});
}

}  // namespace PolyhedralMaps
