#include "projections/lenticular/Dietrich.h"

#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"

namespace LenticularFamily {

Vector2 DietrichKitadaMap::Forward(const Spherical& p) noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    const double a = std::fabs(phi), L = std::fabs(lambda);
    if (L == 0) return {0, lum::Cos((a + kNinePi + a) * (1.0 / 6)) * (std::copysign(2.0, phi) * kSqrt2)};

    double theta;
    const bool series = L < kSeriesLimit;
    if (series) {
        theta = GuardedNewton(1.5 * L, [L](double t) {
            const double t2 = t * t;
            const double value = (((8.0 / 4725 * t2 + 4.0 / 315) * t2 + 4.0 / 45) * t2 + 2.0 / 3) * t - L;
            const double slope = ((8.0 / 675 * t2 + 4.0 / 63) * t2 + 4.0 / 15) * t2 + 2.0 / 3;
            return value / slope;
        });
    } else if (L == kHalfPi) {
        theta = kHalfPi;
    } else {
        theta = GuardedNewton(L * kOneOverPi + 1, [L](double t) {
            double s, c;
            lum::SinCos(t, s, c);
            return ((t - s * c) / (s * s) - L) / (2 * (s - t * c) / (s * s * s));
        });
    }
    double sTheta, cTheta;
    lum::SinCos(theta, sTheta, cTheta);
    const double K = kSqrt2 / sTheta, q = kSqrt2 * cTheta / sTheta, t = lum::Sin(a);

    double psi;
    if (a == kHalfPi) {
        // The pole: the double root psi = theta, which the loop approaches only linearly.
        psi = theta;
    } else if (series) {
        const double t2 = theta * theta;
        const double G = (0.5 - (1.0 / 24) * t2) * t2;
        const double E = -t * theta * t2 * (1.0 / 3 - t2 * (1.0 / 30));
        psi = GuardedNewton((a * kSqrt2) / (K * kHalfPi), [G, E](double v) {
            const double v2 = v * v;
            return ((((1.0 / 120) * v2 - 1.0 / 6) * v2 + G) * v + E) / (((1.0 / 24) * v2 - 0.5) * v2 + G);
        });
    } else {
        const double W = sTheta - theta * cTheta;
        psi = GuardedNewton(
            0.0,
            [cTheta, t, W](double v) {
                double s, c;
                lum::SinCos(v, s, c);
                return (s - v * cTheta - t * W) / (c - cTheta);
            },
            30);
    }
    double sPsi, cPsi;
    lum::SinCos(psi, sPsi, cPsi);
    return {std::copysign(1.0, lambda) * (cPsi * K - q), (std::copysign(1.0, phi) * K) * sPsi};
}

DietrichHammerBlend::DietrichHammerBlend(const kit::Inputs& in)
    : weight(in.parameters.Real(kTerminalWeight)), invWeight(1 / weight) {
    const bool dietrichFirst = in.parameters.Choice(kInitialProjection) == 0;
    const auto datum = in.projection.GetDatum();
    auto curvature = std::make_shared<ProjectionParameterArray>();
    curvature->Append(in.parameters.Find<RealParameterValue>(ProjectionParameterValue::kReal, kHammerCurvature).Clone(), 1, 1);
    const auto hammer = Component("Hammer", datum, curvature);
    const auto dietrich = Component("Dietrich-Kitada", datum);
    initial = dietrichFirst ? dietrich : hammer;
    terminal = dietrichFirst ? hammer : dietrich;

    // The Jacobians at the centre, [[x_lambda, x_phi], [y_lambda, y_phi]].
    const Spherical centre{0, 0, 0};
    const auto j1 = initial->GetAnalyzer()->Partials(centre);
    const auto j2 = terminal->GetAnalyzer()->Partials(centre);
    const double w = weight, v = 1 - weight;
    // N(W I + V J1).
    double a = w + v * j1.lambda.x, b = v * j1.phi.x, c = v * j1.lambda.y, d = w + v * j1.phi.y;
    double n = 1 / lum::Sqrt(a * d - b * c);
    const double m1[4] = {a * n, b * n, c * n, d * n};
    // N(W I + V J2^-1).
    const double det2 = j2.lambda.x * j2.phi.y - j2.phi.x * j2.lambda.y;
    a = w + v * (j2.phi.y / det2), b = v * (-j2.phi.x / det2), c = v * (-j2.lambda.y / det2), d = w + v * (j2.lambda.x / det2);
    n = 1 / lum::Sqrt(a * d - b * c);
    const double m2[4] = {a * n, b * n, c * n, d * n};
    r00 = m1[0] * m2[0] + m1[1] * m2[2];
    r01 = m1[0] * m2[1] + m1[1] * m2[3];
    r10 = m1[2] * m2[0] + m1[3] * m2[2];
    r11 = m1[2] * m2[1] + m1[3] * m2[3];
}

Vector2 DietrichHammerBlend::Forward(const Spherical& p) const {
    if (!InWorld(p)) return kNoImage;
    if (weight == 0) return initial->Forward(p);
    if (weight == 1) return terminal->Forward(p);
    const Vector2 first = initial->Forward(p);
    const Spherical q = initial->Inverse({weight * first.x, weight * first.y});
    const Vector2 second = terminal->Forward(q);
    const double xs = invWeight * second.x, ys = invWeight * second.y;
    return {r00 * xs + r01 * ys, r10 * xs + r11 * ys};
}

}  // namespace LenticularFamily
