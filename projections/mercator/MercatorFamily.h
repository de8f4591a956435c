#pragma once
// What the Mercator family's projections share, on the projection kit (projection/kit/AspectKit.h
// and catalogue/kit/FamilyKit.h). Its descriptors are made and registered in MercatorCatalogue.cpp
// and MercatorDescriptors.cpp.

#include "catalogue/kit/FamilyKit.h"
#include "projection/kit/AspectKit.h"
#include "projection/kit/Outline.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Mercator {

using lum::kHalfPi;
using lum::kPi;
using lum::kQuarterPi;

// The aspect kinds of the family's classes.
inline constexpr std::int32_t kEquatorial = 1;
inline constexpr std::int32_t kTransverse = 2;
inline constexpr std::int32_t kCentreFromUser = 4;  // the centre taken whole from the user

// The label of the oblique and transverse aspects' scale on their central line.
inline constexpr const char* kScaleFactorLabel = "Scale factor along central meridian";

// Latitude in [-pi/2, pi/2], longitude in [-pi, pi], height a number.
inline bool InWorld(const Spherical& p) noexcept {
    return p.latitude >= -kHalfPi && p.latitude <= kHalfPi && p.longitude >= -kPi && p.longitude <= kPi &&
           p.height == p.height;
}

// asinh x, to a few units in the last place for every x: ln(1 + |x| + x^2 / (1 + sqrt(1 + x^2)))
// with the sign of x, through Log1p (the plain ln(sqrt(x^2 + 1) + x) loses the digits of small
// arguments, 1e-7 of them at 1e-10). Infinities and NaN come back as they are.
inline double AsinhToLastBits(double x) noexcept {
    const double a = std::fabs(x);
    if (!(a < std::numeric_limits<double>::infinity())) return x;
    return std::copysign(lum::Log1p(a + a * (a / (1 + lum::Sqrt(1 + a * a)))), x);
}

// The spherical Mercator ordinate of a latitude, ln tan(pi/4 + phi/2) taken as asinh(tan phi),
// which keeps its relative accuracy next to the equator; +-infinity at the poles.
inline double SphericalOrdinate(double phi) noexcept { return AsinhToLastBits(lum::Tan(phi)); }
// Its inverse, atan(sinh y).
inline double SphericalLatitude(double y) noexcept { return lum::Atan(lum::Sinh(y)).ToScalar(); }

// A new descriptor of class D of the cylindric projection class in the group "Mercator".
template <class D>
std::unique_ptr<IProjectionDescriptor> Describe(kit::DescriptorNames names, std::initializer_list<kit::AspectEntry> aspects) {
    names.group = "Mercator";
    return kit::Describe<D>(names, ProjectionClass::MakeCylindric(), aspects);
}

}  // namespace Mercator
