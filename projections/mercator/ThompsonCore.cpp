#include "projections/mercator/ThompsonCore.h"

#include "numerics/elliptic/EllipticIntegrals.h"
#include "projections/mercator/EllipticAmplitude.h"
#include "projections/mercator/OctantFold.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace Mercator {

namespace {

using C = Complex::Value;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kHalfPi;

}  // namespace

ThompsonCore::ThompsonCore(const Moduli& moduli)
    : fKPrime(moduli.GetKPrime()),
      fK(EllipticIntegrals::F(moduli, kHalfPi)),
      fKPrimeIntegral(EllipticIntegrals::F(Moduli(moduli.GetKPrime(), moduli.GetK()), kHalfPi)),
      fBranchLongitude((1 - moduli.GetK()) * kHalfPi),
      fPlane(moduli),
      fModuli(moduli) {}

bool ThompsonCore::IsInDomain(const Spherical& p) const noexcept {
    return Spherical::IsValid(p) && !(fKPrime == 1 && NearSphereTransversePole(p));
}

Vector2 ThompsonCore::Forward(const Spherical& p) const noexcept {
    if (!IsInDomain(p)) return {};
    const SphericalFold f = FoldSpherical(p);
    const AmplitudeSolution theta = fPlane.SolveAmplitude(fPlane.ToPlane(f.point.latitude, f.point.longitude));
    // The sine and cosine of ω, tan ω = cos θ/(k' sin θ).
    const C kSine = fKPrime * theta.sine;
    const C D = Complex::Sqrt(theta.cosine * theta.cosine + kSine * kSine);
    const C W = EllipticIntegrals::ComplexIncomplete(Complex::Divide(theta.cosine, D), Complex::Divide(kSine, D), fModuli, 1);
    return UnfoldPlane({-W.real(), W.imag()}, fK, f.flags);
}

Spherical ThompsonCore::Inverse(Vector2 xy) const noexcept {
    // The seam |x| = 2K belongs to the map: the far side's equator lies on it.
    if (!(std::fabs(xy.x) <= 2 * fK && std::fabs(xy.y) < fKPrimeIntegral)) return {kNaN, kNaN, 0.0};
    const PlaneFold f = FoldPlane({-xy.x, xy.y}, fK);
    // tan ω of F(ω) = the folded point, then tan θ = 1/(k' tan ω).
    const C t = EllipticAmplitudeTangent(C(f.point.x, f.point.y), fModuli, 1);
    const C tau = ReciprocalTangent(fKPrime * t);
    Spherical p = fPlane.FromPlane(PlaneFromAmplitudeTangent(tau, fModuli));
    p.longitude = -p.longitude;
    return UnfoldSpherical(p, f.flags);
}

}  // namespace Mercator
