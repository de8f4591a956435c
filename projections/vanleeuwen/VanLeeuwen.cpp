#include "projections/vanleeuwen/VanLeeuwen.h"

#include "numerics/curves/LineCurve.h"
#include "projection/object/Outline.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace VanLeeuwen {

namespace {

using lum::kHalfPi;
using lum::kPi;

constexpr double kThird = kPi / 3;                      // the longitude step, and the slice angle
constexpr double kTwoThirds = 2 * kPi / 3;
constexpr double kSixth = kPi / 6;                      // Snyder's plane angle
constexpr double kHalfRoot3 = 0.8660254037844386;
constexpr double kRoot3Over3 = 0.5773502691896257;
constexpr double kVertexLatitude = -0.3398369094541219;  // asin(-1/3)
constexpr double kEdgeMidLatitude = -0.6154797086703875;  // asin(-1/sqrt3)
constexpr double kTanPiOver12 = 0.2679491924311227;
constexpr double kEdgeRatio = 3.7320508075688776;       // sin(5 pi / 12) / sin(pi / 12)
constexpr double kHalfEdge = 0.9553166181245093;        // acos(-1/3) / 2
constexpr double kCotSixth = 1.7320508075688774;
// The seams are kept this far apart: 16 units of 2^-53.
constexpr double kSeamNudge = 1.7763568394002505e-15;

}  // namespace

Polar::Polar(const kit::Inputs& in) : variant(static_cast<VanLeeuwenVariant>(in.parameters.Choice(kVariant))) {
    const Moduli sphere;
    const Spherical v1{kVertexLatitude, -kThird, 0}, v2{kVertexLatitude, kThird, 0};
    edgeV1V2 = IGeodesic::Between(v1, v2, sphere);
    edgeV3V1 = IGeodesic::Between({kVertexLatitude, -kPi, 0}, v1, sphere);
    edgeV2V3 = IGeodesic::Between(v2, {kVertexLatitude, kPi, 0}, sphere);
    fromC = IGeodesicsFromOrigin::Create({-kVertexLatitude, 0, 0}, sphere);
    fromQ = IGeodesicsFromOrigin::Create({kHalfPi + kEdgeMidLatitude, 0, 0}, sphere);
    fromV1 = IGeodesicsFromOrigin::Create(v1, sphere);
    rho = fromV1->Distance({-kVertexLatitude, 0, 0});
    const double tanRho = lum::Tan(rho);
    planeRadius = lum::Sqrt((kThird - kSixth) / (tanRho * tanRho * 0.5 * lum::Sin(kSixth) * lum::Cos(kSixth)));
}

namespace {

// The small-circle map's distance of the slice at distance d from Q (j = pi/2 - d) from the
// plane centre, sqrt((pi/3 - 2m - sin(j) e) / (pi/6)). The radicand goes to zero as the square
// of delta = d - asin(1/sqrt3), the distance of the slice from the face centre (the North Pole),
// out of terms near 1: evaluated as it stands it kept only 1e-16 absolute, so within 1e-8 rad of
// the pole every point had the image (0, 0) and its inverse came back 5e-9 rad off. Within
// 0.01 rad of the centre it is delta sqrt(P(delta)) instead, P the Taylor series of
// radicand / delta^2 through delta^15 (the series converges for |delta| < 0.1; its next term is
// 2e-19 relative at 0.01, where the formula's own rounding is 1e-12 relative).
double SmallCircleDistance(double d, double j, double m, double e) noexcept {
    constexpr double kCentreFromQ = 0.61547970867038734;  // asin(1/sqrt3)
    static constexpr double kP[] = {
        1.653986686265376,   -2.3390904037010283, 11.026577908435842,   -63.740213500853024, 413.54261564096254,  -2925.8206005236684,
        22040.600449880316,  -174034.50300535728, 1425233.09872329,     -12015850.723713487, 103730510.89824459,  -913267864.9721756,
        8175114159.5998907,  -74224638384.609222, 682224960818.14966,   -6338075124406.0381,
    };
    const double delta = std::fabs(d - kCentreFromQ);
    if (delta < 0.01) {
        double p = kP[std::size(kP) - 1];
        for (std::size_t i = std::size(kP) - 1; i-- > 0;) p = p * delta + kP[i];
        return delta * lum::Sqrt(p);
    }
    // Zero at the face centre, where rounding may leave it a hair below.
    const double radicand = (kThird - 2 * m - lum::Sin(j) * e) / (kThird + kThird - kHalfPi);
    return lum::Sqrt(std::max(radicand, 0.0));
}

}  // namespace

Vector2 Polar::SmallCircle(const Spherical& s) const noexcept {
    double d, a;
    fromQ->Inverse(s, d, a);
    const double j = kHalfPi - d;
    const double k = lum::Asin(lum::Sin(j) / kHalfRoot3).ToScalar();
    // At a vertex (J = 0) the quotient is 0/0; its limit is pi/12.
    const double m = j == 0 ? kPi / 12 : lum::Atan(lum::Sin((k - j) / 2) / (lum::Sin((j + k) / 2) * kTanPiOver12)).ToScalar();
    const double r = lum::Atan(lum::Tan((k - j) / 2) * kEdgeRatio).ToScalar();
    const double e = kHalfEdge - 2 * r;
    const double dd = SmallCircleDistance(d, j, m, e);
    double w = a + kPi;
    while (w >= 2 * kPi) w -= 2 * kPi;
    while (w <= -2 * kPi) w += 2 * kPi;
    const double l = e - w >= 0 ? e - w : 0;
    // At the face centre W and L are both 0: the point is the plane centre.
    const double share = w + l == 0 ? 0 : l / (w + l);
    return {-2 * kHalfRoot3 * dd * (1 - share), -dd};
}

Vector2 Polar::GreatCircle(const Spherical& s) const noexcept {
    double d, a;
    fromV1->Inverse(s, d, a);
    const double b = kTwoThirds - a;
    const double sinB = lum::Sin(b);
    const double bigA = lum::Acos(sinB * kRoot3Over3).ToScalar();
    const double t = (kThird + kThird - b - bigA) / (kThird + kThird - kHalfPi);
    double c = (sinB * kRoot3Over3 * lum::Cos(b)) / (lum::Sin(bigA) * sinB);
    if (c > 1 || c != c) c = 1;
    if (!(c > -1)) c = -1;
    const double f = c == 1 ? d / kHalfEdge : lum::Sqrt((1 - lum::Cos(d)) / (1 - c));
    return {-2 * kHalfRoot3 * (1 - f), (1 - t) * f - 1};
}

Vector2 Polar::Snyder(double z, double alpha) const noexcept {
    double g = alpha + 4 * kPi / 3;
    while (g > kTwoThirds) g -= 2 * kPi;
    const double cosRho = lum::Cos(rho), tanRho = lum::Tan(rho);
    const double h = lum::Acos(lum::Sin(g) * lum::Sin(kThird) * cosRho - lum::Cos(g) * lum::Cos(kThird)).ToScalar();
    const double areaG = kThird + g + h - kPi;
    const double edge = planeRadius * tanRho;
    const double beta = lum::Atan2(2 * areaG, edge * edge - 2 * areaG * kCotSixth).ToScalar();
    const double dp = edge / (lum::Sin(beta) * kCotSixth + lum::Cos(beta));
    const double q = lum::Atan(tanRho / (lum::Sin(g) * kCotSixth + lum::Cos(g))).ToScalar();
    const double f = dp / (2 * planeRadius * lum::Sin(q / 2));
    const double r = 2 * planeRadius * f * lum::Sin(z / 2);
    return {r * lum::Sin(kTwoThirds + beta) / kScale, r * lum::Cos(kTwoThirds + beta) / kScale};
}

Vector2 Polar::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude;
    double lambda = Angle::NormalizedRadians(p.longitude);
    if (std::fabs(lambda + kThird) < kSeamNudge)
        lambda = std::copysign(kSeamNudge, lambda + kThird) - kThird;
    else if (std::fabs(lambda - kThird) < kSeamNudge)
        lambda = std::copysign(kSeamNudge, lambda - kThird) + kThird;
    else if (lambda + kPi < kSeamNudge)
        lambda = -kPi + kSeamNudge;
    else if (lambda - kPi > -kSeamNudge)
        lambda = kPi - kSeamNudge;

    // Into the face frame: the turn about the axis through longitude +-90 degrees that carries the
    // North Pole to the centre C of face 0, (asin(1/3), 0).
    constexpr double kAlpha = -kHalfPi - kVertexLatitude;
    double sAlpha, cAlpha, sPhi, cPhi, sLambda, cLambda;
    lum::SinCos(kAlpha, sAlpha, cAlpha);
    lum::SinCos(phi, sPhi, cPhi);
    lum::SinCos(lambda, sLambda, cLambda);
    const double ux = cPhi * sLambda, uy = -cPhi * cLambda, uz = sPhi;
    const double ry = uy * cAlpha + uz * sAlpha, rz = -uy * sAlpha + uz * cAlpha;
    Spherical s{lum::Asin(std::clamp(rz, -1.0, 1.0)).ToScalar(), lum::Atan2(ux, -ry).ToScalar(), 0};

    int face = 3;
    if (s.longitude >= -kThird && s.longitude < kThird && s.latitude >= edgeV1V2->LatitudeAtLongitude(s.longitude, 0)) {
        face = 0;
    } else if (s.longitude < -kThird && s.latitude >= edgeV3V1->LatitudeAtLongitude(s.longitude, 0)) {
        face = 1;
        s.longitude += kTwoThirds;
    } else if (s.longitude >= kThird && s.latitude >= edgeV2V3->LatitudeAtLongitude(s.longitude, 0)) {
        face = 2;
        s.longitude -= kTwoThirds;
    } else {
        s = {-phi, lambda, 0};
    }

    // Fold the thirds of face 0 onto the one next to edge V1V2.
    double z, alpha;
    fromC->Inverse(s, z, alpha);
    int m = 0;
    if (alpha > -kTwoThirds && alpha <= kTwoThirds) {
        if (alpha < 0)
            alpha += 4 * kPi / 3, m = 2;
        else
            alpha -= 4 * kPi / 3, m = 4;
        s = fromC->Destination(z, alpha);
    }
    // Mirror into one half of that third.
    const bool mirror = variant == VanLeeuwenVariant::kSnyder ? s.longitude <= 0 : s.longitude > 0;
    if (mirror) s.longitude = -s.longitude, alpha = -alpha, ++m;

    Vector2 v = kit::kNoImage;
    switch (variant) {
        case VanLeeuwenVariant::kSmallCircle: v = SmallCircle(s); break;
        case VanLeeuwenVariant::kGreatCircle: v = GreatCircle(s); break;
        case VanLeeuwenVariant::kSnyder: v = Snyder(z, alpha); break;
    }
    double x = v.x, y = v.y;
    if (m % 2 == 1) x = -x;
    if (m == 2 || m == 3) {
        const double nx = -x / 2 + kHalfRoot3 * y, ny = -kHalfRoot3 * x - y / 2;
        x = nx, y = ny;
    } else if (m == 4 || m == 5) {
        const double nx = -x / 2 - kHalfRoot3 * y, ny = kHalfRoot3 * x - y / 2;
        x = nx, y = ny;
    }
    double u = y - 2;
    if (face == 1) {
        const double nx = x / 2 + kHalfRoot3 * u, nu = u / 2 - kHalfRoot3 * x;
        x = nx, u = nu;
    } else if (face == 2) {
        const double nx = x / 2 - kHalfRoot3 * u, nu = kHalfRoot3 * x + u / 2;
        x = nx, u = nu;
    } else if (face == 3) {
        u = -6 - u;
    }
    return {kScale * x, kScale * (u + 2)};
}

IProjection::Boundary Polar::Outline(const ForwardTransformation&) {
    const double b = 2 * kScale, a = b * 1.7320508075688772;
    return kit::OutlineOf({LineCurve::Create({0, -2 * b}, {-a, b}), LineCurve::Create({-a, b}, {a, b}), LineCurve::Create({a, b}, {0, -2 * b})});
}

}  // namespace VanLeeuwen
