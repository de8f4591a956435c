#pragma once
// The Mercator of tiled web maps: the spherical Mercator's formulas applied to the geodetic
// latitude and longitude of WGS 84, cut at 85° of latitude.
//
//   forward  x = λ (unwrapped), y = ln tan(π/4 + φ/2)
//   inverse  φ = 2·atan(eʸ) − π/2, λ = x (the inverse does not clip at 85°)
//
// Plane units are the semimajor axis. The datum is always WGS 84 (its factory admits no other),
// but the formulas never read it: no conformal latitude is taken, so the map is not conformal.
// Immutable; nothing throws or allocates after construction.

#include "projection/object/Projection.h"

#include <cstdint>
#include <memory>

namespace Mercator {

class WebmapsMercator final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    WebmapsMercator(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                    std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    WebmapsMercator(const WebmapsMercator& source);

    std::shared_ptr<IProjection> Clone() const override;
    // Latitude within ±85°, longitude within ±π, height a number.
    bool IsForwardDefined(const Spherical& point) const override;

    // 85°, in radians.
    static double LatitudeLimit() noexcept;

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    Spherical InverseImpl(const Vector2& point) const override;
    // Meridians ±π and parallels ±85°.
    void BuildBoundary() override;
};

}  // namespace Mercator
