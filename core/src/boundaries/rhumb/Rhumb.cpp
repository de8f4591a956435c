/*
 * Computes rhumb lines, courses of constant azimuth, on a unit sphere and on an ellipsoid. The
 * method rests on isometric latitude, in which a rhumb is straight: longitude change equals
 * isometric latitude change times the tangent of the azimuth. SetStart comes first, then SetEnd or
 * SetAzimuth fills in the course that the distance and point methods read. Parallels and meridians
 * are flagged and handled apart, because the general formulas break down there. The from-origin
 * classes keep a rhumb with its start set and complete a copy for each query.
 */
#include "boundaries/rhumb/Rhumb.h"

#include "numerics/curves/AngleAround.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kHalfPi;
}  // namespace

// ---- on any surface ----

void RhumbBase::SetStart(const Spherical& start) {
    // Everything derived from the start is cached here, since the later formulas use it
    // repeatedly.
    fStartLongitude = Angle::NormalizedRadians(start.longitude);
    fStartLatitude = start.latitude;
    fStartIsometric = IsometricLatitude(fStartLatitude);
    fStartTangent = lum::Tan((kHalfPi + fStartLatitude) * 0.5);
    // Clears what an earlier course left behind, so values read before SetEnd or SetAzimuth are
    // NaN rather than stale.
    fEndLongitude = fEndLatitude = fEndIsometric = fLength = kNaN;
    fAzimuth = fTanAzimuth = fCosAzimuth = fSinAzimuth = kNaN;
    fEastWest = fNorthSouth = false;
    // Must follow the assignments above: the ellipsoidal version reads fStartLatitude.
    SetStartValues();
}

void RhumbBase::SetAzimuth(double azimuth) {
    fAzimuth = azimuth;
    lum::SinCos(azimuth, fSinAzimuth, fCosAzimuth);
    fTanAzimuth = fSinAzimuth / fCosAzimuth;
    // Compared with the constant itself, because the cosine of a rounded pi/2 need not be exactly
    // zero.
    fEastWest = azimuth == kHalfPi || azimuth == -kHalfPi;
    fNorthSouth = fSinAzimuth == 0;
    // With no end given, the course is taken to run one full turn in longitude. On the sphere,
    // from the equator at 45 degrees, the end latitude is about 1.567 and the length 1.567 / cos
    // 45, about 2.216. On a meridian the end latitude and length become NaN.
    fEndLongitude = fStartLongitude + lum::kTwoPi;
    // Needs the tangent and both flags set above.
    fEndLatitude = LatitudeAtLongitudeChange(fEndLongitude - fStartLongitude);
    fEndIsometric = IsometricLatitude(fEndLatitude);
    fLength = DistanceForLongitudeChange(fEndLongitude - fStartLongitude);
}

void RhumbBase::SetEnd(const Spherical& end) {
    double lambda1 = end.longitude;
    fEndLongitude = Angle::NormalizeAround(lambda1, fStartLongitude);
    fEndLatitude = end.latitude;
    fEndIsometric = IsometricLatitude(fEndLatitude);
    const double dl = fEndLongitude - fStartLongitude;
    const double dpsi = fEndIsometric - fStartIsometric;
    // On the sphere, from (0, 0) to latitude 45 degrees and longitude 0.8814, dpsi is also 0.8814,
    // so the azimuth is 45 degrees and the length 0.7854 / 0.7071, about 1.111.
    fTanAzimuth = dl / dpsi;
    // The two-argument arctangent keeps the quadrant and copes with dpsi = 0, where the quotient
    // above is not finite.
    fAzimuth = lum::Atan2(dl, dpsi).ToScalar();
    lum::SinCos(fAzimuth, fSinAzimuth, fCosAzimuth);
    fNorthSouth =
        fEndLongitude == fStartLongitude || Angle::NormalizedRadians(fEndLongitude + lum::kPi) == fStartLongitude;
    fEastWest = fEndIsometric == fStartIsometric;
    // Comes last, as it uses the flags, the cosine and both end coordinates.
    fLength = DistanceAtFraction(1);
}

double RhumbBase::LongitudeAtLatitude(double phi) const {
    // A parallel has one latitude and many longitudes, so there is no single answer.
    if (fEastWest) return kNaN;
    // Answering a meridian directly keeps the isometric latitude, unbounded at a pole, out of the
    // product below.
    if (fNorthSouth) return fStartLongitude;
    return Angle::NormalizedRadians((IsometricLatitude(phi) - fStartIsometric) * fTanAzimuth + fStartLongitude);
}

double RhumbBase::DistanceAtFraction(double t) const {
    // Latitude does not change along a parallel, so t must divide the longitude change instead.
    if (fEastWest) return DistanceForLongitudeChange(t * (fEndLongitude - fStartLongitude));
    return DistanceToLatitude(fStartLatitude + t * (fEndLatitude - fStartLatitude));
}

// ---- on the sphere ----

double SphericalRhumb::Isometric(double phi) {
    // 0.5 ln((1 + sin phi) / (1 - sin phi)). Toward the poles 1 - sin phi loses the digits that the
    // rounding of sin phi leaves; there the same value is -ln tan(pi/4 - |phi|/2), signed, whose
    // small angle keeps them.
    const double s = lum::Sin(phi);
    // The switch is at 30 degrees either side of the equator, and the negated test sends NaN this
    // way. At 60 degrees the other branch gives -ln tan 15 degrees, about 1.317.
    if (!(s * s > 0.25)) return 0.5 * lum::LnOnePlusOverOneMinus(s);
    const double magnitude = -lum::Ln(lum::Tan(lum::kQuarterPi - std::fabs(phi) * 0.5));
    return phi < 0 ? -magnitude : magnitude;
}

SphericalRhumb::SphericalRhumb(const Spherical& start, double azimuth) {
    SetStart(start);
    SetAzimuth(azimuth);
}

SphericalRhumb::SphericalRhumb(const Spherical& start, const Spherical& end) {
    SetStart(start);
    SetEnd(end);
}

double SphericalRhumb::LatitudeAtLongitudeChange(double dl) const {
    if (fEastWest) return fStartLatitude;
    if (fNorthSouth) return kNaN;
    // fStartTangent is exp of the start's isometric latitude, so the product is exp of the new
    // one, which the arctangent turns back into latitude.
    return 2 * lum::Atan(lum::Exp(dl / fTanAzimuth) * fStartTangent).ToScalar() - kHalfPi;
}

double SphericalRhumb::DistanceToLatitude(double phi) const {
    if (fEastWest) return kNaN;
    // Signed: negative for a latitude behind the start. A latitude gain of 0.5 at azimuth 60
    // degrees is a distance of 1.
    return (phi - fStartLatitude) / fCosAzimuth;
}

double SphericalRhumb::DistanceForLongitudeChange(double dl) const {
    // On a meridian the longitude does not determine the distance.
    if (dl == 0 || fNorthSouth) return kNaN;
    if (fEastWest) return dl * lum::Cos(fStartLatitude);
    return DistanceToLatitude(LatitudeAtLongitudeChange(dl));
}

Spherical SphericalRhumb::PointAtFraction(double t) const {
    const double longitude = Angle::NormalizedRadians(fStartLongitude + t * (fEndLongitude - fStartLongitude));
    if (fEastWest) return {fStartLatitude, longitude, 0.0};
    // Longitude and isometric latitude are divided in the same ratio, which keeps the point on the
    // rhumb.
    const double psi = fStartIsometric + t * (fEndIsometric - fStartIsometric);
    return {kHalfPi - 2 * lum::Atan(lum::Exp(-psi)).ToScalar(), longitude, 0.0};
}

Spherical SphericalRhumb::PointAtDistance(double s) const {
    // Along a parallel the distance runs east or west as the azimuth says.
    if (fEastWest) {
        // The parallel's radius is cos of the latitude: at 60 degrees, 0.5 eastward is 1 radian of
        // longitude.
        return {fStartLatitude, Angle::NormalizedRadians(s * fSinAzimuth / lum::Cos(fStartLatitude) + fStartLongitude),
                0.0};
    }
    // Clamped before the longitude is derived from it, so both coordinates describe the same
    // point.
    double phi = s * fCosAzimuth + fStartLatitude;
    if (!(phi <= kHalfPi)) phi = kHalfPi;  // past the north pole, or NaN
    if (phi < -kHalfPi) phi = -kHalfPi;
    return {phi, LongitudeAtLatitude(phi), 0.0};
}

// ---- on the ellipsoid ----

double EllipsoidalRhumb::Isometric(double phi, double e) {
    // The spherical part keeps its digits near the poles; e atanh(e sin phi) is always well
    // conditioned.
    return SphericalRhumb::Isometric(phi) - 0.5 * e * lum::LnOnePlusOverOneMinus(e * lum::Sin(phi));
}

// Prepares the ellipsoid's helpers but sets no start. The other constructors delegate here because
// SetStart already needs fRectifying. Being shared and constant, fRectifying is not rebuilt when a
// rhumb is copied.
EllipsoidalRhumb::EllipsoidalRhumb(const Moduli& moduli)
    : fConformal(moduli), fRectifying(std::make_shared<const RectifyingLatitude>(moduli)), fModuli(moduli) {}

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

void EllipsoidalRhumb::SetStartValues() {
    fStartSine = lum::Sin(fStartLatitude);
    fStartArc = fRectifying->MeridianArc(fStartLatitude);
}

double EllipsoidalRhumb::LatitudeAtLongitudeChange(double dl) const {
    if (fEastWest) return fStartLatitude;
    if (fNorthSouth) return kNaN;
    const double e = fModuli.GetK();
    const double shift = dl / fTanAzimuth;
    // The part of q that depends on the start alone, kept out of the loop.
    const double startFactor = (1 - e * fStartSine) / (1 + e * fStartSine);
    // phi = 2 atan(t0 exp(e/2 ln q + dl / tan alpha)) - pi/2 with q from the latitude itself; the
    // iteration goes on while its change keeps shrinking.
    double phi = fStartLatitude;
    // Starting from the start latitude makes q equal to 1, so the first pass yields the spherical
    // answer and later ones correct it for the eccentricity.
    double next = phi;
    double previousChange = std::numeric_limits<double>::infinity();
    for (;;) {
        const double s = e * lum::Sin(phi);
        const double q = ((1 + s) * startFactor) / (1 - s);
        next = 2 * lum::Atan(fStartTangent * lum::Exp(0.5 * e * lum::Ln(q) + shift)).ToScalar() - kHalfPi;
        const double change = std::fabs(phi - next);
        phi = next;
        // The infinite first value lets the first pass through. A repeated result gives a change
        // of 0, which is eventually not smaller than the last, and a NaN fails the comparison as
        // well, so both end the loop.
        if (!(change < previousChange)) break;
        previousChange = change;
    }
    return next;
}

double EllipsoidalRhumb::DistanceToLatitude(double phi) const {
    if (fEastWest) return kNaN;
    // Same rule as on the sphere, with meridian arc in place of latitude.
    return (fRectifying->MeridianArc(phi) - fStartArc) / fCosAzimuth;
}

double EllipsoidalRhumb::DistanceForLongitudeChange(double dl) const {
    if (dl == 0 || fNorthSouth) return kNaN;
    if (fEastWest) {
        const double es = fModuli.GetK() * fStartSine;
        // The radius of the parallel times the longitude change; PointAtDistance inverts this, so
        // the two must change together.
        return dl * lum::Cos(fStartLatitude) / lum::Sqrt(1 - es * es);
    }
    return DistanceToLatitude(LatitudeAtLongitudeChange(dl));
}

Spherical EllipsoidalRhumb::PointAtFraction(double t) const {
    const double longitude = Angle::NormalizedRadians(fStartLongitude + t * (fEndLongitude - fStartLongitude));
    if (fEastWest) return {fStartLatitude, longitude, 0.0};
    const double psi = fStartIsometric + t * (fEndIsometric - fStartIsometric);
    // Inverting the spherical formula gives the conformal latitude here, which still has to be
    // converted to the geodetic one.
    const double chi = 2 * (lum::Atan(lum::Exp(psi)).ToScalar() - lum::kQuarterPi);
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
    // Written as a negation so that NaN also ends at the north pole. With a start arc of 1,
    // distance 1 due north and a quarter meridian near 1.57, m = 2 gives the pole.
    if (!(m < quarter)) phi = kHalfPi;
    else if (m <= -quarter) phi = -kHalfPi;
    else phi = fRectifying->FromMeridianArc(m);
    return {phi, LongitudeAtLatitude(phi), 0.0};
}

// ---- from one origin ----

template <class R>
RhumbsFromOriginOn<R>::RhumbsFromOriginOn(const Spherical& origin, R rhumb)
    : fOrigin(origin), fRhumb(std::move(rhumb)) {
    // The stored rhumb has a start but no course; the queries below supply that on copies.
    fRhumb.SetStart(origin);
}

// SetEnd overwrites the azimuth, end and length, so it runs on a copy and the const original keeps
// its start for the next query.
template <class R>
void RhumbsFromOriginOn<R>::Inverse(const Spherical& target, double& distance, double& azimuth) const {
    R copy = fRhumb;
    copy.SetEnd(target);
    distance = copy.GetLength();
    azimuth = copy.GetAzimuth();
}

// SetAzimuth also works out the full-turn end and length, on the ellipsoid by iteration, although
// PointAtDistance does not read them.
template <class R>
Spherical RhumbsFromOriginOn<R>::Destination(double distance, double azimuth) const {
    R copy = fRhumb;
    copy.SetAzimuth(azimuth);
    return copy.PointAtDistance(distance);
}

// Inverse computes both values, so a caller wanting distance and azimuth should call it once.
template <class R>
double RhumbsFromOriginOn<R>::Distance(const Spherical& target) const {
    double distance, azimuth;
    Inverse(target, distance, azimuth);
    return distance;
}

template <class R>
double RhumbsFromOriginOn<R>::Azimuth(const Spherical& target) const {
    double distance, azimuth;
    Inverse(target, distance, azimuth);
    return azimuth;
}

// The template's members are defined here and not in a header, so a further surface type needs its
// own instantiation line.
template class RhumbsFromOriginOn<SphericalRhumb>;
template class RhumbsFromOriginOn<EllipsoidalRhumb>;

SphericalRhumbsFromOrigin::SphericalRhumbsFromOrigin(const Spherical& origin)
    : RhumbsFromOriginOn(origin, SphericalRhumb()) {}

EllipsoidalRhumbsFromOrigin::EllipsoidalRhumbsFromOrigin(const Spherical& origin, const Moduli& moduli)
    : RhumbsFromOriginOn(origin, EllipsoidalRhumb(moduli)) {}

namespace Rhumb {

std::shared_ptr<IRhumb> MakeEllipsoidal(const Spherical& start, const Spherical& end, const Moduli& moduli) {
    // With zero eccentricity the sphere's closed formulas apply and no iteration is needed.
    if (moduli.GetK() == 0) return std::make_shared<SphericalRhumb>(start, end);
    return std::make_shared<EllipsoidalRhumb>(start, end, moduli);
}

std::shared_ptr<IRhumb> MakeEllipsoidalFromAzimuth(const Spherical& start, double azimuth, const Moduli& moduli) {
    if (moduli.GetK() == 0) return std::make_shared<SphericalRhumb>(start, azimuth);
    return std::make_shared<EllipsoidalRhumb>(start, azimuth, moduli);
}

}  // namespace Rhumb
