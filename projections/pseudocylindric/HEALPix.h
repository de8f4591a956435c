#pragma once
// HEALPix: a cylindric equal-area zone between the latitudes +-asin(2/3) and two polar zones in
// which each of H facets narrows to a point at the pole, so that the map's top and bottom are
// rows of H peaks. With c = sqrt(2H / 3pi):
//   equatorial zone (|phi| <= asin(2/3))  x' = lambda, y' = (3 pi / 2H) sin phi;
//   polar zone  sigma = sqrt(3 (1 - |sin phi|)), facet j = floor((lambda + pi) H / 2pi) (at most
//               H - 1), its centre lambda_c = (2j + 1) pi / H - pi,
//               x' = lambda_c + (lambda - lambda_c) sigma, y' = +-(pi / H)(2 - sigma);
//   x = c x', y = c y'.
// H (parameter "Peaks: 1 <= H <= 12") passes its own filter (HEALPixFilter: 1 to 12, else 4).
// Equal-area; the forward tests the domain and reads the stored longitude. The inverse undoes
// the zones in closed form: a point in a notch between peaks, or off the map, has none.
// The outline runs around the peaks and down into the notches between them.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct HEALPix : Formulas {
    static constexpr double kSqrt6 = 2.449489742783178;
    static constexpr auto kHooks = kit::Provides<HEALPix>(kit::Hook::kInDomain, kit::Hook::kInverse);
    // Its polar facets are triangles, each with an apex of its own: the inverse walks them.
    static constexpr bool kWidthTimesLongitude = false;
    static constexpr const char* kPeaks = "Peaks: 1 \u2264 H \u2264 12";

    explicit HEALPix(const kit::Inputs& in)
        : h(in.parameters.FilteredWhole(kPeaks)),
          oneOverH(1.0 / h),
          phiP(lum::Asin(0.6666666666666666).ToScalar()),
          yFactor(oneOverH * 1.5 * kPi),
          facetFactor(h / kTwoPi),
          c(lum::Sqrt(1 / yFactor)) {}

    Vector2 Forward(const Spherical& p) const {
        if (!InWorld(p)) return kit::kNoImage;
        const double lambda = p.longitude, s = lum::Sin(p.latitude);
        if (phiP >= std::fabs(p.latitude)) return {c * lambda, c * (s * yFactor)};
        // sqrt(3 (1 - |sin phi|)) as sqrt 6 sin((pi/2 - |phi|) / 2): 1 - |sin phi| cancels at the apex.
        const double sigma = kSqrt6 * lum::Sin((kHalfPi - std::fabs(p.latitude)) * 0.5);
        const double j = std::min(std::floor((lambda + kPi) * facetFactor), static_cast<double>(h - 1));
        const double centre = (2 * j + 1) * (oneOverH * kPi) - kPi;
        const double y = oneOverH * kPi * (2 - sigma);
        return {c * ((lambda - centre) * sigma + centre), c * (s < 0 ? -y : y)};
    }
    Spherical Inverse(const Vector2& p) const {
        const double x = p.x / c, y = p.y / c;
        if (!(std::fabs(x) <= kPi)) return kit::kNoPoint;
        if (std::fabs(y) <= oneOverH * kPi) return {lum::Asin(y / yFactor).ToScalar(), x, 0};
        double sigma = 2 - std::fabs(y) * h * kOneOverPi;
        // An apex, give or take the rounding of its image.
        if (sigma < 0 && sigma > -8 * lum::kUnitRoundoff) sigma = 0;
        if (!(sigma >= 0)) return kit::kNoPoint;
        const double j = std::min(std::floor((x + kPi) * facetFactor), static_cast<double>(h - 1));
        const double centre = (2 * j + 1) * (oneOverH * kPi) - kPi;
        const double half = oneOverH * kPi;
        // At the apex x tells nothing of the longitude: its facet's own image (longitudes from
        // -pi to pi spread over the facet) is walked off the pole.
        if (sigma == 0) {
            const double spread = half * kOneOverPi;
            const auto facet = [&](double phi, double lambda) {
                const double g = kSqrt6 * lum::Sin((kHalfPi - std::fabs(phi)) * 0.5);
                const double v = half * (2 - g);
                return Vector2(c * (lambda * spread * g + centre), c * (phi < 0 ? -v : v));
            };
            const Spherical q = kit::AtParallelReaching(facet, p, y < 0 ? -kHalfPi : kHalfPi);
            return {q.latitude, q.longitude * spread + centre, 0};
        }
        double offset = (x - centre) / sigma;
        // A facet's edge, give or take the rounding of the forward's lambda_c + (lambda - lambda_c)
        // sigma, which grows as sigma shrinks towards the apex.
        if (!(std::fabs(offset) <= half + 8 * lum::kUnitRoundoff * kPi / sigma)) return kit::kNoPoint;
        offset = std::clamp(offset, -half, half);
        const double phi = kHalfPi - 2 * lum::Asin(sigma / kSqrt6).ToScalar();
        return {y < 0 ? -phi : phi, centre + offset, 0};
    }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    std::uint32_t h;
    double oneOverH, phiP, yFactor, facetFactor, c;
};

}  // namespace PseudocylindricFamily

class HEALPixEquatorial final : public kit::Aspect<HEALPixEquatorial, PseudocylindricFamily::HEALPix> {
public:
    using Aspect::Aspect;
};
