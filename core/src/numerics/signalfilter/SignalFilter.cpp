/*
 * Computes the weight of a sample at offset x for a family of resampling kernels, each a formula
 * over the constants its constructor stored. Callers reach the formulas through the virtual
 * Evaluate of SignalFilter; only Kaiser goes on to BesselI0, for its window. No kernel normalises
 * its weights over a set of samples.
 */
#include "numerics/signalfilter/SignalFilter.h"

#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>

namespace SignalFilters {

double BesselI0(double t) noexcept {
    const double a = std::fabs(t);
    // The two fits meet at 3.75, which keeps y below 1 here and z within (0, 1] below; t = 0 gives
    // exactly 1.
    if (a < 3.75) {
        const double y = (t / 3.75) * (t / 3.75);
        return 1 + y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813)))));
    }
    const double z = 3.75 / a;
    return std::exp(a) / std::sqrt(a) *
           (0.39894228 + z * (0.01328592 + z * (0.00225319 + z * (-0.00157565 + z * (0.00916281 + z * (-0.02057706 +
            z * (0.02635537 + z * (-0.01647633 + z * 0.00392377))))))));
}

}  // namespace SignalFilters

namespace {

using lum::kPi;

double Square(double v) noexcept { return v * v; }

}  // namespace

double Kaiser::Evaluate(double x) const noexcept {
    if (std::fabs(x) > fR) return 0;
    // The quotient below would be 0/0 here.
    if (x == 0) return 1;
    const double window = SignalFilters::BesselI0(fBeta * std::sqrt(1 - Square(fS * x)));
    return fK * window * lum::Sin(kPi * x) / (kPi * x);
}

double Lanczos::Evaluate(double x) const noexcept {
    if (x == 0) return 1;
    if (std::fabs(x) > fR) return 0;
    return lum::Sin(kPi * fA * x) * lum::Sin(kPi * x) / (kPi * fA * x * (kPi * x));
}

double Gaussian::Evaluate(double x) const noexcept {
    if (std::fabs(x) > fR) return 0;
    return std::exp(-(fQ * fP * x * x)) - fC;
}

double SquareGaussian::Evaluate(double x) const noexcept {
    if (std::fabs(x) > fRc) return 0;
    return std::exp(-(fQ * fP * x * x)) - fC;
}

double Bartlett::Evaluate(double x) const noexcept {
    const double t = std::fabs(x);
    if (t > fR) return 0;
    return 1 - fS * t;
}

double Pyramid::Evaluate(double x) const noexcept {
    const double t = std::fabs(x);
    if (t > fRc) return 0;
    return 1 - fS * t;
}

double MitchellNetravali::Evaluate(double x) const noexcept {
    const double t = std::fabs(x), b = fB, c = fC;
    if (t > 2) return 0;
    // With b = c = 1/3 the weights at t = 0, 1 and 2 are 16/3, 1/3 and 0, so a centre sample and
    // its two neighbours sum to 6.
    if (t < 1) return ((12 - 9 * b - 6 * c) * t + (-18 + 12 * b + 6 * c)) * t * t + (6 - 2 * b);
    return (((-b - 6 * c) * t + (6 * b + 30 * c)) * t + (-12 * b - 48 * c)) * t + (8 * b + 24 * c);
}

double Bicubic::Evaluate(double x) const noexcept {
    const double u = fS * std::fabs(x);
    if (u > 2) return 0;
    // Both pieces give 0 at u = 1, where they join; u = 0.5 gives (0.75 - 2.5) * 0.25 + 1 =
    // 0.5625.
    if (u < 1) return (1.5 * u - 2.5) * u * u + 1;
    return ((-0.5 * u + 2.5) * u - 4) * u + 2;
}
