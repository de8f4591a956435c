#include "projections/azimuthal/PolygonQuasiazimuthal.h"

#include "runtime/angles/Angle.h"

namespace AzimuthalFamily {

PolygonQuasiazimuthal::PolygonQuasiazimuthal(const kit::Inputs& in) : n(in.parameters.FilteredWhole(kVertices)) {
    nInverse = 1.0 / n;
    lum::SinCos(nInverse * kTwoPi, s, c);
    h = s / (c - 1);
    k = 2 * lum::Sqrt(nInverse * kTwoPi / s);
}

Vector2 PolygonQuasiazimuthal::Forward(const Spherical& p) const noexcept {
    const double sector = kPi * nInverse;
    double a = p.longitude + sector;
    Angle::NormalizeRadians(a);
    if (a < 0) a += kTwoPi;
    const double e = n * a * 0.3183098861837907;
    if (e != e) return kit::kNoImage;
    const double j = std::floor(e);
    const bool odd = std::fmod(j, 2) == 1;
    const double m = odd ? n * ((j + 1) * sector - a) : n * (a - sector * j);
    const double o = lum::Atan2(m * h * s, m * s + h * kTwoPi).ToScalar();
    double so, co;
    lum::SinCos(o, so, co);
    const double theta = (odd ? (j + 1) * sector - o : sector * j + o) - kHalfPi - sector;
    double st, ct;
    lum::SinCos(theta, st, ct);
    const double r = lum::Sin(kQuarterPi - p.latitude * 0.5) * (h * k / (h * co - so));
    return {r * ct, r * st};
}

Spherical PolygonQuasiazimuthal::Inverse(const Vector2& p) const noexcept {
    const double rho = DistanceOf(p);
    if (rho != rho) return kit::kNoPoint;
    if (rho == 0) return {kHalfPi, 0, 0};
    const double sector = kPi * nInverse;
    // The forward's radius is negative and its o lies half a turn from o' in [0, pi/n] (the
    // meridian's direction from the vertex direction), so the point's own angle is
    // theta + pi = pi j/n + o' - pi/2 - pi/n.
    double t = std::atan2(p.y, p.x) + kHalfPi + sector;
    t = std::fmod(t, kTwoPi);
    if (t < 0) t += kTwoPi;
    double j = std::floor(t / sector);
    if (j >= 2.0 * n) j = 2.0 * n - 1;
    const bool odd = std::fmod(j, 2) == 1;
    const double delta = t - j * sector;
    const double oPrime = odd ? sector - delta : delta;
    double so, co;
    lum::SinCos(oPrime, so, co);
    // tan o' = m h S/(m S + 2 pi h), so m = 2 pi h tan o'/(S (h - tan o')), written with sine and
    // cosine so that no division by cos o' is needed.
    const double m = kTwoPi * h * so / (s * (h * co - so));
    const double a = odd ? (j + 1) * sector - m * nInverse : sector * j + m * nInverse;
    double lambda = a - sector;
    Angle::NormalizeRadians(lambda);
    // The polygon's reach along o' is -h K/(-h cos o' + sin o'); the point lies at sin(z/2) of it.
    const double reach = -h * k / (-h * co + so);
    double ratio = rho / reach;
    if (ratio > 1) {
        if (ratio > 1 + 1e-14) return kit::kNoPoint;
        ratio = 1;
    }
    return {kHalfPi - 2 * lum::Asin(ratio).ToScalar(), lambda, 0};
}

}  // namespace AzimuthalFamily
