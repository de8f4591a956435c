#pragma once
// Five single-formula world maps. Craster and Nell invert row by row in closed form, Apian II and
// Cabot by the exact latitude search (their y reading the latitude alone), Boggs numerically.
//
// Boggs eumorphic (equal-area, pointed poles): the mean, in x, of the sinusoidal and the
//   Mollweide: x = 2.00276 lambda / (a / cos theta + 1 / cos phi), y = 0.49931 (phi + sqrt 2
//   sin theta), a = pi / (2 sqrt 2), theta the Mollweide angle; at the poles exactly, x = 0
//   without iterating.
// Craster parabolic (equal-area, pointed poles): x = sqrt(3/pi) lambda (2 cos(2 phi / 3) - 1),
//   y = sqrt(3 pi) sin(phi / 3).
// Nell (equal-area, flat poles): theta + sin theta = 2 sin phi, x = lambda (1 + cos theta) / 2,
//   y = theta.
// Apian II (pointed poles): x = lambda sqrt(1 - (2 phi / pi)^2), y = phi.
// Cabot (flat poles): x = s (sqrt(1 - (2 phi / pi)^2) + 1/3) lambda / pi, y = 2 s phi / pi,
//   s = 1.6757607098383074, the 3:4 map; its variant "As appears in Tarnwel" divides x and
//   multiplies y by 1.00777. Its forward tests the domain and reads the stored longitude.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct Boggs : Formulas {
    static constexpr auto kHooks = kit::Provides<Boggs>(kit::Hook::kInDomain);
    static constexpr double kR = kSqrt2;
    static constexpr double kA = 1.1107207345395915;  // pi / (2 sqrt 2)
    static constexpr double kMx = 2.00276;
    static constexpr double kMy = 0.4993109508877749;

    static Vector2 Forward(double phi, double lambda) {
        if (std::fabs(phi) == kHalfPi) return {0, (phi + std::copysign(kR, phi)) * kMy};
        double s, c;
        MollweideSinCos(phi, s, c);
        return {lambda * kMx / (kA / c + 1 / lum::Cos(phi)), (phi + kR * s) * kMy};
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

struct CrasterParabolic : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<CrasterParabolic>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static constexpr double kC1 = 0.9772050238058398;  // sqrt(3 / pi)
    static constexpr double kC2 = 3.0699801238394655;  // sqrt(3 pi)

    static double Width(double phi) { return kC1 * (2 * lum::Cos(phi * 0.6666666666666666) - 1); }
    static double Abscissa(double phi, double lambda) { return lambda * Width(phi); }
    static double Ordinate(double phi) { return kC2 * lum::Sin(phi * 0.3333333333333333); }
    static double Longitude(double x, double phi) { return LongitudeOf(x, Width(phi)); }
    // phi = 3 asin(y / sqrt(3 pi)); none beyond the poles' ordinates, as the search. With
    // s = sin(phi / 3) the width's 2 cos(2 phi / 3) - 1 is 1 - 4 s^2 = (1 - 2s)(1 + 2s): no
    // cosine, and 1 - 2s exact next to the poles' s = 1/2; a pole's width is 0.
    static IProjection::InverseRow RowAt(double y) {
        static const double south = Ordinate(-kHalfPi), north = Ordinate(kHalfPi);
        if (!(y >= south && y <= north)) return {};
        const double s = y * (1 / kC2);
        const double phi = std::clamp(3 * RowArcSine(s), -kHalfPi, kHalfPi);
        return WidthRow(phi, std::fabs(phi) == kHalfPi ? 0 : kC1 * ((1 - 2 * s) * (1 + 2 * s)));
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

struct Nell : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<Nell>(kit::Hook::kInDomain, kit::Hook::kInverseRows);

    // One Newton step from a fit of theta / phi in phi^2 (make_newton_starts.py in the tests'
    // data; within 7.5e-11, and the slope 1 + cos theta stays above 1.4) leaves theta within some
    // 1e-20, and the start's cosine carried along the step to first order is the root's.
    static Vector2 Forward(double phi, double lambda) {
        const double w = phi * phi;
        const double start = phi * (0.9999999999308976 + w * (-0.0833333252769661 + w * (-0.016666821385804706 +
            w * (-0.0007924934906947828 + w * (0.0004447437981601024 + w * (0.00012464555898325012 + w * (-1.4411554297199834e-05 +
            w * (6.322219346928681e-06 + w * (-8.28510908213655e-06 + w * (2.542020572375315e-06 + w * (-2.9442137093620323e-07 +
            w * (9.987113881748222e-09))))))))))));
        double s, c;
        lum::SinCos(start, s, c);
        const double step = (start + s - 2 * lum::Sin(phi)) / (c + 1);
        return {lambda * 0.5 * (c + s * step + 1), start - step};
    }
    // theta = y, sin phi = (theta + sin theta) / 2.
    static IProjection::InverseRow RowAt(double y) {
        double s, c;
        lum::SinCos(y, s, c);
        return WidthRow(RowArcSine((y + s) * 0.5), 0.5 * (c + 1));
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct ApianII : Formulas {
    static constexpr auto kHooks = kit::Provides<ApianII>(kit::Hook::kInDomain, kit::Hook::kSearch);

    static double Width(double phi) {
        const double u = phi / kHalfPi;
        return lum::Sqrt(1 - u * u);
    }
    static double Abscissa(double phi, double lambda) { return lambda * Width(phi); }
    static double Ordinate(double phi) { return phi; }
    static double Longitude(double x, double phi) { return LongitudeOf(x, Width(phi)); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

struct Cabot : Formulas {
    static constexpr auto kHooks = kit::Provides<Cabot>(kit::Hook::kInDomain);
    static constexpr const char* kVariant = "Cabot 1544 Map:";
    static constexpr double kS = 1.6757607098383074;
    static constexpr double kTarnwel = 1.00777;

    explicit Cabot(const kit::Inputs& in)
        : sy(in.parameters.Choice(kVariant) == 1 ? kTarnwel : 1), sx(sy == 1 ? 1 : 0.9922899074193516) {}

    Vector2 Forward(const Spherical& p) const {
        if (!InWorld(p)) return kit::kNoImage;
        const double u = 2 * kOneOverPi * p.latitude;
        return {kS * (lum::Sqrt(1 - u * u) + 0.3333333333333333) * (kOneOverPi * sx * p.longitude), kS * (sy * u)};
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }

    double sy, sx;
};

}  // namespace PseudocylindricFamily

class BoggsEquatorial final : public kit::Aspect<BoggsEquatorial, PseudocylindricFamily::Boggs> {
public:
    using Aspect::Aspect;
};
class CrasterParabolicEquatorial final : public kit::Aspect<CrasterParabolicEquatorial, PseudocylindricFamily::CrasterParabolic> {
public:
    using Aspect::Aspect;
};
class NellEquatorial final : public kit::Aspect<NellEquatorial, PseudocylindricFamily::Nell> {
public:
    using Aspect::Aspect;
};
class ApianusIIEquatorial final : public kit::Aspect<ApianusIIEquatorial, PseudocylindricFamily::ApianII> {
public:
    using Aspect::Aspect;
};
class CabotEquatorial final : public kit::Aspect<CabotEquatorial, PseudocylindricFamily::Cabot> {
public:
    using Aspect::Aspect;
};
