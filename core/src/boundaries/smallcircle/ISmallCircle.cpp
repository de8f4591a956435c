#include "boundaries/smallcircle/ISmallCircle.h"

#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

SphericalSmallCircle::SphericalSmallCircle(const Spherical& centre, double radius, double startAzimuth, double span)
    : fRadius(radius), fStartAzimuth(startAzimuth), fSpan(span),
      fFamily(IGeodesicsFromOrigin::Create(centre, Moduli(0, 1))), fCentreLongitude(centre.longitude) {
    lum::SinCos(radius, fSinRadius, fCosRadius);
    lum::SinCos(centre.latitude, fSinCentreLatitude, fCosCentreLatitude);
}

Spherical SphericalSmallCircle::PointAtAzimuth(double az) const { return fFamily->Destination(fRadius, az); }

Spherical SphericalSmallCircle::PointAtFraction(double t) const { return PointAtAzimuth(fStartAzimuth + t * fSpan); }

double SphericalSmallCircle::LatitudeAtLongitude(double lambda, int which) const {
    // The circle's points satisfy sin phi sin phic + cos phi cos phic cos(dl) = cos r, that is
    // R cos(phi - delta) = cos r with R = hypot(sin phic, cos phic cos dl), delta = atan2 of the
    // two. Of phi = delta +- acos(cos r / R) only a latitude within [-pi/2, pi/2] lies on this
    // meridian (the other is on the opposite one).
    const double a = fSinCentreLatitude;
    const double b = fCosCentreLatitude * lum::Cos(lambda - fCentreLongitude);
    const double delta = lum::Atan2(a, b).ToScalar();
    const double opening = lum::Acos(fCosRadius / std::hypot(a, b)).ToScalar();
    const double phi = (which & 1) == 0 ? delta + opening : delta - opening;
    return phi >= -lum::kHalfPi && phi <= lum::kHalfPi ? phi : kNaN;
}

double SphericalSmallCircle::LongitudeAtLatitude(double phi, int which) const {
    double h = (lum::Sin(phi) - fSinCentreLatitude * fCosRadius) / (fSinRadius * fCosCentreLatitude);
    if (!(h <= 1)) h = 1;
    const double dl = lum::Atan2(std::sqrt(1 - h * h) * fSinRadius, fCosCentreLatitude * fCosRadius - fSinRadius * fSinCentreLatitude * h)
                          .ToScalar();
    return (which & 1) == 0 ? fCentreLongitude + dl : fCentreLongitude - dl;
}

EllipsoidalSmallCircle::EllipsoidalSmallCircle(const Spherical& centre, double radius, double startAzimuth,
                                               double span, const Moduli& moduli)
    : fRadius(radius), fStartAzimuth(startAzimuth), fSpan(span), fFamily(IGeodesicsFromOrigin::Create(centre, moduli)),
      fModuli(moduli) {}

Spherical EllipsoidalSmallCircle::PointAtAzimuth(double az) const { return fFamily->Destination(fRadius, az); }

Spherical EllipsoidalSmallCircle::PointAtFraction(double t) const { return PointAtAzimuth(fStartAzimuth + t * fSpan); }

double EllipsoidalSmallCircle::LatitudeAtLongitude(double, int) const { return kNaN; }

double EllipsoidalSmallCircle::LongitudeAtLatitude(double, int) const { return kNaN; }
