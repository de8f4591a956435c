/*
 * Checks user coefficients for a usable polynomial map, evaluates the blend of sinusoidal and
 * cylindric maps, and supplies the sinusoidal's closed-form distortion. The blend's constructor
 * fixes the flags and reciprocals that Width and Ordinate then read, both testing the pure cases
 * first. The analyzer works from the point alone.
 */
#include "projections/pseudocylindric/Sinusoidal.h"

#include "projectionbase/ProjectionError.h"
#include "runtime/angles/Angle.h"

#include <limits>

namespace PseudocylindricFamily {

std::shared_ptr<IProjectionAnalyzer> Sinusoidal::Analyzer(const Projection& projection) {
    return std::make_shared<SinusoidalAnalyzer>(projection, projection.GetDatum()->GetEccentricitySquared());
}

EqualAreaPolynomial::EqualAreaPolynomial(const kit::Inputs& in)
    : a(in.parameters.Real(kA)), b(in.parameters.Real(kB)), c(in.parameters.Real(kC)), d(in.parameters.Real(kD)),
      e(in.parameters.Real(kE)) {
    // Seeds the comparison at the south pole, so 180 one-degree steps are tested; equal neighbours
    // are refused too, hence all-zero coefficients fail at once.
    double previous = Ordinate(-90 * kRadiansPerDegree);
    for (int i = -89; i <= 90; ++i) {
        const double y = Ordinate(i * kRadiansPerDegree);
        if (previous >= y) throw ProjectionError(ProjectionError::kIncompatibleParameters);
        previous = y;
    }
}

SinuCyli::SinuCyli(const kit::Inputs& in)
    : w(in.parameters.Real(kWeight)), horizontal(in.parameters.Choice(kAxis) == 0), cylindric(w == 0), sinusoidal(w == 1),
      cp(lum::Cos(in.parameters.Latitude(kParallel) * kRadiansPerDegree)), b(in.parameters.Real(kStretch)), icp(1 / cp) {
    // From here b is the sinusoidal's x-scale factor, which Width can sum directly; ib must be
    // taken after this.
    if (horizontal && !sinusoidal) b = 1 / b;
    ib = 1 / b;
}

// In each branch this times Ordinate's derivative is cos phi, which keeps areas: change both
// together.
double SinuCyli::Width(double phi) const {
    if (sinusoidal) return lum::Cos(phi) * ib;
    if (cylindric) return cp;
    if (!horizontal) {
        const double c = lum::Cos(phi);
        return c / ((1 - w) * icp * c + w * b);
    }
    return w * b * lum::Cos(phi) + (1 - w) * cp;
}

double SinuCyli::Ordinate(double phi) const {
    if (sinusoidal) return phi * b;
    if (cylindric) return lum::Sin(phi) * icp;
    if (!horizontal) return (1 - w) * icp * lum::Sin(phi) + w * b * phi;
    const double t = lum::Tan(phi * 0.5);
    // Here y' = 2 cos phi / (u cos phi + 1); u = 1 needs its own limit, since p would be infinite.
    if (w == 0.5 && cp == 1) {
        const double u = b, v = u * u - 1;
        double r;
        if (v == 0) {
            r = -2 * t;
        } else {
            const double p = 1 / lum::Sqrt(std::fabs(v)), c = (u - 1) * t * p;
            r = (v > 0 ? -lum::Atanh(c) : lum::Atan(c).ToScalar()) * (p * 4);
        }
        return (2 * phi + r) / u;
    }
    // y = integral of cos phi / (U cos phi + V), U = w b, V = (1 - w) cos phi_1.
    const double T = cp, U = w * b, P = w * T + U - T, W = (w * T - U - T) * P;
    // U = V: the integral is (phi - tan(phi / 2)) / U. U = -V (a weight above 1): the parallels'
    // scale vanishes at the equator and y has no finite value.
    if (P == 0) return (phi - t) / U;
    // W = V^2 - U^2 contains the factor P, so P == 0 must be tested first.
    if (W == 0) return std::numeric_limits<double>::quiet_NaN();
    const double S = lum::Sqrt(std::fabs(W)), Z = (P / S) * t;
    const double D = W < 0 ? -lum::Atanh(Z) : lum::Atan(Z).ToScalar();
    return 2 * T * D * (1 - w) / (S * U) + phi / U;
}

}  // namespace PseudocylindricFamily

IProjectionAnalyzer::Axes SinusoidalAnalyzer::TissotABImpl(const Spherical& p) {
    const double t = std::fabs(lum::Sin(p.latitude) * Angle::NormalizedRadians(p.longitude));
    // For t = 1.5, r = 2.5 and the axes are 2 and 0.5.
    const double r = lum::Sqrt(t * t + 4);
    return {(r + t) * 0.5, (r - t) * 0.5};
}

double SinusoidalAnalyzer::ArealIsocolImpl(const Spherical& p, Gradient* gradient) {
    // Called only to fill the gradient; its returned azimuth is dropped.
    if (gradient) ProjectionAnalyzer::ArealIsocolImpl(p, gradient);
    return -lum::Atan2(lum::Cos(p.latitude) * p.longitude, lum::Sin(p.latitude)).ToScalar();
}
