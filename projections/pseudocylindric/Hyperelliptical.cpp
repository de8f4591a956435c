#include "projections/pseudocylindric/Hyperelliptical.h"

#include "numerics/methods/NumericalMethods.h"
#include "projectionbase/ProjectionError.h"
#include "runtime/threads/Cancellation.h"

namespace PseudocylindricFamily {

Hyperelliptical::Hyperelliptical(const kit::Inputs& in)
    : alpha(in.parameters.Real(kAlpha)),
      gamma(in.parameters.Real(kGamma)),
      k(in.parameters.Real(kK)),
      xScale(lum::Sqrt(2 * gamma / kPi)),
      yScale(1 / xScale),
      integrand(k, gamma) {
    CheckCancelled();
    for (int i = 1; i < kEntries; ++i) {
        latitudes[i] = i * kRadiansPerDegree;
        Solve(latitudes[i], ordinates[i - 1], areas[i - 1], ordinates[i], areas[i]);
    }
}

void Hyperelliptical::Solve(double phi, double y0, double f0, double& y, double& area) const {
    const double s = lum::Sin(phi);
    y = phi * 0.5;
    double previous = std::numeric_limits<double>::infinity();
    for (;;) {
        area = NumericalMethods::Integrate(y0, y, kNewtonTolerance, integrand) + f0;
        const double g = s - alpha * y + ((alpha - 1) / gamma) * area;
        const double q = integrand.Evaluate(y) * ((alpha - 1) / gamma) - alpha;
        const double d = g / q;
        if (d == 0 || std::fabs(d) >= previous) return;
        if (d != d || y != y) throw ProjectionError(ProjectionError::kIncompatibleParameters);
        y -= d;
        previous = std::fabs(d);
        CheckCancelled();
    }
}

int Hyperelliptical::StartIndex(double phi) {
    // Three entries about the latitude, from 89 degrees on the last three: extrapolated from 87,
    // 88 and 89 degrees the ordinate overshoots the tip gamma next to the pole, where the map has
    // no width.
    const int whole = static_cast<int>(phi * kDegreesPerRadian);
    return std::min(whole >= 2 ? whole - 1 : whole, 88);
}

double Hyperelliptical::OrdinateAt(double phi, int j) const {
    double y;
    if (!NumericalMethods::Interpolate(&latitudes[j], &ordinates[j], 3, phi, y)) throw ProjectionError(ProjectionError::kCalculationFailed);
    return y;
}

Vector2 Hyperelliptical::Forward(const Spherical& p) const {
    if (!InWorld(p)) return kit::kNoImage;
    const double lambda = WrappedLongitude::Value(p), phi = p.latitude;
    if (phi == 0) return {lambda * ((1 - alpha) / gamma * gamma + alpha) * xScale, 0};
    const double y = OrdinateAt(std::fabs(phi), StartIndex(std::fabs(phi)));
    return {lambda * Width(y) * xScale, std::copysign(y, phi) * yScale};
}

Spherical Hyperelliptical::Inverse(const Vector2& p) const {
    const double x = p.x / xScale, y = std::fabs(p.y) / yScale;
    if (y == 0) {
        const double d = (1 - alpha) / gamma * gamma + alpha;
        if (!(std::fabs(x) <= kPi * d)) return kit::kNoPoint;
        return {0, x / d, 0};
    }
    // The latitude whose interpolated ordinate the forward makes y, to the last bits (in place of
    // two secant steps from a table estimate, which leave it some 1e-7 rad off).
    if (!(y <= ordinates[kEntries - 1])) return kit::kNoPoint;
    const double phi = kit::LatitudeAtOrdinate(y, [this](double latitude) {
        return latitude == 0 ? 0.0 : std::copysign(OrdinateAt(std::fabs(latitude), StartIndex(std::fabs(latitude))), latitude);
    });
    if (phi != phi) return kit::kNoPoint;
    const double lambda = x / Width(y);
    return OnMap(p.y < 0 ? -phi : phi, lambda, 0);
}

}  // namespace PseudocylindricFamily
