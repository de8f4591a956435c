#include "projections/conic/EquidistantConic.h"

#include <cmath>

namespace ConicFamily {

namespace {

double M(double phi, double e) noexcept {
    double s, c;
    lum::SinCos(phi, s, c);
    const double es = e * s;
    return e == 0 ? c : c / lum::Sqrt(1 - es * es);
}

// Sum of c[k] sin(2 (k + 1) x) for k below `count`, by Clenshaw's recurrence.
double SineSeries(const double* c, int count, double x) noexcept {
    double s, co;
    lum::SinCos(2 * x, s, co);
    const double twoCos = 2 * co;
    double b1 = 0, b2 = 0;
    for (int k = count - 1; k >= 0; --k) {
        const double b0 = c[k] + twoCos * b1 - b2;
        b2 = b1;
        b1 = b0;
    }
    return b1 * s;
}

}  // namespace

EquidistantCone::EquidistantCone(const Parallels& parallels, const Moduli& moduli) : e(moduli.GetK()) {
    e2 = e * e;
    if (e != 0) arcs.emplace(moduli);
    const double kp = moduli.GetKPrime();
    // The third flattening (a - b) / (a + b).
    const double n1 = (1 - kp) / (1 + kp);
    if (e != 0 && n1 < 0.01) {
        bySeries = true;
        const double n2 = n1 * n1, n3 = n2 * n1, n4 = n3 * n1, n5 = n4 * n1, n6 = n5 * n1;
        const double scale = 1 / (1 + n1);
        seriesLinear = (1 + n2 / 4 + n4 / 64 + n6 / 256) * scale;
        seriesSine[0] = -(1.5 * n1 - 3.0 / 16 * n3 - 3.0 / 128 * n5) * scale;
        seriesSine[1] = (15.0 / 16 * n2 - 15.0 / 64 * n4 - 35.0 / 512 * n6) * scale;
        seriesSine[2] = -(35.0 / 48 * n3 - 175.0 / 768 * n5) * scale;
        seriesSine[3] = (315.0 / 512 * n4 - 441.0 / 2048 * n6) * scale;
        seriesSine[4] = -(693.0 / 1280 * n5) * scale;
        seriesSine[5] = (1001.0 / 2048 * n6) * scale;
        inverseSine[0] = 1.5 * n1 - 27.0 / 32 * n3 + 269.0 / 512 * n5;
        inverseSine[1] = 21.0 / 16 * n2 - 55.0 / 32 * n4;
        inverseSine[2] = 151.0 / 96 * n3 - 417.0 / 128 * n5;
        inverseSine[3] = 1097.0 / 512 * n4;
        inverseSine[4] = 8011.0 / 2560 * n5;
    }
    const double phi1 = parallels.first, phi2 = parallels.second;
    poleParallel = PoleParallel(phi1, phi2);
    isConic = !IsCylindric(phi1, phi2);
    if (!isConic) {
        n = M(phi1, e);
        invN = 1 / n;
        G = lum::kNaN;
        rho0 = Arc(parallels.origin);
        return;
    }
    n = phi1 == phi2 ? lum::Sin(phi1) : (M(phi1, e) - M(phi2, e)) / (Arc(phi2) - Arc(phi1));
    invN = 1 / n;
    G = M(phi1, e) * invN + Arc(phi1);
    rho0 = G - Arc(parallels.origin);
}

double EquidistantCone::Arc(double phi) const noexcept {
    if (bySeries) return seriesLinear * phi + SineSeries(seriesSine, 6, phi);
    return arcs ? arcs->MeridianArc(phi) : phi;
}

double EquidistantCone::LatitudeOfArc(double m, double tolerance) const noexcept {
    const double quarter = bySeries ? seriesLinear * kHalfPi : arcs ? arcs->QuarterMeridian() : kHalfPi;
    // Within the roundoff of the terms m was made from, beyond the pole is the pole itself.
    if (std::fabs(m) > quarter && std::fabs(m) <= quarter + tolerance) return std::copysign(kHalfPi, m);
    // The sphere passes anything else through (a latitude beyond the pole, which no map inverts).
    if (!arcs) return m;
    if (!(std::fabs(m) <= quarter)) return lum::kNaN;
    if (!bySeries) return arcs->FromMeridianArc(m);
    const double mu = m / seriesLinear;
    // The inverse series to n^5 leaves O(n^6): a few units of roundoff on the Earth's ellipsoids,
    // 1e-14 at f = 1/150.
    const double phi = mu + SineSeries(inverseSine, 5, mu);
    return std::fmax(-kHalfPi, std::fmin(kHalfPi, phi));
}

Vector2 EquidistantCone::Forward(const Spherical& p) const noexcept {
    if (!isConic) return {n * p.longitude, Arc(p.latitude) - rho0};
    return OnCone(G - Arc(p.latitude), n * p.longitude, rho0);
}

Spherical EquidistantCone::Inverse(const Vector2& p) const noexcept {
    if (!isConic) return {LatitudeOfArc(p.y + rho0, 8 * 0x1p-53 * (std::fabs(p.y) + std::fabs(rho0))), invN * p.x, 0};
    const double rho = ConeRadius(p, n, rho0);
    return {LatitudeOfArc(G - rho, 8 * 0x1p-53 * (std::fabs(G) + std::fabs(rho))), ConeAngle(p, n, rho0) * invN, 0};
}

}  // namespace ConicFamily
