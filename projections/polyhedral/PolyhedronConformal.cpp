/*
 * Maps a point of the globe conformally onto a plane face of a regular solid. FaceMap does the
 * work: it shifts the longitude, takes the stereographic image z, folds it into the half sector
 * above the x axis, lets Ratios turn z into the pair Q and P, hands these to a Schwarz function
 * and unfolds the result. The named face functions only choose the solid, while OctantFace first
 * moves an octant's centre to the pole. The fold has to come before Ratios, because the powers and
 * logarithms that follow are taken on one branch, which fits that half sector.
 */
#include "projections/polyhedral/PolyhedronConformal.h"

#include "numerics/geometry/Spherical.h"
#include "projections/polyhedral/Polyhedron.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>

namespace PolyhedronConformal {

namespace {

using Complex::Value;
using Polyhedral::GetConstants;
using Polyhedral::Solid;

// A zero imaginary part made +0, so that a negative real takes +pi as its argument.
Value PlusZero(const Value& z) { return {z.real(), z.imag() == 0 ? 0.0 : z.imag()}; }

// The raw Schwarz value turned by the solid's output angle and scaled to the vertex radius.
Vector2 Finish(const Value& t, int outputDegrees, Solid solid) {
    // The raw integral puts a vertex at distance OffsetLength from the centre; this factor moves
    // it to VertexRadius. Turn and scale both leave the origin fixed, so the centre must already
    // lie there.
    const double s = VertexRadius(solid) / OffsetLength(solid);
    const Vector2 turned = Polyhedron::Turn({t.real(), t.imag()}, GetConstants().Rot(outputDegrees));
    return {turned.x * s, turned.y * s};
}

// The turns keep out = -shift - in modulo 360, where shift is the longitude shift FaceMap adds for
// the solid (30, 45 or -18 degrees). A sector that breaks this comes out rotated against its
// neighbours. Triangle with d = -90 degrees: in = 120 moves it to 30, and out = -30 - 120 = -150.
struct Sector {
    int in;   // the turn into the central sector (0: none)
    int out;  // the turn back at the end
};

Sector TriangleSector(double d) {
    const double k60 = GetConstants().deg60;
    if (d > -k60 && d <= k60) return {0, -30};
    if (d <= -k60) return {120, -150};  // the return turn of 210 degrees
    return {-120, 90};
}

// The half turn appears twice because the wrap at 180 degrees splits the sector opposite the
// central one. The test for -135 has to precede the one for -45, which would also accept d = -150.
Sector CubeSector(double d) {
    const double k45 = GetConstants().deg45, k135 = GetConstants().deg135;
    if (d > -k45 && d <= k45) return {0, -45};
    if (d <= -k135) return {180, 135};
    if (d <= -k45) return {90, -135};
    if (d > k135) return {180, 135};
    return {-90, 45};
}

// A point exactly on an upper limit goes to the next sector: d = 36 takes in = -72 and lands on
// -36, the central sector's closed edge.
Sector DodecahedronSector(double d) {
    const double k36 = GetConstants().deg36, k108 = 3 * GetConstants().deg36;
    if (d >= -k36 && d < k36) return {0, 18};
    if (d <= -k108) return {144, -126};
    if (d < -k36) return {72, -54};
    if (d >= k108) return {-144, 162};
    return {-72, 90};
}

// Q and P of the solid's invariant forms at z.
void Ratios(Solid solid, const Value& z, Value& q, Value& p) {
    // Each pair shares a denominator and satisfies q + p = 1. At the face centre, z = 0, the
    // triangular solids give q = 1 and p = 0, the other two q = 0 and p = 1; the Schwarz functions
    // depend on this assignment.
    const auto& k = GetConstants();
    const double r2 = k.sqrt2, r3 = k.sqrt3, r5 = k.sqrt5;
    switch (solid) {
        case Polyhedral::kTetrahedron: {
            const Value w = z * z * z;
            const Value inv = Complex::Reciprocal(1.0 + 5 * r2 * w - w * w);
            const Value inv2 = inv * inv, a = w + 2 * r2, b = 1.0 - 2 * r2 * w;
            p = w * a * a * a * inv2;
            q = b * b * b * inv2;
            break;
        }
        case Polyhedral::kOctahedron: {
            const Value w = z * z * z, w2 = w * w;
            const Value inv = Complex::Reciprocal(1.0 + 22 * r2 * (w + w2 * w) - w2 * w2);
            const Value inv2 = inv * inv, a = 2 * r2 + 7.0 * w - 2 * r2 * w2, b = 1.0 - 5 * r2 * w - w2;
            p = 4.0 * w * a * a * a * inv2;
            q = b * b * b * b * inv2;
            break;
        }
        case Polyhedral::kIcosahedron: {
            const Value w = z * z * z, w2 = w * w, w3 = w2 * w, w4 = w2 * w2, w5 = w4 * w, w6 = w3 * w3;
            const Value w7 = w6 * w, w8 = w4 * w4, w9 = w8 * w, w10 = w5 * w5;
            // The coefficients of w^k and w^(10-k) are equal for even k and opposite for odd k, so
            // the w5 term is zero and does not appear.
            const Value d = 8.0 + 580 * r5 * w + 3915.0 * w2 + 20010 * r5 * w3 - 190095.0 * w4 - 190095.0 * w6 - 20010 * r5 * w7 + 3915.0 * w8 -
                            580 * r5 * w9 + 8.0 * w10;
            const Value a = 8.0 + 57 * r5 * w - 228.0 * w2 + 494 * r5 * w3 + 228.0 * w4 + 57 * r5 * w5 - 8.0 * w6;
            const Value b = 1.0 - 11 * r5 * w - 33.0 * w2 + 11 * r5 * w3 + w4;
            const Value inv = Complex::Reciprocal(d), inv2 = inv * inv;
            p = 25 * r5 * w * a * a * a * inv2;
            q = 64.0 * b * b * b * b * b * inv2;
            break;
        }
        case Polyhedral::kCube: {
            const Value u = z * z, u2 = u * u;
            // Here the denominator enters cubed, not squared. For u = 1 it is 2 sqrt 3, so q = 48
            // sqrt 3 / (24 sqrt 3) = 2, and b = -2 sqrt 3 gives p = -1: the sum is 1.
            const Value inv = Complex::Reciprocal(1.0 + 2 * r3 * u - u2);
            const Value inv3 = inv * inv * inv, a = u2 + 1.0, b = 1.0 - 2 * r3 * u - u2;
            q = 12 * r3 * u * a * a * inv3;
            p = b * b * b * inv3;
            break;
        }
        default: {
            const Value w = z * z * z * z * z, w2 = w * w, w3 = w2 * w, w4 = w2 * w2, w5 = w4 * w, w6 = w3 * w3;
            // The same pattern holds between w^k and w^(6-k), hence no w3 term.
            const Value inv = Complex::Reciprocal(1.0 + 522.0 * w - 10005.0 * w2 - 10005.0 * w4 - 522.0 * w5 + w6);
            const Value inv2 = inv * inv, a = 1.0 + 11.0 * w - w2, b = 1.0 - 228.0 * w + 494.0 * w2 + 228.0 * w3 + w4;
            q = 1728.0 * w * a * a * a * a * a * inv2;
            p = b * b * b * inv2;
            break;
        }
    }
}

Vector2 FaceMap(Solid solid, double latitude, double longitude) noexcept {
    const auto& k = GetConstants();
    const bool triangle = solid == Polyhedral::kTetrahedron || solid == Polyhedral::kOctahedron || solid == Polyhedral::kIcosahedron;
    // The shift brings a vertex of face 0 onto the positive x axis, where d = 0 and z is real. For
    // a triangle the vertex at longitude 60 degrees gives 60 + 30 - 90 = 0.
    const double shift = triangle ? k.deg30 : solid == Polyhedral::kCube ? k.deg45 : -k.deg18;
    const double d = Angle::NormalizedRadians(longitude + shift - lum::kHalfPi);
    const Sector sector = triangle ? TriangleSector(d) : solid == Polyhedral::kCube ? CubeSector(d) : DodecahedronSector(d);
    Vector2 xy = Polyhedron::PolarStereographic(latitude, longitude + shift);
    if (sector.in != 0) xy = Polyhedron::Turn(xy, k.Rot(sector.in));
    const Value z(xy.x, std::fabs(xy.y));
    Value q, p;
    Ratios(solid, z, q, p);
    Vector2 t;
    if (triangle) {
        // For z in the upper half sector p has no negative imaginary part here and q no positive
        // one; for the square and pentagon the signs are exchanged. Rounding on a sector's edge
        // can leave a tiny value of the wrong sign, which would carry a power across its branch
        // cut, so it becomes zero.
        if (p.imag() < 0) p.imag(0);
        if (q.imag() > 0) q.imag(0);
        t = TriangleSchwarz(solid, q, p);
    } else {
        if (q.imag() < 0) q.imag(0);
        if (p.imag() > 0) p.imag(0);
        t = solid == Polyhedral::kCube ? SquareSchwarz(q, p) : PentagonSchwarz(q, p);
    }
    // The fold's axis is the x axis of the central sector, so the reflection is undone before the
    // turn back; afterwards it would be taken about the wrong line.
    if (xy.y < 0) t.y = -t.y;
    return Polyhedron::Turn(t, k.Rot(sector.out));
}

}  // namespace

Value Log(const Value& z) { return Complex::Log(PlusZero(z)); }
Value Power(const Value& z, double p) { return Complex::Exp(p * Log(z)); }
// 2F1's transformations take logarithms of z and 1 - z.
Value F21(double a, double b, double c, const Value& z, const Value& oneMinusZ) {
    return Complex::Hypergeometric2F1(a, b, c, PlusZero(z), PlusZero(oneMinusZ));
}

double VertexRadius(Solid solid) { return GetConstants().solids[solid].k; }
double OffsetLength(Solid solid) { return std::abs(GetConstants().solids[solid].c); }
double CentreFactor(Solid solid) { return GetConstants().solids[solid].m; }
double CentreScale(Solid solid) { return OffsetLength(solid) / (CentreFactor(solid) * VertexRadius(solid)); }

// With q's imaginary part not positive, -q stays in the closed upper half plane and its argument
// runs from 0 to pi without a jump. At a vertex q = 0 leaves t = c, and at the face centre, q = 1,
// the first term cancels c.
Vector2 TriangleSchwarz(Solid solid, const Value& q, const Value& p) noexcept {
    const Value t = 6.0 * Power(Complex::Negate(q), 0.16666666666666666) *
                        F21(0.16666666666666666, 0.6666666666666666, 1.1666666666666667, q, p) +
                    GetConstants().solids[solid].c;
    return Finish(t, 150, solid);
}

// No constant is added: q = 0 at the face centre, so the square root already puts it at the
// origin.
Vector2 SquareSchwarz(const Value& q, const Value& p) noexcept {
    const Value t = -2.0 * Complex::Sqrt(q) * Power(Complex::Negate(p), 0.25) * F21(0.75, 1, 1.5, q, p);
    return Finish(t, 135, Polyhedral::kCube);
}

// Near the centre q behaves as 1728 z^5, so its fifth root is proportional to z and the scale
// there is finite and not zero.
Vector2 PentagonSchwarz(const Value& q, const Value& p) noexcept {
    const Value t = -5.0 * Power(q, 0.2) * Power(Complex::Negate(p), 0.3) * F21(0.5, 1, 1.2, q, p);
    return Finish(t, 126, Polyhedral::kDodecahedron);
}

Vector2 TetrahedronFace(double latitude, double longitude) noexcept { return FaceMap(Polyhedral::kTetrahedron, latitude, longitude); }
Vector2 CubeFace(double latitude, double longitude) noexcept { return FaceMap(Polyhedral::kCube, latitude, longitude); }
Vector2 OctahedronFace(double latitude, double longitude) noexcept { return FaceMap(Polyhedral::kOctahedron, latitude, longitude); }
Vector2 DodecahedronFace(double latitude, double longitude) noexcept { return FaceMap(Polyhedral::kDodecahedron, latitude, longitude); }
Vector2 IcosahedronFace(double latitude, double longitude) noexcept { return FaceMap(Polyhedral::kIcosahedron, latitude, longitude); }
Vector2 Face(Solid solid, double latitude, double longitude) noexcept { return FaceMap(solid, latitude, longitude); }

OctantPoint OctantFace(double latitude, double longitude) noexcept {
    const auto& k = GetConstants();
    const double lambdaN = Angle::NormalizedRadians(longitude);
    const int quadrant = lambdaN >= 0 ? (lambdaN <= lum::kHalfPi ? 1 : 2) : (lambdaN >= -lum::kHalfPi ? -1 : -2);
    const int hemisphere = latitude >= 0 ? 1 : -1;
    const double central = quadrant == 1 ? k.deg45 : quadrant == 2 ? k.deg135 : quadrant == -1 ? -k.deg45 : -k.deg135;
    // The turn that carries latitude atan(sqrt 2 / 2), longitude 0, to the North Pole.
    static const double kSinAlpha = lum::Sin(lum::kHalfPi - k.solids[Polyhedral::kOctahedron].alpha);
    static const double kCosAlpha = lum::Cos(lum::kHalfPi - k.solids[Polyhedral::kOctahedron].alpha);
    // The octant's middle meridian becomes longitude 0. The unwrapped longitude will do, since
    // whole turns drop out of the sine and cosine.
    const Vector3 u = ToCartesian({std::fabs(latitude), longitude - central, 0});
    // A turn in the x-z plane by 90 degrees minus alpha: the point at latitude alpha, longitude 0
    // gets z = sin(alpha + 90 - alpha) = 1. The caller needs hemisphere and quadrant to place the
    // result, as the point alone no longer tells its octant.
    const Spherical turned = ToSpherical({u.x * kCosAlpha - u.z * kSinAlpha, u.y, u.x * kSinAlpha + u.z * kCosAlpha});
    return {OctahedronFace(turned.latitude, turned.longitude), hemisphere, quadrant};
}

}  // namespace PolyhedronConformal
