#include "projections/mercator/GaussSchreiberCore.h"

#include "projections/mercator/LatitudePlane.h"
#include "projections/mercator/OctantFold.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

namespace Mercator {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kPi;
using lum::kHalfPi;
// The outline's band: the conformal sphere's map up to the Mercator ordinate of 85°,
// ln(tan(π/4 + 0.7417649320975901)), to the double nearest its exact value.
constexpr double kYLimit = 3.131301331471645;
constexpr double kTolerance = 1e-13;

}  // namespace

GaussSchreiberCore::GaussSchreiberCore(const Moduli& moduli)
    : fE(moduli.GetK()), fYLimit(kYLimit), fConformal(moduli) {}

Vector2 GaussSchreiberCore::Forward(const Spherical& p) const noexcept {
    const SphericalFold f = FoldSpherical(p);
    Vector2 xy = UnfoldPlane(ConformalTransverse(f.point.latitude, f.point.longitude, fE), kHalfPi, f.flags);
    xy.x = -xy.x;
    return xy;
}

Spherical GaussSchreiberCore::Inverse(Vector2 xy) const noexcept {
    // Every finite y: the forward maps the points beyond the outline's band too (out to the
    // equator's quarter-turn points), and each of them comes back.
    if (!(std::fabs(xy.x) <= kPi + kTolerance && std::isfinite(xy.y))) return {kNaN, kNaN, 0.0};
    double s, c;
    lum::SinCos(-xy.x, s, c);
    const double sinhY = lum::Sinh(xy.y);
    // sin χ = sin ξ/cosh η and cos χ = √(sinh² η + cos² ξ)/cosh η: the arc tangent of the two
    // keeps the digits that the arc sine of the first alone loses next to the poles.
    const double chi = lum::Atan2(s, lum::Sqrt(sinhY * sinhY + c * c)).ToScalar();
    const double lambda = lum::Atan2(sinhY, c).ToScalar();
    return {fConformal.From(chi), lambda, 0.0};
}

}  // namespace Mercator
