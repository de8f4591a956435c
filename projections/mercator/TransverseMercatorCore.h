#pragma once
// The conformal transverse Mercator of an ellipsoid of semimajor axis 1, for the whole ellipsoid.
//
// Plane frame: x runs along the central meridian and is minus the northing (north towards −x),
// y is the easting; both in units of the semimajor axis, times the central scale k0. On the
// central meridian x is −k0 times the meridian arc; the pole lies at x = −k0·E(e) and the far
// side's equator at x = ∓2k0·E(e), E(e) the complete elliptic integral of the second kind.
//
// Two methods. Near the central meridian of ellipsoids with e < 0.1 the sixth-order Krüger series
// in the third flattening n (forward while sin(λ/2)·cos φ < 0.45, inverse while |y|/k0 < 1.3);
// elsewhere the exact form, x + iy = k0·(E(θ | e) − E(e)) of the complex amplitude θ of the
// latitude plane. On the Earth both series stay within 1e-13 of the exact form in their regions
// (the forward's error grows to 2e-12 at 0.5 and 8e-11 at 0.55), so a round trip is good to
// 1e-12 rad.
//
// The domain is the whole ellipsoid except the equator beyond the branch longitudes ±(1 − e)·π/2,
// whose images would be ambiguous (points just off it are inside). A plain value: copy it freely,
// share it between threads; nothing allocates or throws, NaN in gives NaN out.

#include "numerics/ellipsoid/AuxiliarySeries.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projections/mercator/LatitudePlane.h"

namespace Mercator {

// The first partial derivatives of a projection's plane coordinates by latitude and longitude.
struct PlanePartials {
    double xPhi;
    double xLambda;
    double yPhi;
    double yLambda;
};

class TransverseMercatorCore {
public:
    // n = (a − b)/(a + b) from the datum's axes (ThirdFlattening(moduli) when only the pair is
    // known); k0 is used as given, so filter it first (a non-positive scale makes no map).
    TransverseMercatorCore(const Moduli& moduli, double thirdFlattening, double k0);

    // (1 − k')/(1 + k').
    static double ThirdFlattening(const Moduli& moduli) noexcept;

    // Latitude in [−π/2, π/2], longitude in [−π, π], height a number, and on the equator itself
    // |λ| ≤ the branch longitude; on the sphere itself not the discs about (0, ±π/2), which lie at
    // infinity (NearSphereTransversePole).
    bool IsInDomain(const Spherical& p) const noexcept;

    // (x, y) as above; (NaN, NaN) outside the domain. Accurate to a few units of roundoff by the
    // exact method, to the series' truncation (below 1e-13 on the Earth) within its region.
    Vector2 Forward(const Spherical& p) const noexcept;
    // The point of (x, y), height 0; NaN outside the map (|x| > 2k0·E, |y| beyond the largest
    // easting, or outside the elliptic cap that rounds the map's far corners).
    Spherical Inverse(Vector2 xy) const noexcept;

    // The exact method at a folded point (φ ≥ 0, 0 ≤ λ ≤ π/2), unscaled: x in [−E, 0], y ≥ 0.
    Vector2 ExactForward(double phi, double lambda) const noexcept;
    // The Krüger series at a folded point off the pole, unscaled: (easting, northing).
    Vector2 SeriesForward(double phi, double lambda) const noexcept;
    // The Krüger series' inverse of an unscaled (easting, northing); signs and the far side of
    // the northing are handled. The geodetic latitude comes from the conformal one by its sine
    // series in n (within 1e-17 rad on the Earth), not by Newton's method on their tangents.
    Spherical SeriesInverse(double easting, double northing) const noexcept;

    // The point scale k, the same along meridians and parallels (conformal); its square without the
    // root. Not finite at the poles.
    double Scale(const Spherical& p) const noexcept;
    double ScaleSquared(const Spherical& p) const noexcept;
    // ∂x/∂φ, ∂x/∂λ, ∂y/∂φ, ∂y/∂λ of Forward, in closed form.
    PlanePartials Partials(const Spherical& p) const noexcept;

    // The same two of the map with eccentricity e, k' = b/a, scale k0 and the latitude plane of
    // (e, k'), for holders of those values alone (the projection's analyzer).
    static double ScaleSquaredAt(const LatitudePlane& plane, double e, double kPrime, double k0, const Spherical& p) noexcept;
    static PlanePartials PartialsAt(const LatitudePlane& plane, double e, double kPrime, double k0, const Spherical& p) noexcept;

    double GetE() const noexcept { return fE; }
    double GetKPrime() const noexcept { return fKPrime; }
    double GetK0() const noexcept { return fK0; }
    // The complete integral E(e): the pole's |x| at k0 = 1.
    double GetQuarterMeridian() const noexcept { return fQuarterMeridian; }
    // The largest |y| of the map at k0 = 1.
    double GetYMax() const noexcept { return fYMax; }
    // (1 − e)·π/2, where the equator's image turns back; and (1 + e)·π/2, its mirror on the far side.
    double GetBranchLongitude() const noexcept { return fBranchLongitude; }
    double GetFarBranchLongitude() const noexcept;
    const LatitudePlane& GetPlane() const noexcept { return fPlane; }

private:
    // The same from the sine and cosine of φ and of λ/2.
    Vector2 SeriesForward(double sinPhi, double cosPhi, double sinHalf, double cosHalf) const noexcept;
    // ζ + Σ c_j·sin(2jζ) for ζ = ξ + iη, by Clenshaw's recurrence on 2cos 2ζ.
    static Vector2 KrugerSum(const double (&c)[6], double xi, double eta, double sin2Xi, double cos2Xi, double sinh2Eta,
                             double cosh2Eta) noexcept;
    // The sum alone: Σ c_j·sin(2jζ).
    static Vector2 KrugerTerms(const double (&c)[6], double sin2Xi, double cos2Xi, double sinh2Eta, double cosh2Eta) noexcept;

    double fE;
    double fKPrime;
    double fBranchLongitude;
    double fAlpha[6];
    double fBeta[6];
    AuxiliarySeries fConformal;  // φ − χ as a sine series in 2χ
    double fE2;
    double fN;
    double fK0;
    double fInverseK0;
    double fQuarterMeridian;   // E(e)
    double fTwoE;
    double fPiOverTwoE;
    double fTwoEOverPi;
    double fYMax;
    double fCapWidth;          // w: the cap's half-axis across the central meridian
    double fCapStart;          // ymax − w
    double fCapRadiusSquared;  // E²·w²
    LatitudePlane fPlane;
    Moduli fModuli;
};

}  // namespace Mercator
