#include "projections/pseudoconic/Bonne.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projection/object/Outline.h"

#include <limits>

namespace PseudoconicFamily {

namespace {

// Standard parallels below this (radians) take the forward's series.
constexpr double kBonneSeriesBelow = 0.01;
// Within sqrt of this of the standard parallel, cos phi / rho is taken as its limit.
constexpr double kBonneNearParallel = 5e-11;
// An inverse latitude this far beyond a pole (or, where the forward's series serve, this close
// to it) is the pole's for a plane point this close to the pole's image; farther, no point.
constexpr double kBonnePoleSlack = 1e-9;

// How far (radians of longitude) the series' forward may put the seam's images beyond the closed
// inverse's seam: the two part by up to about 2e-9 over the ground, less next to the poles.
constexpr double kBonneSeriesGap = 1e-8;

// The longitude of an inverse, some angle over cos phi: the seam's own images, which rounding puts
// a little beyond +-pi, are the seam; farther out, no point. The latitude is a difference of
// numbers up to `size`, whose rounding next to a pole is a large part of cos phi and so of the
// longitude (1e-6 degrees from a pole, some 1e-8 of it); `gap` is how far the forward may stray
// from the inverse's formula besides.
double SeamLongitude(double lambda, double cosPhi, double size, double gap) noexcept {
    if (std::fabs(lambda) <= kPi) return lambda;
    if (std::fabs(lambda) <= kPi * (1 + 0x1p-48 * (1 + size / cosPhi)) + gap) return std::copysign(kPi, lambda);
    return lum::kNaN;
}

// sin(a b) / b, and its series where b is small: S(1, b) = sin b / b, S(a, 0) = a.
double SineRatio(double a, double b) noexcept {
    if (std::fabs(b) < 0.001) {
        const double t = (a * b) * (a * b);
        return a * (1 - t / 6 + t * t / 120);
    }
    return lum::Sin(a * b) / b;
}

}  // namespace

// ---- Bonne ----

Bonne::Bonne(const kit::Inputs& in)
    : Bonne(in.parameters.Latitude(kLatitudeOfOrigin) * kRadiansPerDegree, in.parameters.Latitude(kStandardParallel) * kRadiansPerDegree) {}

Bonne::Bonne(double origin, double parallel) noexcept : phi1(parallel), conic(parallel != 0) {
    if (conic) {
        lum::SinCos(phi1, sin1, cos1);
        cot1 = std::fabs(phi1) == kHalfPi ? 0.0 : cos1 / sin1;
        apex = phi1 + cot1;
    }
    y0 = Raw(origin, 0).y;
}

Vector2 Bonne::Raw(double phi, double lambda) const noexcept {
    if (!conic) return {lambda * lum::Cos(phi), phi};
    if (std::fabs(phi1) < kBonneSeriesBelow) {
        // The closed form expanded in q = phi1 to q^4, with G = lambda cos phi and P = phi.
        const double q = phi1, q2 = q * q, q3 = q2 * q, q4 = q2 * q2;
        const double G = lambda * lum::Cos(phi), G2 = G * G, G3 = G2 * G, G4 = G2 * G2, G5 = G4 * G;
        const double P = phi, P2 = P * P;
        const double x = G - G3 * q2 / 6 - G3 * P * q3 / 3 + (2.0 / 9 - P2 / 2) * G3 * q4 + G5 * q4 / 120;
        const double y = P - q + G2 * q / 2 + G2 * P * q2 / 2 + (P2 / 2 - 1.0 / 3) * G2 * q3 - G4 * q3 / 24 +
                         (P2 * P / 2 - 2 * P / 3) * G2 * q4 - G4 * P * q4 / 8;
        return {x, y};
    }
    const double e = phi - phi1;
    const double rho = apex - phi;
    const double k = e * e < kBonneNearParallel ? (1 - e * e / 2) * sin1 : lum::Cos(phi) / rho;
    double s, c;
    lum::SinCos(lambda * k, s, c);
    return {rho * s, cot1 - rho * c};
}

Vector2 Bonne::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    const Vector2 raw = Raw(p.latitude, p.longitude);
    return {raw.x, raw.y - y0};
}

Spherical Bonne::Inverse(const Vector2& p) const noexcept {
    const double y = p.y + y0;
    if (!conic) {
        if (!(std::fabs(y) < kHalfPi)) return kit::kNoPoint;
        const double cosY = lum::Cos(y);
        const double lambda = SeamLongitude(p.x / cosY, cosY, std::fabs(p.y) + std::fabs(y0), 0);
        if (lambda != lambda) return kit::kNoPoint;
        return {y, lambda, 0};
    }
    const double d = cot1 - y;
    const double rho = std::copysign(lum::Sqrt(d * d + p.x * p.x), sin1 < 0 ? -1.0 : 1.0);
    const double phi = apex - rho;
    if (!(std::fabs(phi) <= kHalfPi + kBonnePoleSlack)) return kit::kNoPoint;
    const bool series = std::fabs(phi1) < kBonneSeriesBelow;
    // Within the slack of a pole's distance from the apex (beyond it, or on either side where the
    // series serve, whose images stray by as much): the pole, but only for a plane point that
    // close to the pole's image, which is a point. Beyond the pole anywhere else: no point.
    if (std::fabs(std::fabs(phi) - kHalfPi) <= kBonnePoleSlack && (series || std::fabs(phi) >= kHalfPi)) {
        const double pole = phi < 0 ? -kHalfPi : kHalfPi;
        const Vector2 image = Raw(pole, 0);
        if (std::hypot(p.x - image.x, y - image.y) <= kBonnePoleSlack) return {pole, 0, 0};
        if (!(std::fabs(phi) < kHalfPi)) return kit::kNoPoint;
    }
    const double t = phi1 < 0 ? -1.0 : 1.0;
    const double E = lum::Atan2(t * p.x, t * d).ToScalar();
    const double gap = series ? kBonneSeriesGap : 0;
    const double cosPhi = lum::Cos(phi);
    const double lambda = SeamLongitude(E * rho / cosPhi, cosPhi, std::fmax(std::fabs(apex), std::fabs(rho)), gap);
    if (lambda != lambda) return kit::kNoPoint;
    return {phi, lambda, 0};
}

// ---- Bottomley ----

Bottomley::Bottomley(const kit::Inputs& in) : s(lum::Sin(in.parameters.Latitude(kStandardParallel) * kRadiansPerDegree)) {}

Vector2 Bottomley::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    const double phi = s < 0 ? -p.latitude : p.latitude;
    const double rho = kHalfPi - phi;
    const double g = SineRatio(1, rho);
    const double E = s * p.longitude * g;
    const double x = rho * SineRatio(p.longitude * g, s);
    const double y = kHalfPi - rho * lum::Cos(E);
    return {x, s < 0 ? -y : y};
}

Spherical Bottomley::Inverse(const Vector2& p) const noexcept {
    const double y = s < 0 ? -p.y : p.y;
    const double v = kHalfPi - y;
    const double sx = s * p.x;
    const double rho = lum::Sqrt(v * v + sx * sx);
    const double E = lum::Atan2(sx, v).ToScalar();
    const double g = SineRatio(1, rho);
    double phi = kHalfPi - rho;
    double lambda;
    if (std::fabs(s) < 0.001) {
        // E / s by its series in s.
        if (v == 0) {
            lambda = 0;
        } else {
            const double w = p.x / v;
            const double f = (s * w) * (s * w);
            lambda = std::fmax(-kPi, std::fmin(kPi, (1 - f / 3 + f * f / 5) * w / g));
        }
    } else {
        // At the far pole (rho = pi) sin rho vanishes: the pole is a point, its longitude 0.
        lambda = g == 0 ? 0 : SeamLongitude(E / (g * s), g * rho, std::fmax(kHalfPi, rho), 0);
    }
    if (s < 0) phi = -phi;
    if (phi != phi || lambda != lambda) return kit::kNoPoint;
    return {phi, lambda, 0};
}

// ---- amulet ----

Amulet::Amulet(const kit::Inputs& in) : phi1(in.parameters.Latitude(kStandardParallel) * kRadiansPerDegree), conic(phi1 != 0) {
    if (conic) {
        n = lum::Sin(phi1);
        const double c = lum::Cos(phi1);
        C = n * (n + n) + c * c;
        invN = 1 / n;
        cot1 = 1 / lum::Tan(phi1);
        apex = cot1 + phi1;
    }
}

Vector2 Amulet::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    if (!conic) {
        if (phi < 0) return {lambda * lum::Cos(phi), phi};
        return {lambda, lum::Sin(phi)};
    }
    double rho, E;
    if (phi < phi1) {
        rho = apex - phi;
        E = lum::Cos(phi) * lambda / rho;
    } else {
        rho = lum::Sqrt(C - lum::Sin(phi) * (n + n)) * invN;
        E = n * lambda;
    }
    double s, c;
    lum::SinCos(E, s, c);
    return {rho * s, cot1 - rho * c};
}

// ---- heart ----

Heart::Heart(const kit::Inputs& in)
    : k(in.parameters.Real("Meridian duplication factor x >> 0")), invK(1 / k) {
    const double parallel = in.parameters.Latitude(kStandardParallel);
    conic = parallel != 0;
    if (conic) {
        const double phi1 = parallel * kRadiansPerDegree;
        cot1 = 1 / lum::Tan(phi1);
        apex = phi1 + cot1;
    }
}

Vector2 Heart::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    if (!conic) return {lambda * lum::Cos(phi), phi};
    const double rho = apex - phi;
    const double E = lum::Cos(phi) * (lambda * invK) / rho;
    double s, c;
    lum::SinCos(E, s, c);
    return {rho * k * s, -(rho * c)};
}

// ---- shield ----

Shield::Shield(const kit::Inputs& in) {
    const double phi1 = in.parameters.Latitude(kStandardParallel) * kRadiansPerDegree;
    n = lum::Sin(phi1) * 0.5;
    twoHemispheres = phi1 != 0;
    if (twoHemispheres) {
        invN = 1 / n;
        psi = BonneParallel(phi1, invN);
        rhoE = 1 / lum::Tan(psi) + psi;
    }
}

double Shield::BonneParallel(double phi1, double invN) noexcept {
    const double tolerance = std::sqrt(0x1p-53);
    double psi = phi1 / 2;
    double previous = std::numeric_limits<double>::infinity();
    for (;;) {
        const bool more = std::fabs(previous) > std::fabs(psi * tolerance);
        const double t = lum::Tan(psi);
        previous = (1 / t + psi - invN) * t * t;
        psi += previous;
        if (!more) return psi;
    }
}

Vector2 Shield::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    double s, c;
    if (!twoHemispheres) {
        if (phi < 0) return {lum::Cos(phi) * lambda, phi};
        return {lambda, lum::Sin(phi)};
    }
    if (std::signbit(phi) == (n < 0)) {
        // Albers half: the conic of the parallels phi1 and the equator.
        const double rho = lum::Sqrt(1 - lum::Sin(phi) * 2 * n) * invN;
        lum::SinCos(n * lambda, s, c);
        return {s * rho, invN - c * rho};
    }
    const double rho = rhoE - phi;
    lum::SinCos(lum::Cos(phi) * lambda / rho, s, c);
    return {s * rho, rhoE - c * rho};
}

IProjection::Boundary Shield::Outline(const ForwardTransformation& projection) const {
    using BoundingPlaneCurves::MakeMeridian;
    using BoundingPlaneCurves::MakeParallel;
    constexpr double east = kPi - 4 * 0x1p-53;
    // Each meridian split at the equator, where the formula changes.
    if (n >= 0)
        return kit::OutlineOf({MakeMeridian(projection, -kPi, -kHalfPi, 0), MakeMeridian(projection, -kPi, 0, kHalfPi),
                               MakeParallel(projection, kHalfPi, -kPi, kPi, 1), MakeMeridian(projection, east, kHalfPi, 0),
                               MakeMeridian(projection, east, 0, -kHalfPi)});
    return kit::OutlineOf({MakeMeridian(projection, east, kHalfPi, 0), MakeMeridian(projection, east, 0, -kHalfPi),
                           MakeParallel(projection, -kHalfPi, kPi, -kPi, 0), MakeMeridian(projection, -kPi, -kHalfPi, 0),
                           MakeMeridian(projection, -kPi, 0, kHalfPi)});
}

}  // namespace PseudoconicFamily
