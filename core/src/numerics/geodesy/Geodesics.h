#pragma once
// Shortest lines on the reference surface of a map: distance, initial azimuth and destination,
// and line objects sampled by fraction, distance or cycle and crossed with meridians and
// parallels.
//
// The surface is a Moduli pair (e, k' = b/a). e = 0 is the unit sphere: great circles, distances as
// arc angles. Otherwise an ellipsoid of semimajor axis 1: true geodesics through elliptic
// integrals, lengths in units of the semimajor axis. Angles are radians; azimuths run from north
// through east. Undefined results are NaN.

#include "numerics/ellipsoid/Moduli.h"
#include "numerics/geometry/Spherical.h"

#include <memory>

class IGeodesic {
public:
    // The line between two points (its length is DistanceAt(1)).
    static std::shared_ptr<IGeodesic> Between(const Spherical& start, const Spherical& end, const Moduli& moduli);
    // The line leaving `start` along `azimuth`, extending over `cycles` cycles (a cycle is one full
    // turn: equator to vertex to equator to the other vertex and back).
    static std::shared_ptr<IGeodesic> FromAzimuth(const Spherical& start, double azimuth, double cycles,
                                                  const Moduli& moduli);

    virtual Moduli GetModuli() const = 0;
    // |latitude| of the highest point (vertex) of the line.
    virtual double GetVertexLatitude() const = 0;
    // The initial azimuth, wrapped into [-π, π].
    virtual double GetAzimuth() const = 0;
    // Distance from the start at fraction t of the line: 0 at t = 0, the length at t = 1 (NaN for a
    // line from an azimuth). On the ellipsoid t is a fraction of the line's latitude walk and a
    // t·cycles outside [0, 1] throws IntRangeError.
    virtual double DistanceAt(double t) const = 0;
    virtual double GetCycles() const = 0;
    // The point at fraction t of the line (height 0).
    virtual Spherical PointAt(double t) const = 0;
    // The point after x cycles.
    virtual Spherical PointAtCycle(double x) const = 0;
    // The point at distance d along the line (a negative d: see the implementations).
    virtual Spherical PointAtDistance(double d) const = 0;
    // The latitude where the line crosses meridian λ (crossing `index`); NaN for a meridian line.
    virtual double LatitudeAtLongitude(double longitude, int index) const = 0;
    // The longitude where the line crosses parallel φ (crossing `index`); NaN beyond the vertex on
    // the ellipsoid.
    virtual double LongitudeAtLatitude(double latitude, int index) const = 0;
    // The extreme latitudes of the line: its ends and, when it passes it, its vertex.
    virtual double GetMaxLatitude() const = 0;
    virtual double GetMinLatitude() const = 0;
    virtual ~IGeodesic() = default;
};

// Lines from one fixed origin.
class IGeodesicsFromOrigin {
public:
    static std::shared_ptr<IGeodesicsFromOrigin> Create(const Spherical& origin, const Moduli& moduli);

    virtual Moduli GetModuli() const = 0;
    virtual Spherical GetOrigin() const = 0;
    // Distance and initial azimuth from the origin to `point`.
    virtual void Inverse(const Spherical& point, double& distance, double& azimuth) const = 0;
    // The point at `distance` along `azimuth` from the origin.
    virtual Spherical Destination(double distance, double azimuth) const = 0;
    virtual double Distance(const Spherical& point) const = 0;
    virtual double Azimuth(const Spherical& point) const = 0;
    virtual ~IGeodesicsFromOrigin() = default;
};

namespace Geodesics {

// The point reached from `start` after `distance` along `azimuth`. On the sphere a zero distance
// returns `start` unchanged (height included) and a negative one walks the mirrored azimuth.
Spherical Destination(const Spherical& start, double distance, double azimuth, const Moduli& moduli);
// Initial azimuth of the shortest line from start to end.
double Azimuth(const Spherical& start, const Spherical& end, const Moduli& moduli);
// Length of the shortest line from start to end.
double Distance(const Spherical& start, const Spherical& end, const Moduli& moduli);
// Both at once. On the ellipsoid NaN when the solution cannot be found to full accuracy.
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
