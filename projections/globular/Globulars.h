#pragma once
// The five globular projections of the hemisphere |lambda| <= pi/2 in the circle of radius pi/2.
// Each forward gives (NaN, NaN) beyond the bounding meridians or for NaN input; only the Bacon
// globular has a closed-form inverse, the others invert numerically.
//
// Apian I:   meridians the circular arcs through both poles and (lambda, 0); parallels y = phi.
// Apian II:  meridians the semi-ellipses of semi-axes lambda and pi/2; parallels y = phi.
// Bacon:     the meridians of Apian I; parallels y = (pi/2) sin phi.
// Fournier:  the meridians of Apian II; each parallel the circular arc through (0, phi) and the
//            point ((pi/2) cos phi, (pi/2) sin phi) of the bounding circle.
// Nicolosi:  meridians and parallels circular arcs cutting the equator, the central meridian and
//            the bounding circle at equal spacing.
// Where the construction as drawn loses digits in double precision a series takes over (tiny
// longitudes for Bacon, tiny latitudes for Fournier); next to the poles the meridian circles are
// taken in a form without cancellation (CircularMeridian), accurate to the last bits.

#include "projections/globular/GlobularFamily.h"

namespace GlobularFamily {

// The point whose elliptic meridian (semi-axes lambda and pi/2) passes through p, at latitude phi:
// lambda = x / sqrt(1 - (2y/pi)^2); longitude 0 at the poles.
Spherical EllipticMeridianPoint(const Vector2& p, double phi) noexcept;

// The numerically inverted maps of this file invert exactly: each meridian is found in closed
// form from the plane point, and the latitude on it by the bracketed search to the last bit.
struct ApianGlobularI : Formulas {
    static constexpr auto kHooks = kit::Provides<ApianGlobularI>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;
    static Vector2 Forward(const Spherical& p) noexcept {
        const double lambda = Wrapped(p.longitude);
        const double a = std::fabs(lambda);
        if (!(a <= kHalfPi)) return kit::kNoImage;
        const double x = a == 0 ? 0.0 : std::copysign(CircularMeridian(a, p.latitude), lambda);
        return {x, p.latitude};
    }
    static Spherical Inverse(const Vector2& p) noexcept;
};

struct ApianGlobularII : Formulas {
    static constexpr auto kHooks = kit::Provides<ApianGlobularII>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;
    static Vector2 Forward(const Spherical& p) noexcept {
        const double lambda = Wrapped(p.longitude);
        if (!(std::fabs(lambda) <= kHalfPi)) return kit::kNoImage;
        // x = lambda sqrt(1 - (2 phi/pi)^2), the difference of squares factored to keep its digits
        // next to the poles; a latitude beyond them gives NaN.
        const double a = std::fabs(p.latitude);
        return {lambda * lum::Sqrt((kHalfPi - a) * (kHalfPi + a)) / kHalfPi, p.latitude};
    }
    static Spherical Inverse(const Vector2& p) noexcept;
};

struct BaconGlobular : Formulas {
    static constexpr auto kHooks = kit::Provides<BaconGlobular>(kit::Hook::kInverse, kit::Hook::kInDomain);
    static constexpr double kOneOverPiSquared = 1 / kPiSquared;

    static Vector2 Forward(const Spherical& p) noexcept;
    // The meridian through (|x|, y) and both poles meets the equator at the root of
    // -4c l^2 + d l + pi^2 c = 0 that lies inside the map.
    static Spherical Inverse(const Vector2& p) noexcept;
};

struct FournierGlobularI : Formulas {
    static constexpr auto kHooks = kit::Provides<FournierGlobularI>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;

    static Vector2 Forward(const Spherical& p) noexcept;
    // y of (phi, lambda), |lambda| <= pi/2: the height at which the parallel's arc meets the
    // meridian's ellipse.
    static double Height(double phi, double lambda) noexcept;
    static Spherical Inverse(const Vector2& p) noexcept;
};

struct NicolosiGlobular : Formulas {
    static constexpr auto kHooks = kit::Provides<NicolosiGlobular>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;

    static Vector2 Forward(const Spherical& p) noexcept;
    static Spherical Inverse(const Vector2& p) noexcept;
};

}  // namespace GlobularFamily

class ApianGlobularIEquatorial final : public kit::Aspect<ApianGlobularIEquatorial, GlobularFamily::ApianGlobularI> {
public:
    using Aspect::Aspect;
};

class ApianGlobularIIEquatorial final : public kit::Aspect<ApianGlobularIIEquatorial, GlobularFamily::ApianGlobularII> {
public:
    using Aspect::Aspect;
};

class BaconGlobularIEquatorial final : public kit::Aspect<BaconGlobularIEquatorial, GlobularFamily::BaconGlobular> {
public:
    using Aspect::Aspect;
};

class FournierGlobularIEquatorial final : public kit::Aspect<FournierGlobularIEquatorial, GlobularFamily::FournierGlobularI> {
public:
    using Aspect::Aspect;
};

class NicolosiGlobularEquatorial final : public kit::Aspect<NicolosiGlobularEquatorial, GlobularFamily::NicolosiGlobular> {
public:
    using Aspect::Aspect;
};
