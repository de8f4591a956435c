#pragma once
// A whole or partial circle of points at one distance from a centre, on the sphere (a small
// circle) or on the ellipsoid (a geodesic circle), sampled by azimuth about the centre. Radius in
// radians on the sphere, in units of the semimajor axis on the ellipsoid; angles in radians.

#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/geometry/Spherical.h"

#include <memory>

class ISmallCircle {
public:
    virtual Moduli GetModuli() const = 0;
    virtual double GetRadius() const = 0;
    // The point at distance radius from the centre along azimuth az.
    virtual Spherical PointAtAzimuth(double az) const = 0;
    // PointAtAzimuth(start azimuth + t * span).
    virtual Spherical PointAtFraction(double t) const = 0;
    // The latitude where the circle crosses meridian lambda: the northern crossing, or with bit 0
    // of `which` set the southern one. NaN where the circle misses the meridian (and always on the
    // ellipsoid).
    virtual double LatitudeAtLongitude(double lambda, int which) const = 0;
    // The longitude where the circle crosses parallel phi: east of the centre, or with bit 0 of
    // `which` set west of it. A parallel north of the circle gives the longitude of the circle's
    // northernmost point, one south of it NaN. NaN on the ellipsoid.
    virtual double LongitudeAtLatitude(double phi, int which) const = 0;
    virtual ~ISmallCircle() = default;
};

class SphericalSmallCircle : public ISmallCircle {
public:
    // The arc about `centre` of angular radius `radius` from `startAzimuth` over `span` (a full
    // circle is a span of 2 pi).
    SphericalSmallCircle(const Spherical& centre, double radius, double startAzimuth, double span);

    Moduli GetModuli() const override { return Moduli(0, 1); }
    double GetRadius() const override { return fRadius; }
    Spherical PointAtAzimuth(double az) const override;
    Spherical PointAtFraction(double t) const override;
    double LatitudeAtLongitude(double lambda, int which) const override;
    double LongitudeAtLatitude(double phi, int which) const override;

private:
    double fRadius;
    double fStartAzimuth;
    double fSpan;
    std::shared_ptr<IGeodesicsFromOrigin> fFamily;
    double fCentreLongitude;
    double fSinRadius, fCosRadius;
    double fSinCentreLatitude, fCosCentreLatitude;
};

class EllipsoidalSmallCircle : public ISmallCircle {
public:
    EllipsoidalSmallCircle(const Spherical& centre, double radius, double startAzimuth, double span,
                           const Moduli& moduli);

    Moduli GetModuli() const override { return fModuli; }
    double GetRadius() const override { return fRadius; }
    Spherical PointAtAzimuth(double az) const override;
    Spherical PointAtFraction(double t) const override;
    // No closed form on the ellipsoid: NaN.
    double LatitudeAtLongitude(double lambda, int which) const override;
    double LongitudeAtLatitude(double phi, int which) const override;

private:
    double fRadius;
    double fStartAzimuth;
    double fSpan;
    std::shared_ptr<IGeodesicsFromOrigin> fFamily;
    Moduli fModuli;
};
