#pragma once
// The Ortelius oval and Ptolemy's two projections of the known world, equatorial aspects on the
// unit sphere (x eastward, y northward). None has a closed-form inverse.
//
// Ortelius oval: within 90 degrees of the central meridian Apian's globular (circular meridians
// through both poles, y = phi); each outer meridian the semicircle of radius pi/2 moved outward by
// |lambda| - pi/2, so the poles become lines of length pi. A longitude carried past +-pi by its
// wrap count continues outward on the same construction.
//
// Ptolemy I: an equidistant conic whose standard parallels are the equator and theta =
// 1.101595175199398 (cone constant n = (1 - cos theta)/theta, equator radius G = 1/n); north of
// the equator meridians are its straight rays, south of it each meridian bends into the straight
// line from its equator point to its point on 16 deg 25' S turned by the factor q = (G - s)/(G + s),
// so that the parallel of 16 deg 25' S is as long as that of 16 deg 25' N. The plane is scaled by
// k = cos 36 deg/(n rho36) to give the parallel of 36 degrees (at the origin) its true length.
//
// Ptolemy II (homeotheric): concentric circular parallels of radius (pi/2 - phi) + pi/2 about the
// centre pi above the equator; each meridian the circle through its points on the parallels
// -16 deg 25', 23 deg 50' and 63 deg, each of which keeps its true length.
//
// The known world: 16 deg 25' S to 63 deg N, within 90 degrees of the central meridian.

#include "projections/globular/GlobularFamily.h"
#include "projections/globular/GlobularConstants.h"

namespace GlobularFamily {

struct Ortelius : Formulas {
    static constexpr auto kHooks = kit::Provides<Ortelius>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    // The inverse is exact: the inner meridians are Apian's circles, the outer ones shifted
    // semicircles.
    static constexpr bool kInvertsDirectly = true;

    // phi with the unwrapped longitude.
    static Vector2 Forward(double phi, double lambda) noexcept {
        const double c = std::fabs(lambda);
        const double sign = lambda < 0 ? -1.0 : 1.0;
        double x;
        if (c == 0)
            x = 0;
        else if (c > kHalfPi)
            x = sign * (lum::Sqrt((kHalfPi - std::fabs(phi)) * (kHalfPi + std::fabs(phi))) + c - kHalfPi);
        else
            x = sign * CircularMeridian(c, phi);
        return {x, phi};
    }
    static Spherical Inverse(const Vector2& p) noexcept;
    static bool InDomain(const Spherical& p) noexcept { return InSphere(p); }
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

// What the two Ptolemy projections share: the known world. Both invert exactly: the parallels are
// concentric circles, so the distance from their centre gives the latitude, and the longitude on
// that parallel follows by the bracketed search to the last bit (x grows with the longitude).
struct KnownWorld : Formulas {
    static constexpr bool kInvertsDirectly = true;

    // 16 deg 25' and 63 deg.
    static constexpr double kSouthLimit = 0.2865248855357358;
    static constexpr double kNorthLimit = 1.0995574287564276;

    // The height is not tested.
    static bool InDomain(const Spherical& p) noexcept {
        return p.latitude >= -kSouthLimit && p.latitude <= kNorthLimit && std::fabs(Wrapped(p.longitude)) <= kHalfPi;
    }

    // The point of latitude phi whose image has abscissa x under `forward`; NaN outside.
    template <class Forward>
    static Spherical OnParallel(double phi, double x, const Forward& forward) noexcept {
        if (!(phi >= -kSouthLimit && phi <= kNorthLimit)) return kit::kNoPoint;
        const double lambda = kit::LatitudeAtOrdinate(x, [&](double l) { return forward(Spherical(phi, l, 0)).x; });
        return lambda == lambda ? Spherical(phi, lambda, 0) : kit::kNoPoint;
    }
};

struct PtolemyConic : KnownWorld {
    static constexpr auto kHooks = kit::Provides<PtolemyConic>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr double kTheta = 1.101595175199398;
    static constexpr double kThirtySix = 0.6283185307179586;

    PtolemyConic() noexcept;

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection);

    // The point of latitude phi on the circle of radius G - phi about the apex, turned by
    // n lambda from the central meridian (apex at the origin, the central meridian along +y).
    Vector2 ConePoint(double phi, double lambda) const noexcept;

    double fConeConstant;    // n
    double fEquatorRadius;   // G
    double fRadius36;        // rho36 = G - 36 degrees
    double fSouthAngleRatio; // q
    double fScale;           // k
};

struct PtolemyHomeotheric : KnownWorld {
    static constexpr auto kHooks =
        kit::Provides<PtolemyHomeotheric>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr double kMiddleParallel = Globular::kPtolemyIIAngle;

    static Vector2 Forward(const Spherical& p) noexcept;
    static Spherical Inverse(const Vector2& p) noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

}  // namespace GlobularFamily

class OrteliusOval final : public kit::Aspect<OrteliusOval, GlobularFamily::Ortelius> {
public:
    using Aspect::Aspect;
};

class PtolemyI final : public kit::Aspect<PtolemyI, GlobularFamily::PtolemyConic> {
public:
    using Aspect::Aspect;
};

class PtolemyII final : public kit::Aspect<PtolemyII, GlobularFamily::PtolemyHomeotheric> {
public:
    using Aspect::Aspect;
};
