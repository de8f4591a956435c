#pragma once
// What the pseudocylindric family's projections share, on the projection kit
// (projection/kit/AspectKit.h and catalogue/kit/FamilyKit.h).
//
// Parallels are straight and horizontal, meridians curve towards the central one. An aspect's
// formulas derive from PseudocylindricFamily::Formulas: the equatorial aspect on the sphere, the
// whole world as domain (latitude in [-pi/2, pi/2], stored longitude in [-pi, pi], a height that
// is a number, whatever the wrap count). Formulas take the unwrapped longitude
// (WrappedLongitude::Value) and test no domain unless their file says otherwise: those that do
// read the stored longitude and give (NaN, NaN) outside the world. Each names its outline: poles
// that are points (PointedPoles) or lines (FlatPoles), or one of its own.
//
// The family's Newton iterations share one stop rule (Newton below). Its descriptors are made and
// registered in PseudocylindricCatalogue.cpp and PseudocylindricCatalogueTwo.cpp.

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "catalogue/kit/FamilyKit.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/kit/AspectKit.h"
#include "projection/kit/NewtonRoot.h"
#include "projection/object/Outline.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"
#include "runtime/math/Scalar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>

namespace PseudocylindricFamily {

using lum::kHalfPi;
using lum::kPi;
using lum::kQuarterPi;
using lum::kTwoPi;
using lum::kRadiansPerDegree;
using lum::kDegreesPerRadian;
using kit::InWorld;

// The eastern meridians of the outlines, 8 and 4 units of 2^-53 inside pi.
inline constexpr double kE8 = kPi - 8 * lum::kUnitRoundoff;
inline constexpr double kE4 = kPi - 4 * lum::kUnitRoundoff;
// The relative tolerance of every Newton iteration of the family: the square root of 2^-53.
inline constexpr double kNewtonTolerance = 1.0536712127723509e-08;
inline constexpr double kOneOverPi = 0.3183098861837907;
inline constexpr double kSqrt2 = 1.4142135623730951;
inline constexpr double kMollweideX = 0.9003163161571062;  // 2 sqrt 2 / pi

struct Formulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;
    // y of the latitude alone and x the longitude times a width: the kit takes an inverse's
    // answers at and next to a pole on the parallel that reaches x (kit::AtParallelReaching).
    // The maps whose parallels are not such lines say otherwise.
    static constexpr bool kWidthTimesLongitude = true;
    static bool InDomain(const Spherical& p) noexcept { return InWorld(p); }
};

// The standard outlines: meridians -pi and pi - 8 * 2^-53, and between them the pole lines where
// the poles are lines.
inline IProjection::Boundary PointedPoles(const ForwardTransformation& projection) {
    return Projection::MakeOutlinePointPoles(projection);
}
inline IProjection::Boundary FlatPoles(const ForwardTransformation& projection) {
    return Projection::MakeOutlineLinePoles(projection);
}

// The family's Newton iteration from `start` (kit::NewtonRoot with the family's tolerance, no pass
// limit): `step(v)` gives the correction f(v) / f'(v). `passes`, when given, receives the number of
// corrections applied.
template <class Step>
double Newton(double start, const Step& step, int* passes = nullptr) {
    return kit::NewtonRoot(start, kNewtonTolerance, step, 0, passes);
}

// The Mollweide auxiliary angle theta of latitude phi, 2 theta + sin 2 theta = k sin phi (k = pi
// for Mollweide), from theta = start: Newton with the family's rule, no special case at the poles
// (where k = pi MollweideSinCos takes over next to them).
inline double MollweideAngle(double phi, double k, double start) {
    const double target = k * lum::Sin(phi);
    return Newton(start, [target](double theta) {
        double s, c;
        lum::SinCos(2 * theta, s, c);
        return (2 * theta + s - target) / (c + 2 + c);
    });
}

// The longitude at x on a parallel whose half-width factor is `width`: x / width, and 0 on the
// central meridian and at a pointed pole (one point whatever x rounding left beside it).
inline double LongitudeOf(double x, double width) { return x == 0 || width == 0 ? 0 : x / width; }

// u - sin u without its cancellation for small u (its series below 0.5).
inline double UMinusSinU(double u) {
    if (std::fabs(u) >= 0.5) return u - lum::Sin(u);
    // u^3/3! - u^5/5! + ... - u^19/19!, by Horner's scheme in u^2.
    constexpr double kTerms[9] = {-1.0 / 121645100408832000.0, 1.0 / 355687428096000.0, -1.0 / 1307674368000.0,
                                  1.0 / 6227020800.0,          -1.0 / 39916800.0,        1.0 / 362880.0,
                                  -1.0 / 5040.0,               1.0 / 120.0,              -1.0 / 6.0};
    const double u2 = u * u;
    double sum = 0;
    for (const double term : kTerms) sum = sum * u2 - term;
    return sum * u2 * u;
}

// The latitude of the Mollweide angle theta whose sine is s (|s| <= 1), and cos theta, by the
// distances from the pole, delta = pi/2 - |theta| and pi/2 - |phi|, which keep their digits
// next to it: 1 - sin|phi| = (2 delta - sin 2 delta) / pi.
inline double MollweideLatitude(double s, double& cosTheta) {
    const double delta = 2 * lum::Asin(lum::Sqrt((1 - std::fabs(s)) * 0.5)).ToScalar();
    cosTheta = lum::Sin(delta);
    const double r = UMinusSinU(2 * delta) * kOneOverPi;
    const double gap = 2 * lum::Asin(lum::Sqrt(r * 0.5)).ToScalar();
    return std::copysign(kHalfPi - gap, s);
}

// The sine and cosine of Mollweide's angle theta, 2 theta + sin 2 theta = pi sin phi. Within
// reach of a pole (pi (1 - sin|phi|) < 0.15) it is solved in its distance delta = pi/2 - |theta|
// from the pole, 2 delta - sin 2 delta = pi (1 - sin|phi|), with 1 - sin|phi| taken as
// 2 sin^2((pi/2 - |phi|) / 2): in theta the equation is flat there and its right side has lost
// the digits that say how far the pole is, which leaves images hundreds of units rough. Elsewhere
// theta is MollweideAngle's.
inline void MollweideSinCos(double phi, double& sine, double& cosine) {
    // (r < 0.15 only within 0.3103 rad of a pole.)
    const double h = kHalfPi - std::fabs(phi) < 0.32 ? lum::Sin((kHalfPi - std::fabs(phi)) * 0.5) : 1.0;
    const double r = 2 * kPi * h * h;
    if (!(r < 0.15)) {
        // Started from a fit of theta / phi in phi^2 (within 0.0015 of the root) rather than from
        // 0.999 phi: two passes fewer on average, the same root.
        const double p2 = phi * phi;
        lum::SinCos(MollweideAngle(phi, kPi, phi * (0.7856682085613311 + p2 * (0.027351465209158984 + p2 * 0.010554537429824595))),
                    sine, cosine);
        return;
    }
    double delta = std::cbrt(0.75 * r);
    for (double previous = std::numeric_limits<double>::infinity(); delta != 0;) {
        const double s = lum::Sin(delta);
        const double d = (UMinusSinU(2 * delta) - r) / (4 * s * s);
        if (!(std::fabs(d) < previous)) break;
        delta -= d;
        previous = std::fabs(d);
    }
    double s, c;
    lum::SinCos(delta, s, c);
    sine = phi < 0 ? -c : c;
    cosine = s;
}

// The longitude lambda on the parallel of latitude phi, NaN where it lies beyond the side
// meridians by more than `uncertain` (relative) and the rounding of a quotient: within that, on
// them. Next to a pole (kit::kPoleReach) lambda as it is, beyond or not: there the parallels that
// share y decide, which the kit walks (kit::AtParallelReaching).
inline double OnMapLongitude(double phi, double lambda, double uncertain) {
    if (!(std::fabs(lambda) <= kPi * (1 + 4 * lum::kUnitRoundoff + uncertain)))
        return kHalfPi - std::fabs(phi) < kit::kPoleReach ? lambda : std::numeric_limits<double>::quiet_NaN();
    return std::clamp(lambda, -kPi, kPi);
}

// A point at latitude phi and longitude lambda, none where lambda lies beyond the side meridians
// by more than `uncertain` (relative) and the rounding of a quotient: within that, on them. Next
// to a pole the angles as they are (OnMapLongitude).
inline Spherical OnMap(double phi, double lambda, double uncertain) {
    const double longitude = OnMapLongitude(phi, lambda, uncertain);
    if (longitude != longitude && !(kHalfPi - std::fabs(phi) < kit::kPoleReach)) return kit::kNoPoint;
    return {phi, longitude, 0};
}

// A sine an inverse made from y, as a sine: within 4 units of 2^-53 beyond +-1 (the rounding of a
// pole's own image) the pole's, +-1; further out, or NaN, NaN.
inline double PoleSine(double s) {
    if (std::fabs(s) <= 1) return s;
    return std::fabs(s) <= 1 + 4 * lum::kUnitRoundoff ? std::copysign(1.0, s) : std::numeric_limits<double>::quiet_NaN();
}

// The arc sine of a sine that an inverse made from y: the pole's within PoleSine's reach, NaN
// (no row) further out; `cosine` receives the angle's cosine (0 at and beyond the poles). The
// cosine is taken as the root of (1 - s)(1 + s), which keeps the digits next to the poles that
// 1 - s^2 loses.
inline double RowArcSine(double s, double& cosine) {
    if (!(std::fabs(s) <= 1)) {
        cosine = 0;
        return PoleSine(s) * kHalfPi;
    }
    cosine = lum::Sqrt((1 - s) * (1 + s));
    return lum::Atan2Unit(s, cosine).ToScalar();
}
// The same, for a row that needs no cosine.
inline double RowArcSine(double s) {
    double cosine;
    return RowArcSine(s, cosine);
}

// The row of the Mollweide map at y (y = sqrt 2 sin theta): its latitude by the distances from
// the poles, the half-width factor (2 sqrt 2 / pi) cos theta of its parallel, and as slack
// 1 - |sin theta|, from which MollweideLongitude takes how uncertain a longitude's quotient is
// there when it needs to; none off the ellipse.
inline IProjection::InverseRow MollweideRow(double y) {
    // A pole's image scaled (Bromley) may come out a rounding beyond the pole's line.
    const double s = PoleSine(y / kSqrt2);
    if (s != s) return {};
    double c, phi;
    if (std::fabs(s) < 0.99) {
        // Away from the poles sin phi = (2 theta + sin 2 theta) / pi keeps its digits (at |s| =
        // 0.99 phi is 88.8 degrees, and the arc sine's error 2^-53 / cos phi stays below 1e-14).
        // (theta as the angle of the unit vector (c, s), lum::Atan2Unit: the arc sine would take
        // the same root again.)
        c = lum::Sqrt(1 - s * s);
        phi = RowArcSine((lum::Atan2Unit(s, c).ToScalar() + s * c) * (2 * kOneOverPi));
    } else {
        phi = MollweideLatitude(s, c);
    }
    return {phi, kMollweideX * c, 1 - std::fabs(s)};
}

// The rows of a map whose latitude follows from y in closed form and whose x is the longitude
// times a width of the latitude: a row holds its parallel's half-width factor, and the longitude
// at x is LongitudeOf(x, width), the search's own (the kit takes it onto the side meridians and
// walks the rows next to a pole). Formulas derive from it and give RowAt(y) as WidthRow(phi,
// width): no row where phi is NaN or lies beyond a pole by more than rounding (GlobeEdges), as
// the search gives none beyond the poles' ordinates. Their own formulas must see that a y
// beyond the poles never comes back onto the map, where an angle that passes its pole's value
// turns back (a sine past pi/2).
struct WidthRows {
    static IProjection::InverseRow WidthRow(double phi, double width) {
        if (!(std::fabs(phi) <= kHalfPi + GlobeEdges::kTolerance)) return {};
        return {phi, width, 0};
    }
    static double LongitudeInRow(double x, const IProjection::InverseRow& row) { return LongitudeOf(x, row.width); }

    // The row at y of a map whose y is `scale` times the latitude (Ordinate(phi) = phi * scale),
    // the parallel's half-width factor width(phi): the latitude y / scale, the root the latitude
    // search finds, without the search. As the search: none beyond the poles' own ordinates
    // (pi/2 scale as Ordinate rounds it), the poles exactly at them, and a quotient that rounds
    // beyond a pole just inside them set onto it.
    template <class Width>
    static IProjection::InverseRow StraightRow(double y, double scale, const Width& width) {
        const double pole = kHalfPi * scale;
        if (!(std::fabs(y) <= pole)) return {};
        const double phi = std::fabs(y) == pole ? std::copysign(kHalfPi, y) : std::clamp(y / scale, -kHalfPi, kHalfPi);
        return {phi, width(phi), 0};
    }
};

// The longitude at x on a row whose parallel's half-width factor is row.width: LongitudeOf,
// NaN beyond the side meridians by more than row.slack, save next to a pole (OnMapLongitude).
// Most of the family's rows are this one's.
inline double RowLongitude(double x, const IProjection::InverseRow& row) {
    return OnMapLongitude(row.latitude, LongitudeOf(x, row.width), row.slack);
}

// The longitude at x (x = (2 sqrt 2 / pi) lambda cos theta) on a row of MollweideRow; NaN off
// the ellipse. The poles themselves are points (longitude 0). Next to a pole the width cos theta
// = sqrt(2 (1 - |s|)) roughly is known only as well as 1 - |s| (the row's slack), which the
// rounding of y leaves uncertain by some 2^-53 / (1 - |s|): a quotient beyond the side meridians
// is judged by it (OnMapLongitude), taken only there.
inline double MollweideLongitude(double x, const IProjection::InverseRow& row) {
    const double lambda = LongitudeOf(x, row.width);
    if (std::fabs(lambda) <= kPi) return lambda;
    return OnMapLongitude(row.latitude, lambda, lum::kUnitRoundoff / row.slack);
}

// The point of the Mollweide map at (x, y), its row's latitude and its longitude there (beyond
// the side meridians next to a pole, as OnMap).
inline Spherical MollweideInverse(double x, double y) {
    const IProjection::InverseRow row = MollweideRow(y);
    return IProjection::PointInRow(row, MollweideLongitude(x, row));
}

// A new descriptor of the pseudocylindric projection class, with its aspects.
inline std::unique_ptr<IProjectionDescriptor> Describe(const kit::DescriptorNames& names, std::initializer_list<kit::AspectEntry> aspects) {
    return kit::Describe(names, ProjectionClass::MakePseudocylindric(), aspects);
}
// The same, named after its first aspect.
inline std::unique_ptr<IProjectionDescriptor> Describe(std::initializer_list<kit::AspectEntry> aspects) { return Describe({}, aspects); }

}  // namespace PseudocylindricFamily
