#include "projections/pseudoconic/Polyconic.h"

namespace PseudoconicFamily {

namespace {

// The cotangent, 0 at the poles themselves (where the arc's radius is 0).
double PolyconicCotangent(double phi) noexcept { return std::fabs(phi) == kHalfPi ? 0.0 : 1 / lum::Tan(phi); }

// Within this of the equator or a pole the gores take their series.
constexpr double kGoreSeriesBand = 1e-4;

}  // namespace

Vector2 Polyconic::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    if (phi == 0) return {lambda, -phi0};
    const double c = PolyconicCotangent(phi);
    double s, co;
    lum::SinCos(lum::Sin(phi) * lambda, s, co);
    return {s * c, (1 - co) * c + (phi - phi0)};
}

EllipsoidalPolyconic::EllipsoidalPolyconic(const kit::Inputs& in)
    : arcs(std::make_shared<const RectifyingLatitude>(in.datum.GetModuli())), e(in.datum.GetModuli().GetK()),
      ba(in.datum.GetModuli().GetKPrime()), M0(arcs->MeridianArc(in.parameters.Latitude(kLatitudeOfOrigin) * kRadiansPerDegree)) {}

Vector2 EllipsoidalPolyconic::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    if (phi == 0) return {lambda, -M0};
    double sp, cp;
    lum::SinCos(phi, sp, cp);
    // 1 / N = sqrt(1 - e^2 sin^2 phi), taken as sqrt((e cos phi)^2 + (b/a)^2) without the cancellation.
    const double R = PolyconicCotangent(phi) / lum::Sqrt((e * cp) * (e * cp) + ba * ba);
    double s, c;
    lum::SinCos(sp * lambda, s, c);
    return {s * R, (1 - c) * R + (arcs->MeridianArc(phi) - M0)};
}

RectangularPolyconic::RectangularPolyconic(const kit::Inputs& in)
    : phi0(in.parameters.Latitude(kLatitudeOfOrigin) * kRadiansPerDegree),
      s(lum::Sin(std::fabs(in.parameters.Latitude(kStandardParallel)) * kRadiansPerDegree)), invS(1 / s) {}

Vector2 RectangularPolyconic::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    const double A = s != 0 ? lum::Tan(lambda * 0.5 * s) * invS : lambda * 0.5;
    if (phi == 0) return {2 * A, -phi0};
    const double c = PolyconicCotangent(phi);
    double sE, cE;
    lum::SinCos(2 * lum::Atan(lum::Sin(phi) * A).ToScalar(), sE, cE);
    return {sE * c, (1 - cE) * c + (phi - phi0)};
}

GlobeGores::GlobeGores(const kit::Inputs& in)
    : arcs(std::make_shared<const RectifyingLatitude>(in.datum.GetModuli())), k(in.parameters.Real(kWarpage)), invK(1 / k) {}

Vector2 GlobeGores::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    const double M = arcs->MeridianArc(phi);
    if (std::fabs(phi) < kGoreSeriesBand) {
        const double lk = lambda * invK;
        return {lambda - ((lk * lk + 1) * lambda / 6 + lambda / 3) * phi * phi, (lambda / 2) * lk * phi + M};
    }
    if (kHalfPi - phi < kGoreSeriesBand || phi + kHalfPi < kGoreSeriesBand) {
        const bool north = kHalfPi - phi < kGoreSeriesBand;
        const double d = north ? phi - kHalfPi : phi + kHalfPi;
        const double d3 = d * d * d;
        double S, C;
        lum::SinCos(lambda * invK, S, C);
        const double y = ((lambda / 2) * S - k * (1 - C) / 3) * d3 + M - k * (1 - C) * d;
        const double x = north ? ((lambda / 2) * C - k * S / 3) * d3 - k * S * d : (k * S / 3 - (lambda / 2) * C) * d3 + k * S * d;
        return {x, y};
    }
    const double R = k / lum::Tan(phi);
    double s, c;
    lum::SinCos(lum::Sin(phi) * lambda * invK, s, c);
    return {s * R, (1 - c) * R + M};
}

}  // namespace PseudoconicFamily
