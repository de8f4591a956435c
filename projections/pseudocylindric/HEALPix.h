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
// Equal-area; inverted numerically; the forward tests the domain and reads the stored longitude.
// The outline runs around the peaks and down into the notches between them.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct HEALPix : Formulas {
    static constexpr auto kHooks = kit::Provides<HEALPix>(kit::Hook::kInDomain);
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
        const double sigma = lum::Sqrt((1 - std::fabs(s)) * 3);
        const double j = std::min(std::floor((lambda + kPi) * facetFactor), static_cast<double>(h - 1));
        const double centre = (2 * j + 1) * (oneOverH * kPi) - kPi;
        const double y = oneOverH * kPi * (2 - sigma);
        return {c * ((lambda - centre) * sigma + centre), c * (s < 0 ? -y : y)};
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
