#include "projections/azimuthal/RadialLaws.h"

#include "projection/parameters/ScalarParameterValues.h"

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

double Fisheye::Radius(double z) const noexcept {
    double s, c;
    lum::SinCos(z * 0.5, s, c);
    // The centre, and a magnification of 1, are the azimuthal equidistant: no series to sum.
    if (s == 0 || m == 1) return z;
    const double c2 = c * c;
    double f = 1, d = 1, g = 1;
    std::uint32_t j = 1;
    for (; j <= k && f != 0; ++j) {
        f *= (1 - 1 / (2.0 * j)) * c2;
        d /= 1 + 1 / (2.0 * j);
        g += f;
    }
    // Once the terms have run below the smallest number the sum is complete; the rest of
    // D = (2k)!!/(2k+1)!! is the ratio of its closed forms sqrt(pi)/2 Gamma(k+1)/Gamma(k+3/2),
    // so that a large spread costs no more than the terms that count.
    if (j <= k) {
        const double kk = k, jj = j - 1;
        d *= std::exp((std::lgamma(kk + 1) - std::lgamma(kk + 1.5)) - (std::lgamma(jj + 1) - std::lgamma(jj + 1.5)));
    }
    return 2 * (m - 1) * s * d * g + z;
}

// ---- extruded globe ----

namespace {

const char* ExtrudedGlobeText(int code) {
    switch (code) {
    case ExtrudedGlobeError::kNotEnoughParameters: return "ExtrudedGlobePolar::Error: Not enough parameters.";
    case ExtrudedGlobeError::kRadiiNotIncreasing:
        return "ExtrudedGlobePolar::Error: Each successive parallel must have a greater radius than the last";
    default: return "ExtrudedGlobePolar::Error: Unknown error.";
    }
}

std::vector<Vector2> Nodes(const ProjectionParameterArray& parameters) {
    const std::size_t n = parameters.Count();
    if (n < 4) throw ExtrudedGlobeError(ExtrudedGlobeError::kNotEnoughParameters);
    const double step = kHalfPi / static_cast<double>(n);
    std::vector<Vector2> nodes{{0, 0}};
    for (std::size_t i = 1; i <= n; ++i) {
        const auto* value = dynamic_cast<const RealParameterValue*>(parameters.Value(i - 1).get());
        const double v = value ? value->GetValue() : lum::kNaN;
        if (!(v > nodes.back().y)) throw ExtrudedGlobeError(ExtrudedGlobeError::kRadiiNotIncreasing);
        nodes.push_back({static_cast<double>(i) * step, v});
    }
    // Any scale and unit: the last radius, the equator's, becomes pi/2.
    const double scale = kHalfPi / nodes.back().y;
    for (Vector2& node : nodes) node.y *= scale;
    return nodes;
}

}  // namespace

ExtrudedGlobeError::ExtrudedGlobeError(int code) : fCode(code), fText(ExtrudedGlobeText(code)) {}

ExtrudedGlobe::ExtrudedGlobe(const kit::Inputs& in)
    : spline(Nodes(in.parameters.Array()), lum::kNaN, lum::kNaN),
      equator(spline.Evaluate(kHalfPi)),
      version(in.parameters.Array().Count() == 9 ? 0x300 : 0x301) {}

}  // namespace AzimuthalFamily
