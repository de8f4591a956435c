#pragma once
// The masque: a composite conformal map. A point goes to the Mercator plane (lambda, d), that
// plane is read in polar coordinates (radius r = sqrt(d^2 + lambda^2) taken as 2 tan of half a
// colatitude, direction atan2(lambda, -d)) back onto a sphere by an inverse polar stereographic
// map, that sphere is turned so that its pole comes to (0, 0), and the result is drawn by the
// August map (made through the registry). Each stage is conformal, so is the whole. The outline
// is the globe inset by 2^-42 rad and a thin slit along the prime meridian between +-L,
// L = 74 35'23" (where the Mercator ordinate is about 2). The inverse undoes the stages in turn.

#include "boundaries/transforms/CoordinateRotation.h"
#include "projections/conformalworld/ConformalWorldFamily.h"

#include <memory>

namespace ConformalWorldFamily {

struct MasqueFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<MasqueFormulas>(kit::Hook::kInverse, kit::Hook::kInDomain);
    // The factory's integer option, which the catalogue sets to 1 for this map (nothing here
    // reads it).
    static constexpr std::int32_t kBoundaryMode = 1;
    static constexpr const char* kAugust = "August epicycloidal";
    // The rounding of the turned sphere's angles, relative, that the inverse allows the seam.
    static constexpr double kSeamSlack = 64 * lum::kUnitRoundoff;

    CoordinateRotation rotation{ProjectionCenter(kHalfPi, 0, 0), ProjectionCenter(0, 0, 0)};
    InverseCoordinateRotation unturn{ProjectionCenter(kHalfPi, 0, 0), ProjectionCenter(0, 0, 0)};
    // ProjectionManagerError 1 when "August epicycloidal" is not registered.
    std::shared_ptr<IProjection> august;

    explicit MasqueFormulas(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept {
        const double d = std::log(lum::Tan(p.latitude * 0.5 + kQuarterPi));
        const double f = lum::Atan(std::sqrt(d * d + p.longitude * p.longitude) * 0.5).ToScalar();
        const Spherical turned = rotation.Apply({kHalfPi - 2 * f, lum::Atan2(p.longitude, -d).ToScalar(), 0});
        return august->Forward(turned);
    }

    // Each stage undone in turn: the August map's own inverse, the turn back, the polar
    // stereographic radius r = 2 tan(colatitude / 2) and direction, the Mercator plane's
    // (lambda, d) = (r sin theta, -r cos theta) and phi = gd(d). On the slit the August map's
    // seam gives theta = +-pi, which is the prime meridian on either side. NaN outside the map.
    Spherical Inverse(const Vector2& v) const noexcept {
        const Spherical turned = august->Inverse(v);
        if (!(turned.latitude == turned.latitude && turned.longitude == turned.longitude)) return kit::kNoPoint;
        const Spherical s = unturn.Apply(turned);
        const double r = 2 * lum::Tan((kHalfPi - s.latitude) * 0.5);
        double sinTheta, cosTheta;
        lum::SinCos(s.longitude, sinTheta, cosTheta);
        // Both poles go to the turned sphere's pole at infinity, the image (0, 0): there r is
        // infinite or so large that every longitude the direction would give is off by orders,
        // while any point with |lambda| <= pi at such a radius is a pole to the last digit.
        if (!(r < 1e12)) return {cosTheta <= 0 ? kHalfPi : -kHalfPi, 0, 0};
        const double lambda = r * sinTheta, d = -r * cosTheta;
        // The stages' rounding (the August map's cube roots above all) leaves the turned sphere's
        // angles some 30 units of 2^-53 off, which the Mercator plane stretches by |d| (the
        // direction) and |sin theta| (1 + r^2/4) (the colatitude, through r): the meridians
        // +-180's own images land that far beyond them (1e-9 rad from the south pole, 2.4e-14
        // beyond pi), and are those meridians.
        const double slack = kSeamSlack * (kPi + std::fabs(d) + std::fabs(sinTheta) * (1 + 0.25 * r * r));
        if (!(std::fabs(lambda) <= kPi + slack)) return kit::kNoPoint;
        return {lum::Atan(std::sinh(d)).ToScalar(), std::fmax(-kPi, std::fmin(kPi, lambda)), 0};
    }

    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

}  // namespace ConformalWorldFamily

class MasqueEquatorial final : public kit::Aspect<MasqueEquatorial, ConformalWorldFamily::MasqueFormulas> {
public:
    using Aspect::Aspect;
};
