#pragma once
// Two maps with outlines of their own.
//
// Tobler-Mercator (equal-area): x = lambda cos^2 phi, y = ln tan(pi/4 + phi/2), the Mercator's
//   parallels shortened by cos^2 phi. Tests its domain. Inverse in closed form, none beyond the
//   side meridians. The poles lie at infinity: the outline's pole lines stay 2^-46 rad short of
//   them and its east meridian is pi itself.
// trapezoidal: y = phi and straight meridians, the parallel's scale m(phi) the straight line
//   through (phi_1, cos phi_1) and (phi_2, cos phi_2) of the two standard parallels, read at |phi|
//   when both lie on one side of the equator (the map then mirrors in the equator, and its
//   meridians bend there: the outline splits them). Inverts by the exact latitude search.

#include "projections/pseudocylindric/Eckert.h"

namespace PseudocylindricFamily {

struct ToblerMercator : Formulas {
    static constexpr auto kHooks = kit::Provides<ToblerMercator>(kit::Hook::kInDomain, kit::Hook::kInverse);

    static Vector2 Forward(const Spherical& p) {
        if (!InWorld(p)) return kit::kNoImage;
        const double c = lum::Cos(p.latitude);
        return {WrappedLongitude::Value(p) * (c * c), lum::Ln(lum::Tan(p.latitude * 0.5 + kQuarterPi))};
    }
    static Spherical Inverse(const Vector2& p) {
        const double phi = 2 * (lum::Atan(lum::Exp(p.y)).ToScalar() - kQuarterPi);
        const double c = lum::Cos(phi);
        return OnMap(phi, LongitudeOf(p.x, c * c), 0);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p);
};

struct Trapezoidal : Formulas {
    static constexpr auto kHooks = kit::Provides<Trapezoidal>(kit::Hook::kInDomain, kit::Hook::kSearch);
    static constexpr const char* kParallel1 = "Standard parallel 1";
    static constexpr const char* kParallel2 = "Standard parallel 2";

    explicit Trapezoidal(const kit::Inputs& in);

    double Width(double phi) const {
        if (equal) return k1;
        if (mirrored) return (k2 * (std::fabs(phi2) - std::fabs(phi)) + (std::fabs(phi1) - std::fabs(phi)) * k1) * sgn;
        return ((phi2 - phi) * k2 + (phi1 - phi) * k1) * sgn;
    }
    double Abscissa(double phi, double lambda) const { return lambda * Width(phi); }
    static double Ordinate(double phi) { return phi; }
    double Longitude(double x, double phi) const { return LongitudeOf(x, Width(phi)); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return EckertCornerOutline(p); }

    double phi1, phi2, k1, k2, sgn;
    bool mirrored, equal;
};

}  // namespace PseudocylindricFamily

class ToblerMercatorEquatorial final : public kit::Aspect<ToblerMercatorEquatorial, PseudocylindricFamily::ToblerMercator> {
public:
    using Aspect::Aspect;
};
class TrapezoidalEquatorial final : public kit::Aspect<TrapezoidalEquatorial, PseudocylindricFamily::Trapezoidal> {
public:
    using Aspect::Aspect;
};
