#include "boundaries/rhumb/Rhumb.h"

#include "numerics/curves/AngleAround.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kHalfPi = 1.5707963267948966;
}  // namespace

double SphericalRhumb::Wrapped(double a) { return Angle::NormalizedRadians(a); }

double SphericalRhumb::Isometric(double phi) {
    // 0.5 ln((1 + sin phi) / (1 - sin phi)). Toward the poles 1 - sin phi loses the digits that the
    // rounding of sin phi leaves; there the same value is -ln tan(pi/4 - |phi|/2), signed, whose
    // small angle keeps them.
    const double s = lum::Sin(phi);
    if (!(s * s > 0.25)) return 0.5 * lum::LnOnePlusOverOneMinus(s);
    const double magnitude = -lum::Ln(lum::Tan(0.7853981633974483 - std::fabs(phi) * 0.5));
    return phi < 0 ? -magnitude : magnitude;
}

SphericalRhumb::SphericalRhumb()
    : fAzimuth(kNaN), fStartLongitude(kNaN), fEndLongitude(kNaN), fStartLatitude(kNaN), fEndLatitude(kNaN),
      fStartIsometric(kNaN), fEndIsometric(kNaN), fLength(kNaN), fTanAzimuth(kNaN), fCosAzimuth(kNaN),
      fSinAzimuth(kNaN), fStartTangent(kNaN), fEastWest(false), fNorthSouth(false) {}

SphericalRhumb::SphericalRhumb(const Spherical& start, double azimuth) : SphericalRhumb() {
    SetStart(start);
    SetAzimuth(azimuth);
}

SphericalRhumb::SphericalRhumb(const Spherical& start, const Spherical& end) : SphericalRhumb() {
    SetStart(start);
    SetEnd(end);
}

void SphericalRhumb::SetStart(const Spherical& start) {
    fStartLongitude = Wrapped(start.longitude);
    fStartLatitude = start.latitude;
    fStartIsometric = Isometric(fStartLatitude);
    fStartTangent = lum::Tan((kHalfPi + fStartLatitude) * 0.5);
    fEndLongitude = fEndLatitude = fEndIsometric = fLength = kNaN;
    fAzimuth = fTanAzimuth = fCosAzimuth = fSinAzimuth = kNaN;
    fEastWest = fNorthSouth = false;
}

void SphericalRhumb::SetAzimuth(double azimuth) {
    fAzimuth = azimuth;
    lum::SinCos(azimuth, fSinAzimuth, fCosAzimuth);
    fTanAzimuth = fSinAzimuth / fCosAzimuth;
    fEastWest = azimuth == kHalfPi || azimuth == -kHalfPi;
    fNorthSouth = fSinAzimuth == 0;
    fEndLongitude = fStartLongitude + Angle::kTwoPi;
    fEndLatitude = LatitudeAtLongitudeChange(fEndLongitude - fStartLongitude);
    fEndIsometric = Isometric(fEndLatitude);
    fLength = DistanceForLongitudeChange(fEndLongitude - fStartLongitude);
}

void SphericalRhumb::SetEnd(const Spherical& end) {
    double lambda1 = end.longitude;
    fEndLongitude = Angle::NormalizeAround(lambda1, fStartLongitude);
    fEndLatitude = end.latitude;
    fEndIsometric = Isometric(fEndLatitude);
    const double dl = fEndLongitude - fStartLongitude;
    const double dpsi = fEndIsometric - fStartIsometric;
    fTanAzimuth = dl / dpsi;
    fAzimuth = lum::Atan2(dl, dpsi).ToScalar();
    lum::SinCos(fAzimuth, fSinAzimuth, fCosAzimuth);
    fNorthSouth = fEndLongitude == fStartLongitude || Wrapped(fEndLongitude + Angle::kPi) == fStartLongitude;
    fEastWest = fEndIsometric == fStartIsometric;
    fLength = DistanceAtFraction(1);
}

double SphericalRhumb::LatitudeAtLongitudeChange(double dl) const {
    if (fEastWest) return fStartLatitude;
    if (fNorthSouth) return kNaN;
    return 2 * lum::Atan(lum::Exp(dl / fTanAzimuth) * fStartTangent).ToScalar() - kHalfPi;
}

double SphericalRhumb::LongitudeAtLatitude(double phi) const {
    if (fEastWest) return kNaN;
    if (fNorthSouth) return fStartLongitude;
    return Wrapped((Isometric(phi) - fStartIsometric) * fTanAzimuth + fStartLongitude);
}

double SphericalRhumb::DistanceToLatitude(double phi) const {
    if (fEastWest) return kNaN;
    return (phi - fStartLatitude) / fCosAzimuth;
}

double SphericalRhumb::DistanceForLongitudeChange(double dl) const {
    if (dl == 0 || fNorthSouth) return kNaN;
    if (fEastWest) return dl * lum::Cos(fStartLatitude);
    return DistanceToLatitude(LatitudeAtLongitudeChange(dl));
}

double SphericalRhumb::DistanceAtFraction(double t) const {
    if (fEastWest) return DistanceForLongitudeChange(t * (fEndLongitude - fStartLongitude));
    return DistanceToLatitude(fStartLatitude + t * (fEndLatitude - fStartLatitude));
}

Spherical SphericalRhumb::PointAtFraction(double t) const {
    const double longitude = Wrapped(fStartLongitude + t * (fEndLongitude - fStartLongitude));
    if (fEastWest) return {fStartLatitude, longitude, 0.0};
    const double psi = fStartIsometric + t * (fEndIsometric - fStartIsometric);
    return {kHalfPi - 2 * lum::Atan(lum::Exp(-psi)).ToScalar(), longitude, 0.0};
}

Spherical SphericalRhumb::PointAtDistance(double s) const {
    // Along a parallel the distance runs east or west as the azimuth says.
    if (fEastWest) return {fStartLatitude, Wrapped(s * fSinAzimuth / lum::Cos(fStartLatitude) + fStartLongitude), 0.0};
    double phi = s * fCosAzimuth + fStartLatitude;
    if (!(phi <= kHalfPi)) phi = kHalfPi;  // past the north pole, or NaN
    if (phi < -kHalfPi) phi = -kHalfPi;
    return {phi, LongitudeAtLatitude(phi), 0.0};
}

SphericalRhumbsFromOrigin::SphericalRhumbsFromOrigin(const Spherical& origin) : fOrigin(origin) {
    auto rhumb = std::make_shared<SphericalRhumb>();
    rhumb->SetStart(origin);
    fRhumb = rhumb;
}

void SphericalRhumbsFromOrigin::Inverse(const Spherical& target, double& distance, double& azimuth) const {
    SphericalRhumb copy = *fRhumb;
    copy.SetEnd(target);
    distance = copy.GetLength();
    azimuth = copy.GetAzimuth();
}

Spherical SphericalRhumbsFromOrigin::Destination(double distance, double azimuth) const {
    SphericalRhumb copy = *fRhumb;
    copy.SetAzimuth(azimuth);
    return copy.PointAtDistance(distance);
}

double SphericalRhumbsFromOrigin::Distance(const Spherical& target) const {
    double distance, azimuth;
    Inverse(target, distance, azimuth);
    return distance;
}

double SphericalRhumbsFromOrigin::Azimuth(const Spherical& target) const {
    double distance, azimuth;
    Inverse(target, distance, azimuth);
    return azimuth;
}
