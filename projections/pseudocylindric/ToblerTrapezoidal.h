#pragma once
// Two maps with outlines of their own.
//
// Tobler-Mercator (equal-area): x = lambda cos^2 phi, y = ln tan(pi/4 + phi/2), the Mercator's
//   parallels shortened by cos^2 phi. y is the spherical Mercator's ordinate and the inverse's
//   latitude its inverse, cos phi Mercator::SphericalCosine (each within a few units in the last
//   place up to the poles), and the inverse's cos^2 phi sech^2 y, so that x and the longitude keep
//   their digits there too. The poles lie at infinity: they are not in the domain and have no
//   image (nor has a plane point whose latitude rounds to a pole a preimage); the outline's pole
//   lines stay 2^-46 rad short of them and its east meridian is pi itself. Inverse in closed form,
//   none beyond the side meridians but for the seam's rounding, which grows with y.
// trapezoidal: y = phi and straight meridians, the parallel's scale m(phi) the straight line
//   through (phi_1, cos phi_1) and (phi_2, cos phi_2) of the two standard parallels, read at |phi|
//   when both lie on one side of the equator (the map then mirrors in the equator, and its
//   meridians bend there: the outline splits them). Inverts by the exact latitude search.

#include "projections/mercator/MercatorFamily.h"
#include "projections/pseudocylindric/Eckert.h"

namespace PseudocylindricFamily {

struct ToblerMercator : Formulas {
    static constexpr auto kHooks = kit::Provides<ToblerMercator>(kit::Hook::kInDomain, kit::Hook::kInverseRows);

    // The world but the poles.
    static bool InDomain(const Spherical& p) noexcept { return InWorld(p) && std::fabs(p.latitude) < kHalfPi; }
    static Vector2 Forward(const Spherical& p) {
        if (!InDomain(p)) return kit::kNoImage;
        const double c = Mercator::SphericalCosine(p.latitude);
        return {WrappedLongitude::Value(p) * (c * c), Mercator::SphericalOrdinate(p.latitude)};
    }
    static IProjection::InverseRow RowAt(double y) {
        const double phi = Mercator::SphericalLatitude(y);
        if (!(std::fabs(phi) < kHalfPi)) return {};
        // cos phi = sech y = 2 t / (1 + t^2), t = e^-|y|; the rounding of y moves cos^2 phi by up
        // to 2 |y| units of 2^-53, which the seam's slack takes.
        const double t = lum::Exp(-std::fabs(y)), c = 2 * t / (1 + t * t);
        return {phi, c * c, 4 * lum::kUnitRoundoff * std::fabs(y)};
    }
    static double LongitudeInRow(double x, const IProjection::InverseRow& row) { return RowLongitude(x, row); }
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
