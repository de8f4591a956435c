#pragma once
// The polyhedral world maps, each on the sphere alone, conformal, inverted numerically by the
// framework:
//   Adams world in a hexagon   the globe folded by its threefold symmetry about the axis and by the
//                              equator, one piece mapped by a Schwarz-Christoffel integral (2F1),
//                              the North Pole at the centre of a regular hexagon;
//   Cox world in a triangle    points pulled toward the North Pole (stereographic radius / 3), the
//                              sphere turned pole to equator, then 2F1: an equilateral triangle with
//                              the North Pole at its top and the South Pole mid-base;
//   Cahill conformal butterfly the eight octants on octahedron triangles in four lobes about the pole;
//   polyhedron conformal face  one chosen face of one chosen solid, nothing else;
//   chaise lounge conformal    the twenty icosahedron faces in one net of 18 edges;
//   dymaxion-like conformal    the icosahedral net of 22 pieces (faces 13 and 19 cut);
//   Cahill-Concialdi bat       the octants of an octahedron with vertices at 25 W, 65 E, 155 E,
//                              115 W, three cut again, turned by 5 degrees.
// Each scales its face map to scale 1 at a face centre. Plane units: the sphere's radius.

#include "numerics/geometry/Matrix22.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"
#include "numerics/matrix33/Matrix33.h"
#include "projection/kit/AspectKit.h"
#include "projections/polyhedral/PolyhedralConstants.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PolyhedralMaps {

inline constexpr const char* kPlatonicSolid = "Platonic solid";
inline constexpr const char* kFace = "Face";

struct WorldFormulas {
    static constexpr std::int32_t kBoundaryMode = 0;
    // Every point of the world, without projecting it.
    bool InDomain(const Spherical& p) const noexcept { return kit::InWorld(p); }
};

struct AdamsHexagon : WorldFormulas {
    static constexpr auto kHooks = kit::Provides<AdamsHexagon>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 1;
    Vector2 Forward(const Spherical& p) const noexcept;
    // The regular hexagon of circumradius -2 T0 from (-2 T0, 0), turned by -60 degrees a side.
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

struct CoxTriangle : WorldFormulas {
    static constexpr auto kHooks = kit::Provides<CoxTriangle>(kit::Hook::kInDomain, kit::Hook::kRefine);
    static constexpr std::int32_t kAspectKind = 1;
    // In raw units the distance from the origin down to the base (the South Pole's image) and up
    // to the apex (the North Pole's), the scale and 2^(1/6).
    struct Constants {
        double baseOffset, apexOffset, scale, rootTwo6;
    };
    static const Constants& Get();
    Vector2 Forward(const Spherical& p) const noexcept;
    // The poles are the apex, about which the map goes as the sixth root of the distance from
    // the pole, and the base's middle, about which it goes as the square root: where the numeric
    // inverse finds no point next to them, the search next to the pole answers.
    Spherical Refine(const Vector2& p, const Spherical& guess) const;
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

struct CahillButterfly : WorldFormulas {
    static constexpr auto kHooks = kit::Provides<CahillButterfly>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 1;
    Vector2 Forward(const Spherical& p) const noexcept;
    // Eleven segments from the origin around the four lobes, the last back to the exact origin.
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

// Where a point lies against the chosen face: inside it, and the point carried into face 0's frame.
struct FaceLocation {
    bool inside;
    Vector3 v;
};

// The polyhedron conformal face's parameters: the solid, `selected` chosen, and its face (0), the
// face behind its own filter.
std::shared_ptr<ProjectionParameterArray> SolidAndFaceParameters(Polyhedral::Solid selected);

struct ConformalFace {
    static constexpr auto kHooks = kit::Provides<ConformalFace>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 0;
    static constexpr std::int32_t kBoundaryMode = 0;
    // ProjectionError 2 for a face beyond the solid's face count.
    explicit ConformalFace(const kit::Inputs& in);
    FaceLocation LocatePoint(const Spherical& p) const noexcept;
    bool InDomain(const Spherical& p) const noexcept { return LocatePoint(p).inside; }
    Vector2 Forward(const Spherical& p) const noexcept;
    // The regular polygon of face 0, walked clockwise, circumradius R k.
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    Polyhedral::Solid solid;
    std::uint32_t face;
    double scale, radius, capThreshold;
    Matrix33 rotation;
};

struct ChaiseLounge : WorldFormulas {
    static constexpr auto kHooks = kit::Provides<ChaiseLounge>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 0;
    // The placements of the twenty faces in the net.
    static const std::vector<Matrix33>& Placements();
    Vector2 Forward(const Spherical& p) const noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

struct DymaxionLike : WorldFormulas {
    static constexpr auto kHooks = kit::Provides<DymaxionLike>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 0;
    // The placements of the 22 pieces: faces 0 to 19, then the moved third of face 13 (20) and the
    // moved half of face 19 (21).
    static const std::vector<Matrix33>& Placements();
    // The piece of a face-map point of face `face`.
    static std::size_t PieceOf(std::size_t face, const Vector2& facePoint) noexcept;
    Vector2 Forward(const Spherical& p) const noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

struct CahillConcialdi : WorldFormulas {
    static constexpr auto kHooks = kit::Provides<CahillConcialdi>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 0;
    static const std::vector<Matrix33>& Placements();
    // The piece (0 to 11) of an octant point by its hemisphere and quadrant codes and the point's
    // latitude and longitude (radians, the longitude without the 25 degree shift).
    static int PieceOf(int hemisphere, int quadrant, double latitude, double longitude) noexcept;
    Vector2 Forward(const Spherical& p) const noexcept;
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

}  // namespace PolyhedralMaps

class AdamsHexagonEquatorial final : public kit::Aspect<AdamsHexagonEquatorial, PolyhedralMaps::AdamsHexagon> {
public:
    using Aspect::Aspect;
};
class CoxTriangleEquatorial final : public kit::Aspect<CoxTriangleEquatorial, PolyhedralMaps::CoxTriangle> {
public:
    using Aspect::Aspect;
};
class CahillButterflyEquatorial final : public kit::Aspect<CahillButterflyEquatorial, PolyhedralMaps::CahillButterfly> {
public:
    using Aspect::Aspect;
};
class PolyhedronConformalFace final : public kit::Aspect<PolyhedronConformalFace, PolyhedralMaps::ConformalFace> {
public:
    using Aspect::Aspect;
};
class ChaiseLoungeConformal final : public kit::Aspect<ChaiseLoungeConformal, PolyhedralMaps::ChaiseLounge> {
public:
    using Aspect::Aspect;
};
class DymaxionConformal final : public kit::Aspect<DymaxionConformal, PolyhedralMaps::DymaxionLike> {
public:
    using Aspect::Aspect;
};
class CahillConcialdiBat final : public kit::Aspect<CahillConcialdiBat, PolyhedralMaps::CahillConcialdi> {
public:
    using Aspect::Aspect;
};
