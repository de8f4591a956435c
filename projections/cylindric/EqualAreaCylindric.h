#pragma once
// The cylindric equal-area projection with one standard parallel phi0 (parameter "Standard
// parallel"), on the sphere and on the ellipsoid. Its eight presets name standard parallels.
//
// Sphere:     x = lambda cos phi0,  y = sin phi / cos phi0
//             inverse lambda = x / cos phi0, phi = asin(y cos phi0), neither limited: a y beyond
//             the pole lines gives latitude NaN.
// Ellipsoid:  x = lambda k0,        y = q(phi) / (2 k0),  k0 = cos phi0 / sqrt(1 - e^2 sin^2 phi0)
//             q(phi) = (1 - e^2) (sin phi / (1 - e^2 sin^2 phi) + ln((1 + e sin phi)/(1 - e sin phi)) / (2e))
//             inverse lambda = x / k0; phi by Newton's method on q from the authalic latitude
//             beta = asin(q / q_p) through its series to e^6, to the last bits (the bracketed
//             search where Newton does not settle), the poles' own ordinates exact, NaN beyond.
//             At e = 0 the logarithmic term is taken as its limit 2 sin phi, so the ellipsoidal
//             class on a sphere equals the spherical one.

#include "numerics/elliptic/Moduli.h"
#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct EqualArea : Formulas {
    static constexpr auto kHooks = kit::Provides<EqualArea>(kit::Hook::kInverseHalves, kit::Hook::kSearch, kit::Hook::kInDomain);
    explicit EqualArea(const kit::Inputs& in) : c0(lum::Cos(StandardParallel(in.parameters))), oneOverC0(1 / c0) {}

    // Each axis apart, both ways, so that a grid in this map is projected and inverted once per
    // row and per column.
    double Abscissa(double lambda) const { return lambda * c0; }
    double Ordinate(double phi) const { return lum::Sin(phi) * oneOverC0; }
    double InverseLatitude(double y) const { return lum::Asin(c0 * y).ToScalar(); }
    double InverseLongitude(double x) const { return oneOverC0 * x; }
    double GetCosParallel() const noexcept { return c0; }

    double c0, oneOverC0;
};

struct EqualAreaOfEllipsoid : Formulas {
    static constexpr auto kHooks =
        kit::Provides<EqualAreaOfEllipsoid>(kit::Hook::kInverse, kit::Hook::kSearch, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    // Its exact inverse serves as directly as a closed form.
    static constexpr bool kInvertsDirectly = true;

    explicit EqualAreaOfEllipsoid(const kit::Inputs& in);

    Vector2 Forward(double phi, double lambda) const { return {lambda * k0, Ordinate(phi)}; }
    Spherical Inverse(const Vector2& p) const;
    // The scale along the standard parallel.
    double GetK0() const noexcept { return k0; }

    double Ordinate(double phi) const noexcept { return OrdinateOfSine(lum::Sin(phi)); }
    double OrdinateOfSine(double s) const noexcept {
        const double e = moduli.GetK();
        // ln((1 + e s)/(1 - e s)) / (2e), whose limit on the sphere is s.
        const double logarithmic = e == 0 ? s : lum::LnOnePlusOverOneMinus(e * s) * oneOverTwoE;
        return (logarithmic + s / (1 - e * e * s * s)) * kPrimeSquared * (oneOverK0 * 0.5);
    }
    // Newton's method from the series start; NaN where it does not settle.
    double LatitudeByNewton(double y) const noexcept;

    Moduli moduli;          // (e, b/a)
    double k0, oneOverK0;
    double kPrimeSquared;   // 1 - e^2
    double oneOverTwoE;     // 0.5 / e (infinite on a sphere, where the limit is used)
    double north;           // the north pole's ordinate, q_p / (2 k0)
    double series2, series4, series6;  // phi - beta = sum of these times sin 2j beta
};

}  // namespace CylindricFamily

class EqualAreaEquatorial final : public kit::Aspect<EqualAreaEquatorial, CylindricFamily::EqualArea> {
public:
    using Aspect::Aspect;
};

class EqualAreaEllipsoidal final : public kit::Aspect<EqualAreaEllipsoidal, CylindricFamily::EqualAreaOfEllipsoid> {
public:
    using Aspect::Aspect;
};
