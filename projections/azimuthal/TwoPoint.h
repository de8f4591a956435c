#pragma once
// The two projections defined by two anchor points instead of a centre, on the unit sphere, in the
// anchors' own frame (their aspect is parametric: the map's centre is the one the anchors give).
//
// Two-point azimuthal: directions from each anchor are true. The gnomonic view from M, the
// midpoint of the shorter arc between the anchors, squeezed by k = cos(c/2) (c the anchors'
// distance) along the line through them, which is the x axis: the anchors go to (+-sin(c/2), 0),
// the one whose direction from M has a northward part to the positive side. Shows the open
// hemisphere about M.
//
// Two-point equidistant: distances from each anchor are true. Anchor 1 goes to (-d/2, 0) and
// anchor 2 to (d/2, 0) (d their distance); a point at distances z1, z2 from them goes to the apex
// of the plane triangle of sides z1, z2, d, to the left (y > 0) when it lies left of the great
// circle from anchor 1 to anchor 2. The whole sphere fills the ellipse with foci at the anchors
// whose distances add up to 2 pi - d.
//
// Both compute their distances and the triangle's sides from vectors and half angles, so that a
// point next to an anchor or to the anchors' great circle keeps all its digits, and both invert
// exactly (the catalogue declares no closed-form inverse). The centre is M with the rotation that
// puts the map's north up there, found by the centre seeker.

#include "catalogue/factories/ParametricCenter.h"
#include "projections/azimuthal/AzimuthalFamily.h"

namespace AzimuthalFamily {

inline constexpr const char* kAnchor1 = "Anchor point 1";
inline constexpr const char* kAnchor2 = "Anchor point 2";

// The midpoint of the anchors' shorter arc and the orientation of the two-point azimuthal.
struct Midpoint {
    // From the anchors in degrees.
    static Midpoint Of(const SphericalDegrees& a, const SphericalDegrees& b) noexcept;

    double latitude;
    double lambdaM, sinPhiM, cosPhiM;
    double k;  // cos(c/2)
    double sinGamma, cosGamma;
};

struct TwoPointAzimuthalFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<TwoPointAzimuthalFormulas>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kImposedCenter,
                                                                            kit::Hook::kInvertsDirectly);
    static constexpr std::int32_t kAspectKind = 6;
    static constexpr std::int32_t kBoundaryMode = 1;
    static constexpr bool kInvertsDirectly = true;

    explicit TwoPointAzimuthalFormulas(const kit::Inputs& in);
    explicit TwoPointAzimuthalFormulas(const ProjectionParameterArray& parameters);

    // The centre the anchors give: M, turned so that north is up there.
    static ProjectionCenter ImposedCenter(const ProjectionParameterArray& parameters);

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    // Within 90 degrees of M.
    bool InDomain(const Spherical& p) const noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation&) { return PlaneCircle(1000, -1); }

    Midpoint m;
    // M and the unit vectors east and north there.
    Vector3 centre, east, north;
};

struct TwoPointEquidistantFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<TwoPointEquidistantFormulas>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kImposedCenter,
                                                                              kit::Hook::kInvertsDirectly);
    static constexpr std::int32_t kAspectKind = 6;
    static constexpr std::int32_t kBoundaryMode = 1;
    static constexpr bool kInvertsDirectly = true;

    explicit TwoPointEquidistantFormulas(const kit::Inputs& in);
    explicit TwoPointEquidistantFormulas(const ProjectionParameterArray& parameters);
    // From the anchors' unit vectors (the trimetric places its points by pairs of anchors so).
    TwoPointEquidistantFormulas(const Vector3& first, const Vector3& second) noexcept;
    TwoPointEquidistantFormulas() = default;

    static ProjectionCenter ImposedCenter(const ProjectionParameterArray& parameters);

    Vector2 Forward(const Spherical& p) const noexcept;
    // Inside the outline's ellipse.
    Spherical Inverse(const Vector2& p) const noexcept;
    // The outline's ellipse, clockwise from (pi - d/2, 0).
    IProjection::Boundary Outline(const ForwardTransformation&) const;
    double GetDistance() const noexcept { return d; }

    double d = 0;
    double sinD = 0;
    // The anchors, the unit normal of their great circle (anchor 1 x anchor 2) and the unit
    // tangents at each anchor towards the other.
    Vector3 a1, a2, normal, toward2, toward1;
};

// The parametric centres that the factories hold.
class TwoPointAzimuthalCenter final : public ParametricCenter {
public:
    void Compute(const ProjectionParameterArray& parameters, ProjectionCenter& center) const override {
        center = TwoPointAzimuthalFormulas::ImposedCenter(parameters);
    }
};

class TwoPointEquidistantCenter final : public ParametricCenter {
public:
    void Compute(const ProjectionParameterArray& parameters, ProjectionCenter& center) const override {
        center = TwoPointEquidistantFormulas::ImposedCenter(parameters);
    }
};

}  // namespace AzimuthalFamily

class TwoPointAzimuthal final : public kit::Aspect<TwoPointAzimuthal, AzimuthalFamily::TwoPointAzimuthalFormulas> {
public:
    using Aspect::Aspect;
};

class TwoPointEquidistant final : public kit::Aspect<TwoPointEquidistant, AzimuthalFamily::TwoPointEquidistantFormulas> {
public:
    using Aspect::Aspect;
};
