#include "projections/azimuthal/RadialLaws.h"

#include <cmath>

namespace AzimuthalFamily {

// ---- Breusing harmonic ----

double BreusingHarmonic::Constant(double degrees) noexcept {
    const double b = degrees * kRadiansPerDegree;
    const double h = b * 0.5;
    // Below h = 0.001 the quotient divides two differences that vanish as h^4: its series.
    if (h < 0.001) return 4 - b * b * 0.25 - b * b * b * b / 192;
    const double t = lum::Tan(h * 0.5);
    const double s = lum::Sin(h * 0.5);
    return 4 * s * s / (-lum::Ln(lum::Cos(h)) - t * t);
}

// ---- fisheye ----

namespace {

// ln Gamma(x + 1) - ln Gamma(x + 3/2) for x >= 1000 by Stirling's series, the two logarithms
// taken as one (lgamma itself would leave an error of order 1e-16 ln x in each term).
double LogGammaRatio(double x) noexcept {
    const double a = x + 1, b = x + 1.5;
    const double a2 = a * a, b2 = b * b;
    return -(x + 0.5) * std::log1p(0.5 / (x + 1)) - 0.5 * std::log(b) + 0.5 + (1 / a - 1 / b) / 12 - (1 / (a2 * a) - 1 / (b2 * b)) / 360 +
           (1 / (a2 * a2 * a) - 1 / (b2 * b2 * b)) / 1260;
}

}  // namespace

double Fisheye::Radius(double z) const noexcept {
    double s, c;
    lum::SinCos(z * 0.5, s, c);
    // The centre, and a magnification of 1, are the azimuthal equidistant: no series to sum.
    if (s == 0 || m == 1) return z;
    const double c2 = c * c;
    double f = 1, d = 1, g = 1;
    std::uint32_t j = 1;
    // The terms shrink by more than c^2 each, so once f c^2/(1 - c^2) = f c^2/s^2 bounds all the
    // rest below a unit of roundoff of G the sum is complete (and from j = 1000 on D has a closed
    // form accurate to the last bits).
    const double tail = c2 / (s * s);
    for (; j <= k && (j <= 1000 || f * tail >= g * 0x1p-55); ++j) {
        f *= (1 - 1 / (2.0 * j)) * c2;
        d /= 1 + 1 / (2.0 * j);
        g += f;
    }
    // The rest of D = (2k)!!/(2k+1)!! = sqrt(pi)/2 Gamma(k+1)/Gamma(k+3/2) from its closed form, so
    // that a large spread costs no more than the terms that count.
    if (j <= k) d *= std::exp(LogGammaRatio(k) - LogGammaRatio(j - 1));
    return 2 * (m - 1) * s * d * g + z;
}

// ---- extruded globe ----

namespace {

std::vector<Vector2> Nodes(const kit::ParameterReader& parameters) {
    const std::vector<double> radii = parameters.Reals();
    const std::size_t n = radii.size();
    if (n < 4) throw ExtrudedGlobeError(ExtrudedGlobeError::kNotEnoughParameters);
    const double step = kHalfPi / static_cast<double>(n);
    std::vector<Vector2> nodes{{0, 0}};
    for (std::size_t i = 1; i <= n; ++i) {
        const double v = radii[i - 1];
        if (!(v > nodes.back().y)) throw ExtrudedGlobeError(ExtrudedGlobeError::kRadiiNotIncreasing);
        nodes.push_back({static_cast<double>(i) * step, v});
    }
    // Any scale and unit: the last radius, the equator's, becomes pi/2.
    const double scale = kHalfPi / nodes.back().y;
    for (Vector2& node : nodes) node.y *= scale;
    return nodes;
}

}  // namespace

ExtrudedGlobe::ExtrudedGlobe(const kit::Inputs& in)
    : spline(Nodes(in.parameters), lum::kNaN, lum::kNaN),
      equator(spline.Evaluate(kHalfPi)),
      version(in.parameters.Array().Count() == 9 ? 0x300 : 0x301) {}

}  // namespace AzimuthalFamily
