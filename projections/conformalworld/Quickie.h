#pragma once
// The Quickie oblique map of a spherical cap: the points within one radian of the centre go to
// the plane through their polar stereographic coordinate w = tan(pi/4 - phi/2) e^(i lambda) and
// the second-degree complex polynomial W = w0 + (c1 + c2 delta) delta, delta = w - w0, expanded
// about the centre's own coordinate w0 with c1 = 2/(1 + w0^2), c2 = -2 w0/(1 + w0^2)^2; then
// (x, y) = (Im W, -Re W). Points beyond the cap (1 rad + 1e-9) have no image. The outline is the
// image of the cap's rim. Offered by no descriptor: made directly. No closed inverse.

#include "numerics/curves/ParametricCurve.h"
#include "numerics/geodesy/Geodesics.h"
#include "projections/conformalworld/ConformalWorldFamily.h"

#include <memory>

namespace ConformalWorldFamily {

struct QuickieFormulas {
    static constexpr auto kHooks = kit::Provides<QuickieFormulas>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 5;
    static constexpr std::int32_t kBoundaryMode = 0;
    static constexpr double kRadius = 1.0;

    double phiC = lum::kNaN, lambdaC = lum::kNaN;
    double u = lum::kNaN, v = lum::kNaN;      // w0
    double c1r = lum::kNaN, c1i = lum::kNaN;  // 2/(1 + w0^2)
    double c2r = lum::kNaN, c2i = lum::kNaN;  // -2 w0/(1 + w0^2)^2
    std::shared_ptr<IGeodesicsFromOrigin> geodesics;

    explicit QuickieFormulas(const kit::Inputs& in);

    bool InDomain(const Spherical& p) const noexcept {
        return InWorld(p) && geodesics->Distance(p) <= kRadius + 1e-9;
    }

    Vector2 Forward(const Spherical& p) const noexcept {
        if (!(geodesics->Distance(p) <= kRadius + 1e-9)) return kit::kNoImage;
        double sl, cl, sp, cp;
        lum::SinCos(p.longitude, sl, cl);
        lum::SinCos(p.latitude, sp, cp);
        const double t = (1 - sp) / cp;
        const double dr = t * cl - u, di = t * sl - v;
        // (c1 + c2 delta) delta
        const double ar = c1r + c2r * dr - c2i * di, ai = c1i + c2r * di + c2i * dr;
        const double Wr = u + ar * dr - ai * di, Wi = v + ar * di + ai * dr;
        return {Wi, -Wr};
    }

    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

// The cap's rim through the map: the point at the cap's radius and azimuth 2 pi s from the
// centre, s in [0, 1].
class QSmallCircle final : public IParametricCurve {
public:
    QSmallCircle(std::shared_ptr<IGeodesicsFromOrigin> geodesics, double radius, const ForwardTransformation& projection) noexcept
        : fGeodesics(std::move(geodesics)), fRadius(radius), fProjection(&projection) {}
    Vector2 Evaluate(UnitInterval s) const override {
        return fProjection->Forward(fGeodesics->Destination(fRadius, 2 * kPi * s.Value()));
    }

private:
    std::shared_ptr<IGeodesicsFromOrigin> fGeodesics;
    double fRadius;
    const ForwardTransformation* fProjection;  // the projection that owns the outline
};

}  // namespace ConformalWorldFamily

class QuickieOblique final : public kit::Aspect<QuickieOblique, ConformalWorldFamily::QuickieFormulas> {
public:
    using Aspect::Aspect;
};
