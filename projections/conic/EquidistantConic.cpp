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

}  // namespace

EquidistantCone::EquidistantCone(const Parallels& parallels, const Moduli& moduli) : e(moduli.GetK()) {
    e2 = e * e;
    if (e != 0) arcs.emplace(moduli);
    // The Earth's ellipsoids take the arc from the rectifying latitude's series, exact to
    // rounding; flatter ones the integral.
    if (arcs && AuxiliarySeries::Serves(moduli)) {
        bySeries = true;
        seriesLinear = arcs->QuarterMeridian() / kHalfPi;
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
    if (bySeries) return seriesLinear * arcs->To(phi);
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
    return std::fmax(-kHalfPi, std::fmin(kHalfPi, arcs->From(m / seriesLinear)));
}

Vector2 EquidistantCone::Forward(const Spherical& p) const noexcept {
    if (!isConic) return {n * p.longitude, Arc(p.latitude) - rho0};
    return OnCone(G - Arc(p.latitude), n * p.longitude, rho0);
}

Spherical EquidistantCone::Inverse(const Vector2& p) const noexcept {
    if (!isConic) return ConePoint(LatitudeOfArc(p.y + rho0, 8 * 0x1p-53 * (std::fabs(p.y) + std::fabs(rho0))), CylinderLongitude(p.x, invN));
    const double rho = ConeRadius(p, n, rho0);
    return ConePoint(LatitudeOfArc(G - rho, 8 * 0x1p-53 * (std::fabs(G) + std::fabs(rho))), ConeLongitude(p, n, rho0, invN));
}

}  // namespace ConicFamily
