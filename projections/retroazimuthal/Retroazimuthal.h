#pragma once
// The retroazimuthal maps: from every point of the map the direction to a fixed target point is
// read off as the direction to the origin. All are equatorial, on the sphere alone, with the target
// on the central meridian; longitudes are those of the projection centre's frame, in [-pi, pi].
//
// Hammer (back and front hemisphere): a point lies at its great-circle distance z from the target
// (latitude phi1, longitude 0), x = cos phi1 sin lambda K, y = -(sin phi1 cos phi - cos phi1 sin phi
// cos lambda) K with K = z / sin z (a series where cos z is within 0.001 of 0). The image folds
// over itself, so each hemisphere of longitude is its own map; |lambda| = pi/2 belongs to both.
//
// Littrow (conformal): x = sin lambda / cos phi, y = cos lambda tan phi on the front hemisphere, with
// a closed-form inverse (sin^2 lambda is the smaller root of c^2 - (x^2 + y^2 + 1) c + x^2 = 0).
//
// Craig: x = lambda, y = (lambda / sin lambda)(sin phi cos lambda - tan phi1 cos phi). For each
// longitude y is extremal at the fold latitude -atan(cos lambda / tan phi1); the map keeps the side
// of the fold that holds the target's pole and is cut at y = -8 phi1 where y grows without bound.
//
// Coordinates are in units of the sphere's radius; points off a map's domain give (NaN, NaN).

#include "catalogue/kit/FamilyKit.h"
#include "numerics/curves/ParametricCurve.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/kit/AspectKit.h"
#include "runtime/math/Constants.h"

#include <cstdint>
#include <memory>

namespace Retroazimuthal {

inline constexpr const char* kLatitudeOfOrigin = "Latitude of origin";

struct Formulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;
};

// What both Hammer hemispheres share: the target latitude and the forward of the whole sphere.
struct HammerCommon : Formulas {
    explicit HammerCommon(const kit::Inputs& in);
    // The image of (phi, lambda) without the hemisphere test.
    Vector2 Image(const Spherical& p) const noexcept;

    double phi1, sinPhi1, cosPhi1;
};

struct HammerBack : HammerCommon {
    static constexpr auto kHooks = kit::Provides<HammerBack>(kit::Hook::kInDomain);
    using HammerCommon::HammerCommon;
    // The world's points with |lambda| >= pi/2.
    bool InDomain(const Spherical& p) const noexcept;
    Vector2 Forward(const Spherical& p) const noexcept;
    // The circle of radius pi (the image of the target's antipode), the back hemisphere between its
    // two bounding meridians and pole images, and the open half circle of the target's pole.
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

struct HammerFront : HammerCommon {
    static constexpr auto kHooks = kit::Provides<HammerFront>(kit::Hook::kInDomain);
    using HammerCommon::HammerCommon;
    // The world's points with |lambda| <= pi/2.
    bool InDomain(const Spherical& p) const noexcept;
    Vector2 Forward(const Spherical& p) const noexcept;
    // The meridians -pi/2 and pi/2 joined by the images of the two poles.
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

struct Littrow : Formulas {
    static constexpr auto kHooks = kit::Provides<Littrow>(kit::Hook::kInverse, kit::Hook::kInDomain);
    // Its fixed extent does not follow the centre.
    static constexpr std::int32_t kBoundaryMode = 1;
    // The outline and the domain stop this fraction of pi/2 short of the poles.
    static constexpr double kPoleFactor = 0.999999999999;
    // The default extent: latitudes within 60 degrees, longitudes just inside 90 degrees, as
    // boundary XML (824 characters).
    static const char* const kExtentXML;

    // (NaN, NaN) at a pole exactly and beyond |lambda| = pi/2.
    Vector2 Forward(const Spherical& p) const noexcept;
    // Every plane point has a preimage; the central meridian x = 0 inverts to (atan y, 0).
    Spherical Inverse(const Vector2& p) const noexcept;
    // |lambda| <= pi/2 and |phi| <= kPoleFactor pi/2.
    bool InDomain(const Spherical& p) const noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

// The fold envelope of the Craig map between two longitudes: its points (lambda, -sign(S)
// (lambda / sin lambda) sqrt(S^2 + cos^2 lambda)), S = tan phi1.
class CraigBound final : public IParametricCurve {
public:
    CraigBound(double s, double startLongitude, double endLongitude) noexcept
        : fS(s), fInvS(1 / s), fSpan(endLongitude - startLongitude), fStart(startLongitude) {}
    Vector2 Evaluate(UnitInterval t) const override;
    double MinLongitude() const noexcept;
    double MaxLongitude() const noexcept;
    // -atan(cos lambda / S).
    double FoldLatitude(double lambda) const noexcept;
    double InverseS() const noexcept { return fInvS; }

private:
    double fS, fInvS, fSpan, fStart;
};

struct Craig : Formulas {
    static constexpr auto kHooks = kit::Provides<Craig>(kit::Hook::kInDomain);
    // Finds the two longitudes of the outline's corners once (both root searches run here).
    explicit Craig(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    bool InDomain(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    double phi1, tanPhi1;
    // The y limit -8 phi1; the longitudes where the pole line (L1) and the fold envelope (L2)
    // reach it, both in (pi/2, pi); pi/2 for a target on the equator.
    double yLimit, l1, l2;
    std::shared_ptr<CraigBound> bound;
};

}  // namespace Retroazimuthal

class HammerRetroazimuthalBack final : public kit::Aspect<HammerRetroazimuthalBack, Retroazimuthal::HammerBack> {
public:
    using Aspect::Aspect;
};

class HammerRetroazimuthalFront final : public kit::Aspect<HammerRetroazimuthalFront, Retroazimuthal::HammerFront> {
public:
    using Aspect::Aspect;
};

class LittrowEquatorial final : public kit::Aspect<LittrowEquatorial, Retroazimuthal::Littrow> {
public:
    using Aspect::Aspect;
};

class CraigEquatorial final : public kit::Aspect<CraigEquatorial, Retroazimuthal::Craig> {
public:
    using Aspect::Aspect;
};
