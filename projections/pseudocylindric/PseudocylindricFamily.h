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
// registered in PseudocylindricCatalogue.cpp.

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "catalogue/kit/FamilyKit.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/kit/AspectKit.h"
#include "projection/kit/Outline.h"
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

struct Formulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;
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

// The family's Newton iteration from `start`: `step(v)` gives the correction f(v) / f'(v), which
// is always applied. Before each correction the iteration notes whether the previous one exceeded
// the tolerance times |v|, and stops after the correction when it did not: the first pass always
// runs a second one, the correction after the first small one is still applied, a NaN ends it, and
// there is no pass limit. `passes`, when given, receives the number of corrections applied.
template <class Step>
double Newton(double start, const Step& step, int* passes = nullptr) {
    double v = start, previous = std::numeric_limits<double>::infinity();
    int count = 0;
    for (;;) {
        const bool goOn = std::fabs(previous) > std::fabs(kNewtonTolerance * v);
        const double d = step(v);
        v -= d;
        previous = d;
        ++count;
        if (!goOn) break;
    }
    if (passes) *passes = count;
    return v;
}

// The Mollweide auxiliary angle theta of latitude phi, 2 theta + sin 2 theta = k sin phi (k = pi
// for Mollweide), from theta = start: Newton with the family's rule, no special case at the poles.
inline double MollweideAngle(double phi, double k, double start) {
    const double target = k * lum::Sin(phi);
    return Newton(start, [target](double theta) {
        double s, c;
        lum::SinCos(2 * theta, s, c);
        return (2 * theta + s - target) / (c + 2 + c);
    });
}

// A new descriptor of the pseudocylindric projection class, with its aspects.
inline std::unique_ptr<IProjectionDescriptor> Describe(const kit::DescriptorNames& names, std::initializer_list<kit::AspectEntry> aspects) {
    return kit::Describe(names, ProjectionClass::MakePseudocylindric(), aspects);
}
// The same, named after its first aspect.
inline std::unique_ptr<IProjectionDescriptor> Describe(std::initializer_list<kit::AspectEntry> aspects) { return Describe({}, aspects); }

}  // namespace PseudocylindricFamily
