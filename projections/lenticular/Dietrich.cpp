#include "projections/lenticular/Dietrich.h"

#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/kit/TinyAngles.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/GlobeEdges.h"

namespace LenticularFamily {

namespace {

// x - sin x without the cancellation of its two terms for small x (its series to x^15 below 0.5).
double DietrichXMinusSin(double x) noexcept {
    if (std::fabs(x) >= 0.5) return x - lum::Sin(x);
    const double x2 = x * x;
    double term = x * x2 / 6, sum = 0;
    for (int k = 4; k <= 16; k += 2) {
        sum += term;
        term *= -x2 / (k * (k + 1));
    }
    return sum;
}

}  // namespace

Vector2 DietrichKitadaMap::Forward(const Spherical& p) noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    const double a = std::fabs(phi), L = std::fabs(lambda);
    if (L == 0) return {0, lum::Cos((a + kNinePi + a) * (1.0 / 6)) * (std::copysign(2.0, phi) * kSqrt2)};
    // Below 1e-100 K = sqrt 2 / sin theta overflows (a subnormal longitude gave NaN): x is the
    // longitude times its slope there.
    if (L < 1e-100) return kit::AtTinyLongitude(lambda, 1e-100, [phi](double l) { return Forward({phi, l, 0}); });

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
        // theta - sin theta cos theta = (2 theta - sin 2 theta) / 2 and sin theta - theta cos theta
        // = 2 theta sin^2(theta/2) - (theta - sin theta), each free of cancellation near 0.
        theta = GuardedNewton(L * kOneOverPi + 1, [L](double t) {
            double s, c;
            lum::SinCos(t, s, c);
            const double h = lum::Sin(t * 0.5);
            const double w = 2 * t * h * h - DietrichXMinusSin(t);
            return (DietrichXMinusSin(t + t) * 0.5 / (s * s) - L) / (2 * w / (s * s * s));
        });
    }
    double sTheta, cTheta;
    lum::SinCos(theta, sTheta, cTheta);
    const double K = kSqrt2 / sTheta, t = lum::Sin(a);

    double psi;
    if (a == kHalfPi) {
        // The pole: the double root psi = theta, which the loop approaches only linearly.
        psi = theta;
    } else if (a > kQuarterPi) {
        // Next to the pole the root nears the double root psi = theta, which Newton's method on
        // psi approaches only linearly: solve for delta = theta - psi instead, from its leading
        // term, with both sides of the equation free of cancellation:
        //   cos theta (sin delta - delta) + 2 sin theta sin^2(delta/2) = (1 - t) W,
        //   1 - t = 2 sin^2((pi/2 - a) / 2).
        const double hTheta = lum::Sin(theta * 0.5);
        const double W = 2 * theta * hTheta * hTheta - DietrichXMinusSin(theta);
        const double half = lum::Sin((kHalfPi - a) * 0.5);
        const double rest = 2 * half * half * W;
        const double start = std::fmin(theta, lum::Sqrt(2 * rest / sTheta));
        const double delta = GuardedNewton(start, [sTheta, cTheta, rest](double d) {
            const double sd = lum::Sin(d), sh = lum::Sin(d * 0.5);
            const double value = 2 * sTheta * sh * sh - cTheta * DietrichXMinusSin(d) - rest;
            const double slope = sTheta * sd - 2 * cTheta * sh * sh;  // cos(theta - d) - cos theta
            return value / slope;
        }, 30);
        psi = theta - delta;
    } else if (series) {
        const double t2 = theta * theta;
        const double G = (0.5 - (1.0 / 24) * t2) * t2;
        const double E = -t * theta * t2 * (1.0 / 3 - t2 * (1.0 / 30));
        psi = GuardedNewton((a * kSqrt2) / (K * kHalfPi), [G, E](double v) {
            const double v2 = v * v;
            return ((((1.0 / 120) * v2 - 1.0 / 6) * v2 + G) * v + E) / (((1.0 / 24) * v2 - 0.5) * v2 + G);
        });
    } else {
        // sin psi - psi cos theta = 2 psi sin^2(theta/2) - (psi - sin psi), and its derivative
        // cos psi - cos theta = 2 sin((theta + psi)/2) sin((theta - psi)/2): near the central
        // meridian, where theta and psi are small, the plain forms cancel to a few digits.
        const double h = lum::Sin(theta * 0.5), h2 = 2 * h * h;
        const double W = theta * h2 - DietrichXMinusSin(theta);
        psi = GuardedNewton(
            0.0,
            [theta, h2, t, W](double v) {
                const double value = v * h2 - DietrichXMinusSin(v) - t * W;
                const double slope = 2 * lum::Sin((theta + v) * 0.5) * lum::Sin((theta - v) * 0.5);
                return value / slope;
            },
            30);
    }
    // x = K cos psi - q = sqrt 2 (cos psi - cos theta) / sin theta, the difference taken as a
    // product: near the central meridian K and q are both about sqrt 2 / theta and cancel.
    const double across = 2 * lum::Sin((theta + psi) * 0.5) * lum::Sin((theta - psi) * 0.5) * K;
    return {std::copysign(1.0, lambda) * across, (std::copysign(1.0, phi) * K) * lum::Sin(psi)};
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
    const double det = r00 * r11 - r01 * r10;
    i00 = r11 / det, i01 = -r01 / det, i10 = -r10 / det, i11 = r00 / det;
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

Spherical DietrichHammerBlend::Inverse(const Vector2& p) const {
    // The Hammer's inverse answers longitudes beyond pi for points off its map: refusals too. A
    // point of the rim may come back from either component a rounding beyond its seam or pole,
    // which is on the rim (GlobeEdges::OntoGlobe), not off the map.
    Spherical answer;
    if (weight == 0) {
        answer = initial->Inverse(p);
    } else if (weight == 1) {
        answer = terminal->Inverse(p);
    } else {
        const double xs = i00 * p.x + i01 * p.y, ys = i10 * p.x + i11 * p.y;
        const Spherical q = GlobeEdges::OntoGlobe(terminal->Inverse({weight * xs, weight * ys}));
        if (!InWorld(q)) return kNoPoint;
        const Vector2 first = initial->Forward(q);
        answer = initial->Inverse({invWeight * first.x, invWeight * first.y});
    }
    answer = GlobeEdges::OntoGlobe(answer);
    return InWorld(answer) ? answer : kNoPoint;
}

}  // namespace LenticularFamily
