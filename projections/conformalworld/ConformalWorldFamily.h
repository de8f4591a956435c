#pragma once
// What the conformal world family's projections share, on the projection kit
// (projection/kit/AspectKit.h and catalogue/kit/FamilyKit.h): the equatorial aspect of the whole
// world and the family's projection class. An aspect's formulas derive from
// ConformalWorldFamily::Formulas and state what differs.
//
// The maps take the whole sphere (most of them) onto a square, a rectangle, a disc or an
// epicycloid by elliptic integrals and complex polynomials. Each forward pins the arguments of its
// square roots and arc sines into their domains, so that rounding never turns a point of the
// globe into NaN; a NaN or infinite coordinate gives NaN (the kit's forward refuses it before any
// formula runs). Plane coordinates are in units of the sphere's radius.
//
// The family's descriptors are made and registered in ConformalWorldCatalogue.cpp; its filter
// classes in ConformalWorldFilters.cpp.

#include "catalogue/kit/FamilyKit.h"
#include "numerics/geodesy/MathRange.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/kit/AspectKit.h"
#include "projection/object/Outline.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"
#include "runtime/math/Scalar.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace ConformalWorldFamily {

using lum::kHalfPi;
using lum::kPi;
using lum::kQuarterPi;
using lum::kRadiansPerDegree;
using Math::Clamp;

using kit::InWorld;

// The square root of x, or 0 where rounding made x negative (NaN too); a comparison, not fmax,
// which the C library would be called for.
inline double RootOfPositive(double x) noexcept { return lum::Sqrt(x > 0 ? x : 0.0); }

// The equatorial aspect of the whole world.
struct Formulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    static bool InDomain(const Spherical& p) noexcept { return InWorld(p); }
};

// The closed polygon through the given corners, in order, back to the first.
IProjection::Boundary Polygon(std::initializer_list<Vector2> corners);

// A new descriptor of the miscellaneous projection class, with its aspects.
inline std::unique_ptr<IProjectionDescriptor> Describe(const kit::DescriptorNames& names, std::initializer_list<kit::AspectEntry> aspects) {
    return kit::Describe(names, ProjectionClass::MakeMiscellaneous(), aspects);
}
// The same, named after its first aspect.
inline std::unique_ptr<IProjectionDescriptor> Describe(std::initializer_list<kit::AspectEntry> aspects) { return Describe({}, aspects); }

}  // namespace ConformalWorldFamily
