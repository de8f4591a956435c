#pragma once
// What the pseudoconic family's projections share, on the projection kit (projection/kit/AspectKit.h
// and catalogue/kit/FamilyKit.h). Parallels are circular arcs (concentric about an apex on the
// central meridian for the pseudoconics proper, each about its own centre for the polyconics);
// the central meridian is straight. Plane coordinates are for the unit sphere, or in units of the
// semimajor axis for the ellipsoidal polyconic.
//
// The family's descriptors are made and registered in PseudoconicCatalogue.cpp.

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

namespace PseudoconicFamily {

using lum::kHalfPi;
using lum::kPi;
using lum::kRadiansPerDegree;
using lum::kDegreesPerRadian;
using kit::InWorld;

inline constexpr const char* kLatitudeOfOrigin = "Latitude of origin";
inline constexpr const char* kStandardParallel = "Standard parallel";

// The equatorial aspect of the whole world.
struct Formulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    static bool InDomain(const Spherical& p) noexcept { return InWorld(p); }
};

// Which latitude filter guards a parameter: strictly between the poles, or the poles included.
enum class Poles { kExcluded, kIncluded };

struct LatitudeDefault {
    const char* label;
    double degrees;
    Poles poles = Poles::kIncluded;
};

// A new parameter array of latitudes in the order given, each guarded by its own filter
// (StandardParallelFilter or StandardParallelWithPolesFilter), both state flags set.
std::shared_ptr<ProjectionParameterArray> LatitudeParameters(std::initializer_list<LatitudeDefault> latitudes);

// A new descriptor of the conic projection class, with its aspects.
inline std::unique_ptr<IProjectionDescriptor> Describe(const kit::DescriptorNames& names, std::initializer_list<kit::AspectEntry> aspects) {
    return kit::Describe(names, ProjectionClass::MakeConic(), aspects);
}
inline std::unique_ptr<IProjectionDescriptor> Describe(std::initializer_list<kit::AspectEntry> aspects) { return Describe({}, aspects); }

}  // namespace PseudoconicFamily
