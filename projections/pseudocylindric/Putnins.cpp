#include "projections/pseudocylindric/Putnins.h"

#include "numerics/methods/NumericalMethods.h"

namespace PseudocylindricFamily {

namespace {

// F(p) = (a - h) p - asinh p - b sin|phi|, h = sqrt(p^2 + 1); it grows on [0, sqrt 3].
class PutninsP6Equation final : public ScalarFunction {
public:
    PutninsP6Equation(const PutninsP6Constants& k, double phi) : fA(k.a), fR(k.b * lum::Sin(std::fabs(phi))) {}
    double Evaluate(double p) const override { return (fA - lum::Sqrt(p * p + 1)) * p - lum::Asinh(p) - fR; }

private:
    double fA, fR;
};

}  // namespace

double PutninsP6Value(const PutninsP6Constants& k, double phi) {
    constexpr double kRoot3 = 1.7320508075688772;
    if (std::fabs(phi) == kHalfPi) return kRoot3;
    const PutninsP6Equation f(k, phi);
    // The root to the last bits (a tolerance of sqrt(2^-53) leaves p some 5e-9 rough).
    return NumericalMethods::FindRoot(0, std::fabs(phi) * (kRoot3 / kHalfPi), kRoot3, 4 * lum::kUnitRoundoff, f);
}

}  // namespace PseudocylindricFamily
