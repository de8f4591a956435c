#pragma once
// The two Wallis transverse Mercators of an ellipsoid: conformal maps of the whole ellipsoid
// that show a latitude along the central meridian, by the complex latitude plane's amplitude θ.
//
//   Wallis 1: the plane point is −ω, ω the complex geodetic latitude (tan ω = cos θ/(k' sin θ));
//             the central meridian shows the geodetic latitude, x = −φ.
//   Wallis 2: the plane point is θ − π/2, the amplitude itself; the central meridian shows the
//             parametric latitude, x = −β.
//
// Plane frame as for every transverse Mercator here: x along the central meridian, north
// towards −x; y across it; units of the semimajor axis, no scale factor. On a sphere both are
// the spherical transverse Mercator. Plain values; nothing allocates or throws; NaN in, NaN out.

#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projections/mercator/LatitudePlane.h"

namespace Mercator {

class Wallis1Core {
public:
    // sin²(ρ/2) of the discs left out around the four branch points, and their angular radius
    // ρ = 2·asin(√3e-7).
    static constexpr double kBranchHaversine = 3e-7;
    static constexpr double kBranchRadius = 0.0010954451697825953;

    explicit Wallis1Core(const Moduli& moduli);

    // The sphere's ranges, then: on the equator |λ| ≤ π/2 − e·π/2, and nowhere within ρ of the
    // branch points (0, ±(1 ∓ e)·π/2).
    bool IsInDomain(const Spherical& p) const noexcept;
    // (NaN, NaN) outside the domain.
    Vector2 Forward(const Spherical& p) const noexcept;
    // NaN for |x| > π.
    Spherical Inverse(Vector2 xy) const noexcept;

    // π/2 − e·π/2 and π/2 + e·π/2: the branch longitudes on the near and far side.
    double GetBranchLongitude() const noexcept { return fBranchLongitude; }
    double GetFarBranchLongitude() const noexcept { return fFarBranchLongitude; }

private:
    double fKPrime;
    double fBranchLongitude;
    double fFarBranchLongitude;
    // (0, L1), (0, L2), (0, −L1), (0, −L2)
    SphericalOrigin fBranchPoints[4];
    LatitudePlane fPlane;
    Moduli fModuli;
};

class Wallis2Core {
public:
    explicit Wallis2Core(const Moduli& moduli);

    // The sphere's ranges, then on the equator |λ| ≤ (1 − e)·π/2; on the sphere itself not the
    // discs about (0, ±π/2), which lie at infinity (NearSphereTransversePole).
    bool IsInDomain(const Spherical& p) const noexcept;
    // (NaN, NaN) outside the domain.
    Vector2 Forward(const Spherical& p) const noexcept;
    // NaN for |x| > π or |y| > the largest easting.
    Spherical Inverse(Vector2 xy) const noexcept;

    double GetBranchLongitude() const noexcept { return fBranchLongitude; }
    // The easting of (0+, 90°), the map's largest.
    double GetYMax() const noexcept { return fYMax; }

private:
    double fBranchLongitude;
    double fXMax;
    double fYMax;
    LatitudePlane fPlane;
    Moduli fModuli;
};

}  // namespace Mercator
