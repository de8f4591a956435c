#include "projections/pseudoconic/PseudoconicBlends.h"

#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"

namespace PseudoconicFamily {

namespace {

// Weights (and their square roots) below this are 0.
constexpr double kBlendZero = 1e-8;
// The thresholds of the expansions in f and in phi3.
constexpr double kBlendSeries = 4e-21;

}  // namespace

std::shared_ptr<IProjection> Component(const char* name, std::initializer_list<LatitudeDefault> latitudes) {
    static const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    return ProjectionManager::CreateByName(UTF8String(name), sphere, LatitudeParameters(latitudes));
}

// ---- equal-area pseudoconic ----

PseudoconicEA::PseudoconicEA(const kit::Inputs& in) {
    // The components take the latitudes in degrees as given.
    const double origin = in.parameters.Latitude(kLatitudeOfOrigin), first = in.parameters.Latitude(kPhi1);
    const double second = in.parameters.Latitude(kPhi2), bonneParallel = in.parameters.Latitude(kPhi3);
    const double phi0 = origin * kRadiansPerDegree, phi1 = first * kRadiansPerDegree, phi2 = second * kRadiansPerDegree;
    phi3 = bonneParallel * kRadiansPerDegree;
    W = in.parameters.Real(kWeight);
    if (W < kBlendZero) W = 0;
    invW = 1 / W;
    lum::SinCos(phi1, s1, c1);
    k1 = 1 / c1;
    s2 = lum::Sin(phi2);
    tan3 = lum::Tan(phi3);
    B = 1 / tan3 + phi3;
    if (W == 1)
        component = Component("Bonne", {{kLatitudeOfOrigin, origin}, {kStandardParallel, bonneParallel}});
    else if (W == 0)
        component = Component("Albers equal-area conic", {{kLatitudeOfOrigin, origin}, {"Standard parallel 1", first}, {"Standard parallel 2", second}});
    y0 = -Blend(phi0, 0).y;
}

Vector2 PseudoconicEA::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    if (component) return component->Forward(p);
    return Blend(p.latitude, p.longitude);
}

Vector2 PseudoconicEA::Blend(double phi, double lambda) const noexcept {
    double s, c;
    lum::SinCos(phi, s, c);
    const double V = 1 - W, f = s1 + s2;
    const double g = lum::Sqrt(1 + s1 * s2 - f * s);
    const double b = W > 0 ? W * (B - phi) : 0;
    const double R = 2 * V * g / f + b;
    const double u = V * c + W * c1;
    if (f == 0) return {c1 * lambda * c / u, (V * s + W * phi * c1) / c1 + y0};
    const double phi3Fourth = phi3 * phi3 * phi3 * phi3;
    if (std::fabs(f * f * f) < kBlendSeries && phi3Fourth > kBlendSeries) {
        // The closed form expanded in f to f^2, while its second-order terms stay below 1e-8.
        const double I = lambda * c / u, d = s1 - s, f2 = f * f;
        const double X2 = (W / (2 * u) - W * V * c / (u * u)) * d * d * k1 * k1 / 4 - d * d * k1 * k1 * k1 / 8 - c1 * I * I / (24 * V * V);
        const double Y2 = (s1 * s1 * s1 - d * d * d) * V * k1 * k1 * k1 * k1 * k1 / 8 +
                          (d * k1 / (8 * V) - W * d / (4 * V * u) - W * (B - phi) / (8 * V * V)) * I * I;
        if (std::fabs(f2 * I * X2) < 1e-8 && std::fabs(f2 * Y2) < 1e-8) {
            const double x = c1 * I + f * (k1 - W / u) * d * I / 2 + f2 * I * X2;
            const double y = V * s * k1 + W * phi + f * (V * (d * d - s1 * s1) * k1 * k1 * k1 / 4 + c1 * I * I / (4 * V)) + f2 * Y2 + y0;
            return {x, y};
        }
    }
    const double r = W * g + V * c;
    if (phi3Fourth <= kBlendSeries) {
        const double K = invW, ratio = phi3 * K;
        if (ratio * ratio * ratio * ratio < kBlendSeries) {
            // The closed form expanded in e = phi3 to e^3; W / e, the same for every point, cancels
            // against y0 and is left out.
            const double e = phi3, o = lambda * c * g / r, v = 2 * V * g / f - W * phi, E = o * o / 2;
            const double K2 = K * K, K3 = K2 * K, o3 = o * o * o;
            const double x = o - K2 * e * e * o3 / 6 + K3 * v * e * e * e * o3 / 3;
            const double y = y0 - v + e * (K * E - 2 * W / 3) - e * e * K2 * v * E +
                             e * e * e * (W / 45 - K * o * o / 3 + K3 * v * v * E - K3 * o3 * o / 24);
            return {x, y};
        }
    }
    const double theta = lambda * c * g / (r * R);
    double st, ct;
    lum::SinCos(theta, st, ct);
    return {R * st, y0 - R * ct};
}

// ---- Albers-Bonne homotopy ----

AlbersBonne::AlbersBonne(const kit::Inputs& in) {
    initialAlbers = in.parameters.Choice(kInitial) == 0;
    const double w = in.parameters.Real(kWeight);
    const double phi1 = in.parameters.Latitude("Albers standard parallel 1") * kRadiansPerDegree;
    const double phi2 = in.parameters.Latitude("Albers standard parallel 2") * kRadiansPerDegree;
    const double bonneParallel = in.parameters.Latitude("Bonne standard parallel");
    const double phiB = bonneParallel * kRadiansPerDegree;
    const double s1 = lum::Sin(phi1), s2 = lum::Sin(phi2);
    double sB, cB;
    lum::SinCos(phiB, sB, cB);
    K = lum::Sqrt(w);
    if (K < kBlendZero) K = 0;
    invK = 1 / K;
    double t = K;
    if (!initialAlbers) {
        // cot Nb = K cot phiB: the initial map's standard parallel's radius scaled by K.
        const double Nb = lum::Atan(sB / (K * cB)).ToScalar();
        const double Y = (Nb - phiB) * K + phiB;
        auxiliary = Component("Bonne", {{kLatitudeOfOrigin, Y * kDegreesPerRadian}, {kStandardParallel, Nb * kDegreesPerRadian}});
        t = 1 - K;
    }
    const double M = s1 + (sB - s1) * t, L = s2 + (sB - s2) * t;
    const double n = (M + L) / 2;
    const double N = lum::Asin(n).ToScalar();
    if (initialAlbers) {
        scaleA = lum::Cos(N) / lum::Sqrt(2 * n * M + (1 - M * M) - 2 * n * lum::Sin(N));
        scaleB = 1 / scaleA;
    }
    bonne = Component("Bonne", {{kLatitudeOfOrigin, bonneParallel}, {kStandardParallel, bonneParallel}});
    albers = Component("Albers equal-area conic", {{kLatitudeOfOrigin, N * kDegreesPerRadian},
                                                   {"Standard parallel 1", lum::Asin(M).ToScalar() * kDegreesPerRadian},
                                                   {"Standard parallel 2", lum::Asin(L).ToScalar() * kDegreesPerRadian}});
    if (initialAlbers) e = bonne->Forward({N, 0, 0}).y;
}

Vector2 AlbersBonne::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    const IProjection& initial = initialAlbers ? *albers : *bonne;
    const IProjection& terminal = initialAlbers ? *bonne : *albers;
    if (K == 0) return initial.Forward(p);
    if (K == 1) return terminal.Forward(p);
    const Vector2 first = initial.Forward(p);
    const Spherical back = initialAlbers ? albers->Inverse({K * first.x, K * (first.y + e)}) : auxiliary->Inverse({K * first.x, K * first.y});
    const Vector2 second = terminal.Forward(back);
    return initialAlbers ? Vector2(second.x * scaleB * invK, second.y * scaleA * invK) : Vector2(second.x * scaleA * invK, second.y * scaleB * invK);
}

}  // namespace PseudoconicFamily
