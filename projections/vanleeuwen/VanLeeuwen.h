#pragma once
// The van Leeuwen map: the whole sphere, equal-area, on the net of a regular tetrahedron (one
// equilateral triangle: a central face with the three others folded out about it). Its one aspect
// is polar: the North Pole at the centre of the central face, the South Pole at the net's three
// corners. Inside each face one of three equal-area face maps works, chosen by "Variant":
//   small circle   slices parallel to an edge (circles about the pole of the edge's great circle)
//                  become segments parallel to the plane edge;
//   great circle   slices through a vertex become segments from the plane vertex;
//   Snyder         Snyder's equal-area map of polyhedral globes on the tetrahedron.
// Each face is cut into six half-thirds by its symmetry; a point is folded into one half-third,
// mapped there and unfolded. The plane has face areas of pi (a quarter of the unit sphere): the net
// is the triangle (0, -4k), (-2 sqrt3 k, 2k), (2 sqrt3 k, 2k), k = sqrt(pi / (3 sqrt3)).
//
// The forward takes every latitude and longitude (the longitude by whole turns); the numeric
// inverse of the framework inverts it. Its three presets fix the variant (VanLeeuwenCatalogue.cpp).

#include "numerics/geodesy/Geodesics.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/kit/AspectKit.h"

#include <cstdint>
#include <memory>

namespace VanLeeuwen {

inline constexpr const char* kVariant = "Variant";

// The face map, by the index of its "Variant" choice.
enum class VanLeeuwenVariant : std::uint32_t { kSmallCircle = 0, kGreatCircle = 1, kSnyder = 2 };

struct Polar {
    static constexpr auto kHooks = kit::Provides<Polar>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 0;
    static constexpr std::int32_t kBoundaryMode = 0;
    // sqrt(pi / (3 sqrt3)): a face's plane area becomes pi.
    static constexpr double kScale = 0.777560150778107;

    explicit Polar(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    // Every point of the world (latitude and longitude in range, a height that is a number).
    bool InDomain(const Spherical& p) const noexcept { return kit::InWorld(p); }
    // The net's triangle, one closed path of three segments from (0, -4k).
    static IProjection::Boundary Outline(const ForwardTransformation& projection);

    // The face maps of a point S of the face frame in its half-third, to the unscaled plane;
    // z and alpha are its distance and azimuth from the face centre (Snyder's map).
    Vector2 SmallCircle(const Spherical& s) const noexcept;
    Vector2 GreatCircle(const Spherical& s) const noexcept;
    Vector2 Snyder(double z, double alpha) const noexcept;

    VanLeeuwenVariant variant;
    std::shared_ptr<IGeodesic> edgeV1V2, edgeV3V1, edgeV2V3;
    std::shared_ptr<IGeodesicsFromOrigin> fromC, fromQ, fromV1;
    // The distance from a vertex to the face centre and Snyder's plane radius R'.
    double rho, planeRadius;
};

}  // namespace VanLeeuwen

class VanLeeuwenPolar final : public kit::Aspect<VanLeeuwenPolar, VanLeeuwen::Polar> {
public:
    using Aspect::Aspect;
};
