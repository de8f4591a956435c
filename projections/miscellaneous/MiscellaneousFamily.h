#pragma once
// What the miscellaneous world projections share, on the projection kit (projection/kit/AspectKit.h
// and catalogue/kit/FamilyKit.h): sphere-only world maps of the equatorial aspect without
// parameters (but Natural Earth's computational style). Plane coordinates are for the unit sphere.
//
// The family's descriptors are made and registered in MiscellaneousCatalogue.cpp.

#include "catalogue/kit/FamilyKit.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/kit/AspectKit.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace MiscellaneousFamily {

using lum::kHalfPi;
using lum::kPi;
using lum::kRadiansPerDegree;
using kit::InWorld;

// The equatorial aspect of the whole world.
struct Formulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    static bool InDomain(const Spherical& p) noexcept { return InWorld(p); }
};

// |a| with the sign bit of v (-0 counts as negative).
inline double SignOf(double a, double v) noexcept { return std::copysign(a, v); }

// A new descriptor of the miscellaneous projection class, with its aspects.
inline std::unique_ptr<IProjectionDescriptor> Describe(const kit::DescriptorNames& names, std::initializer_list<kit::AspectEntry> aspects) {
    return kit::Describe(names, ProjectionClass::MakeMiscellaneous(), aspects);
}
inline std::unique_ptr<IProjectionDescriptor> Describe(std::initializer_list<kit::AspectEntry> aspects) { return Describe({}, aspects); }

}  // namespace MiscellaneousFamily
