#pragma once
// The Gauss-Schreiber transverse Mercator: the ellipsoid goes conformally onto the sphere by the
// conformal latitude χ (longitude kept), and the sphere by the spherical transverse Mercator, so
// that the central meridian shows x = −χ.
//
// Plane frame: x along the central meridian, north towards −x; y across it; units of the
// semimajor axis. The outline is the band |y| up to the Mercator ordinate of 85°; the inverse
// serves |x| ≤ π and every finite y, so that each point the forward maps, inside the band or
// beyond it, comes back. Plain value; nothing allocates or throws; NaN in, NaN out.

#include "numerics/ellipsoid/ConformalLatitude.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"

namespace Mercator {

class GaussSchreiberCore {
public:
    explicit GaussSchreiberCore(const Moduli& moduli);

    // Defined wherever the point is a number; the equator at λ = ±π/2 goes to y = ±∞.
    Vector2 Forward(const Spherical& p) const noexcept;
    // NaN unless |x| ≤ π (with 1e-13 to spare) and y is finite.
    Spherical Inverse(Vector2 xy) const noexcept;

    // ln(tan(π/4 + 42.5°)) = 3.131301331471645, the Mercator ordinate of latitude 85°: the
    // outline's half height.
    double GetYLimit() const noexcept { return fYLimit; }

private:
    double fE;
    double fYLimit;
    ConformalLatitude fConformal;
};

}  // namespace Mercator
