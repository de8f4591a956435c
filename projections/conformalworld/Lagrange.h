#pragma once
// Lagrange's conformal projection, all meridians and parallels circular arcs: the sphere goes to
// the plane by the stereographic projection raised to the power n = 180 / (2 lambda_c), so that
// the meridians +-lambda_c together form one circle, and the parallel phi1 is drawn straight
// (the factor C moves it to the x axis). Coordinates are scaled by s = 1/n, so that with
// lambda_c = 180 the world fills the circle of radius 4 through the poles.
//
// The oblated Lagrange map bends a Lagrange map by the odd complex polynomial
// (1/t)(a z + b z^3 + c z^5 + d z^7) with z = t (x + i y), which keeps it conformal and flattens the
// circle into an oval. It draws its inner Lagrange map as the registry makes it.
//
// The catalogue declares no closed inverse for either. The Lagrange map has an exact one all the
// same, which maps use (kInvertsDirectly): with W = A e^(i n lambda), (W - 1)/(W + 1) =
// (y' + i x')/2, so W = (1 + Z)/(1 - Z) for Z = (y' + i x')/2, lambda = arg W / n and phi the
// latitude whose tan(pi/4 + phi/2)^n is |W| / C. The oblated map inverts numerically.

#include "projection/kit/NextToPole.h"
#include "projections/conformalworld/ConformalWorldFamily.h"
#include "projections/mercator/MercatorFamily.h"
#include "runtime/angles/Angle.h"

namespace ConformalWorldFamily {

struct LagrangeFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<LagrangeFormulas>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;
    static constexpr const char* kStraightParallel = "Parallel shown straight";
    static constexpr const char* kCircularPair = "Circular longitude pair";

    double s = lum::kNaN;  // output scale 1/n
    double n = lum::kNaN;  // exponent
    double C = lum::kNaN;  // moves the straight parallel onto the x axis
    double lnC = lum::kNaN;

    explicit LagrangeFormulas(const kit::Inputs& in) {
        const double phi1 = in.parameters.Latitude(kStraightParallel);
        const double lambdaC = in.parameters.Longitude(kCircularPair);
        const double w = 2 * lambdaC;
        s = w / 180;
        n = 180 / w;
        const double sin1 = lum::Sin(phi1 * kRadiansPerDegree);
        C = std::exp(std::log((1 - sin1) / (1 + sin1)) * (n * 0.5));
        lnC = std::log(C);
    }

    // With L = ln A = n psi + ln C (psi = asinh(tan phi), the isometric latitude) and u = n lambda:
    // x = 2 sin u / D, y = (A - 1/A) / D, D = cos u + cosh L, taken as 2 cos^2(u/2) + (A - 1)^2 / 2A
    // with A - 1 = expm1 L. D is a sum of two terms that are never negative: next to the seam's
    // far point (u = +-pi, L = 0, where the image runs off to infinity) cos u + cosh L cancelled
    // to a few digits, and plane points a million out came back 6e-6 short.
    Vector2 Forward(const Spherical& p) const noexcept {
        const double phi = p.latitude;
        const double lambda = Angle::NormalizedRadians(p.longitude);
        if (std::fabs(phi) == kHalfPi) return {0, std::copysign(2.0, phi) * s};
        const double L = n * Mercator::SphericalOrdinate(phi) + lnC;
        if (L != L) return kit::kNoImage;  // beyond a pole
        // Within rounding of a pole (A beyond 1e304 or below 1e-304) the image is the pole's,
        // which is the limit of the quotients below.
        if (!(std::fabs(L) <= 700)) return {0, std::copysign(2.0, L) * s};
        const double em = lum::Expm1(L), A = em + 1, ratio = em / A;  // A - 1 and 1 - 1/A
        const double u = n * lambda;
        const double half = lum::Cos(u * 0.5);
        const double D = 2 * half * half + em * ratio * 0.5;
        return {2 * lum::Sin(u) / D * s, ratio * (A + 1) / D * s};
    }

    // NaN for a point off the map (whose longitude would lie beyond +-180) and for infinite or
    // NaN coordinates; the north pole's image (Z = 1) gives the pole with longitude 0.
    Spherical Inverse(const Vector2& p) const noexcept {
        if (!(std::isfinite(p.x) && std::isfinite(p.y))) return kit::kNoPoint;
        // Z = (y' + i x')/2 with (x', y') = (x, y)/s; W = (1 + Z)/(1 - Z).
        const double zr = p.y / s * 0.5, zi = p.x / s * 0.5;
        const double den = (1 - zr) * (1 - zr) + zi * zi;
        if (den == 0) return {kHalfPi, 0, 0};
        const double wr = ((1 + zr) * (1 - zr) - zi * zi) / den, wi = 2 * zi / den;
        // ln |W| = ln(|1 + Z|^2 / |1 - Z|^2) / 2: where |W| is all but 1 (next to the straight
        // parallel's image, and far out) as ln(1 + 4 Re Z / |1 - Z|^2) / 2, else from the squares,
        // which keep their digits next to the poles' images (Z = -1 and 1).
        const double q = 4 * zr / den;
        const double lnW = 0.5 * (std::fabs(q) < 0.5 ? lum::Log1p(q) : lum::Ln(((1 + zr) * (1 + zr) + zi * zi) / den));
        double lambda = lum::Atan2(wi, wr).ToScalar() / n;
        // The seam's own images come back a few units of roundoff beyond +-pi: they are the seam.
        // Next to a pole's image (0, +-2s) the longitude is the angle about it, which the plane
        // point's rounding turns by up to its unit over the distance to that image.
        const double poleGap = std::hypot(p.x, std::fabs(p.y) - 2 * s);
        const double slack = kPi * 0x1p-50 + 8 * lum::kUnitRoundoff * std::fmax(std::fabs(p.x), std::fabs(p.y)) / poleGap;
        if (!(std::fabs(lambda) <= kPi + slack)) return kit::kNoPoint;
        lambda = std::fmax(-kPi, std::fmin(kPi, lambda));
        // psi = (ln |W| - ln C) / n, and phi = gd(psi).
        return {Mercator::SphericalLatitude((lnW - lnC) / n), lambda, 0};
    }

    static IProjection::Boundary Outline(const ForwardTransformation& projection) {
        return Projection::MakeOutlinePointPoles(projection);
    }
};

struct OblatedLagrangeFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<OblatedLagrangeFormulas>(kit::Hook::kInDomain, kit::Hook::kRefine);
    static constexpr const char* kScaling = "Scaling";

    std::shared_ptr<IProjection> inner;
    double t = lum::kNaN, oneOverT = lum::kNaN;
    double a = lum::kNaN, b = lum::kNaN, c = lum::kNaN, d = lum::kNaN;

    // Throws ProjectionManagerError 1 when no projection is registered as "Lagrange", and the
    // inner factory's ProjectionFactoryError when it refuses the parameters.
    explicit OblatedLagrangeFormulas(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept {
        const Vector2 v = inner->Forward(p);
        const double zr = t * v.x, zi = t * v.y;
        const double qr = zr * zr - zi * zi, qi = 2 * zr * zi;
        // p = ((d q + c) q + b) q + a by Horner's rule in complex arithmetic.
        double pr = d, pi = 0;
        for (const double coefficient : {c, b, a}) {
            const double r = pr * qr - pi * qi + coefficient;
            pi = pr * qi + pi * qr;
            pr = r;
        }
        return {(zr * pr - zi * pi) * oneOverT, (zr * pi + zi * pr) * oneOverT};
    }

    // The poles are the oval's top and bottom, about which the map goes as the square root of
    // the distance from the pole: where the numeric inverse finds no point there, the search next
    // to the pole answers.
    Spherical Refine(const Vector2& p, const Spherical& guess) const {
        if (Spherical::IsValid(guess)) return guess;
        const double pole = Forward({kHalfPi, 0, 0}).y;
        if (!(std::fabs(p.x) < 0.05 && std::fabs(std::fabs(p.y) - pole) < 0.05)) return guess;
        return kit::NextToPole([this](double phi, double lambda) { return Forward({phi, lambda, 0}); }, p.y < 0 ? -kHalfPi : kHalfPi, p);
    }

    static IProjection::Boundary Outline(const ForwardTransformation& projection) {
        return Projection::MakeOutlinePointPoles(projection);
    }
};

}  // namespace ConformalWorldFamily

class LagrangeEquatorial final : public kit::Aspect<LagrangeEquatorial, ConformalWorldFamily::LagrangeFormulas> {
public:
    using Aspect::Aspect;
};
class OblatedLagrangeEquatorial final : public kit::Aspect<OblatedLagrangeEquatorial, ConformalWorldFamily::OblatedLagrangeFormulas> {
public:
    using Aspect::Aspect;
};
