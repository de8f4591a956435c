#pragma once
// What the cylindric family's projections share, on the projection kit (projection/kit/AspectKit.h
// and catalogue/kit/FamilyKit.h).
//
// An aspect's formulas derive from CylindricFamily::Formulas, which gives the equatorial aspect
// (kind 1, its default extent fixed to the graticule), the whole world as domain, both poles as
// lines of the map (the standard rectangular outline), and x = lambda with its inverse; a
// projection states only what differs. Formulas take the unwrapped longitude
// (WrappedLongitude::Value), so maps may run past +-180 degrees, and do not test their domain,
// which IsForwardDefined does.
//
// The family's descriptors are made and registered in CylindricCatalogue.cpp.

#include "catalogue/kit/FamilyKit.h"
#include "numerics/geometry/Spherical.h"
#include "projection/kit/AspectKit.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace CylindricFamily {

using lum::kHalfPi;
using lum::kPi;
using lum::kQuarterPi;
using lum::kDegreesPerRadian;
using lum::kRadiansPerDegree;
using kit::LatitudeAtOrdinate;

// The label of the standard parallel of the equal-area and equidistant cylindrics.
inline constexpr const char* kStandardParallel = "Standard parallel";

using kit::InWorld;

struct Formulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    static double Abscissa(double /*phi*/, double lambda) noexcept { return lambda; }
    static double Longitude(double x, double /*phi*/) noexcept { return x; }
    static bool InDomain(const Spherical& p) noexcept { return InWorld(p); }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) {
        return Projection::MakeOutlineLinePoles(projection);
    }
};

// The standard parallel in radians: the "Standard parallel" parameter (a latitude in degrees)
// clamped to [-(1 - 2^-53) 90, (1 - 2^-53) 90].
double StandardParallel(const kit::ParameterReader& parameters);

// A new parameter array holding one latitude labelled "Standard parallel", 30 degrees by
// default, guarded by a StandardParallelFilter (a value outside (-90, 90) becomes 45), with both
// state flags set.
std::shared_ptr<ProjectionParameterArray> StandardParallelParameters();

// A new descriptor of the cylindric projection class, with its aspects.
inline std::unique_ptr<IProjectionDescriptor> Describe(const kit::DescriptorNames& names, std::initializer_list<kit::AspectEntry> aspects) {
    return kit::Describe(names, ProjectionClass::MakeCylindric(), aspects);
}
// The same, named after its first aspect.
inline std::unique_ptr<IProjectionDescriptor> Describe(std::initializer_list<kit::AspectEntry> aspects) { return Describe({}, aspects); }

}  // namespace CylindricFamily
