#include "projections/experimental/Conifer.h"

#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/derivatives/ScalarDerivativeObject.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

namespace Experimental {

namespace {

// The largest scale factor of the analyzer along the meridian (flag set) or the equator.
class ConiferScaleSlope final : public ScalarDerivativeObject<double> {
public:
    ConiferScaleSlope(IProjectionAnalyzer& analyzer, bool meridian) noexcept
        : ScalarDerivativeObject(1e-12, 0.0078125), fAnalyzer(analyzer), fMeridian(meridian) {}
    double Value(double x) const override {
        return fAnalyzer.TissotAB(fMeridian ? Spherical(x, 0, 0) : Spherical(0, x, 0)).a;
    }

private:
    IProjectionAnalyzer& fAnalyzer;
    bool fMeridian;
};

double ConiferMaxScale(IProjectionAnalyzer& analyzer, const Spherical& p) { return analyzer.TissotAB(p).a; }


}  // namespace

double Conifer::Evaluate(double x) const {
    const double integral = fIntegrator.Value(x);
    const double s = fIntegrator.NextAbscissa();
    const Spherical p = fAlongMeridian ? Spherical(s, 0, 0) : Spherical(0, s, 0);
    const double b = fAlongMeridian ? LogScaleSlopePhi(s) : LogScaleSlopeLambda(s);
    const double c = 1 / fAnalyzer.IsocolCurvature(p);
    const double g = fAnalyzer.CurvatureGradient(p);
    return (g / c) * (1 / integral - integral) + b / integral - x;
}

double Conifer::ScaleAt(double s) const { return ConiferMaxScale(fAnalyzer, Spherical(s, 0, 0)); }

double Conifer::ConeFactorAt(double s) const { return fAnalyzer.ConeFactor(Spherical(s, 0, 0)); }

double Conifer::LogScaleSlopePhi(double s) const {
    return ConiferScaleSlope(fAnalyzer, true).Derivative(s) / ConiferMaxScale(fAnalyzer, Spherical(s, 0, 0));
}

double Conifer::LogScaleSlopeLambda(double s) const {
    return ConiferScaleSlope(fAnalyzer, false).Derivative(s) / ConiferMaxScale(fAnalyzer, Spherical(0, s, 0));
}

double EisenlohrConifer::Evaluate(double x) const {
    const double integral = fIntegrator.Value(x);
    const double s = fIntegrator.NextAbscissa();
    const Spherical p = fAlongMeridian ? Spherical(s, 0, 0) : Spherical(0, s, 0);
    const double b = fAlongMeridian ? LogScaleSlopePhi(s) : LogScaleSlopeLambda(s);
    return ConiferMaxScale(fAnalyzer, p) * b / (2 * integral) - x;
}

double EisenlohrConifer::ScaleAt(double s) const {
    if (s == lum::kHalfPi) return kPoleScale;
    const double r = kRoot2, K = kPoleScale;
    double S, C, p, q;
    lum::SinCos(s, S, C);
    lum::SinCos(s / 2, p, q);
    const double rootC = lum::Sqrt(C);
    const double H = 2 * r * q * rootC + 1 + 2 * C;
    const double A = (S * S / C + C + 3) * rootC + r * q + 2 * r * (p * S + q * C);
    return K * (A / (H * lum::Sqrt(H)) - (lum::Sqrt(1 / C + 1) + 1) / H);
}

double EisenlohrConifer::ConeFactorAt(double s) const {
    if (s == lum::kHalfPi) return -1;
    const double r = kRoot2;
    double S, C, p, q;
    lum::SinCos(s, S, C);
    lum::SinCos(s / 2, p, q);
    const double rootC = lum::Sqrt(C);
    const double G = 2 * r * q * rootC + 1 + 2 * C, g = lum::Sqrt(G), l = lum::Sqrt(1 / C + 1);
    const double R = (S * S / C + C + 3) * rootC;
    const double J = r * q + R + 2 * r * (p * S + q * C);
    const double T = (l + 1) * g;
    const double U = (1.5 * J - T) * (r * q * rootC * S + r * C * rootC * p + 2 * S * C) / G;
    const double V = S / rootC - 0.5 * R * S - 0.5 * r * C * p + r * C * (p * C - q * S) - g * (S / C) / (2 * l);
    return (U + V) / (J - T) - S;
}

double EisenlohrConifer::LogScaleSlopePhi(double s) const {
    if (s == lum::kHalfPi) return std::numeric_limits<double>::infinity();
    const double r = kRoot2;
    double S, C, p, q;
    lum::SinCos(s, S, C);
    lum::SinCos(s / 2, p, q);
    const double rootC = lum::Sqrt(C);
    const double F = 2 * r * q * rootC + 1 + 2 * C, f = lum::Sqrt(F), m = lum::Sqrt(1 / C + 1), Q = S / C;
    const double R = (Q * S + C + 3) * rootC;
    const double J = r * q + R + 2 * r * (p * S + q * C);
    const double O = r * S * q / rootC + r * rootC * p + 2 * S;
    return (1.5 * J * O / (f * F) +
            ((Q / rootC - 0.5 * Q * R - 0.5 * r * p + r * (p * C - q * S)) / f - (0.5 * Q / (m * C) + (m + 1) * O / F))) /
           (J / f - (m + 1));
}

double EisenlohrConifer::LogScaleSlopeLambda(double s) const {
    const double r = kRoot2;
    double S, C, p, q;
    lum::SinCos(s, S, C);
    lum::SinCos(s / 2, p, q);
    const double H = C * C + 8 * C + 8 + 4 * r * q * (C + 2), l = lum::Sqrt(H), D = 1 / l, k = 1 / H;
    const double rho = (q - p) / 2, tau = -(p + q) / 2, u = r / 2;
    const double v = 1 / (u * (q - p) + 1), w = 1 / (u * (p + q) + 1), Gamma = w * rho - v * tau;
    const double Pi = -8 * S - 2 * C * S - 2 * r * p * (C + 2) - 4 * r * q * S;
    const double E = r * p + S;
    const double numerator = rho * tau * v * w - 0.25 * r * tau * w - tau * tau * v * v - 0.25 * r * rho * v + 0.5 * Gamma * Gamma -
                             (0.5 * r * p + 2 * S) * D - (u * q + C) * 2 * Pi * k * D + 1.5 * Pi * Pi * E * k * k * D -
                             (2 * S * S - 8 * C - 2 * C * C - r * q * (C + 2) + 4 * r * p * S - 4 * r * q * C) * E * D * k;
    const double denominator = (r * q + 2 * C) / l - u * Gamma - E * Pi * k * D;
    return numerator / denominator;
}

}  // namespace Experimental
