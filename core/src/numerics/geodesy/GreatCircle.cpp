// Great circles on the unit sphere: closed spherical trigonometry.

#include "numerics/geodesy/GeodesicsImpl.h"

#include "runtime/angles/Angle.h"
#include "numerics/geodesy/MathRange.h"
#include "numerics/methods/Elementary.h"

#include <cmath>

namespace geodesy_detail {

namespace {

constexpr double k2To26 = 0x1p-26;
constexpr double k2To17 = 0x1p-17;

double Wrap(double a) { return Angle::NormalizeRadians(a); }
double Sign(double x) { return x < 0 ? -1.0 : 1.0; }  // 0 counts as positive

}  // namespace

double HaversineDistance(double phi1, double lambda1, double phi2, double lambda2) {
    const double a = num::Sin((phi2 - phi1) / 2);
    const double b = num::Sin((lambda2 - lambda1) / 2);
    const double h = a * a + num::Cos(phi1) * num::Cos(phi2) * b * b;
    return 2 * num::Asin(num::Sqrt(std::min(h, 1.0)));
}

double SphericalAzimuth(double phi1, double lambda1, double phi2, double lambda2) {
    double s1, c1, s2, c2, sd, cd;
    num::SinCos(phi1, s1, c1);
    num::SinCos(phi2, s2, c2);
    num::SinCos(lambda2 - lambda1, sd, cd);
    return num::Atan2(sd * c2, c1 * s2 - s1 * c2 * cd);
}

Spherical SphericalDirect(double phi1, double lambda1, double d, double alpha) {
    double s1, c1, sd, cd, sa, ca;
    num::SinCos(phi1, s1, c1);
    num::SinCos(d, sd, cd);
    num::SinCos(alpha, sa, ca);
    const double phi = num::Asin(Math::Clamp(-1, s1 * cd + c1 * sd * ca, 1));
    const double lambda = Wrap(lambda1 + num::Atan2(sd * sa, c1 * cd - s1 * sd * ca));
    return {phi, lambda, 0.0};
}

Spherical SphericalWalk(double phi1, double lambda1, double d, double alpha) {
    if (d < 0) {
        d = -d;
        alpha = -alpha;
    }
    if (d == 0) return {phi1, lambda1, 0.0};
    if (d < k2To17) {
        // Short steps: the first- or second-order series, cheaper and exact to roundoff here.
        double sa, ca;
        num::SinCos(alpha, sa, ca);
        const double cosPhi = num::Cos(phi1);
        double phi = phi1 + d * ca;
        double lambda = lambda1 + d * sa / cosPhi;
        if (d > k2To26) {
            const double t = num::Tan(phi1);
            phi += -(d * d / 2) * sa * sa * t;
            lambda += d * d * sa * ca * t / cosPhi;
        }
        return Spherical(phi, lambda);
    }
    return SphericalDirect(phi1, lambda1, d, alpha);
}

GreatCircle::GreatCircle(const Spherical& start) {
    fPhi1 = start.latitude;
    fLambda1 = Wrap(start.longitude);
    num::SinCos(fPhi1, fSinPhi1, fCosPhi1);
    fInvCosPhi1 = 1 / fCosPhi1;
    fAtPole = std::fabs(fPhi1) == num::kHalfPi;
}

void GreatCircle::SetAzimuth(double alpha) {
    fAlpha = Wrap(alpha);
    num::SinCos(fAlpha, fSinAlpha, fCosAlpha);
    fPhiV = Sign(fCosAlpha) * num::Acos(std::fabs(fCosPhi1 * fSinAlpha));
}

GreatCircle GreatCircle::MakeBetween(const Spherical& start, const Spherical& end) {
    GreatCircle g(start);
    g.fPhi2 = end.latitude;
    g.fLambda2 = Wrap(end.longitude);
    g.fSigma12 = HaversineDistance(start.latitude, start.longitude, end.latitude, end.longitude);
    g.SetAzimuth(SphericalAzimuth(start.latitude, start.longitude, end.latitude, end.longitude));
    g.fCycles = g.fSigma12 / (2 * num::kPi);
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

Spherical GreatCircle::PointAtCycle(double x) const { return PointAtDistance((x - std::trunc(x)) * 2 * num::kPi); }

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
    return Wrap(fLambda1 + ((index & 1) ? second : first));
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
