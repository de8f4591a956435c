#include "projections/conic/AlbersConic.h"

#include <cmath>

namespace ConicFamily {

namespace {

constexpr double kEpsilon = 0x1p-53;

// m(phi)^2 = cos^2 phi / (1 - e^2 sin^2 phi).
double MSquared(double phi, double e) noexcept {
    double s, c;
    lum::SinCos(phi, s, c);
    const double es = e * s;
    return c * c / (1 - es * es);
}

// 1 - |sin phi|, to full relative precision.
double OneMinusSine(double phi) noexcept {
    double s, c;
    lum::SinCos(phi, s, c);
    return c * c / (1 + std::fabs(s));
}

}  // namespace

AlbersCone::AlbersCone(const Parallels& parallels, const Moduli& moduli)
    : e(moduli.GetK()), kPrimeSquared(moduli.GetKPrime() * moduli.GetKPrime()) {
    const double phi1 = parallels.first, phi2 = parallels.second;
    qPole = e == 0 ? 2 : (lum::Atanh(e) / e + 1 / kPrimeSquared) * kPrimeSquared;
    poleParallel = PoleParallel(phi1, phi2);
    isConic = !IsCylindric(phi1, phi2);
    const double m1 = MSquared(phi1, e);
    if (!isConic) {
        n = lum::Sqrt(m1);
        invN = 1 / n;
        C = kNorth = kSouth = lum::kNaN;
        rho0 = e == 0 ? lum::Tan(parallels.origin) : Q(parallels.origin) * (invN * 0.5);
        return;
    }
    const double m2 = MSquared(phi2, e);
    // qp - q and qp + q of both parallels, from their nearer poles.
    const double a1 = FromPole(OneMinusSine(phi1)), a2 = FromPole(OneMinusSine(phi2));
    const double d1 = phi1 >= 0 ? a1 : 2 * qPole - a1, d2 = phi2 >= 0 ? a2 : 2 * qPole - a2;
    const double e1 = phi1 >= 0 ? 2 * qPole - a1 : a1, e2 = phi2 >= 0 ? 2 * qPole - a2 : a2;
    // d1 - d2 (which is e2 - e1, each e being 2 qp - d) from the distances of the nearer pole
    // where both parallels share a hemisphere: next to one pole the d's or the e's lie near 2 qp
    // and their difference would lose the digits (parallels at 89 and 89.5 degrees lost 1e-11).
    const double spread = phi1 >= 0 && phi2 >= 0 ? a1 - a2 : (phi1 < 0 && phi2 < 0 ? a2 - a1 : d1 - d2);
    if (phi1 == phi2)
        n = lum::Sin(phi1);
    else if (e == 0)
        n = (lum::Sin(phi1) + lum::Sin(phi2)) * 0.5;
    else
        n = (m1 - m2) / spread;
    invN = 1 / n;
    C = m1 + n * Q(phi1);
    if (phi1 == phi2) {
        kNorth = m1 - n * d1;
        kSouth = m1 + n * e1;
    } else {
        // The same differences weighted so that a parallel at a pole (d or e 0, m 0) leaves 0.
        kNorth = (m2 * d1 - m1 * d2) / spread;
        kSouth = (m1 * e2 - m2 * e1) / spread;
    }
    rho0 = lum::Sqrt(std::fmax(0.0, ConeSquare(parallels.origin))) * invN;
    d0 = NorthDistance(parallels.origin);
    a0 = FromPole(OneMinusSine(parallels.origin));
    originNorth = parallels.origin >= 0;
    s0 = originNorth ? 2 * qPole - a0 : a0;
}

double AlbersCone::FromPole(double u) const noexcept {
    if (e == 0) return u + u;
    const double s = 1 - u;
    const double e2s = e * e * s;
    return kPrimeSquared * (lum::Atanh(e * u / (1 - e2s)) / e) + u * (1 + e2s) / (1 - e2s * s);
}

double AlbersCone::PoleDistanceOf(double a) const noexcept {
    if (e == 0) return a * 0.5;
    double u = std::fmin(a * kPrimeSquared * 0.5, 1.0);
    for (int i = 0; i < 10; ++i) {
        const double es = e * (1 - u);
        const double w = 1 - es * es;
        const double step = (FromPole(u) - a) * (w * w) / (2 * kPrimeSquared);
        u = std::fmin(std::fmax(u - step, 0.0), 1.0);
        if (!(std::fabs(step) > 4 * kEpsilon * u)) break;
    }
    return u;
}

double AlbersCone::LatitudeFromPole(double a, bool south, double tolerance) const noexcept {
    if (!(a >= -tolerance)) return lum::kNaN;
    const double u = a > 0 ? PoleDistanceOf(a) : 0.0;
    const double phi = kHalfPi - 2 * lum::Asin(lum::Sqrt(u * 0.5)).ToScalar();
    return south ? -phi : phi;
}

double AlbersCone::NorthDistance(double phi) const noexcept {
    const double a = FromPole(OneMinusSine(phi));
    return phi >= 0 ? a : 2 * qPole - a;
}

double AlbersCone::ConeSquare(double phi) const noexcept {
    const double a = FromPole(OneMinusSine(phi));
    return phi >= 0 ? kNorth + n * a : kSouth - n * a;
}

double AlbersCone::Q(double phi) const noexcept {
    const double a = FromPole(OneMinusSine(phi));
    return phi >= 0 ? qPole - a : a - qPole;
}

double AlbersCone::LatitudeOfQ(double q) const noexcept {
    return LatitudeFromPole(qPole - std::fabs(q), q < 0, 8 * kEpsilon * qPole);
}

Vector2 AlbersCone::Forward(const Spherical& p) const noexcept {
    if (!isConic) return {n * p.longitude, Q(p.latitude) * (invN * 0.5) - rho0};
    const double phi = p.latitude;
    const bool north = phi >= 0;
    const double a = FromPole(OneMinusSine(phi));
    const double rho = lum::Sqrt(std::fmax(0.0, north ? kNorth + n * a : kSouth - n * a)) * invN;
    // d0 - d, the difference of the two q, from the pole both lie next to where they share one.
    const double gap = north == originNorth ? (north ? a0 - a : a - a0) : d0 - (north ? a : 2 * qPole - a);
    const double theta = n * p.longitude;
    const double sum = rho0 + rho;
    if (sum == 0) return OnCone(rho, theta, rho0);  // the origin and the point both at the apex
    double s, c;
    lum::SinCos(theta, s, c);
    const double h = lum::Sin(theta * 0.5);
    // rho0^2 - rho^2 = (d0 - d) / n, as (n rho)^2 = Kn + n d.
    return {s * rho, gap * invN / sum + 2 * rho * (h * h)};
}

Spherical AlbersCone::Inverse(const Vector2& p) const noexcept {
    if (!isConic) return ConePoint(LatitudeOfQ((p.y + rho0) * (n + n)), CylinderLongitude(p.x, invN));
    // The distance of q from the nearer pole's, by either of (n rho)^2 = Kn + n (qp - q) =
    // Ks - n (qp + q): from rho^2 itself (next to the apex), or from rho^2 - rho0^2 =
    // x^2 + y (y - 2 rho0) and the origin's own distance (far from the apex, where rho is large
    // and all but constant); whichever form's terms, the size of its rounding, are the smaller.
    const double along = rho0 - p.y, x2 = p.x * p.x;
    const double square = along * along + x2;
    const double cross = p.y * (p.y - 2 * rho0);
    const double excess = x2 + cross;
    const double t = n * n * square;  // (n rho)^2
    const bool southward = (C - t) * invN < 0;  // q < 0, by the radius
    const double originTerm = std::fabs(n * (southward ? s0 : d0)), poleTerm = std::fabs(southward ? kSouth : kNorth);
    const bool fromRadius = t + poleTerm <= originTerm + n * n * (x2 + std::fabs(cross));
    const double north = fromRadius ? (t - kNorth) * invN : d0 + n * excess;
    const double q = qPole - north;
    // Within 30 degrees of the equator the sphere's latitude is asin(q / 2) directly, as
    // precise there as from the pole and a square root cheaper.
    if (e == 0 && std::fabs(q) <= 1) return ConePoint(lum::Asin(q * 0.5).ToScalar(), ConeLongitude(p, n, rho0, invN));
    // n q = C - t, measured from the nearer pole (qp + q in the south, from the south pole's own
    // terms: 2 qp - north would cancel next to it).
    const bool south = q < 0;
    const double a = !south ? north : fromRadius ? (kSouth - t) * invN : s0 - n * excess;
    const double tolerance = 8 * kEpsilon * (std::fabs(C) + t) * std::fabs(invN);
    return ConePoint(LatitudeFromPole(a, south, tolerance), ConeLongitude(p, n, rho0, invN));
}

}  // namespace ConicFamily
