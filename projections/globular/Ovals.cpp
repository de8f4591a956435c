#include "projections/globular/Ovals.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/curves/LineCurve.h"
#include "projection/kit/Outline.h"

namespace GlobularFamily {

namespace {

using BoundingPlaneCurves::MakeMeridian;
using BoundingPlaneCurves::MakeParallel;

constexpr double kEpsilon = 0x1p-53;
// The bounding meridians of the known world, just inside +-90 degrees.
constexpr double kWest = 16 * kEpsilon - kHalfPi;
constexpr double kEast = kHalfPi - 16 * kEpsilon;

double Sign(double v) noexcept { return v < 0 ? -1.0 : 1.0; }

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
        lambda = p.x == 0 ? 0.0 : WithinHemisphere(CircularMeridianLongitude(p.x, p.y));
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
    Vector2 centre;
    double g2;
    double X, Y;
    if (!CircleThroughPoints(points[0], points[1], points[2], centre, g2)) {
        X = 0;
        Y = -rho;
    } else {
        // The meridian's circle (centre (E, F), radius^2 G2) meets the parallel's circle of radius
        // rho about the origin; circles that miss give NaN.
        const double E = centre.x, F = centre.y;
        const double e2f2 = E * E + F * F;
        const double T = rho * rho - g2 + e2f2;
        const double K = 1 / e2f2;
        const double D = 4 * rho * rho * e2f2 - T * T;
        const double M = lum::Sqrt(F * F * D);
        const double V = lum::Sqrt(E * E * D);
        const double side = std::copysign(1.0, lambda);
        const double xPlus = (M + E * T) * 0.5 * K, xMinus = (E * T - M) * 0.5 * K;
        if (Sign(xMinus) != Sign(xPlus))
            X = Sign(xPlus) == side ? xPlus : xMinus;
        else
            X = std::fabs(xPlus) > std::fabs(xMinus) ? xPlus : xMinus;
        const double yPlus = (V + F * T) * 0.5 * K, yMinus = (F * T - V) * 0.5 * K;
        Y = Sign(E) == side ? std::fmax(yPlus, yMinus) : std::fmin(yPlus, yMinus);
    }
    return {X, kPi + Y};
}

IProjection::Boundary PtolemyHomeotheric::Outline(const ForwardTransformation& projection) {
    return kit::OutlineOf({MakeMeridian(projection, kWest, -kSouthLimit, kNorthLimit), MakeParallel(projection, kNorthLimit, kWest, kEast, 1),
                           MakeMeridian(projection, kEast, kNorthLimit, -kSouthLimit),
                           MakeParallel(projection, -kSouthLimit, kEast, kWest, 0)});
}

}  // namespace GlobularFamily
