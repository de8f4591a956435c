#pragma once
// What the conformal world family's projections share, on the projection kit
// (projection/kit/AspectKit.h and catalogue/kit/FamilyKit.h): the equatorial aspect of the whole
// world and the family's projection class. An aspect's formulas derive from
// ConformalWorldFamily::Formulas and state what differs.
//
// The family's descriptors are made and registered in ConformalWorldCatalogue.cpp; its filter
// classes in ConformalWorldFilters.cpp.

#include "catalogue/kit/FamilyKit.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/kit/AspectKit.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace ConformalWorldFamily {

using lum::kHalfPi;
using lum::kPi;
using lum::kQuarterPi;
using lum::kRadiansPerDegree;

// Latitude in [-pi/2, pi/2], longitude in [-pi, pi] and a height that is a number (NaN
// coordinates fail every comparison).
inline bool InWorld(const Spherical& p) noexcept {
    return p.latitude >= -kHalfPi && p.latitude <= kHalfPi && p.longitude >= -kPi && p.longitude <= kPi &&
           p.height == p.height;
}

// The equatorial aspect of the whole world.
struct Formulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    static bool InDomain(const Spherical& p) noexcept { return InWorld(p); }
};

// A new descriptor of class D of the miscellaneous projection class, with its aspects.
template <class D>
std::unique_ptr<IProjectionDescriptor> Describe(const kit::DescriptorNames& names, std::initializer_list<kit::AspectEntry> aspects) {
    return kit::Describe<D>(names, ProjectionClass::MakeMiscellaneous(), aspects);
}

}  // namespace ConformalWorldFamily
