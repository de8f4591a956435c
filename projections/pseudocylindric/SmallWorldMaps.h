#pragma once
// Four small world maps without parameters.
//
// Foucaut stereographic (equal-area, pointed poles): x = (2 / sqrt pi) lambda cos phi
//   cos^2(phi / 2), y = sqrt pi tan(phi / 2). Inverted in closed form row by row (phi = 2 atan(y /
//   sqrt pi)).
// Fournier II (pointed poles, elliptical meridians): x = lambda cos phi, y = (pi / 2) sin phi.
//   Inverted numerically (the exact latitude search).
// Gall-Bomford (flat poles): x = lambda (sqrt 2 / 2)(1 - 0.01857755 phi^2 - 0.030077 phi^4),
//   y = (1 + sqrt 2 / 2) tan(phi / 2); a closed-form inverse that has no point outside the map's
//   rectangle or beyond the side meridians. Its forward tests the domain.
// Hoelzel (flat poles): y = phi, x = g(|phi|) lambda with g = 0.441013 (1 + cos phi) below
//   1.39634 rad and 0.322673 + 0.369722 sqrt(1 - 0.74122295 (|phi| - 0.40928)^2) from there on.
//   Its forward tests the domain; inverted numerically (the exact latitude search).
// All four continue the map past +-180 degrees with the unwrapped longitude.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct FoucautStereographic : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<FoucautStereographic>(kit::Hook::kInDomain, kit::Hook::kSearch, kit::Hook::kInverseRows);
    static constexpr double kSqrtPi = 1.7724538509055159;
    static constexpr double kTwoOverSqrtPi = 1.1283791670955126;

    static double Width(double phi) {
        const double c = lum::Cos(phi * 0.5);
        return lum::Cos(phi) * kTwoOverSqrtPi * (c * c);
    }
    static double Abscissa(double phi, double lambda) {
        const double c = lum::Cos(phi * 0.5);
        return lum::Cos(phi) * (lambda * kTwoOverSqrtPi) * (c * c);
    }
    static double Ordinate(double phi) { return lum::Tan(phi * 0.5) * kSqrtPi; }
    static double Longitude(double x, double phi) { return LongitudeOf(x, Width(phi)); }
    // t = tan(phi / 2) = y / sqrt pi, phi = 2 atan t, and the width from t alone: cos phi =
    // (1 - t^2) / (1 + t^2) and cos^2(phi / 2) = 1 / (1 + t^2), 1 - t^2 as (1 - t)(1 + t), which
    // keeps its digits next to the poles (t = +-1, a width of 0). As the search: none beyond the
    // poles' own ordinates, the poles exactly at them.
    IProjection::InverseRow RowAt(double y) const {
        if (!(std::fabs(y) <= pole)) return {};
        if (std::fabs(y) == pole) return {std::copysign(kHalfPi, y), 0, 0};
        const double t = y * (1 / kSqrtPi), u = 1 / (1 + t * t);
        return {std::clamp(2 * lum::Atan(t).ToScalar(), -kHalfPi, kHalfPi), (1 - t) * (1 + t) * (u * u) * kTwoOverSqrtPi, 0};
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }

    double pole = Ordinate(kHalfPi);  // the poles' ordinate, as the forward rounds it
};

struct FournierII : Formulas {
    static constexpr auto kHooks = kit::Provides<FournierII>(kit::Hook::kInDomain, kit::Hook::kSearch);

    static double Abscissa(double phi, double lambda) { return lambda * lum::Cos(phi); }
    static double Ordinate(double phi) { return lum::Sin(phi) * kHalfPi; }
    static double Longitude(double x, double phi) { return LongitudeOf(x, lum::Cos(phi)); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

struct GallBomford : Formulas {
    static constexpr auto kHooks = kit::Provides<GallBomford>(kit::Hook::kInDomain, kit::Hook::kInverse);
    static constexpr double kH = kSqrt2 * 0.5;
    static constexpr double kOneOverHPlusOne = 0.585786437626905;

    GallBomford() : yMax(Forward(Spherical(kHalfPi, 0, 0)).y), xMax(Forward(Spherical(0, kPi, 0)).x) {}

    static double Bend(double phi) {
        const double p2 = phi * phi;
        return 1 - p2 * 0.01857755 - p2 * p2 * 0.030077;
    }
    static Vector2 Forward(const Spherical& p) {
        if (!InWorld(p)) return kit::kNoImage;
        return {WrappedLongitude::Value(p) * kH * Bend(p.latitude), lum::Tan(p.latitude * 0.5) * (kH + 1)};
    }
    Spherical Inverse(const Vector2& p) const {
        if (-xMax > p.x || p.x > xMax || p.y > yMax || -yMax > p.y) return kit::kNoPoint;
        const double phi = 2 * lum::Atan(p.y * kOneOverHPlusOne).ToScalar();
        return OnMap(phi, p.x * kSqrt2 / Bend(phi), 0);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }

    double yMax, xMax;
};

struct Hoelzel : Formulas {
    static constexpr auto kHooks = kit::Provides<Hoelzel>(kit::Hook::kInDomain);

    static double Width(double phi) {
        const double f = std::fabs(phi);
        if (f < 1.39634) return (lum::Cos(phi) + 1) * 0.441013;
        return lum::Sqrt(1 - (f - 0.40928) * (f - 0.40928) * 0.74122295) * 0.369722 + 0.322673;
    }
    static Vector2 Forward(const Spherical& p) {
        if (!InWorld(p)) return kit::kNoImage;
        return {Width(p.latitude) * WrappedLongitude::Value(p), p.latitude};
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

}  // namespace PseudocylindricFamily

class FoucautStereographicEquatorial final
    : public kit::Aspect<FoucautStereographicEquatorial, PseudocylindricFamily::FoucautStereographic> {
public:
    using Aspect::Aspect;
};
class FournierIIEquatorial final : public kit::Aspect<FournierIIEquatorial, PseudocylindricFamily::FournierII> {
public:
    using Aspect::Aspect;
};
class GallBomfordEquatorial final : public kit::Aspect<GallBomfordEquatorial, PseudocylindricFamily::GallBomford> {
public:
    using Aspect::Aspect;
};
class HoelzelEquatorial final : public kit::Aspect<HoelzelEquatorial, PseudocylindricFamily::Hoelzel> {
public:
    using Aspect::Aspect;
};
