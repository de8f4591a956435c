#pragma once
// Three polyhedral classes that no catalogue entry offers; code that wants them constructs them:
//   Fuller face      face 0 of the icosahedron on a plane triangle by Fuller's transformation (three
//                    linear coordinates of the gnomonic position, each turned into an angle), the
//                    triangle's edge the arc of an icosahedron edge (atan 2); outside face 0 nothing;
//   cuboctahedron    the north-polar stereographic map of radius 2 tan(pi/4 - phi/2), defined on
//                    the quarter of the cuboctahedron's northern cap between longitudes 0 and 90
//                    degrees above its geodesic edges B-S and S-A (vertices named by letter).
//   icosahedron approximate face  face 0 of the icosahedron on the conformal face map's triangle,
//                    without evaluating that map per point: a triangular lattice of 256 divisions
//                    a side over the Fuller triangle, the conformal image of each lattice point
//                    tabled once per process, and each point located in the Fuller plane and
//                    mapped affinely inside its lattice triangle.
// All three invert numerically through the framework; their property byte is the one they are
// made with.

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/matrix33/Matrix33.h"
#include "projection/kit/AspectKit.h"
#include "projections/polyhedral/PolyhedralMaps.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class FullerDymaxionFace;

namespace PolyhedralMaps {

struct FullerFace {
    static constexpr auto kHooks = kit::Provides<FullerFace>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 0;
    static constexpr std::int32_t kBoundaryMode = 0;
    FullerFace();
    FaceLocation LocatePoint(const Spherical& p) const noexcept;
    bool InDomain(const Spherical& p) const noexcept { return LocatePoint(p).inside; }
    Vector2 Forward(const Spherical& p) const noexcept;
    // The plane point of (latitude, longitude) of face 0's frame; writes "Identity broken" to
    // standard error where the three linear coordinates miss their sum by more than 1e-12.
    static Vector2 FullerTransform(double latitude, double longitude) noexcept;
    // Its inverse, the point of face 0's frame: the three angles are t + x, t - x and t + 2y/sqrt3
    // for the one t at which the tangents of their linear coordinates sum as the forward's do (a
    // rising function of t, solved by Newton's method to the last bits). NaN where no angle fits
    // (far beyond the triangle) or for NaN input.
    static Spherical FullerInverse(const Vector2& p) noexcept;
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

// The lattice: row i (0 to 256, from the base up) holds 257 - i points, column j from 0 to 256 - i,
// at index (515 - i) i / 2 + j; 0 and 256 are the base's corners, 33152 the apex. It lies on the
// conformal triangle (side L, base on y = -r); a Fuller plane point times L / e is in its units.
struct LatticeGeometry {
    double side;         // L = sqrt3 R k, the conformal triangle's side after the scale k
    double columnStep;   // d = L / 256
    double height;       // H = L sqrt3 / 2
    double rowStep;      // H / 256
    double baseOffset;   // r = L sqrt3 / 6
    double fullerSide;   // e = atan 2, the Fuller triangle's side
    double toLattice;    // L / e
    double fromLattice;  // e / L
};

struct IcosahedronApprox {
    static constexpr auto kHooks = kit::Provides<IcosahedronApprox>(kit::Hook::kInDomain, kit::Hook::kInverse);
    static constexpr std::int32_t kAspectKind = 0;
    static constexpr std::int32_t kBoundaryMode = 0;
    static constexpr std::size_t kDivisions = 256;
    static constexpr std::size_t kLatticeSize = 33153;

    // Makes its two components, the conformal face of the icosahedron's face 0 and the Fuller
    // face, on the projection's datum, both centred on the North Pole.
    explicit IcosahedronApprox(const kit::Inputs& in);

    static const LatticeGeometry& Geometry();
    static constexpr std::size_t LatticeIndex(std::size_t row, std::size_t column) { return (515 - row) * row / 2 + column; }
    // The lattice's points, accumulated row by row and column by column as the table was made.
    static const std::vector<Vector2>& Lattice();
    // The lattice triangle (three indices) to interpolate a point in lattice units in: the upward
    // triangle of its row band and column, else the downward one to its left, else the one to its
    // right. A point below the base counts as on it, one at or above the apex's row band takes
    // the apex triangle, and one beyond the lattice's sides the nearest triangle of its row band.
    static std::array<std::size_t, 3> FindLatticeTriangle(Vector2 p) noexcept;
    // The conformal image of every lattice point, built once per process, on first use, from the
    // components of the object that asks first: the base's corners and the apex from face 0's
    // vertices (their latitude raised by 1e-15), every other point through the Fuller face's
    // numeric inverse of the lattice point pulled 1e-13 (relative) towards the centre. A point
    // the inverse misses stays NaN.
    const std::vector<Vector2>& ConformalTable() const;

    FaceLocation LocatePoint(const Spherical& p) const noexcept;
    bool InDomain(const Spherical& p) const noexcept { return LocatePoint(p).inside; }
    // Outside face 0 (or for an invalid point): (NaN, NaN), without touching the table.
    Vector2 Forward(const Spherical& p) const noexcept;
    // The point whose interpolated image is p: the lattice triangle whose table triangle holds p,
    // found by walking from p's own lattice triangle, then the Fuller inverse; NaN off the face.
    Spherical Inverse(const Vector2& p) const noexcept;
    // The conformal face's triangle for the icosahedron, R k a vertex's distance from the origin.
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    std::shared_ptr<const PolyhedronConformalFace> conformal;
    std::shared_ptr<const FullerDymaxionFace> fuller;
    Matrix33 toFace0;  // the inverse of the face test's turn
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
class IcosahedronApproxFace final : public kit::Aspect<IcosahedronApproxFace, PolyhedralMaps::IcosahedronApprox> {
public:
    using Aspect::Aspect;
};
