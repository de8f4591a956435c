#pragma once
// The Thompson transverse Mercator of an ellipsoid: the plane point is the complex elliptic
// integral of the first kind F(ω | e) of the complex geodetic latitude ω, so that the central
// meridian shows x = −F(φ, e). The whole ellipsoid maps into |x| ≤ 2K, |y| < K', with K and K'
// the complete integrals of the eccentricity and of k'.
//
// Plane frame: x along the central meridian, north towards −x; y across it; units of the
// semimajor axis. Plain value; nothing allocates or throws; NaN in, NaN out.

#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projections/mercator/LatitudePlane.h"

namespace Mercator {

class ThompsonCore {
public:
    explicit ThompsonCore(const Moduli& moduli);

    // The sphere's ranges (latitude within ±π/2, longitude within ±π, height a number), but on the
    // sphere itself the discs about (0, ±π/2), which lie at infinity (NearSphereTransversePole).
    bool IsInDomain(const Spherical& p) const noexcept;
    // (NaN, NaN) outside the domain. (0, π) maps to (2K, 0).
    Vector2 Forward(const Spherical& p) const noexcept;
    // NaN unless |x| ≤ 2K and |y| < K'.
    Spherical Inverse(Vector2 xy) const noexcept;

    double GetK() const noexcept { return fK; }
    double GetKPrime() const noexcept { return fKPrimeIntegral; }
    // (1 − e)·π/2, where the equator's image turns.
    double GetBranchLongitude() const noexcept { return fBranchLongitude; }

private:
    double fKPrime;
    double fK;               // F(π/2, e)
    double fKPrimeIntegral;  // F(π/2, k')
    double fBranchLongitude;
    LatitudePlane fPlane;
    Moduli fModuli;
};

}  // namespace Mercator
