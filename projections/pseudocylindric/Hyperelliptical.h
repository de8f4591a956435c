#pragma once
// The hyperelliptical projection: equal-area, meridians blending a straight line and the
// superellipse |x|^k + |y|^k = gamma^k. With f(t) = (gamma^k - t^k)^(1/k) and
// A(y) = alpha y + ((1 - alpha) / gamma) integral_0^y f, the unscaled ordinate y of latitude phi
// solves A(y) = sin phi and the half-width factor is w(y) = alpha + (1 - alpha) f(y) / gamma:
//   x = sqrt(2 gamma / pi) lambda w(y),  y = y / sqrt(2 gamma / pi).
// Construction solves y once per whole degree by Newton's method (each pass integrating only the
// stretch from the previous degree), polling the thread's cancel flag; parameters with no root
// below gamma throw ProjectionError 2. The forward interpolates in those tables (quadratics
// through whole degrees, so areas hold to some 1e-3); the inverse finds the latitude whose
// interpolated ordinate is y, exactly. The forward tests the domain; flat poles.

#include "numerics/methods/ScalarFunction.h"
#include "projections/pseudocylindric/PseudocylindricFamily.h"

#include <array>

namespace PseudocylindricFamily {

// f(t) = (gamma^k - t^k)^(1/k): gamma at 0, 0 at gamma, NaN outside [0, gamma].
class HyperIntegrand final : public ScalarFunction {
public:
    HyperIntegrand(double k, double gamma) : fK(k), fOneOverK(1 / k), fGamma(gamma), fGammaK(lum::Exp(k * lum::Ln(gamma))) {}
    double Evaluate(double t) const override {
        if (t == 0) return fGamma;
        if (t == fGamma) return 0;
        return lum::Exp(fOneOverK * lum::Ln(fGammaK - lum::Exp(fK * lum::Ln(t))));
    }

private:
    double fK, fOneOverK, fGamma, fGammaK;
};

struct Hyperelliptical : Formulas {
    static constexpr auto kHooks = kit::Provides<Hyperelliptical>(kit::Hook::kInDomain, kit::Hook::kInverse);
    static constexpr const char* kAlpha = "alpha";
    static constexpr const char* kGamma = "gamma > 1";
    static constexpr const char* kK = "k >> 0";
    static constexpr int kEntries = 91;

    explicit Hyperelliptical(const kit::Inputs& in);

    // w(y), the half-width factor at unscaled ordinate y.
    double Width(double y) const { return -(integrand.Evaluate(y) * ((alpha - 1) / gamma) - alpha); }
    Vector2 Forward(const Spherical& p) const;
    Spherical Inverse(const Vector2& p) const;
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }

    double alpha, gamma, k;
    double xScale, yScale;
    HyperIntegrand integrand;
    std::array<double, kEntries> latitudes{}, ordinates{}, areas{};

private:
    // The ordinate of table latitude `phi` from the previous entry's ordinate and area.
    void Solve(double phi, double y0, double f0, double& y, double& area) const;
    // The first of the three table entries the ordinate at |phi| is interpolated through.
    static int StartIndex(double phi);
    // The unscaled ordinate at |phi| through the three table entries from `j`.
    double OrdinateAt(double phi, int j) const;
};

}  // namespace PseudocylindricFamily

class HyperellipticalEquatorial final : public kit::Aspect<HyperellipticalEquatorial, PseudocylindricFamily::Hyperelliptical> {
public:
    using Aspect::Aspect;
};
