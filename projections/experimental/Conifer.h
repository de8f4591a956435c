#pragma once
// Conifers: functions whose root is the next sample of a running integral (Integrator) driven by
// a projection's distortion, with four quantities along the projection's central meridian (at
// (s, 0)) or equator (at (0, s)): the largest scale factor, the cone factor and the slopes of the
// logarithm of the scale along each. EisenlohrConifer answers them in closed form for the
// Eisenlohr map (scale relative to the centre: 1 there, K = 3 + 2 sqrt 2 at the poles); the
// generic Conifer asks the analyzer. Both borrow their integrator and analyzer, and like the
// analyzer serve one thread.

#include "numerics/methods/ScalarFunction.h"
#include "projections/experimental/GridIntegration.h"

class IProjectionAnalyzer;

namespace Experimental {

class Conifer : public ScalarFunction {
public:
    // Along the meridian.
    Conifer(const Integrator& integrator, IProjectionAnalyzer& analyzer) noexcept : fIntegrator(integrator), fAnalyzer(analyzer) {}

    // With I the integrator's value for x and s its next abscissa, at P = (s, 0) along the
    // meridian (else (0, s)) with b the log-scale slope there: (g / c)(1 / I - I) + b / I - x,
    // c the isocol curvature radius and g the curvature gradient of the analyzer at P.
    double Evaluate(double x) const override;

    // The largest scale factor at (s, 0).
    virtual double ScaleAt(double s) const;
    // The analyzer's cone factor at (s, 0).
    virtual double ConeFactorAt(double s) const;
    // d ln(largest scale) / ds along the meridian, by Richardson-extrapolated differences.
    virtual double LogScaleSlopePhi(double s) const;
    // The same along the equator.
    virtual double LogScaleSlopeLambda(double s) const;

protected:
    const Integrator& fIntegrator;
    IProjectionAnalyzer& fAnalyzer;
    bool fAlongMeridian = true;
};

class EisenlohrConifer final : public Conifer {
public:
    using Conifer::Conifer;

    // M b / (2 I) - x, M the analyzer's largest scale factor at P.
    double Evaluate(double x) const override;
    // K (A / H^1.5 - (sqrt(1/cos s + 1) + 1) / H): 1 at 0 (within rounding), exactly K at pi/2.
    double ScaleAt(double s) const override;
    // 0 at 0, -1 at pi/2.
    double ConeFactorAt(double s) const override;
    // d ln ScaleAt / ds: 0 at 0, +infinity at pi/2. NaN where cos s < 0.
    double LogScaleSlopePhi(double s) const override;
    // Along the equator, for s in [0, pi]: 0 at 0, 0.5 at pi/2.
    double LogScaleSlopeLambda(double s) const override;

    static constexpr double kRoot2 = 1.4142135623730951;
    static constexpr double kPoleScale = 2 * kRoot2 + 3;  // 3 + 2 sqrt 2
};

}  // namespace Experimental
