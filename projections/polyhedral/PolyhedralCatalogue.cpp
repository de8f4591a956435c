// The polyhedral family's catalogue: its seven conformal maps at their positions 227 to 233, one
// row each.

#include "catalogue/kit/FamilyKit.h"
#include "projections/polyhedral/PolyhedralMaps.h"
#include "runtime/math/Constants.h"

using namespace PolyhedralMaps;

namespace {

constexpr std::uint8_t kConformal = Projection::kConformal;

// Each row of the catalogue has a single aspect, so it is taken by value and moved into a
// one-element list; the projection class is the same for the whole family. The rows supply what
// differs: the names, the map type and, where given, the centre and parameters.
std::unique_ptr<IProjectionDescriptor> Polyhedral(const kit::DescriptorNames& names, kit::AspectEntry aspect) {
    return kit::Describe(names, ProjectionClass::MakeMiscellaneous(), {std::move(aspect)});
}

// Takes latitude, longitude and rotation in that order, in degrees, and gives radians: Degrees(0,
// 157.5, 0) has the longitude 2.7489. Rows centred on the pole give lum::kHalfPi directly instead.
ProjectionCenter Degrees(double latitude, double longitude, double rotation) {
    return {latitude * lum::kRadiansPerDegree, longitude * lum::kRadiansPerDegree, rotation * lum::kRadiansPerDegree};
}

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gPolyhedralRegistered = kit::Register({
    {227, [] {
         return Polyhedral({.name = "Adams world in a hexagon", .shortName = "world in a hexagon", .group = "Adams"},
                           kit::AspectOf<AdamsHexagonEquatorial>({.names = {{"Adams world in a hexagon", "conformal hexagon"}}, .properties = kConformal}));
     }},
    {228, [] {
         return Polyhedral({.name = "Cox world in a triangle"},
                           kit::AspectOf<CoxTriangleEquatorial>({.names = {{"Cox world in a triangle", "conformal triangle"}}, .properties = kConformal}));
     }},
    {229, [] {
         return Polyhedral({.name = "Cahill conformal butterfly"},
                           kit::AspectOf<CahillButterflyEquatorial>({.names = {{"Cahill conformal butterfly", "Cahill conformal butterfly"}},
                                                                     .properties = kConformal, .center = Degrees(0, 157.5, 0)}));
     }},
    {230, [] {
         // The parameter array starts on the dodecahedron with face 0, a pair the map's
         // constructor accepts. It is built inside the row's function, so each call makes a fresh
         // array and descriptors do not share one.
         return Polyhedral({.name = "polyhedron conformal face"},
                           kit::AspectOf<PolyhedronConformalFace>({.parameters = SolidAndFaceParameters(Polyhedral::kDodecahedron), .names = {{"polyhedron conformal face", "polyhedron conformal face"}},
                                                                   .properties = kConformal, .center = {lum::kHalfPi, 0, 0}}));
     }},
    {231, [] {
         // The third number is the rotation, so this aspect starts a quarter turn round, centred
         // at 56 north and 100 west.
         return Polyhedral({.name = "chaise lounge conformal"},
                           kit::AspectOf<ChaiseLoungeConformal>({.names = {{"chaise lounge conformal", "chaise lounge conformal"}},
                                                                 .properties = kConformal, .center = Degrees(56, -100, 90)}));
     }},
    {232, [] {
         return Polyhedral({.name = "dymaxion-like conformal"},
                           kit::AspectOf<DymaxionConformal>({.names = {{"dymaxion-like conformal", "dymaxion-like conformal"}},
                                                             .properties = kConformal, .center = Degrees(60.5, -76, 166)}));
     }},
    {233, [] {
         return Polyhedral({.name = "Cahill-Concialdi bat", .shortName = "Cahill-Concialdi"},
                           kit::AspectOf<CahillConcialdiBat>({.names = {{"Cahill-Concialdi bat", "Cahill-Concialdi"}}, .properties = kConformal,
                                                              .center = {lum::kHalfPi, 0, 0}}));
     }},
});

}  // namespace
