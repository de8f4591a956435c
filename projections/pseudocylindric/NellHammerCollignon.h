#pragma once
// Two equal-area maps, neither testing its domain.
//
// Nell-Hammer (flat poles, the pole lines half the equator): x = lambda (1 + cos phi) / 2,
//   y = 2 (phi - tan(phi / 2)), by the series phi - phi^3/12 - phi^5/120 within 0.001 of the
//   equator, where the closed form cancels. Inverted by the exact latitude search.
// Collignon (a triangle: the north pole a point, the south pole a line): with c = sqrt(1 -
//   sin phi), x = 2 lambda c / sqrt pi, y = sqrt pi (1 - c); inverted row by row in closed form.
//   Its outline's east meridian lies at pi - 4 * 2^-53.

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
    static double Longitude(double x, double phi) { return LongitudeOf(x, 0.5 * (lum::Cos(phi) + 1)); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct Collignon : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<Collignon>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static constexpr double kQ = 1.1283791670955126;  // 2 / sqrt pi
    static constexpr double kS = 1.7724538509055159;  // sqrt pi

    // c = sqrt(1 - sin phi) taken as sqrt 2 |sin((pi/2 - phi) / 2)|, which keeps its digits next
    // to the north pole, where 1 - sin phi cancels.
    static double C(double phi) { return kSqrt2 * std::fabs(lum::Sin((kHalfPi - phi) * 0.5)); }
    static double Abscissa(double phi, double lambda) { return (lambda * kQ) * C(phi); }
    static double Ordinate(double phi) { return (1 - C(phi)) * kS; }
    static double Longitude(double x, double phi) { return LongitudeOf(x, kQ * C(phi)); }
    // c = 1 - y / sqrt pi and phi = pi/2 - 2 asin(c / sqrt 2), which keeps its digits next to the
    // north pole; none above it (c < 0).
    static IProjection::InverseRow RowAt(double y) {
        const double c = 1 - y * (1 / kS);
        if (!(c >= 0)) return {};
        return WidthRow(kHalfPi - 2 * RowArcSine(c * (1 / kSqrt2)), kQ * c);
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
