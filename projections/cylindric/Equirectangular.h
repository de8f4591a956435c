#pragma once
// The equidistant cylindric (equirectangular) projection with one standard parallel phi0
// (parameter "Standard parallel"), on the sphere and on the ellipsoid; the preset Gall
// isographic is the sphere's at 45 degrees.
//
// Sphere:     x = lambda cos phi0,  y = phi;  inverse lambda = x / cos phi0, phi = y, neither
//             limited (the domain tests refuse what lies beyond the outline).
// Ellipsoid:  x = lambda k0,        y = the rectifying latitude mu(phi) = pi/2 m(phi)/M (the
//             meridian arc m scaled so that the poles lie at +-pi/2), k0 = cos phi0 /
//             sqrt(1 - e^2 sin^2 phi0). Inverse: Newton's method on mu from its series, to a few
//             units in the last place (the bracketed search when Newton does not settle inside
//             [-pi/2, pi/2]); the poles' own ordinates give +-pi/2 exactly, y beyond them NaN.
//             Being mu, not the arc itself, y is stretched by pi/(2M) (1.00168 on WGS 84)
//             against the meridian's length.

#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct Equirectangular : Formulas {
    static constexpr auto kHooks = kit::Provides<Equirectangular>(kit::Hook::kInverseHalves, kit::Hook::kSearch, kit::Hook::kInDomain);
    explicit Equirectangular(const kit::Inputs& in) : c0(lum::Cos(StandardParallel(in.parameters))), oneOverC0(1 / c0) {}

    // Each axis apart, both ways (as the equal-area cylindric).
    double Abscissa(double lambda) const { return lambda * c0; }
    static double Ordinate(double phi) { return phi; }
    static double InverseLatitude(double y) { return y; }
    double InverseLongitude(double x) const { return oneOverC0 * x; }

    double c0, oneOverC0;
};

struct EquirectangularOfEllipsoid : Formulas {
    static constexpr auto kHooks = kit::Provides<EquirectangularOfEllipsoid>(kit::Hook::kInverse, kit::Hook::kSearch, kit::Hook::kInDomain,
                                                                             kit::Hook::kInvertsDirectly);
    // Its exact inverse serves as directly as a closed form.
    static constexpr bool kInvertsDirectly = true;

    explicit EquirectangularOfEllipsoid(const kit::Inputs& in);

    Vector2 Forward(double phi, double lambda) const { return {lambda * k0, rectifying.To(phi)}; }
    Spherical Inverse(const Vector2& p) const {
        const double phi = LatitudeOf(p.y);
        return {phi, phi == phi ? p.x / k0 : phi, 0};
    }
    double GetK0() const noexcept { return k0; }
    // The latitude whose ordinate is y; NaN for NaN and beyond the poles' ordinates.
    double LatitudeOf(double y) const;

    Moduli moduli;  // (e, b/a)
    RectifyingLatitude rectifying;
    double k0;
    // The largest Newton step, relative to the latitude it reaches, after which nothing above
    // rounding is left: sqrt(2^-54 / (pi/2 * 1.5 e^2 / (1 - e^2))) (infinite on a sphere).
    double settled;
    // The poles' ordinates mu(-pi/2) and mu(pi/2).
    double southY, northY;
};

}  // namespace CylindricFamily

class EquirectangularEquatorial final : public kit::Aspect<EquirectangularEquatorial, CylindricFamily::Equirectangular> {
public:
    using Aspect::Aspect;
};

class EquirectangularEllipsoidal final
    : public kit::Aspect<EquirectangularEllipsoidal, CylindricFamily::EquirectangularOfEllipsoid> {
public:
    using Aspect::Aspect;
};
