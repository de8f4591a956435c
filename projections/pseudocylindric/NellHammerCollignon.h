#pragma once
// Two equal-area maps, neither testing its domain.
//
// Nell-Hammer (flat poles, the pole lines half the equator): x = lambda (1 + cos phi) / 2,
//   y = 2 (phi - tan(phi / 2)), by the series phi - phi^3/12 - phi^5/120 within 0.001 of the
//   equator, where the closed form cancels. Inverted row by row: one Newton step from a fit of
//   the root (below).
// Collignon (a triangle: the north pole a point, the south pole a line): with c = sqrt(1 -
//   sin phi), x = 2 lambda c / sqrt pi, y = sqrt pi (1 - c); inverted row by row in closed form.
//   Its outline's east meridian lies at pi - 4 * 2^-53.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct NellHammer : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<NellHammer>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);

    static double Abscissa(double phi, double lambda) { return (lambda * 0.5) * (lum::Cos(phi) + 1); }
    static double Ordinate(double phi) {
        if (std::fabs(phi) < 0.001) return (1 - (phi * 0.008333333333333333 * phi + 0.08333333333333333) * phi * phi) * phi;
        double s, c;
        lum::SinCos(phi, s, c);
        return 2 * (phi - (1 - c) / s);
    }
    static double Longitude(double x, double phi) { return LongitudeOf(x, 0.5 * (lum::Cos(phi) + 1)); }

    // u = |y| / 2 = phi - tan(phi / 2) rises to the pole's pi/2 - 1 with a slope cos phi / (1 +
    // cos phi) that falls to 0 there. Below 0.75 rad (u < kSplit) phi is started from a fit of
    // phi / u in u^2; above it in the distance d = pi/2 - phi from the pole, which solves
    // g(d) = d - 1 + cos d / (1 + sin d) = r, r = pi/2 - 1 - u, and grows as sqrt(2 r): from a
    // fit of d / sqrt r in sqrt r. Both fits (Chebyshev, degree 7 and 8) are within 1e-9 of the
    // root, so one Newton step leaves it at the rounding; in d, g and its slope sin d / (1 + sin d)
    // keep their digits next to the pole, where those of u are spent. The width (1 + cos phi) / 2
    // is corrected by the step to first order. The pole's r is that of its own image, so that the
    // pole line comes back onto the pole, and so is an r below it by the rounding of u: the pole's
    // y, pi - 2, rounds one unit above our image of it, and another program's image is that one;
    // none further beyond.
    static constexpr double kSplit = 0.35637342407436723;  // u at 0.75 rad
    static constexpr double kPoleU = kHalfPi - 1;           // u of the pole's image
    static IProjection::InverseRow RowAt(double y) {
        const double u = std::fabs(y) * 0.5;
        if (u < kSplit) {
            const double w = u * u;
            const double phi0 = u * (1.999999998717616 + w * (0.6666679437561953 + w * (0.9331281888118692 + w * (1.7203523924218587 +
                                     w * (3.20559848329043 + w * (13.694631770757525 + w * (-26.683029614434602 + w * 218.34192810320053)))))));
            double s, c;
            lum::SinCos(phi0, s, c);
            const double step = (phi0 - s / (1 + c) - u) * ((1 + c) / c);
            return {std::copysign(phi0 - step, y), 0.5 * (1 + c + s * step), 0};
        }
        const double r = kPoleU - u;
        if (!(r > 0))
            return r >= -4 * lum::kUnitRoundoff * kPoleU ? IProjection::InverseRow{std::copysign(kHalfPi, y), 0.5, 0} : IProjection::InverseRow{};
        const double q = lum::Sqrt(r);
        const double d0 = q * (1.4142135630087111 + q * (0.6666664467012635 + q * (0.19643086352436995 + q * (0.05158903249949886 +
                                  q * (0.03453028335401896 + q * (0.011461458778648403 + q * (0.07481637656812574 +
                                  q * (-0.08166505038660365 + q * 0.09390759200019236))))))));
        double s, c;
        lum::SinCos(d0, s, c);
        const double g = (d0 - s) + d0 * s - s * s / (1 + c);  // g(d0) (1 + sin d0)
        const double step = (g - r * (1 + s)) / s;
        return {std::copysign(kHalfPi - (d0 - step), y), 0.5 * (1 + s - c * step), 0};
    }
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
