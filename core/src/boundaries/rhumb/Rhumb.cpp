#include "boundaries/rhumb/Rhumb.h"

#include "numerics/curves/AngleAround.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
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

// ---- on the ellipsoid ----

double EllipsoidalRhumb::Isometric(double phi, double e) {
    // The spherical part keeps its digits near the poles; e atanh(e sin phi) is always well
    // conditioned.
    return SphericalRhumb::Isometric(phi) - 0.5 * e * lum::LnOnePlusOverOneMinus(e * lum::Sin(phi));
}

EllipsoidalRhumb::EllipsoidalRhumb(const Moduli& moduli)
    : fAzimuth(kNaN), fStartLongitude(kNaN), fEndLongitude(kNaN), fStartLatitude(kNaN), fEndLatitude(kNaN),
      fStartSine(kNaN), fStartIsometric(kNaN), fEndIsometric(kNaN), fLength(kNaN), fTanAzimuth(kNaN),
      fCosAzimuth(kNaN), fSinAzimuth(kNaN), fStartTangent(kNaN), fConformal(moduli),
      fRectifying(std::make_shared<const RectifyingLatitude>(moduli)), fStartArc(kNaN), fEastWest(false),
      fNorthSouth(false), fModuli(moduli) {}

EllipsoidalRhumb::EllipsoidalRhumb(const Spherical& start, double azimuth, const Moduli& moduli)
    : EllipsoidalRhumb(moduli) {
    SetStart(start);
    SetAzimuth(azimuth);
}

EllipsoidalRhumb::EllipsoidalRhumb(const Spherical& start, const Spherical& end, const Moduli& moduli)
    : EllipsoidalRhumb(moduli) {
    SetStart(start);
    SetEnd(end);
}

void EllipsoidalRhumb::SetStart(const Spherical& start) {
    fStartLongitude = Angle::NormalizedRadians(start.longitude);
    fStartLatitude = start.latitude;
    fStartSine = lum::Sin(fStartLatitude);
    fStartIsometric = Isometric(fStartLatitude);
    fStartTangent = lum::Tan((kHalfPi + fStartLatitude) * 0.5);
    fStartArc = fRectifying->MeridianArc(fStartLatitude);
    fEndLongitude = fEndLatitude = fEndIsometric = fLength = kNaN;
    fAzimuth = fTanAzimuth = fCosAzimuth = fSinAzimuth = kNaN;
    fEastWest = fNorthSouth = false;
}

void EllipsoidalRhumb::SetAzimuth(double azimuth) {
    fAzimuth = azimuth;
    lum::SinCos(azimuth, fSinAzimuth, fCosAzimuth);
    fTanAzimuth = fSinAzimuth / fCosAzimuth;
    fEastWest = azimuth == kHalfPi || azimuth == -kHalfPi;
    fNorthSouth = fTanAzimuth == 0;
    fEndLongitude = fStartLongitude + Angle::kTwoPi;
    fEndLatitude = LatitudeAtLongitudeChange(fEndLongitude - fStartLongitude);
    fEndIsometric = Isometric(fEndLatitude);
    fLength = DistanceForLongitudeChange(fEndLongitude - fStartLongitude);
}

void EllipsoidalRhumb::SetEnd(const Spherical& end) {
    double lambda1 = end.longitude;
    fEndLongitude = Angle::NormalizeAround(lambda1, fStartLongitude);
    fEndLatitude = end.latitude;
    fEndIsometric = Isometric(fEndLatitude);
    const double dl = fEndLongitude - fStartLongitude;
    const double dpsi = fEndIsometric - fStartIsometric;
    fTanAzimuth = dl / dpsi;
    fAzimuth = lum::Atan2(dl, dpsi).ToScalar();
    lum::SinCos(fAzimuth, fSinAzimuth, fCosAzimuth);
    fNorthSouth = fEndLongitude == fStartLongitude || Angle::NormalizedRadians(fEndLongitude + Angle::kPi) == fStartLongitude;
    fEastWest = fEndIsometric == fStartIsometric;
    fLength = DistanceAtFraction(1);
}

double EllipsoidalRhumb::LatitudeAtLongitudeChange(double dl) const {
    if (fEastWest) return fStartLatitude;
    if (fNorthSouth) return kNaN;
    const double e = fModuli.GetK();
    const double shift = dl / fTanAzimuth;
    const double startFactor = (1 - e * fStartSine) / (1 + e * fStartSine);
    // phi = 2 atan(t0 exp(e/2 ln q + dl / tan alpha)) - pi/2 with q from the latitude itself; the
    // iteration goes on while its change keeps shrinking.
    double phi = fStartLatitude;
    double next = phi;
    double previousChange = std::numeric_limits<double>::infinity();
    for (;;) {
        const double s = e * lum::Sin(phi);
        const double q = ((1 + s) * startFactor) / (1 - s);
        next = 2 * lum::Atan(fStartTangent * lum::Exp(0.5 * e * lum::Ln(q) + shift)).ToScalar() - kHalfPi;
        const double change = std::fabs(phi - next);
        phi = next;
        if (!(change < previousChange)) break;
        previousChange = change;
    }
    return next;
}

double EllipsoidalRhumb::LongitudeAtLatitude(double phi) const {
    if (fEastWest) return kNaN;
    if (fNorthSouth) return fStartLongitude;
    return Angle::NormalizedRadians((Isometric(phi) - fStartIsometric) * fTanAzimuth + fStartLongitude);
}

double EllipsoidalRhumb::DistanceToLatitude(double phi) const {
    if (fEastWest) return kNaN;
    return (fRectifying->MeridianArc(phi) - fStartArc) / fCosAzimuth;
}

double EllipsoidalRhumb::DistanceForLongitudeChange(double dl) const {
    if (dl == 0 || fNorthSouth) return kNaN;
    if (fEastWest) {
        const double es = fModuli.GetK() * fStartSine;
        return dl * lum::Cos(fStartLatitude) / lum::Sqrt(1 - es * es);
    }
    return DistanceToLatitude(LatitudeAtLongitudeChange(dl));
}

double EllipsoidalRhumb::DistanceAtFraction(double t) const {
    if (fEastWest) return DistanceForLongitudeChange(t * (fEndLongitude - fStartLongitude));
    return DistanceToLatitude(fStartLatitude + t * (fEndLatitude - fStartLatitude));
}

Spherical EllipsoidalRhumb::PointAtFraction(double t) const {
    const double longitude = Angle::NormalizedRadians(fStartLongitude + t * (fEndLongitude - fStartLongitude));
    if (fEastWest) return {fStartLatitude, longitude, 0.0};
    const double psi = fStartIsometric + t * (fEndIsometric - fStartIsometric);
    const double chi = 2 * (lum::Atan(lum::Exp(psi)).ToScalar() - 0.7853981633974483);
    return {fConformal.ToGeodetic(chi), longitude, 0.0};
}

Spherical EllipsoidalRhumb::PointAtDistance(double s) const {
    if (fEastWest) {
        // Along a parallel of radius cos phi0 / sqrt(1 - e^2 sin^2 phi0), east or west as the
        // azimuth says.
        const double es = fModuli.GetK() * fStartSine;
        const double dl = lum::Sqrt(1 - es * es) * s * fSinAzimuth / lum::Cos(fStartLatitude);
        return {fStartLatitude, Angle::NormalizedRadians(fStartLongitude + dl), 0.0};
    }
    // Past a pole the arc stops at the quarter meridian, which is the pole itself.
    const double quarter = fRectifying->QuarterMeridian();
    const double m = s * fCosAzimuth + fStartArc;
    double phi;
    if (!(m < quarter)) phi = kHalfPi;
    else if (m <= -quarter) phi = -kHalfPi;
    else phi = fRectifying->FromMeridianArc(m);
    return {phi, LongitudeAtLatitude(phi), 0.0};
}

EllipsoidalRhumbsFromOrigin::EllipsoidalRhumbsFromOrigin(const Spherical& origin, const Moduli& moduli)
    : fOrigin(origin), fModuli(moduli) {
    auto rhumb = std::make_shared<EllipsoidalRhumb>(moduli);
    rhumb->SetStart(origin);
    fRhumb = rhumb;
}

void EllipsoidalRhumbsFromOrigin::Inverse(const Spherical& target, double& distance, double& azimuth) const {
    EllipsoidalRhumb copy = *fRhumb;
    copy.SetEnd(target);
    distance = copy.GetLength();
    azimuth = copy.GetAzimuth();
}

Spherical EllipsoidalRhumbsFromOrigin::Destination(double distance, double azimuth) const {
    EllipsoidalRhumb copy = *fRhumb;
    copy.SetAzimuth(azimuth);
    return copy.PointAtDistance(distance);
}

double EllipsoidalRhumbsFromOrigin::Distance(const Spherical& target) const {
    double distance, azimuth;
    Inverse(target, distance, azimuth);
    return distance;
}

double EllipsoidalRhumbsFromOrigin::Azimuth(const Spherical& target) const {
    double distance, azimuth;
    Inverse(target, distance, azimuth);
    return azimuth;
}

namespace Rhumb {

std::shared_ptr<IRhumb> MakeEllipsoidal(const Spherical& start, const Spherical& end, const Moduli& moduli) {
    if (moduli.GetK() == 0) return std::make_shared<SphericalRhumb>(start, end);
    return std::make_shared<EllipsoidalRhumb>(start, end, moduli);
}

std::shared_ptr<IRhumb> MakeEllipsoidalFromAzimuth(const Spherical& start, double azimuth, const Moduli& moduli) {
    if (moduli.GetK() == 0) return std::make_shared<SphericalRhumb>(start, azimuth);
    return std::make_shared<EllipsoidalRhumb>(start, azimuth, moduli);
}

}  // namespace Rhumb
