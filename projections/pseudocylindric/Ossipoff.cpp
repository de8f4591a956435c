/*
 * Takes latitude and longitude to the plane and back through one relation, the latitude as a
 * function of the fraction t of the pole's ordinate. The inverse evaluates Latitude directly; the
 * forward must solve it for t, so the constructor first samples it into the two tables that give
 * the root finder its start. OssipoffEquation hands the finder that same relation, so both
 * directions rest on one formula.
 */
#include "projections/pseudocylindric/Ossipoff.h"

#include "numerics/methods/NumericalMethods.h"

namespace PseudocylindricFamily {

namespace {

// The latitude at t minus the target's.
class OssipoffEquation final : public ScalarFunction {
public:
    explicit OssipoffEquation(double target) : fTarget(target) {}
    double Evaluate(double t) const override { return Ossipoff::Latitude(t) - fTarget; }

private:
    double fTarget;
};

}  // namespace

Ossipoff::Ossipoff() {
    fractions.reserve(101);
    latitudes.reserve(101);
    for (int i = 0; i <= 100; ++i) {
        fractions.push_back(i / 100.0);
        latitudes.push_back(Latitude(i / 100.0));
    }
    latitudes.front() = 0;
    // Set exactly: next to a sine of 1, one rounding unit moves the arc sine by about 1.5e-8, or
    // upward gives NaN.
    latitudes.back() = kHalfPi;
}

double Ossipoff::Latitude(double t) {
    if (t == 0) return 0;
    // The factor is 9.32 / 8.32: t = 0.5 gives s = 0.5599, a latitude of 34.05 degrees.
    const double s = (t - lum::Exp(lum::Ln(t) * 9.32) / 9.32) * 1.1201923076923077;
    return s > 1 ? std::numeric_limits<double>::quiet_NaN() : lum::Asin(s).ToScalar();
}

Vector2 Ossipoff::Forward(const Spherical& p) const {
    const double phi = p.latitude, lambda = p.longitude;
    if (phi == 0) return {((lambda + lambda) / kK / kPi) * kD, 0};
    const double target = std::fabs(phi);
    double t0;
    // Latitudes serve as abscissas here, so the table is read backwards; it holds only the north,
    // hence the absolute value.
    if (!NumericalMethods::InterpolateTable(latitudes.data(), fractions.data(), latitudes.size(), 3, target, t0)) return kit::kNoImage;
    // The root to the last bits (the tolerance 1e-9 leaves the image that rough).
    const double t = NumericalMethods::FindRoot(0, std::clamp(t0, 0.0, 1.0), 1, 4 * lum::kUnitRoundoff, OssipoffEquation(target));
    const double tn = lum::Exp(lum::Ln(t) * kN);
    return {kD * ((2 - (tn + tn)) * lambda / kK / kPi), kD * std::copysign(t, phi)};
}

Spherical Ossipoff::Inverse(const Vector2& p) {
    const double c = 1 / kD, X = c * p.x, t = std::fabs(c * p.y);
    if (t == 0) return OnMap(0, (kPi * kK) * X * 0.5, 0);
    // Negated so that a NaN ordinate is refused too.
    if (!(t <= 1)) return kit::kNoPoint;
    const double phi = std::copysign(Latitude(t), p.y);
    if (phi != phi) return kit::kNoPoint;
    const double tn = lum::Exp(kN * lum::Ln(t));
    const double width = 2 - (tn + tn);
    // The poles are points: beside them nothing is on the map.
    if (width == 0) return X == 0 ? Spherical{phi, 0, 0} : kit::kNoPoint;
    return OnMap(phi, (kPi * kK) * X / width, 0);
}

}  // namespace PseudocylindricFamily
