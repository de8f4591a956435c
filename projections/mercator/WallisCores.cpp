/*
 * Carries points between the ellipsoid and two conformal planes by way of the complex amplitude θ.
 * Each forward checks the domain, folds the point, solves for sin θ and cos θ on the latitude
 * plane, takes an arctangent and unfolds the result with the fold's flags. Each inverse folds the
 * plane point, forms tan θ, goes back through the latitude plane and unfolds the answer. The first
 * map returns an angle ω derived from θ, the second θ itself, shifted by a quarter turn.
 */
#include "projections/mercator/WallisCores.h"

#include "projections/mercator/OctantFold.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

namespace Mercator {

namespace {

using C = Complex::Value;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kPi;
using lum::kHalfPi;
// The point on which Wallis 2 measures its largest easting: just off the equator, a quarter turn
// from the central meridian.
constexpr double kEdgeLatitude = 1e-11;

}  // namespace

// ---- Wallis 1: the complex geodetic latitude ----------------------------------------------

Wallis1Core::Wallis1Core(const Moduli& moduli)
    : fKPrime(moduli.GetKPrime()),
      fBranchLongitude(kHalfPi - moduli.GetK() * kHalfPi),
      fFarBranchLongitude(kHalfPi + moduli.GetK() * kHalfPi),
      fBranchPoints{SphericalOrigin(Spherical(0.0, fBranchLongitude, 0.0)),
                    SphericalOrigin(Spherical(0.0, fFarBranchLongitude, 0.0)),
                    SphericalOrigin(Spherical(0.0, -fBranchLongitude, 0.0)),
                    SphericalOrigin(Spherical(0.0, -fFarBranchLongitude, 0.0))},
      fPlane(moduli),
      fModuli(moduli) {}

bool Wallis1Core::IsInDomain(const Spherical& p) const noexcept {
    if (!Spherical::IsValid(p)) return false;
    if (p.latitude == 0 && std::fabs(Angle::NormalizedRadians(p.longitude)) > fBranchLongitude) return false;
    // ω has a branch point wherever θ does: a small disc around each is left out.
    const double cosPhi = lum::Cos(p.latitude);
    for (const SphericalOrigin& branch : fBranchPoints) {
        // The slack of 64 roundoffs admits points laid on the disc's edge itself, as the outline's
        // are, when rounding puts them just inside. The negated comparison also refuses a NaN
        // distance.
        if (!(branch.Haversine(p, cosPhi) >= kBranchHaversine - 64 * 0x1p-53)) return false;
    }
    return true;
}

Vector2 Wallis1Core::Forward(const Spherical& p) const noexcept {
    if (!IsInDomain(p)) return {};
    const SphericalFold f = FoldSpherical(p);
    const AmplitudeSolution theta = fPlane.SolveAmplitude(fPlane.ToPlane(f.point.latitude, f.point.longitude));
    // tan ω = cos θ/(k' sin θ), through whichever quotient is below 1.
    const C kSine = fKPrime * theta.sine;
    // On the central meridian θ is the complement of the parametric latitude β, so the quotient is
    // tan β/k' = tan φ and ω is the geodetic latitude. Where sin θ = 0, at the pole, the second
    // form gives π/2 − 0 without dividing by zero.
    const C omega = Complex::Norm(kSine) > Complex::Norm(theta.cosine)
                        ? Complex::Atan(Complex::Divide(theta.cosine, kSine))
                        : kHalfPi - Complex::Atan(Complex::Divide(kSine, theta.cosine));
    // With k' = 1, ω is π/2 − θ, so −ω equals θ − π/2, the very result of Wallis 2.
    return UnfoldPlane({-omega.real(), -omega.imag()}, kHalfPi, f.flags);
}

Spherical Wallis1Core::Inverse(Vector2 xy) const noexcept {
    // NaN is tested by name because a comparison with it is false and would let it through.
    if (std::isnan(xy.x) || std::isnan(xy.y) || std::fabs(xy.x) > kPi) return {kNaN, kNaN, 0.0};
    const PlaneFold f = FoldPlane(xy, kHalfPi);
    // tan θ = 1/(k' tan ω)
    const C tau = ReciprocalTangent(fKPrime * Complex::Tan(C(f.point.x, f.point.y)));
    Spherical p = fPlane.FromPlane(PlaneFromAmplitudeTangent(tau, fModuli));
    // The forward returns −ω, but the plane point was used above as ω itself. That half turn about
    // the origin reverses both latitude and longitude, so both are turned back before the fold is
    // undone.
    p.latitude = -p.latitude;
    p.longitude = -p.longitude;
    return UnfoldAnswer(p, f.flags, fBranchLongitude);
}

// ---- Wallis 2: the amplitude itself ---------------------------------------------------------

Wallis2Core::Wallis2Core(const Moduli& moduli)
    : fBranchLongitude((1 - moduli.GetK()) * kHalfPi),
      fXMax(kPi),
      fYMax(kNaN),
      fPlane(moduli),
      fModuli(moduli) {
    // Must stay last: Forward already uses the plane, the moduli and the branch longitude. The
    // latitude cannot be 0 here, since on an ellipsoid with k > 0 the equator at π/2 lies beyond
    // the branch longitude and is refused.
    fYMax = Forward(Spherical(kEdgeLatitude, kHalfPi, 0.0)).y;
}

bool Wallis2Core::IsInDomain(const Spherical& p) const noexcept {
    if (!Spherical::IsValid(p)) return false;
    // On the sphere the branch longitude is π/2 itself, and the map runs off to infinity there.
    if (fModuli.GetK() == 0 && NearSphereTransversePole(p)) return false;
    return p.latitude != 0 || std::fabs(Angle::NormalizedRadians(p.longitude)) <= fBranchLongitude;
}

Vector2 Wallis2Core::Forward(const Spherical& p) const noexcept {
    if (!IsInDomain(p)) return {};
    const SphericalFold f = FoldSpherical(p);
    const AmplitudeSolution s = fPlane.SolveAmplitude(fPlane.ToPlane(f.point.latitude, f.point.longitude));
    // θ from sin θ and cos θ, through whichever quotient is below 1.
    const C theta = Complex::Norm(s.sine) > Complex::Norm(s.cosine)
                        ? kHalfPi - Complex::Atan(Complex::Divide(s.cosine, s.sine))
                        : Complex::Atan(Complex::Divide(s.sine, s.cosine));
    // The pole, θ = 0, goes to x = −π/2 and the equator on the central meridian, θ = π/2, to x =
    // 0.
    return UnfoldPlane({theta.real() - kHalfPi, theta.imag()}, kHalfPi, f.flags);
}

Spherical Wallis2Core::Inverse(Vector2 xy) const noexcept {
    if (std::isnan(xy.x) || std::isnan(xy.y) || std::fabs(xy.x) > fXMax || std::fabs(xy.y) > fYMax) {
        return {kNaN, kNaN, 0.0};
    }
    // Reversing x hands the fold a northing that grows towards the north; Re θ is then its
    // complement, 0 for a northing of π/2 and π/2 for a northing of 0.
    PlaneFold f = FoldPlane({-xy.x, xy.y}, kHalfPi);
    f.point.x = kHalfPi - f.point.x;  // Re θ
    const C tau = Complex::Tan(C(f.point.x, f.point.y));
    return UnfoldAnswer(fPlane.FromPlane(PlaneFromAmplitudeTangent(tau, fModuli)), f.flags, fBranchLongitude);
}

}  // namespace Mercator
