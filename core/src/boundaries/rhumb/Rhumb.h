#pragma once
// Rhumb lines (loxodromes): lines that cross every meridian at the same azimuth. Metric lines draw
// rhumbs given by their ends, or by a start, an azimuth and a distance or a number of turns about
// the pole, and sample them through IRhumb.
//
// Latitudes, longitudes and azimuths in radians, azimuths from north through east; distances on
// the unit sphere (or in units of the semimajor axis on the ellipsoid). Every longitude returned
// is wrapped into [-pi, pi]. psi is the isometric latitude, 0.5 ln((1 + sin phi) / (1 - sin phi))
// on the sphere, that less e atanh(e sin phi) on the ellipsoid. A rhumb along a parallel is
// "east-west", one along a meridian "north-south".
//
// Against RhumbSolve (unit sphere and WGS 84 with a = 1) ends, azimuths and lengths agree to 1e-11
// for end latitudes within 89.9 degrees and |cos azimuth| >= 1e-3. Closer to a pole, and for
// azimuths closer to east or west, the formulas lose digits: up to 2e-10 rad in longitude within
// 1e-4 degree of a pole, and up to 1e-6 in distance and longitude for |cos azimuth| near 1e-9.

#include "numerics/ellipsoid/ConformalLatitude.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/Spherical.h"

#include <limits>
#include <memory>

class RectifyingLatitude;

class IRhumb {
public:
    // (phi0, lambda0, 0).
    virtual Spherical GetStart() const = 0;
    virtual Moduli GetModuli() const = 0;
    virtual double GetAzimuth() const = 0;
    // Distance from the start at fraction t of the rhumb's latitude span (of its longitude span
    // for an east-west rhumb, whose distance at 0 is therefore NaN).
    virtual double DistanceAtFraction(double t) const = 0;
    // Distance run while the longitude changes by dl; NaN for dl = 0 and for north-south rhumbs.
    virtual double DistanceForLongitudeChange(double dl) const = 0;
    // Distance from the start to latitude phi; NaN for east-west rhumbs.
    virtual double DistanceToLatitude(double phi) const = 0;
    // The point at fraction t from start to end (for a rhumb given by azimuth the end lies one
    // turn east of the start); height 0.
    virtual Spherical PointAtFraction(double t) const = 0;
    // The point at distance s from the start; beyond a pole the latitude stays at that pole.
    virtual Spherical PointAtDistance(double s) const = 0;
    // The latitude reached after a longitude change dl; NaN for north-south rhumbs.
    virtual double LatitudeAtLongitudeChange(double dl) const = 0;
    // The longitude where the rhumb reaches latitude phi; NaN for east-west rhumbs.
    virtual double LongitudeAtLatitude(double phi) const = 0;
    virtual ~IRhumb() = default;
};

// What every rhumb shares whatever its surface: the start, the end or the azimuth, the flags, and
// all that follows from the isometric latitude alone. A surface gives its isometric latitude and
// the formulas that run along its meridians and parallels.
class RhumbBase : public IRhumb {
public:
    // Sets the start and clears the end, the length and the azimuth.
    void SetStart(const Spherical& start);
    // Leaves the start at `azimuth`; the end lies one turn of longitude east.
    void SetAzimuth(double azimuth);
    // Runs to `end`, its longitude taken within half a turn of the start's.
    void SetEnd(const Spherical& end);

    // Length from start to end (negative for an east-west rhumb run westward).
    double GetLength() const { return fLength; }
    bool IsEastWest() const { return fEastWest; }
    bool IsNorthSouth() const { return fNorthSouth; }

    Spherical GetStart() const override { return {fStartLatitude, fStartLongitude, 0.0}; }
    double GetAzimuth() const override { return fAzimuth; }
    double DistanceAtFraction(double t) const override;
    double LongitudeAtLatitude(double phi) const override;

protected:
    RhumbBase() = default;

    // The surface's isometric latitude.
    virtual double IsometricLatitude(double phi) const = 0;
    // Sets whatever else the surface keeps of the start; SetStart calls it last.
    virtual void SetStartValues() {}

    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

    double fAzimuth = kUnset;
    double fStartLongitude = kUnset;
    double fEndLongitude = kUnset;
    double fStartLatitude = kUnset;
    double fEndLatitude = kUnset;
    double fStartIsometric = kUnset;
    double fEndIsometric = kUnset;
    double fLength = kUnset;
    double fTanAzimuth = kUnset;
    double fCosAzimuth = kUnset, fSinAzimuth = kUnset;
    double fStartTangent = kUnset;  // tan((pi/2 + phi0) / 2)
    bool fEastWest = false;
    bool fNorthSouth = false;
};

class SphericalRhumb : public RhumbBase {
public:
    // Every field NaN, both flags false, until the start and then an azimuth or an end are set.
    SphericalRhumb() = default;
    SphericalRhumb(const Spherical& start, double azimuth);
    SphericalRhumb(const Spherical& start, const Spherical& end);

    Moduli GetModuli() const override { return Moduli(0, 1); }
    double DistanceForLongitudeChange(double dl) const override;
    double DistanceToLatitude(double phi) const override;
    Spherical PointAtFraction(double t) const override;
    Spherical PointAtDistance(double s) const override;
    double LatitudeAtLongitudeChange(double dl) const override;

    // The isometric latitude on the sphere.
    static double Isometric(double phi);

private:
    double IsometricLatitude(double phi) const override { return Isometric(phi); }
};

// A rhumb on the ellipsoid of semimajor axis 1 given by its moduli pair (e, b/a); distances in
// units of the semimajor axis. The latitude reached after a longitude change is found by a
// fixed-point iteration that stops as soon as its change fails to shrink (a NaN change included),
// so a NaN eccentricity ends in NaN results rather than a hang. Copies share the rectifying
// converter.
class EllipsoidalRhumb : public RhumbBase {
public:
    // Every field NaN, both flags false, until the start and then an azimuth or an end are set.
    explicit EllipsoidalRhumb(const Moduli& moduli);
    EllipsoidalRhumb(const Spherical& start, double azimuth, const Moduli& moduli);
    EllipsoidalRhumb(const Spherical& start, const Spherical& end, const Moduli& moduli);

    Moduli GetModuli() const override { return fModuli; }
    double DistanceForLongitudeChange(double dl) const override;
    double DistanceToLatitude(double phi) const override;
    Spherical PointAtFraction(double t) const override;
    // The meridian arc reached, s cos(azimuth) from the start's, is held within the quarter
    // meridian M: a distance past a pole ends exactly on it (NaN distances on the north pole).
    Spherical PointAtDistance(double s) const override;
    double LatitudeAtLongitudeChange(double dl) const override;

    // The isometric latitude on the ellipsoid of eccentricity e.
    static double Isometric(double phi, double e);

private:
    double IsometricLatitude(double phi) const override { return Isometric(phi, fModuli.GetK()); }
    void SetStartValues() override;

    double fStartSine = kUnset;  // sin phi0
    ConformalLatitude fConformal;
    std::shared_ptr<const RectifyingLatitude> fRectifying;
    double fStartArc = kUnset;  // M0, the meridian arc from the equator to phi0
    Moduli fModuli;
};

namespace Rhumb {
// The rhumb from start to end: an EllipsoidalRhumb unless e is 0 (a NaN e counts as not 0), then
// a SphericalRhumb.
std::shared_ptr<IRhumb> MakeEllipsoidal(const Spherical& start, const Spherical& end, const Moduli& moduli);
// The rhumb leaving start at `azimuth`, with the same choice of class.
std::shared_ptr<IRhumb> MakeEllipsoidalFromAzimuth(const Spherical& start, double azimuth, const Moduli& moduli);
}  // namespace Rhumb

// Rhumbs from one fixed origin (the counterpart of IGeodesicsFromOrigin).
class IRhumbsFromOrigin {
public:
    virtual Spherical GetOrigin() const = 0;
    virtual Moduli GetModuli() const = 0;
    // Length and azimuth of the rhumb from the origin to the target.
    virtual void Inverse(const Spherical& target, double& distance, double& azimuth) const = 0;
    // The point at `distance` along the rhumb leaving the origin at `azimuth`.
    virtual Spherical Destination(double distance, double azimuth) const = 0;
    virtual double Distance(const Spherical& target) const = 0;
    virtual double Azimuth(const Spherical& target) const = 0;
    virtual ~IRhumbsFromOrigin() = default;
};

// Rhumbs from one origin on the surface of rhumb class R: each question sets the end or the
// azimuth of a copy of one rhumb that starts at the origin.
template <class R>
class RhumbsFromOriginOn : public IRhumbsFromOrigin {
public:
    Spherical GetOrigin() const override { return fOrigin; }
    Moduli GetModuli() const override { return fRhumb.GetModuli(); }
    void Inverse(const Spherical& target, double& distance, double& azimuth) const override;
    Spherical Destination(double distance, double azimuth) const override;
    double Distance(const Spherical& target) const override;
    double Azimuth(const Spherical& target) const override;

protected:
    // `rhumb` is unset; it is started at the origin.
    RhumbsFromOriginOn(const Spherical& origin, R rhumb);

private:
    Spherical fOrigin;
    R fRhumb;
};

extern template class RhumbsFromOriginOn<SphericalRhumb>;
extern template class RhumbsFromOriginOn<EllipsoidalRhumb>;

class SphericalRhumbsFromOrigin : public RhumbsFromOriginOn<SphericalRhumb> {
public:
    explicit SphericalRhumbsFromOrigin(const Spherical& origin);
};

class EllipsoidalRhumbsFromOrigin : public RhumbsFromOriginOn<EllipsoidalRhumb> {
public:
    EllipsoidalRhumbsFromOrigin(const Spherical& origin, const Moduli& moduli);
};
