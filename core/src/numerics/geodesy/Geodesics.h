#pragma once
// Shortest lines on the reference surface of a map: distance, initial azimuth and destination,
// and line objects sampled by fraction, distance or cycle and crossed with meridians and
// parallels.
//
// Surface: a Moduli pair (e, k' = b/a). e = 0 is the unit sphere (great circles; distances are
// arc angles in radians). Otherwise the ellipsoid of revolution with semimajor axis 1 (true
// geodesics; distances in units of the semimajor axis), for 0 < e < 1; a pair with k' = 0 gives
// NaN throughout.
//
// Units and ranges, everywhere below:
// - Latitudes are radians in [-π/2, π/2]; a latitude outside, or NaN, gives NaN results (the
//   sphere's formulas take any latitude as they are). Longitudes are radians, any finite value;
//   results are wrapped into [-π, π]. An infinite longitude gives NaN.
// - Azimuths are radians clockwise from north (east positive), any finite value on input,
//   wrapped into [-π, π] on output.
// - Points carry height 0 on output unless said otherwise; input heights are ignored.
// - Accuracy on the ellipsoid: distances and positions to a few units of rounding of the
//   semimajor axis (within 20 nm on the Earth) for any flattening up to e ≈ 0.96 (f ≈ 0.7), the
//   distance walked up to a little over one turn (beyond, the arc itself needs more digits than a
//   double holds); initial azimuths to 1e-12 rad, except where the end hardly moves with the
//   azimuth (short lines, ends next to a conjugate point, roughly the antipode): there to the
//   angle that moves the end by 1e-15 of the semimajor axis. Beyond e ≈ 0.96 the accuracy falls
//   off slowly. NaN only for the invalid input named above.
// - At a pole the ellipsoid names the meridian of a line by the azimuth: from the north pole
//   azimuth α leaves along meridian α + π, from the south pole along meridian α (the start's
//   longitude plays no part). The sphere takes the direct formula as it is there (from the north
//   pole, meridian λ1 + π - α).
// - Nothing here allocates except the line and family factories (one object each); lines and
//   families are immutable and may be used from any number of threads at once.

#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/Spherical.h"

#include <memory>

class IGeodesic {
public:
    // The shortest line from `start` to `end` (its length is DistanceAt(1)). Where two lines are
    // equally short (on the equator past the antipodal limit (1 - f)π, over either pole between
    // meridional antipodes) the one found is always the same for the same ends.
    static std::shared_ptr<IGeodesic> Between(const Spherical& start, const Spherical& end, const Moduli& moduli);
    // The line leaving `start` along `azimuth`, extending over `cycles` cycles. A cycle is one full
    // turn of the line: from the start through the first vertex ahead and the next one, back to
    // the start's latitude heading the same way.
    static std::shared_ptr<IGeodesic> FromAzimuth(const Spherical& start, double azimuth, double cycles,
                                                  const Moduli& moduli);

    virtual Moduli GetModuli() const = 0;
    // |latitude| of the line's vertices (its highest latitude), in [0, π/2].
    virtual double GetVertexLatitude() const = 0;
    // The initial azimuth, wrapped into [-π, π].
    virtual double GetAzimuth() const = 0;
    // Distance from the start at fraction t of the line: 0 at t = 0, the length at t = 1 (NaN for a
    // line from an azimuth). On the ellipsoid t is a fraction of the line's walk in parametric
    // latitude (of GetCycles cycles of 4 times the vertex's parametric latitude; along the
    // equator, of its arc), and a t or a t·cycles outside [0, 1] throws IntRangeError (code 0
    // below, 1 above) unless t is exactly 0 or 1. On the sphere t is a fraction of the arc.
    virtual double DistanceAt(double t) const = 0;
    // The extent of the line in cycles (see FromAzimuth; for a line between two points, its walk).
    virtual double GetCycles() const = 0;
    // The point at fraction t of the line (as DistanceAt counts it).
    virtual Spherical PointAt(double t) const = 0;
    // The point after x cycles. The ellipsoid takes |x|; the sphere takes only the fraction of x
    // (a negative one walks the mirrored azimuth).
    virtual Spherical PointAtCycle(double x) const = 0;
    // The point at distance d along the line. A negative d: the sphere walks |d| along the
    // mirrored azimuth -α; the ellipsoid walks |d| forward along the line, except that a line
    // along the equator (start latitude 0, azimuth ±π/2 exactly) and a line from a pole take -α.
    virtual Spherical PointAtDistance(double d) const = 0;
    // The latitude where the line crosses meridian λ. Ellipsoid: the crossing whose longitude,
    // counted along the line from its first vertex ahead, lies within half a turn of that vertex,
    // after λ is moved back by `index` whole periods of the line (4 times its longitude from node
    // to vertex). Sphere: index 0 only, else NaN. NaN for a meridian line.
    virtual double LatitudeAtLongitude(double longitude, int index) const = 0;
    // The longitude where the line crosses parallel φ. Ellipsoid: the crossings just before and
    // after the first vertex ahead are the candidates; index 0 takes the first one ahead of the
    // start, index 1 the other, and every two further indices add one period of the line. NaN for
    // a parallel beyond the vertex; a meridian line gives its own meridian. Sphere: bit 0 of the
    // index picks the crossing; beyond the vertex the longitude of closest approach.
    virtual double LongitudeAtLatitude(double latitude, int index) const = 0;
    // The extreme latitudes of the line: its ends and, when it passes it, its vertex.
    virtual double GetMaxLatitude() const = 0;
    virtual double GetMinLatitude() const = 0;
    virtual ~IGeodesic() = default;
};

// Lines from one fixed origin. The origin's part of every solution is computed once; each call
// works on the stack.
class IGeodesicsFromOrigin {
public:
    static std::shared_ptr<IGeodesicsFromOrigin> Create(const Spherical& origin, const Moduli& moduli);

    virtual Moduli GetModuli() const = 0;
    virtual Spherical GetOrigin() const = 0;
    // Distance (≥ 0) and initial azimuth of the shortest line from the origin to `point`; as
    // Geodesics::Inverse.
    virtual void Inverse(const Spherical& point, double& distance, double& azimuth) const = 0;
    // The point at `distance` along `azimuth` from the origin, with the conventions of
    // IGeodesic::PointAtDistance; distance 0 gives the origin (height 0).
    virtual Spherical Destination(double distance, double azimuth) const = 0;
    virtual double Distance(const Spherical& point) const = 0;
    virtual double Azimuth(const Spherical& point) const = 0;
    virtual ~IGeodesicsFromOrigin() = default;
};

namespace Geodesics {

// The point reached from `start` after `distance` (any finite value) along `azimuth`. On the
// sphere a zero distance returns `start` unchanged (height included) and a negative one walks the
// mirrored azimuth; on the ellipsoid the conventions of IGeodesic::PointAtDistance hold.
Spherical Destination(const Spherical& start, double distance, double azimuth, const Moduli& moduli);
// Initial azimuth of the shortest line from start to end, in [-π, π]. Coincident points give 0
// or π. From a pole of the ellipsoid, the azimuth that names the end's meridian.
double Azimuth(const Spherical& start, const Spherical& end, const Moduli& moduli);
// Length of the shortest line from start to end: ≥ 0, at most π on the sphere and half a
// meridian (the distance between the poles) on the ellipsoid.
double Distance(const Spherical& start, const Spherical& end, const Moduli& moduli);
// Both at once.
void Inverse(const Spherical& start, const Spherical& end, double& distance, double& azimuth, const Moduli& moduli);

}  // namespace Geodesics

// A fixed origin for repeated haversine evaluations.
class SphericalOrigin {
public:
    explicit SphericalOrigin(const Spherical& origin);
    // sin²((φ - φ0)/2) + cos φ · cos φ0 · sin²((λ - λ0)/2); cos φ is computed when passed as NaN.
    double Haversine(const Spherical& point, double cosLatitude) const;

private:
    double fLatitude, fSin, fCos, fLongitude;
};
