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

// p of latitude phi by the iteration and the root finder (see PutninsP6Value).
double PutninsP6Root(const PutninsP6Constants& k, double phi) {
    constexpr double kRoot3 = 1.7320508075688772;
    if (std::fabs(phi) == kHalfPi) return kRoot3;
    // Newton's method where the equation's slope a - 2h stays well above 0 (always for P6´, whose
    // slope is 2 at least; for P6, whose slope falls to 0 at the pole, below 75 degrees), from
    // p proportional to phi: a handful of passes where the bracketing finder took many more.
    if (k.a > 4 || std::fabs(phi) < 1.3) {
        const double r = k.b * lum::Sin(std::fabs(phi));
        const double p = Newton(std::fabs(phi) * (kRoot3 / kHalfPi), [&k, r](double v) {
            const double h = lum::Sqrt(v * v + 1);
            return ((k.a - h) * v - lum::Asinh(v) - r) / (k.a - 2 * h);
        });
        if (p >= 0 && p <= kRoot3) return p;
    }
    const PutninsP6Equation f(k, phi);
    // The root to the last bits (a tolerance of sqrt(2^-53) leaves p some 5e-9 rough).
    return NumericalMethods::FindRoot(0, std::fabs(phi) * (kRoot3 / kHalfPi), kRoot3, 4 * lum::kUnitRoundoff, f);
}

}  // namespace

double PutninsP6Value(const PutninsP6Constants& k, double phi, double& h) {
    constexpr double kRoot3 = 1.7320508075688772;
    if (std::fabs(phi) < k.reach) {
        // The fit leaves p within some 4e-13 (P6) or 2.5e-10 (P6´), the step within 1e-20; asinh p
        // as ln(1 + p + p^2 / (h + 1)), which keeps p's digits next to the equator, and h carried
        // along the step to first order.
        const double w = phi * phi;
        double fit = 0;
        for (int i = 16; i >= 0; --i) fit = fit * w + k.fit[i];
        const double start = std::fabs(phi) * fit, h0 = lum::Sqrt(start * start + 1);
        const double f = (k.a - h0) * start - lum::Log1p(start + start * start / (h0 + 1)) - k.b * lum::Sin(std::fabs(phi));
        const double step = f / (k.a - 2 * h0);
        const double p = start - step;
        h = h0 - start * step / h0;
        if (p >= 0 && p <= kRoot3) return p;
    }
    const double p = PutninsP6Root(k, phi);
    h = lum::Sqrt(p * p + 1);
    return p;
}

}  // namespace PseudocylindricFamily
