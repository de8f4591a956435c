#pragma once
// What the globular and oval maps share, on the projection kit (projection/kit/AspectKit.h and
// catalogue/kit/FamilyKit.h).
//
// Every map here is an equatorial aspect on the unit sphere: the framework turns the map's centre
// to latitude 0, longitude 0 before the formulas see a point, x grows eastward and y northward.
// The globulars show the hemisphere within 90 degrees of the central meridian inside the circle of
// radius pi/2; the equator and the central meridian are straight and the bounding meridians form
// the circle.
//
// The family's descriptors are made and registered in GlobularCatalogue.cpp.

#include "catalogue/kit/FamilyKit.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/kit/AspectKit.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace GlobularFamily {

using lum::kHalfPi;
using lum::kPi;
using lum::kTwoPi;
using lum::kRadiansPerDegree;

inline constexpr double kPiSquared = kPi * kPi;
inline constexpr double kQuarterPiSquared = kPiSquared / 4;

// v limited to [0, +infinity); a NaN stays NaN.
inline double NonNegative(double v) noexcept { return v < 0 ? 0 : v; }

// The longitude wrapped into [-pi, pi].
inline double Wrapped(double lambda) noexcept { return Angle::NormalizeRadians(lambda); }

// The whole sphere: latitude in [-pi/2, pi/2], longitude in [-pi, pi], a height that is a number.
inline bool InSphere(const Spherical& p) noexcept {
    return p.latitude >= -kHalfPi && p.latitude <= kHalfPi && p.longitude >= -kPi && p.longitude <= kPi &&
           p.height == p.height;
}

// The equatorial aspect showing the hemisphere |lambda| <= pi/2.
struct Formulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    static bool InDomain(const Spherical& p) noexcept { return InSphere(p) && std::fabs(Wrapped(p.longitude)) <= kHalfPi; }
    // Up the western bounding meridian from the south pole, down the eastern one.
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

// The x of the point at height y on the circular meridian through both poles (0, +-pi/2) and the
// equator point (a, 0), 0 < a <= pi/2, for the eastern half, with gap = pi/2 - |y| given by the
// caller to the last bit. The circle has radius R = (pi^2/4 / a + a)/2 and centre (-D, 0),
// D = R - a; x = sqrt(R^2 - y^2) - D is taken as (pi^2/4 - y^2)/(sqrt(R^2 - y^2) + D), since
// R^2 - D^2 = pi^2/4: the direct difference cancels next to the poles and for small a.
// Numerator and denominator are scaled by 2a, which leaves one division on the point's path:
// 2a D = (pi/2 - a)(pi/2 + a), 2a (R - |y|) = (pi/2 - a)^2 + 2a gap and 2a (R + |y|) =
// a^2 + pi^2/4 + 2a |y|, every one a sum of terms of one sign.
inline double CircularMeridian(double a, double y, double gap) noexcept {
    const double w = kHalfPi - a;
    const double ay = std::fabs(y);
    const double d2 = w * (kHalfPi + a);
    const double below2 = w * w + 2 * a * gap;
    const double above2 = a * a + kQuarterPiSquared + 2 * a * ay;
    const double den = lum::Sqrt(NonNegative(below2 * above2)) + d2;
    // Zero only at a pole on a bounding meridian (a = pi/2, |y| = pi/2, gap 0).
    return den == 0 ? 0.0 : 2 * a * gap * (kHalfPi + ay) / den;
}
inline double CircularMeridian(double a, double y) noexcept { return CircularMeridian(a, y, kHalfPi - std::fabs(y)); }
// The same for gap = gapOver / gapUnder (gapUnder > 0), with numerator and denominator scaled by
// gapUnder as well, so that a gap given as a quotient costs no division of its own:
// x = 2a gapOver (pi/2 + |y|) / (sqrt(gapUnder (w^2 gapUnder + 2a gapOver) 2a (R + |y|)) + 2a D gapUnder).
inline double CircularMeridianOfQuotient(double a, double y, double gapOver, double gapUnder) noexcept {
    const double w = kHalfPi - a;
    const double ay = std::fabs(y);
    const double d2 = w * (kHalfPi + a);
    const double below2 = w * w * gapUnder + 2 * a * gapOver;
    const double above2 = a * a + kQuarterPiSquared + 2 * a * ay;
    const double den = lum::Sqrt(NonNegative(gapUnder * below2 * above2)) + d2 * gapUnder;
    return den == 0 ? 0.0 : 2 * a * gapOver * (kHalfPi + ay) / den;
}

// The longitude of the circular meridian through (x, y), |y| <= pi/2, signed as x (+0 for -0):
// the root within +-pi of -4c l^2 + d l + pi^2 c = 0, c = |x|, d = 4 (c^2 - (pi/2 - |y|)(pi/2 + |y|)),
// the condition that (c, y) lies on the circle through (l, 0) and both poles; the two roots have
// the product -pi^2/4, and the positive one is the point's meridian: within pi/2 inside the disc
// of radius pi/2, beyond it outside. NaN where it exceeds pi, and at a pole (c = 0 and
// |y| = pi/2), which every meridian passes.
double CircularMeridianLongitude(double x, double y) noexcept;

// An inverse's answer s for the plane point p, where every meridian meets at the poles' images
// (0, +-pi/2): there the meridian found for p tells nothing of how far beside the image p lies,
// so a pole stands only for a plane point at its image (within rounding); beside it, next to where
// the rim and the pole's parallel touch, no point of the map has its image.
inline Spherical PoleAtItsImage(const Spherical& s, const Vector2& p) noexcept {
    if (std::fabs(s.latitude) != kHalfPi) return s;
    constexpr double kTolerance = 8 * lum::kUnitRoundoff * kHalfPi;
    return std::fabs(p.x) <= kTolerance && std::fabs(std::fabs(p.y) - kHalfPi) <= kTolerance ? s : kit::kNoPoint;
}

// A longitude found by an inverse of the plane point p, |lambda| <= pi/2: one beyond a bounding
// meridian is that meridian while p lies within rounding of the disc of radius pi/2 (next to the
// poles the rim's images leave the longitude few digits: 89.999 degrees on the rim came back
// 3.5e-12 past it); NaN for a point beyond the disc.
inline double WithinHemisphere(double lambda, const Vector2& p) noexcept {
    if (std::fabs(lambda) <= kHalfPi) return lambda;
    return std::hypot(p.x, p.y) <= kHalfPi + 1e-14 ? std::copysign(kHalfPi, lambda) : lum::kNaN;
}

// A new descriptor of the miscellaneous projection class, with its aspects.
inline std::unique_ptr<IProjectionDescriptor> Describe(const kit::DescriptorNames& names, std::initializer_list<kit::AspectEntry> aspects) {
    return kit::Describe(names, ProjectionClass::MakeMiscellaneous(), aspects);
}
// The same, named after its first aspect.
inline std::unique_ptr<IProjectionDescriptor> Describe(std::initializer_list<kit::AspectEntry> aspects) { return Describe({}, aspects); }

}  // namespace GlobularFamily
