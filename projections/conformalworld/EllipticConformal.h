#pragma once
// The conformal world in an ellipse: the whole globe conformally onto the inside of an ellipse,
// the meridian +-180 onto the ellipse, the poles at the ends of its minor axis and the equator's
// ends at those of its major axis. The modular angle theta of the elliptic functions sets the
// shape: the default 23 53'45" gives axes in the ratio 2:1, 45 degrees about 1.525:1. The scale at
// the centre is made 1 along the equator by the factor E. No closed inverse: maps invert it
// numerically.

#include "numerics/elliptic/EllipticIntegrals.h"
#include "projection/kit/NextToPole.h"
#include "projections/conformalworld/ConformalWorldFamily.h"
#include "runtime/angles/Angle.h"

namespace ConformalWorldFamily {

struct EllipticConformalFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<EllipticConformalFormulas>(kit::Hook::kInDomain, kit::Hook::kRefine);
    static constexpr const char* kModularAngle = "Modular angle 0° << ß << 90°";

    double s = lum::kNaN, c = lum::kNaN;  // sin and cos of the modular angle
    double K = lum::kNaN;                 // the complete integral for the modulus cos theta
    double mu = lum::kNaN;                // pi / (4K)
    double E = 1;                         // the scale factor

    explicit EllipticConformalFormulas(const kit::Inputs& in);

    // The published forward with its three cancellations taken out: 1 - cos lambda cos phi,
    // h = sqrt((2ce)^2 - f^2), which vanishes on the central meridian, and l = 1 - u^2, which
    // vanishes on the equator, each lost half its digits next to its zero (3e-7 relative at
    // 1e-4 rad), which bent the map's right angles there by as much. With R = sqrt(a^2 - 4cge)
    // (f = a - R has the sign of g):
    //   1 - cos lambda cos phi = 2 sin^2(lambda/2) cos phi + 2 sin^2(phi/2),
    //   h^2 = (2ce - f)(2ce + f), the small factor where f < 0 being
    //         2ce + f = 16 c e s^2 cos phi sin^2(lambda/2) / (2ce + a + R), and where f >= 0
    //         2ce - f = 16 c e s^2 sin^2(phi/2) / (R + a - 2ce) unless that denominator itself
    //         is small (then the difference is not),
    //   l = (1 - u)(1 + u) with 1 - u = 8 s^2 sin^2(phi/2) / (R + a - 2g) unless that
    //   denominator is small (u = f / 2g >= 0, as f has the sign of g).
    // A fourth, s^2 - l = u^2 - c^2, vanishes on the meridians +-180, where the integral's
    // argument sqrt(l / (s^2 - l)) goes to infinity and its rounding, under a square root, put
    // the poles 1.3e-8 off the ellipse (the axes 1.999998 instead of 1.99999797197 for the
    // default angle): there u - c = 8 c s^2 cos phi cos^2(lambda/2) / (a - 2cg + R) unless that
    //   denominator is small.
    Vector2 Forward(const Spherical& p) const noexcept {
        const double lambda = Angle::NormalizedRadians(p.longitude);
        double sl, cl, sp, cp;
        lum::SinCos(lambda * 0.5, sl, cl);
        lum::SinCos(p.latitude * 0.5, sp, cp);
        // cos phi comes out -0 at the south pole, which made h -0 and sent the pole on the meridians
        // +-180 to the equator's end; it is never negative on the globe.
        const double Cphi = std::fabs(lum::Cos(p.latitude));
        const double oneMinusP = 2 * sl * sl * Cphi + 2 * sp * sp, P = 1 - oneMinusP;
        const double q = (1 - c) * 2 * Cphi;
        const double a = oneMinusP * s * s, d = (P + 1) * (c + 1), g = q - d, e = d + q;
        const double R = lum::Sqrt(Positive(a * a - c * 4 * g * e));
        const double f = a - R;
        const double twoCE = 2 * c * e;
        double plus = twoCE + f, minus = twoCE - f;
        if (f < 0)
            plus = 16 * c * e * s * s * Cphi * sl * sl / (twoCE + a + R);
        else if (R + a - twoCE > 1e-3 * (R + a))
            minus = 16 * c * e * s * s * sp * sp / (R + a - twoCE);
        const double h = lum::Sqrt(Positive(plus * minus));
        const double u = f / (g * 2);
        const double denominator = R + a - 2 * g;
        const double oneMinusU = denominator > 1e-3 * (R + a + std::fabs(g)) ? 8 * s * s * sp * sp / denominator : 1 - u;
        const double l = Positive(oneMinusU * (1 + u));
        const double twoCG = 2 * c * g, across = a - twoCG + R;
        const double uMinusC = across > 1e-3 * (a + std::fabs(twoCG) + R) ? 8 * c * s * s * Cphi * cl * cl / across : u - c;
        const double L = EllipticIntegrals::El2(lum::Sqrt(l / Positive(uMinusC * (u + c))), c, 1, 1);
        // K - M, M = F(arctan(-f/h)): where -f/h > 0 (next to the central meridian M nears K) the
        // integral's complement F(arctan(1/(s x))) = K - F(arctan x), exact where the difference
        // lost up to 1e-11 at the centre (in the scale factor too); o -+ 1/o as 2 cosh and 2 sinh
        // of mu L, the latter without the difference next to the equator.
        const double KminusM = f < 0 ? EllipticIntegrals::El2(-(h / (s * f)), s, 1, 1) : K - EllipticIntegrals::El2(-(f / h), s, 1, 1);
        const double v = KminusM * mu;
        return {std::copysign(1.0, lambda) * lum::Sin(v) * 2 * std::cosh(mu * L) * E,
                lum::Cos(v) * std::copysign(1.0, p.latitude) * 2 * std::sinh(mu * L) * E};
    }

    // The poles are the ends of the minor axis, about which the map goes as the square root of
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

private:
    // x, or 0 where rounding made it negative (NaN passes).
    static double Positive(double x) noexcept { return Clamp(0, x, std::numeric_limits<double>::infinity()); }
};

}  // namespace ConformalWorldFamily

class EllipticConformalEquatorial final : public kit::Aspect<EllipticConformalEquatorial, ConformalWorldFamily::EllipticConformalFormulas> {
public:
    using Aspect::Aspect;
};
