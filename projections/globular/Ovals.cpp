#include "projections/globular/Ovals.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/curves/LineCurve.h"
#include "projection/object/Outline.h"

namespace GlobularFamily {

namespace {

using BoundingPlaneCurves::MakeMeridian;
using BoundingPlaneCurves::MakeParallel;

constexpr double kEpsilon = 0x1p-53;
// The bounding meridians of the known world, just inside +-90 degrees.
constexpr double kWest = 16 * kEpsilon - kHalfPi;
constexpr double kEast = kHalfPi - 16 * kEpsilon;

}  // namespace

// ---- Ortelius ----

Spherical Ortelius::Inverse(const Vector2& p) noexcept {
    if (!(std::fabs(p.y) <= kHalfPi)) return kit::kNoPoint;
    const double rim = lum::Sqrt((kHalfPi - std::fabs(p.y)) * (kHalfPi + std::fabs(p.y)));
    const double c = std::fabs(p.x);
    double lambda;
    if (c > rim) {
        lambda = c - rim + kHalfPi;
        // Rounding may carry the edge a few units past pi.
        if (lambda > kPi && lambda <= kPi + 1e-14) lambda = kPi;
        if (!(lambda <= kPi)) return kit::kNoPoint;
        lambda = std::copysign(lambda, p.x);
    } else {
        lambda = p.x == 0 ? 0.0 : WithinHemisphere(CircularMeridianLongitude(p.x, p.y), p);
        if (lambda != lambda) return kit::kNoPoint;
    }
    return {p.y, lambda, 0};
}

IProjection::Boundary Ortelius::Outline(const ForwardTransformation& projection) {
    // The eastern edge at pi - 4 epsilon: pi itself wraps to -pi, the western edge.
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -kHalfPi, kHalfPi), LineCurve::Create({-kHalfPi, kHalfPi}, {kHalfPi, kHalfPi}),
                           MakeMeridian(projection, kPi - 4 * kEpsilon, kHalfPi, -kHalfPi),
                           LineCurve::Create({kHalfPi, -kHalfPi}, {-kHalfPi, -kHalfPi})});
}

// ---- Ptolemy I ----

PtolemyConic::PtolemyConic() noexcept {
    const double n = (1 - lum::Cos(kTheta)) / kTheta;
    fConeConstant = n;
    fEquatorRadius = 1 / n;
    fRadius36 = fEquatorRadius - kThirtySix;
    fScale = lum::Cos(kThirtySix) / (n * fRadius36);
    fSouthAngleRatio = (fEquatorRadius - kSouthLimit) / (fEquatorRadius + kSouthLimit);
}

Vector2 PtolemyConic::ConePoint(double phi, double lambda) const noexcept {
    double s, c;
    lum::SinCos(fConeConstant * lambda, s, c);
    const double r = fEquatorRadius - phi;
    return {r * s, r * c};
}

Vector2 PtolemyConic::Forward(const Spherical& p) const noexcept {
    if (!InDomain(p)) return kit::kNoImage;
    const double phi = p.latitude;
    const double lambda = Wrapped(p.longitude);
    Vector2 q;
    if (phi >= 0 || lambda == 0) {
        q = ConePoint(phi, lambda);
    } else {
        // South of the equator the meridian is the straight line from its equator point P0 on
        // through P1, its point on 16 deg 25' S; the point lies where it crosses the parallel's
        // circle of radius r = G - phi >= |P0|. Along P0 + t D, |P|^2 = r^2 has one root t <= 0
        // and the one wanted, t >= 0, taken without cancelling.
        const Vector2 p0 = ConePoint(0, lambda);
        const Vector2 p1 = ConePoint(-kSouthLimit, lambda * fSouthAngleRatio);
        const Vector2 d{p1.x - p0.x, p1.y - p0.y};
        const double r = fEquatorRadius - phi;
        const double a = d.x * d.x + d.y * d.y;
        const double b = p0.x * d.x + p0.y * d.y;
        const double c = (fEquatorRadius - r) * (fEquatorRadius + r);  // |P0|^2 - r^2 <= 0
        const double root = lum::Sqrt(NonNegative(b * b - a * c));
        const double t = b >= 0 ? (b + root > 0 ? -c / (b + root) : 0.0) : (root - b) / a;
        q = {p0.x + t * d.x, p0.y + t * d.y};
    }
    return {fScale * q.x, (fRadius36 - q.y) * fScale};
}

Spherical PtolemyConic::Inverse(const Vector2& p) const noexcept {
    // The parallel of phi is the circle of radius G - phi about the apex.
    const double X = p.x / fScale, Y = fRadius36 - p.y / fScale;
    const double phi = fEquatorRadius - std::hypot(X, Y);
    return OnParallel(phi, p.x, [this](const Spherical& q) { return Forward(q); });
}

IProjection::Boundary PtolemyConic::Outline(const ForwardTransformation& projection) {
    // The meridians bend at the equator, where they are split.
    return kit::OutlineOf({MakeMeridian(projection, kWest, -kSouthLimit, 0), MakeMeridian(projection, kWest, 0, kNorthLimit),
                           MakeParallel(projection, kNorthLimit, kWest, kEast, 1), MakeMeridian(projection, kEast, kNorthLimit, 0),
                           MakeMeridian(projection, kEast, 0, -kSouthLimit), MakeParallel(projection, -kSouthLimit, kEast, kWest, 0)});
}

// ---- Ptolemy II ----

Vector2 PtolemyHomeotheric::Forward(const Spherical& p) noexcept {
    if (!InDomain(p)) return kit::kNoImage;
    const double lambda = Wrapped(p.longitude);
    // Within 1e-100 of the central meridian the three points' determinant underflows (to NaN at
    // subnormal longitudes, which an inverse's search on that meridian reaches); there the
    // abscissa is linear in lambda to the last bit and the ordinate is the meridian's.
    if (lambda != 0 && std::fabs(lambda) < 1e-100) {
        const Vector2 q = Forward({p.latitude, 1e-100, p.height});
        return {lambda * 1e100 * q.x, q.y};
    }
    const double parallels[3] = {-kSouthLimit, kMiddleParallel, kNorthLimit};
    Vector2 points[3];
    for (int i = 0; i < 3; ++i) {
        // Each of the three parallels keeps its true length: the arc from the central meridian
        // to the point is lambda cos phi_i.
        const double rho = (kHalfPi - parallels[i]) + kHalfPi;
        const double alpha = lum::Cos(parallels[i]) * lambda / rho;
        double s, c;
        lum::SinCos(alpha, s, c);
        points[i] = {rho * s, -(rho * c)};
    }
    const double rho = (kHalfPi - p.latitude) + kHalfPi;
    // The meridian's circle through P1, P2, P3 met by the parallel's circle |X| = rho, solved about
    // P2: next to the central meridian the three points are nearly in line and the circle's
    // centre runs off far away, where its centre and radius hold no digits of the point. About P2
    // the meridian is x^2 + y^2 + D x + E y = 0, the parallel's circle subtracted from it leaves
    // the line D' x + E' y = K (D' = D - 2 P2.x, E' = E - 2 P2.y, K = |P2|^2 - rho^2), and along
    // that line the meridian gives a quadratic in y whose root next to P2 is the point; no step
    // of it cancels.
    const Vector2 q1{points[0].x - points[1].x, points[0].y - points[1].y};
    const Vector2 q3{points[2].x - points[1].x, points[2].y - points[1].y};
    const double det = q1.x * q3.y - q1.y * q3.x;
    double X, Y;
    // Below 2^-900 the three points' determinant leaves the normal doubles and the circle's
    // coefficients overflow; the point is then on the central meridian to far below rounding.
    if (det == 0 || std::fabs(lambda) < 0x1p-900) {
        // On the central meridian the points are in line.
        X = 0;
        Y = -rho;
    } else {
        const double n1 = q1.x * q1.x + q1.y * q1.y, n3 = q3.x * q3.x + q3.y * q3.y;
        const double D = (q1.y * n3 - q3.y * n1) / det;
        const double E = (q3.x * n1 - q1.x * n3) / det;
        const double rho2 = (kHalfPi - kMiddleParallel) + kHalfPi;
        const double K = (rho2 - rho) * (rho2 + rho);
        const double d1 = D - 2 * points[1].x, e1 = E - 2 * points[1].y;
        // Along the line the coordinate it changes fastest in is the unknown: x = u0 + u1 y where
        // |D'| >= |E'|, else y = u0 + u1 x.
        const bool alongY = std::fabs(d1) >= std::fabs(e1);
        const double m = alongY ? d1 : e1;
        const double u0 = K / m, u1 = -(alongY ? e1 : d1) / m;
        const double cross = 2 * (D * points[1].y - E * points[1].x) / m;
        const double a = 1 + u1 * u1;
        const double b = 2 * u0 * u1 + (alongY ? cross : -cross);
        const double c = u0 * (u0 + (alongY ? D : E));
        const double disc = b * b - 4 * a * c;
        // Both crossings without cancelling; circles that miss give NaN.
        const double root = disc < 0 ? lum::kNaN : lum::Sqrt(disc);
        const double big = -(b + std::copysign(root, b)) / (2 * a);
        const double tA = c / (a * big), tB = big;
        const double sA = u0 + u1 * tA, sB = u0 + u1 * tB;
        const double xA = points[1].x + (alongY ? sA : tA), xB = points[1].x + (alongY ? sB : tB);
        const double yA = points[1].y + (alongY ? tA : sA), yB = points[1].y + (alongY ? tB : sB);
        // The point is the crossing on the meridian's side of the central meridian; where both
        // lie on that side, the one farther out.
        const bool sideA = !std::signbit(xA), sideB = !std::signbit(xB), east = lambda > 0;
        const bool takeA = sideA != sideB ? sideA == east : std::fabs(xA) > std::fabs(xB);
        X = takeA ? xA : xB;
        Y = takeA ? yA : yB;
    }
    return {X, kPi + Y};
}

Spherical PtolemyHomeotheric::Inverse(const Vector2& p) noexcept {
    // The parallel of phi is the circle of radius pi - phi about (0, pi).
    double phi = kPi - std::hypot(p.x, p.y - kPi);
    // The radius's rounding (a few units of pi's last place) may carry the bounding parallels'
    // own images just outside them.
    if (phi < -kSouthLimit && phi >= -kSouthLimit - 4e-15) phi = -kSouthLimit;
    if (phi > kNorthLimit && phi <= kNorthLimit + 4e-15) phi = kNorthLimit;
    return OnParallel(phi, p.x, [](const Spherical& q) { return Forward(q); });
}

IProjection::Boundary PtolemyHomeotheric::Outline(const ForwardTransformation& projection) {
    return kit::OutlineOf({MakeMeridian(projection, kWest, -kSouthLimit, kNorthLimit), MakeParallel(projection, kNorthLimit, kWest, kEast, 1),
                           MakeMeridian(projection, kEast, kNorthLimit, -kSouthLimit),
                           MakeParallel(projection, -kSouthLimit, kEast, kWest, 0)});
}

}  // namespace GlobularFamily
