#pragma once
// What the Mercator family's projections share, on the projection kit (projection/kit/AspectKit.h
// and catalogue/kit/FamilyKit.h). Its descriptors are made and registered in MercatorCatalogue.cpp
// and MercatorDescriptors.cpp.

#include "catalogue/kit/FamilyKit.h"
#include "projection/kit/AspectKit.h"
#include "projection/object/Outline.h"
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

using kit::InWorld;

// pi/2 - kHalfPi and pi/4 - kQuarterPi: what lies below the doubles of those angles, for angles
// formed exactly next to them.
inline constexpr double kHalfPiBelow = 6.123233995736766e-17;
inline constexpr double kQuarterPiBelow = 3.061616997868383e-17;

namespace detail {

// The series shared by the inverse Gudermannian and the Gudermannian:
//   gd^-1(x) = asinh(tan x) = x + sum c_k x^(2k+1),  gd(x) = atan(sinh x) = x + sum (-1)^k c_k x^(2k+1),
// c_k = |E_2k| / (2k + 1)! with E_2k the Euler numbers, k = 1 to 10: below |x| = 1/4 the terms
// left out are under 2e-19 of the sum. `sign` is +1 for gd^-1, -1 for gd.
inline double GudermannianSeries(double x, double sign) noexcept {
    constexpr double c[] = {0.16666666666666666,   0.041666666666666664,  0.012103174603174604, 0.0038166887125220456,
                            0.001265657567740901,  0.00043403821615627174, 0.00015245460634432195, 5.451840749278952e-05,
                            1.9769638623820764e-05, 7.249253438951267e-06};
    const double p = sign * x * x;
    double sum = c[9];
    for (int k = 8; k >= 0; --k) sum = sum * p + c[k];
    return x + x * (p * sum);
}

}  // namespace detail

// The spherical Mercator ordinate of a latitude, asinh(tan phi) = ln tan(pi/4 + phi/2), within
// about 3 units in the last place: below |phi| = 1/4 by its series, which keeps the digits that
// ln tan(pi/4 + phi/2) loses next to the equator (only 1e-7 of phi at 1e-10), above it from the
// sine or the tangent of an exactly formed angle (detail::OrdinateAbove). +-infinity at the
// poles, NaN beyond them.
inline double SphericalOrdinate(double phi) noexcept;

namespace detail {

// The ordinate and sin|phi| for 1/4 <= |phi| = a <= pi/2.
//   a <= pi/4: atanh(sin a) = ln((1 + s)/(1 - s)) / 2, where 1 - s keeps its digits;
//   above:     -ln tan v of v = pi/4 - a/2 formed exactly as v + dv (Fast2Sum and the part of
//              pi/4 below the double kQuarterPi), its tangent taken as t + dv (1 + t^2), and
//              sin a = cos 2v = (c - s)(c + s). Rounding pi/4 + phi/2, or the tangent's own
//              reduction next to the poles, lost up to 9 and 197 units in the last place.
// Both angles lie in [0, pi/4], where the sine and cosine kernels need no reduction; the sine is
// for the ellipsoid's term, which its e^2 factor makes insensitive to a few units of error.
struct Above {
    double ordinate, sine;
};
inline Above OrdinateAbove(double a) noexcept {
    if (a <= kQuarterPi) {
        const double s = lum::SinKernel(a);
        return {0.5 * lum::Log1p(2 * s / (1 - s)), s};
    }
    const double h = 0.5 * a;
    const double v = kQuarterPi - h;
    const double dv = (-h - (v - kQuarterPi)) + kQuarterPiBelow;
    const double s = lum::SinKernel(v), c = lum::CosKernel(v);
    const double t = s / c;
    // At the pole itself v + dv is the distance of the double kHalfPi from pi/2, whose finite
    // image (38) is not the pole's.
    if (a == kHalfPi) return {std::numeric_limits<double>::infinity(), 1.0};
    return {-lum::Ln(t + dv * (1 + t * t)), (c - s) * (c + s)};
}

}  // namespace detail

inline double SphericalOrdinate(double phi) noexcept {
    const double a = std::fabs(phi);
    if (a < 0.25) return detail::GudermannianSeries(phi, 1);
    return std::copysign(detail::OrdinateAbove(a).ordinate, phi);
}
// Its inverse atan(sinh y), taken the same way (2 (atan(e^y) - pi/4) would lose 9 units).
// From |y| = 0.6 up it is pi/2 - 2 atan(e^-|y|), which needs no division: the subtraction cancels
// little there (within 2.7 units in the last place; from 0.4 it would be 5.7), and the part of
// pi/2 below kHalfPi is added back.
inline double SphericalLatitude(double y) noexcept {
    const double a = std::fabs(y);
    if (a < 0.25) return detail::GudermannianSeries(y, -1);
    if (a < 0.6) return std::copysign(lum::Atan(lum::Sinh(a)).ToScalar(), y);  // odd to the bit
    return std::copysign((kHalfPi - 2 * lum::AtanKernel(lum::Exp(-a))) + kHalfPiBelow, y);
}

// cos phi within a few units in the last place up to the poles: above pi/4 as the sine of
// pi/2 - |phi| formed exactly (kHalfPi - |phi| is exact there, and kHalfPiBelow is added), where
// the cosine's own reduction about kHalfPi loses the digits that say how near the pole is (3.5e-8
// of them at 89.9999999 degrees). At kHalfPi itself it is that double's distance from pi/2.
inline double SphericalCosine(double phi) noexcept {
    const double a = std::fabs(phi);
    return a <= kQuarterPi ? lum::CosKernel(a) : lum::SinKernel((kHalfPi - a) + kHalfPiBelow);
}

// The same where it is no pole, else NaN: a pole lies at infinity, no point of the plane, so no
// plane point (|y| beyond some 37.3, where the latitude rounds to it) inverts to it.
inline double SphericalLatitudeOffPole(double y) noexcept {
    const double phi = SphericalLatitude(y);
    return std::fabs(phi) < kHalfPi ? phi : lum::kNaN;
}

// A new descriptor of the cylindric projection class in the group "Mercator".
inline std::unique_ptr<IProjectionDescriptor> Describe(kit::DescriptorNames names, std::initializer_list<kit::AspectEntry> aspects) {
    names.group = "Mercator";
    return kit::Describe(names, ProjectionClass::MakeCylindric(), aspects);
}
// The same, named after its first aspect.
inline std::unique_ptr<IProjectionDescriptor> Describe(std::initializer_list<kit::AspectEntry> aspects) { return Describe({}, aspects); }

}  // namespace Mercator
