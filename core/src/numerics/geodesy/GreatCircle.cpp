// Great circles on the unit sphere: closed spherical trigonometry.

#include "numerics/geodesy/GeodesicsImpl.h"

#include "numerics/geodesy/MathRange.h"
#include "numerics/methods/Elementary.h"
#include "runtime/math/Constants.h"

#include "runtime/angles/Angle.h"

#include <cmath>

namespace geodesy_detail {

namespace {

double Sign(double x) { return x < 0 ? -1.0 : 1.0; }  // 0 counts as positive

// The chord components of the great circle from the start to point 2 in the frame of the start:
// x east, y north (times sin σ12 both) and z along the start (cos σ12). y is written with the
// difference of latitudes so that short lines keep their digits.
void Components(const SphericalStart& start, double phi2, double lambda2, double& x, double& y, double& z) {
    double s2, c2, sd, cd;
    num::SinCos(phi2, s2, c2);
    const double dl = LongitudeDifference(start.lambda, WrapLongitude(lambda2));
    num::SinCos(dl, sd, cd);
    const double h = num::Sin(dl / 2);
    x = c2 * sd;
    y = num::Sin(phi2 - start.phi) + 2 * start.sinPhi * c2 * h * h;  // c1 s2 - s1 c2 cos Δλ
    z = start.sinPhi * s2 + start.cosPhi * c2 * cd;
}

}  // namespace

double WrapLongitude(double lambda) { return std::isinf(lambda) ? kNaN : Angle::NormalizedRadians(lambda); }

void SinCosTurns(double hi, double lo, double& sinX, double& cosX) {
    if (!(std::fabs(hi) <= lum::kPi)) {
        const double k = std::nearbyint(hi * (1 / (2 * lum::kPi)));
        if (std::fabs(k) < 0x1p20) {
            // 2π to 33 bits, so that k times it is exact, and the rest of 2π.
            hi = (hi - k * lum::kTwoPiHead33) - k * lum::kTwoPiHead33Tail;
        } else {
            hi = std::remainder(hi, 2 * lum::kPi);  // a million turns: no fraction left to keep
        }
    }
    num::SinCos(hi + lo, sinX, cosX);
}

double LongitudeDifference(double lambda1, double lambda2) {
    // 2π as a sum of two doubles, so that bringing the difference back into [-π, π] adds no error
    // beyond the rounding of the difference itself.
    double d = lambda2 - lambda1;
    if (d > lum::kPi) d = (d - lum::kTwoPi) - lum::kTwoPiTail;
    else if (d < -lum::kPi) d = (d + lum::kTwoPi) + lum::kTwoPiTail;
    return d;
}

SphericalStart::SphericalStart(double phi1, double lambda1) : phi(phi1), lambda(WrapLongitude(lambda1)) {
    num::SinCos(phi1, sinPhi, cosPhi);
}

double SphericalDistance(const SphericalStart& start, double phi2, double lambda2) {
    double x, y, z;
    Components(start, phi2, lambda2, x, y, z);
    return num::Atan2(Hypot(x, y), z);
}

double SphericalAzimuth(const SphericalStart& start, double phi2, double lambda2) {
    double x, y, z;
    Components(start, phi2, lambda2, x, y, z);
    return num::Atan2(x, y);
}

double SphericalDistance(double phi1, double lambda1, double phi2, double lambda2) {
    return SphericalDistance(SphericalStart(phi1, lambda1), phi2, lambda2);
}

double SphericalAzimuth(double phi1, double lambda1, double phi2, double lambda2) {
    return SphericalAzimuth(SphericalStart(phi1, lambda1), phi2, lambda2);
}

void SphericalInverse(const SphericalStart& start, double phi2, double lambda2, double& distance, double& azimuth) {
    double x, y, z;
    Components(start, phi2, lambda2, x, y, z);
    distance = num::Atan2(Hypot(x, y), z);
    azimuth = num::Atan2(x, y);
}

namespace {

// SphericalDirect from a start whose latitude's sine and cosine are known.
Spherical Direct(double s1, double c1, double lambda1, double d, double alpha) {
    double sd, cd, sa, ca;
    SinCosTurns(d, sd, cd);
    num::SinCos(alpha, sa, ca);
    // The end in the frame of the start's meridian: up, toward the north, toward the east.
    const double up = c1 * cd - s1 * sd * ca, east = sd * sa;
    const double north = s1 * cd + c1 * sd * ca;
    return {num::Atan2(north, Hypot(up, east)), WrapLongitude(lambda1 + num::Atan2(east, up)), 0.0};
}

}  // namespace

Spherical SphericalDirect(double phi1, double lambda1, double d, double alpha) {
    double s1, c1;
    num::SinCos(phi1, s1, c1);
    return Direct(s1, c1, lambda1, d, alpha);
}

Spherical SphericalWalk(double phi1, double lambda1, double d, double alpha) {
    if (d < 0) {
        d = -d;
        alpha = -alpha;
    }
    if (d == 0) return {phi1, lambda1, 0.0};
    return SphericalDirect(phi1, lambda1, d, alpha);
}

Spherical SphericalWalk(const SphericalStart& start, double d, double alpha) {
    if (d < 0) {
        d = -d;
        alpha = -alpha;
    }
    if (d == 0) return {start.phi, start.lambda, 0.0};
    return Direct(start.sinPhi, start.cosPhi, start.lambda, d, alpha);
}

GreatCircle::GreatCircle(const Spherical& start) {
    fPhi1 = start.latitude;
    fLambda1 = WrapLongitude(start.longitude);
    num::SinCos(fPhi1, fSinPhi1, fCosPhi1);
    fInvCosPhi1 = 1 / fCosPhi1;
    fAtPole = std::fabs(fPhi1) == lum::kHalfPi;
}

void GreatCircle::SetAzimuth(double alpha) {
    fAlpha = WrapLongitude(alpha);
    num::SinCos(fAlpha, fSinAlpha, fCosAlpha);
    fPhiV = Sign(fCosAlpha) * num::Acos(std::fabs(fCosPhi1 * fSinAlpha));
}

GreatCircle GreatCircle::MakeBetween(const Spherical& start, const Spherical& end) {
    GreatCircle g(start);
    g.fPhi2 = end.latitude;
    g.fLambda2 = WrapLongitude(end.longitude);
    double azimuth;
    SphericalInverse(SphericalStart(start.latitude, start.longitude), end.latitude, end.longitude, g.fSigma12, azimuth);
    g.SetAzimuth(azimuth);
    g.fCycles = g.fSigma12 / (2 * lum::kPi);
    const double dl = end.longitude - start.longitude;
    const double cosSigma = num::Cos(dl) * g.fCosPhi1 * num::Cos(end.latitude) + g.fSinPhi1 * num::Sin(end.latitude);
    g.fVertexBetween = g.fSinPhi1 / num::Sin(g.fPhiV) > cosSigma;
    return g;
}

GreatCircle GreatCircle::MakeFromAzimuth(const Spherical& start, double azimuth, double cycles) {
    GreatCircle g(start);
    g.SetAzimuth(azimuth);
    g.fCycles = cycles;
    return g;
}

double GreatCircle::DistanceAt(double t) const {
    if (t == 0) return 0;
    if (t == 1) return fSigma12;
    return num::Atan2(num::Sin(t * fSigma12), num::Cos(t * fSigma12));
}

Spherical GreatCircle::PointAt(double t) const { return SphericalDirect(fPhi1, fLambda1, t * fSigma12, fAlpha); }

Spherical GreatCircle::PointAtCycle(double x) const { return PointAtDistance((x - std::trunc(x)) * 2 * lum::kPi); }

Spherical GreatCircle::PointAtDistance(double d) const { return SphericalWalk(fPhi1, fLambda1, d, fAlpha); }

double GreatCircle::LatitudeAtLongitude(double lambda, int index) const {
    if (index != 0 || fSinAlpha == 0) return kNaN;
    double sd, cd;
    num::SinCos(lambda - fLambda1, sd, cd);
    return num::Atan((sd * fCosAlpha / fSinAlpha + cd * fSinPhi1) / fCosPhi1);
}

double GreatCircle::LongitudeAtLatitude(double phi, int index) const {
    double sp, cp;
    num::SinCos(phi, sp, cp);
    const double A = cp * fCosAlpha;
    const double B = cp * fSinPhi1 * fSinAlpha;
    const double Cc = sp * fCosPhi1 * fSinAlpha;
    const double A2 = A * A;
    const double D = Math::Clamp(0, A2 * (A2 + B * B - Cc * Cc), std::numeric_limits<double>::infinity());
    const double root = num::Sqrt(D);
    const double xm = (B * Cc - root) / (A2 + B * B), xp = (B * Cc + root) / (A2 + B * B);
    const double ym = (Cc - xm * B) / A, yp = (Cc - xp * B) / A;
    const double d1 = num::Atan2(ym, xm), d2 = num::Atan2(yp, xp);
    auto ahead = [this](double d) { return Sign(d) == Sign(fSinAlpha); };
    double first, second;
    if (ahead(d1)) {
        const bool swap = ahead(d2) && std::fabs(d2) < std::fabs(d1);
        first = swap ? d2 : d1;
        second = swap ? d1 : d2;
    } else if (ahead(d2)) {
        first = d2, second = d1;
    } else {
        const bool swap = std::fabs(d2) < std::fabs(d1);
        first = swap ? d2 : d1;
        second = swap ? d1 : d2;
    }
    return WrapLongitude(fLambda1 + ((index & 1) ? second : first));
}

double GreatCircle::GetMaxLatitude() const {
    double m = Math::MaxIgnoringNaN(fPhi1, fPhi2);
    if (fVertexBetween) m = std::max(m, fPhiV);
    return m;
}

double GreatCircle::GetMinLatitude() const {
    double m = Math::MinIgnoringNaN(fPhi1, fPhi2);
    if (fVertexBetween) m = std::min(m, fPhiV);
    return m;
}

}  // namespace geodesy_detail
