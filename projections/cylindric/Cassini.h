#pragma once
// The transverse plate carrée (Cassini-Soldner), exact on the ellipsoid of semimajor axis 1.
//
// A point is carried along the geodesic that meets the central meridian at right angles. Its foot
// point on that meridian gives the first plane coordinate, x = -m(phi1) (the meridian arc from the
// equator to the foot latitude phi1, negative towards the north pole); the length of the geodesic
// from the foot point to the point gives the second, y, positive to the east. The far side of the
// central meridian continues past the poles: its foot points lie at |x| between M and 2M (M the
// quarter meridian), and the equator beyond +-pi/2 is the seam x = -2M, y = sign(lambda)
// (pi - |lambda|). On the sphere x = -atan(tan phi / cos lambda), y = asin(cos phi sin lambda).
//
// The forward finds the foot latitude as the root (Brent's method, to the last digits) of the
// longitude offset along the perpendicular geodesic, an elliptic integral of the third kind of the
// reduced latitudes, and y as the length of that geodesic, one of the second kind. Within 1e-12 of
// the equator it interpolates between the equator and two rows above it, where the integrals lose
// their digits; within 1e-3 of the central meridian (and of its far side) it takes the classic
// series in the longitude, where the foot latitude nears the point's own. The inverse walks the
// geodesic due east from the foot point (the direct problem), which keeps its digits next to the
// central meridian.
//
// Domain: latitude in [-pi/2, pi/2], longitude in [-pi, pi], height a number. The inverse takes
// |x| <= 2M; on the line x = 0 it gives back the equator points of |y| < pi/2, and on the seam
// |x| = 2M those beyond a quarter turn, lambda = sign(y) (pi - |y|), so that every point the
// forward maps comes back. NaN in gives NaN out; nothing throws while evaluating.

#include "numerics/curves/ParametricCurve.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projections/cylindric/CylindricFamily.h"

// The constants of the ellipsoid that the geodesic integrals take.
struct CassiniEllipsoid {
    double e = 0;       // eccentricity
    double e2 = 0;      // e^2
    double kPrime = 1;  // b/a

    explicit CassiniEllipsoid(const Moduli& moduli) noexcept
        : e(moduli.GetK()), e2(moduli.GetK() * moduli.GetK()), kPrime(moduli.GetKPrime()) {}
};

// The length from the foot point at latitude phi1 (>= 0) along the perpendicular geodesic to its
// crossing with the equator; k' pi/2 at phi1 = 0, M at the pole.
double CassiniEquatorDistance(const CassiniEllipsoid& ellipsoid, double phi1);
// The length of the perpendicular geodesic from the foot point at phi1 to its point at latitude
// phi (0 <= phi <= phi1).
double CassiniPerpendicularDistance(const CassiniEllipsoid& ellipsoid, double phi, double phi1);
// The longitude from the foot point at phi1 to the point of latitude phi (0 <= phi <= phi1) on
// the perpendicular geodesic.
double CassiniLongitudeOffset(const CassiniEllipsoid& ellipsoid, double phi1, double phi);

namespace CylindricFamily {

struct Cassini : Formulas {
    static constexpr auto kHooks = kit::Provides<Cassini>(kit::Hook::kInverse, kit::Hook::kSearch, kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 2;

    explicit Cassini(const kit::Inputs& in)
        : moduli(in.datum.GetModuli()), ellipsoid(moduli), rectifying(moduli), f0(CassiniEquatorDistance(ellipsoid, 0)) {}

    // (NaN, NaN) outside the domain.
    Vector2 Forward(const Spherical& point) const;
    Spherical Inverse(const Vector2& point) const;
    // The segment x = -2M, the upper edge (a CassiniBound), the segment x = 2M, the lower edge.
    IProjection::Boundary Outline(const ForwardTransformation&) const;

    double GetQuarterMeridian() const noexcept { return rectifying.QuarterMeridian(); }
    // CassiniEquatorDistance(0), the half width of the map at x = 0 and +-2M.
    double GetF0() const noexcept { return f0; }

    // The forward of a point folded into 0 <= phi, 0 <= lambda <= pi/2.
    Vector2 FoldedForward(double phi, double lambda) const;
    // The same by a series in lambda, for lambda below 1e-3.
    Vector2 NearMeridian(double phi, double lambda) const;

    Moduli moduli;
    CassiniEllipsoid ellipsoid;
    RectifyingLatitude rectifying;
    double f0;
};

}  // namespace CylindricFamily

class PlateCarreeCassini final : public kit::Aspect<PlateCarreeCassini, CylindricFamily::Cassini> {
public:
    using Aspect::Aspect;
};

// One long edge of the Cassini map, side +1 the upper (y >= 0) run from (-2M, f0) through
// (-M, M), (0, f0) and (M, M) to (2M, f0), side -1 the lower one from (2M, -f0) back to
// (-2M, -f0); the foot latitude runs over a full turn of the meridian and y is the equator
// distance of its foot point. Holds its own copy of the meridian-arc converter.
class CassiniBound final : public IParametricCurve {
public:
    CassiniBound(double side, const CassiniEllipsoid& ellipsoid, const RectifyingLatitude& rectifying) noexcept
        : fSide(side), fEllipsoid(ellipsoid), fRectifying(rectifying) {}
    Vector2 Evaluate(UnitInterval t) const override;

private:
    double fSide;
    CassiniEllipsoid fEllipsoid;
    RectifyingLatitude fRectifying;
};
