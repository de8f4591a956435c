#pragma once
// August's epicycloidal projection: the globe goes conformally onto the unit disc with half the
// longitude (zeta = x1 + i y1, the meridian +-180 on the rim), and the disc by the cubic
// w = (4/3)(3 zeta + zeta^3) onto the region inside the epicycloid x = 4 cos t + (4/3) cos 3t,
// y = 4 sin t + (4/3) sin 3t: the equator's ends at (+-16/3, 0), the poles at the cusps
// (0, +-8/3).
//
// The inverse solves the cubic by Cardano's formula in complex arithmetic. The cubic is one to one
// on the closed disc, so exactly one of its three roots lies there; near the rim rounding can put
// that root a few units of roundoff outside it, where a strict test would refuse an image of the
// globe: the root nearest the centre is taken and accepted up to |zeta|^2 <= 1 + 1e-12.

#include "projections/conformalworld/ConformalAnalyzer.h"
#include "projections/conformalworld/ConformalWorldFamily.h"

#include <complex>

namespace ConformalWorldFamily {

struct AugustFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<AugustFormulas>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kAnalyzer);
    static constexpr double kFourThirds = 1.3333333333333333;

    // The longitude enters unreduced.
    static Vector2 Forward(const Spherical& p) noexcept {
        double sh, ch;
        lum::SinCos(p.longitude * 0.5, sh, ch);
        const double t = Clamp(-1, lum::Tan(p.latitude * 0.5), 1);
        const double c = lum::Sqrt(1 - t * t);
        const double q = 1 / (c * ch + 1);
        const double x1 = c * sh * q, y1 = q * t;
        const double X = x1 * x1, Y = y1 * y1;
        return {(X + 3 - Y * 3) * x1 * kFourThirds, (X * 3 + 3 - Y) * y1 * kFourThirds};
    }

    static Spherical Inverse(const Vector2& p) noexcept {
        using C = std::complex<double>;
        if (!(std::isfinite(p.x) && std::isfinite(p.y))) return kit::kNoPoint;
        // zeta^3 + 3 zeta + 2 w = 0 with w = -(3/4)(x + i y).
        const C w(p.x * -0.75, p.y * -0.75);
        const C R = std::sqrt(C(w.real() * w.real() - w.imag() * w.imag() + 4, 2 * w.real() * w.imag()));
        const C D = std::pow(4.0 * R - 4.0 * w, 1.0 / 3);
        const C E = 1.0 / D;
        // The roots of the three cube roots D, D e^(2 pi i/3), D e^(-2 pi i/3).
        const C half = D * 0.5, twoE = 2.0 * E;
        const C first = half - twoE;
        const C mid = E - 0.25 * D;
        const C S = half + twoE;
        const C turned(-S.imag() * (std::sqrt(3.0) * 0.5), S.real() * (std::sqrt(3.0) * 0.5));
        const C roots[3] = {first, mid + turned, mid - turned};
        const C* best = &roots[0];
        for (const C& z : roots)
            if (std::norm(z) < std::norm(*best)) best = &z;
        const double a = best->real(), b = best->imag();
        if (!(a * a + b * b <= 1 + 1e-12)) return kit::kNoPoint;
        return {2 * lum::Atan2(2 * b, a * a + 1 + b * b).ToScalar(), 2 * lum::Atan2(2 * a, 1 - a * a - b * b).ToScalar(), 0};
    }

    static IProjection::Boundary Outline(const ForwardTransformation& projection) {
        return Projection::MakeOutlinePointPoles(projection);
    }

    static std::shared_ptr<IProjectionAnalyzer> Analyzer(const Projection& projection);
};

}  // namespace ConformalWorldFamily

// The August map's distortion in closed form: the partials by the chain rule through the disc,
// d(x + i y) = 4 (1 + zeta^2) d zeta, with zeta's own partials from the forward's formulas; the
// scale h^2 = x_phi^2 + y_phi^2, which is k^2 and the areal scale as well on this conformal map;
// and the areal scale's isocol: zeta = tan(U/4) of U = lambda + i psi (psi the isometric
// latitude), so h = |1 + zeta^2|^2 / cos phi, d ln h/dlambda = Re zeta and d ln h/dphi =
// tan phi - Im zeta / cos phi. The pairs of partials along the meridian and the parallel, and
// everything else, stay the generic numeric ones.
class AugustAnalyzer final : public ConformalWorldFamily::ConformalAnalyzer {
public:
    using ConformalAnalyzer::ConformalAnalyzer;

    std::shared_ptr<IProjectionAnalyzer> Clone() const override;
    FirstOrder PartialsImpl(const Spherical& p) override;
    double ScaleHSquaredImpl(const Spherical& p) override;
    // The azimuth in [0, pi) of the line of constant areal scale s through p, and the gradient
    // of s (north: ds/dphi, east: ds/dlambda / cos phi).
    double ArealIsocolImpl(const Spherical& p, Gradient* gradient) override;
};

class AugustEquatorial final : public kit::Aspect<AugustEquatorial, ConformalWorldFamily::AugustFormulas> {
public:
    using Aspect::Aspect;
};
