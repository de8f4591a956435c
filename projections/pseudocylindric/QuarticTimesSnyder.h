#pragma once
// Four single-formula world maps, none testing its domain, y reading the latitude alone: the
// quartic authalic and The Times invert row by row in closed form, Snyder's two by the exact
// latitude search:
//   quartic authalic (equal-area, pointed poles): x = lambda cos phi / cos(phi / 2),
//     y = 2 sin(phi / 2);
//   The Times (flat poles): t = tan(phi / 2), x = lambda (0.74482 - 0.34588 sin^2(pi t / 4)),
//     y = (1 + sqrt 2 / 2) t;
//   Snyder minimum-error flat-pole (equal-area): x = lambda / P(phi), P = A0 + A1 phi^2 +
//     A2 phi^4, and y the integral of P cos phi from 0, so that y' x_lambda = cos phi;
//   Snyder minimum-error pointed-pole (equal-area): y = (A0 + A1 phi^2 + A2 phi^4) phi,
//     x = lambda cos phi / y'(phi).

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct QuarticAuthalic : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<QuarticAuthalic>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static double Width(double phi) { return lum::Cos(phi) / lum::Cos(phi * 0.5); }
    static double Abscissa(double phi, double lambda) { return (lum::Cos(phi) * lambda) / lum::Cos(phi * 0.5); }
    static double Ordinate(double phi) {
        const double s = lum::Sin(phi * 0.5);
        return s + s;
    }
    static double Longitude(double x, double phi) { return LongitudeOf(x, Width(phi)); }
    // phi = 2 asin(y / 2); none beyond the poles' ordinates, as the search. With s = sin(phi/2)
    // and c = cos(phi/2), which the arc sine takes, the width cos phi / c is (c - s)(c + s) / c:
    // no cosine; a pole's is 0.
    static IProjection::InverseRow RowAt(double y) {
        static const double south = Ordinate(-kHalfPi), north = Ordinate(kHalfPi);
        if (!(y >= south && y <= north)) return {};
        const double s = y * 0.5;
        double c;
        const double phi = std::clamp(2 * RowArcSine(s, c), -kHalfPi, kHalfPi);
        return WidthRow(phi, std::fabs(phi) == kHalfPi ? 0 : (c - s) * (c + s) / c);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

struct TheTimes : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<TheTimes>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    // The width at t = tan(phi / 2). On the map |t| <= 1, where the sine's own kernel is Sin
    // itself, bit for bit, without its reduction.
    static double WidthAt(double t) {
        const double a = t * kQuarterPi;
        const double s = std::fabs(a) <= kQuarterPi ? lum::SinKernel(a) : lum::Sin(a);
        return 0.74482 - s * s * 0.34588;
    }
    static double Width(double phi) { return WidthAt(lum::Tan(phi * 0.5)); }
    static double Abscissa(double phi, double lambda) { return lambda * Width(phi); }
    static double Ordinate(double phi) { return 1.7071067811865475 * lum::Tan(phi * 0.5); }
    static double Longitude(double x, double phi) { return LongitudeOf(x, Width(phi)); }
    // Abscissa and Ordinate from one tangent.
    static Vector2 Forward(double phi, double lambda) {
        const double t = lum::Tan(phi * 0.5);
        return {lambda * WidthAt(t), 1.7071067811865475 * t};
    }
    // t = y / (1 + sqrt 2 / 2), phi = 2 atan t; none beyond the poles' ordinates, as the search.
    static IProjection::InverseRow RowAt(double y) {
        static const double south = Ordinate(-kHalfPi), north = Ordinate(kHalfPi);
        if (!(y >= south && y <= north)) return {};
        const double t = y * (1 / 1.7071067811865475);
        return WidthRow(std::clamp(2 * lum::Atan(t).ToScalar(), -kHalfPi, kHalfPi), WidthAt(t));
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct SnyderFlat : Formulas {
    static constexpr auto kHooks = kit::Provides<SnyderFlat>(kit::Hook::kInDomain, kit::Hook::kSearch);
    static constexpr double kA0 = 1.24126, kA1 = 0.3197, kA2 = -0.00768;
    static double Width(double phi) {
        const double q = phi * phi;
        return 1 / ((kA2 * q + kA1) * q + kA0);
    }
    static double Abscissa(double phi, double lambda) {
        const double q = phi * phi;
        return lambda / ((kA2 * q + kA1) * q + kA0);
    }
    static double Ordinate(double phi) {
        double s, co;
        lum::SinCos(phi, s, co);
        const double q = phi * phi;
        const double d = 2 * phi * co + q * s - 2 * s;
        return ((s * phi + 4 * co) * (q * phi) - 12 * d) * kA2 + (kA0 * s + kA1 * d);
    }
    static double Longitude(double x, double phi) { return LongitudeOf(x, Width(phi)); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct SnyderPointed : Formulas {
    static constexpr auto kHooks = kit::Provides<SnyderPointed>(kit::Hook::kInDomain, kit::Hook::kSearch);
    static constexpr double kA0 = 1.27326, kA1 = -0.04222, kA2 = -0.0293;
    static double Width(double phi) {
        const double q = phi * phi;
        return lum::Cos(phi) / ((kA2 * 5 * q + kA1 * 3) * q + kA0);
    }
    static double Abscissa(double phi, double lambda) {
        const double q = phi * phi;
        return (lum::Cos(phi) * lambda) / ((kA2 * 5 * q + kA1 * 3) * q + kA0);
    }
    static double Ordinate(double phi) {
        const double q = phi * phi;
        return ((kA2 * q + kA1) * q + kA0) * phi;
    }
    static double Longitude(double x, double phi) { return LongitudeOf(x, Width(phi)); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

}  // namespace PseudocylindricFamily

class QuarticAuthalicEquatorial final : public kit::Aspect<QuarticAuthalicEquatorial, PseudocylindricFamily::QuarticAuthalic> {
public:
    using Aspect::Aspect;
};
class TheTimesEquatorial final : public kit::Aspect<TheTimesEquatorial, PseudocylindricFamily::TheTimes> {
public:
    using Aspect::Aspect;
};
class SnyderFlatPole final : public kit::Aspect<SnyderFlatPole, PseudocylindricFamily::SnyderFlat> {
public:
    using Aspect::Aspect;
};
class SnyderPointedPole final : public kit::Aspect<SnyderPointedPole, PseudocylindricFamily::SnyderPointed> {
public:
    using Aspect::Aspect;
};
