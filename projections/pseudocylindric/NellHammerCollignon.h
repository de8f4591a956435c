#pragma once
// Two equal-area maps inverted numerically, neither testing its domain.
//
// Nell-Hammer (flat poles, the pole lines half the equator): x = lambda (1 + cos phi) / 2,
//   y = 2 (phi - tan(phi / 2)), by the series phi - phi^3/12 - phi^5/120 within 0.001 of the
//   equator, where the closed form cancels.
// Collignon (a triangle: the north pole a point, the south pole a line): with c = sqrt(1 -
//   sin phi), x = 2 lambda c / sqrt pi, y = sqrt pi (1 - c). Its outline's east meridian lies at
//   pi - 4 * 2^-53.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct NellHammer : Formulas {
    static constexpr auto kHooks = kit::Provides<NellHammer>(kit::Hook::kInDomain, kit::Hook::kSearch);

    static double Abscissa(double phi, double lambda) { return (lambda * 0.5) * (lum::Cos(phi) + 1); }
    static double Ordinate(double phi) {
        if (std::fabs(phi) < 0.001) return (1 - (phi * 0.008333333333333333 * phi + 0.08333333333333333) * phi * phi) * phi;
        double s, c;
        lum::SinCos(phi, s, c);
        return 2 * (phi - (1 - c) / s);
    }
    static double Longitude(double x, double phi) { return x / (0.5 * (lum::Cos(phi) + 1)); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct Collignon : Formulas {
    static constexpr auto kHooks = kit::Provides<Collignon>(kit::Hook::kInDomain, kit::Hook::kInverse);
    static constexpr double kQ = 1.1283791670955126;  // 2 / sqrt pi
    static constexpr double kS = 1.7724538509055159;  // sqrt pi

    static Vector2 Forward(double phi, double lambda) {
        const double c = lum::Sqrt(1 - lum::Sin(phi));
        return {(lambda * kQ) * c, (1 - c) * kS};
    }
    // The exact inverse (c = 1 - y / sqrt pi, sin phi = 1 - c^2); off the map, no point. The
    // property byte leaves the numeric inverse to full projections; this serves the search and
    // the family's tests.
    static Spherical Inverse(const Vector2& p) {
        const double c = 1 - p.y / kS;
        if (!(c >= 0 && c <= lum::Sqrt(2.0))) return kit::kNoPoint;
        const double phi = lum::Asin(std::clamp(1 - c * c, -1.0, 1.0)).ToScalar();
        const double lambda = c == 0 ? 0 : p.x / (kQ * c);
        if (!(std::fabs(lambda) <= kPi)) return kit::kNoPoint;
        return {phi, lambda, 0};
    }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) {
        using namespace BoundingPlaneCurves;
        return kit::OutlineOf({MakeMeridian(projection, -kPi, -kHalfPi, kHalfPi), MakeMeridian(projection, kE4, kHalfPi, -kHalfPi),
                               MakeParallel(projection, -kHalfPi, kE4, -kPi, 0)});
    }
};

}  // namespace PseudocylindricFamily

class NellHammerEquatorial final : public kit::Aspect<NellHammerEquatorial, PseudocylindricFamily::NellHammer> {
public:
    using Aspect::Aspect;
};
class CollignonEquatorial final : public kit::Aspect<CollignonEquatorial, PseudocylindricFamily::Collignon> {
public:
    using Aspect::Aspect;
};
