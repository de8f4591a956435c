#pragma once
// Two polyhedral classes that no catalogue entry offers; code that wants them constructs them:
//   Fuller face      face 0 of the icosahedron on a plane triangle by Fuller's transformation (three
//                    linear coordinates of the gnomonic position, each turned into an angle), the
//                    triangle's edge the arc of an icosahedron edge (atan 2); outside face 0 nothing;
//   cuboctahedron    the north-polar stereographic map of radius 2 tan(pi/4 - phi/2), defined on
//                    the quarter of the cuboctahedron's northern cap between longitudes 0 and 90
//                    degrees above its geodesic edges B-S and S-A (vertices named by letter).
// Both invert numerically through the framework; their property byte is the one they are made with.

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/matrix33/Matrix33.h"
#include "projection/kit/AspectKit.h"
#include "projections/polyhedral/PolyhedralMaps.h"

#include <cstdint>

namespace PolyhedralMaps {

struct FullerFace {
    static constexpr auto kHooks = kit::Provides<FullerFace>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 0;
    static constexpr std::int32_t kBoundaryMode = 0;
    FullerFace();
    FaceLocation LocatePoint(const Spherical& p) const noexcept;
    bool InDomain(const Spherical& p) const noexcept { return LocatePoint(p).inside; }
    Vector2 Forward(const Spherical& p) const noexcept;
    // The plane point of (latitude, longitude) of face 0's frame; writes "Identity broken" to the
    // standard output where the three linear coordinates miss their sum by more than 1e-12.
    static Vector2 FullerTransform(double latitude, double longitude) noexcept;
    // The triangle (a/2, -a sqrt3/6), (-a/2, -a sqrt3/6), (0, a sqrt3/3), a = atan 2, clockwise.
    static IProjection::Boundary Outline(const ForwardTransformation& projection);

    double capThreshold;
    Matrix33 rotation;
};

// The vertex named by `letter` 'A' to 'Z' (the cuboctahedron's A to L, the octahedron's M to R,
// the cube's S to Z); std::invalid_argument for any other character.
Spherical GetCuboctahedralVertex(char letter);

struct Cuboctahedron {
    static constexpr auto kHooks = kit::Provides<Cuboctahedron>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 0;
    static constexpr std::int32_t kBoundaryMode = 0;
    // Latitude within the world and at least asin(1/sqrt3), longitude in [0, pi], height a number.
    bool InDomain(const Spherical& p) const noexcept;
    Vector2 Forward(const Spherical& p) const noexcept;
    // The geodesics M-B, B-S, S-A and A-M through this projection.
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

}  // namespace PolyhedralMaps

class FullerDymaxionFace final : public kit::Aspect<FullerDymaxionFace, PolyhedralMaps::FullerFace> {
public:
    using Aspect::Aspect;
};
class Cuboctahedron final : public kit::Aspect<Cuboctahedron, PolyhedralMaps::Cuboctahedron> {
public:
    using Aspect::Aspect;
};
