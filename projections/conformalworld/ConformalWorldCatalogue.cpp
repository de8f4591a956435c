// The conformal world family's catalogue: its descriptors and their positions 39 to 50, in this
// order: oblated Lagrange (39), masque (40), GS50 (41), Peirce quincuncial (42), Lagrange (43),
// Guyou (44), conformal world in an ellipse (45), Eisenlohr (46), August epicycloidal (47), Adams
// world in a square II (48) and I (49), Adams hemisphere in a square (50), one row each.
//
// The Quickie oblique, the optimal homotopy and the stereographic/Eisenlohr homotopies have no
// row: they are not offered in the catalogue.

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "catalogue/kit/FamilyKit.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projections/conformalworld/Adams.h"
#include "projections/conformalworld/August.h"
#include "projections/conformalworld/ConformalWorldFilters.h"
#include "projections/conformalworld/Eisenlohr.h"
#include "projections/conformalworld/EllipticConformal.h"
#include "projections/conformalworld/GS50.h"
#include "projections/conformalworld/Lagrange.h"
#include "projections/conformalworld/Masque.h"
#include "projections/conformalworld/PeirceGuyou.h"

using namespace ConformalWorldFamily;

// ---- what the formulas need of the catalogue ----

namespace ConformalWorldFamily {

// The four sides run head to tail: up the west meridian, east along the north parallel, down the
// east meridian, west along the south parallel. Each starts at the corner where the one before
// ends, so reversing or reordering a side would break the closed outline.
IProjection::Boundary GS50Formulas::Outline(const ForwardTransformation& projection) {
    using BoundingPlaneCurves::MakeMeridian;
    using BoundingPlaneCurves::MakeParallel;
    return kit::OutlineOf({MakeMeridian(projection, kWest, kSouth, kNorth), MakeParallel(projection, kNorth, kWest, kEast, 1),
                           MakeMeridian(projection, kEast, kNorth, kSouth), MakeParallel(projection, kSouth, kEast, kWest, 0)});
}

// Reads its own coefficients by label, then creates a plain Lagrange projection to work on. That
// one is found by name and taken from the first place in its descriptor's aspect list, so the
// Lagrange row has to be registered by the time these formulas are constructed.
OblatedLagrangeFormulas::OblatedLagrangeFormulas(const kit::Inputs& in) {
    t = in.parameters.Real(kScaling);
    oneOverT = 1 / t;
    a = in.parameters.Real("a");
    b = in.parameters.Real("b");
    c = in.parameters.Real("c");
    d = in.parameters.Real("d");
    const auto lagrange = ProjectionManager::FindDescriptor(UTF8String("Lagrange"));
    const ProjectionParameterArray& own = in.parameters.Array();
    auto parameters = std::make_shared<ProjectionParameterArray>();
    // The first two entries are taken by position, not by label: the straight parallel, then the
    // circular pair, in the order LagrangeParameters appends them. A parameter put in front of
    // them would reach the inner projection in their place.
    parameters->Append(own.Value(0), 1, 1);
    parameters->Append(own.Value(1), 1, 1);
    const ProjectionCenter origin(0, 0, 0);
    // The inner projection shares the outer one's datum but is centred at latitude and longitude
    // 0.
    inner = lagrange->GetAspectList()->At(0)->Create(in.projection.GetDatum(), origin, origin, parameters);
}

}  // namespace ConformalWorldFamily

namespace {

constexpr std::uint8_t kConformal = Projection::kConformal;
// For the Eisenlohr and August rows, whose formulas supply both an inverse and an analyzer of
// their own; the other rows pass kConformal alone.
constexpr std::uint8_t kClosedWithAnalyzer = Projection::kHasInverse | Projection::kFlag1 | Projection::kConformal;

template <class V>
void Append(ProjectionParameterArray& parameters, std::shared_ptr<V> value) {
    parameters.Append(std::move(value), 1, 1);
}

// Serves both Lagrange rows, with angles in degrees. The order is fixed: OblatedLagrangeFormulas
// copies these two by index. A default pair must satisfy 0 < pair <= 180 to pass its filter; the
// rows use 120 and 180, the latter being the inclusive upper end.
std::shared_ptr<ProjectionParameterArray> LagrangeParameters(double parallel, double pair) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    Append(*parameters, std::make_shared<LatitudeParameterValue>(UTF8String(LagrangeFormulas::kStraightParallel), parallel,
                                                                 std::make_shared<StandardParallelFilter>()));
    Append(*parameters, std::make_shared<LongitudeParameterValue>(UTF8String(LagrangeFormulas::kCircularPair), pair,
                                                                  std::make_shared<LagrangeMeridianFilter>()));
    return parameters;
}

// The two Lagrange parameters come first, then five plain real numbers, whose labels are the ones
// the OblatedLagrangeFormulas constructor asks for; a label changed here has to change there too.
std::shared_ptr<ProjectionParameterArray> OblatedLagrangeParameters() {
    auto parameters = LagrangeParameters(0.0, 180.0);
    // The list deduces its element type, so each value must be written as a double: 0 instead of
    // 0.0 would make a pair of another type and fail to compile.
    for (const auto& [label, value] : {std::pair{OblatedLagrangeFormulas::kScaling, 0.86}, std::pair{"a", 1.0}, std::pair{"b", 0.01},
                                       std::pair{"c", 0.0}, std::pair{"d", 0.0}})
        Append(*parameters, std::make_shared<RealParameterValue>(UTF8String(label), value));
    return parameters;
}

// Turns a datum's name into the requirement that ties an aspect to that datum.
DatumRequirement Only(const char* datum) { return DatumRequirement(std::make_shared<const Datum>(Datum::FromName(UTF8String(datum)))); }

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRegistered = kit::Register({
    {39, [] {
         // "obated" is the menu name as documents store it.
         return Describe({.name = "oblated Lagrange"},
                         {kit::AspectOf<OblatedLagrangeEquatorial>(
                             {.parameters = OblatedLagrangeParameters(), .names = {{"oblated Lagrange", "obated Lagrange"}}, .properties = kConformal})});
     }},
    {40, [] { return Describe({kit::AspectOf<MasqueEquatorial>({.names = {{"masque", "masque"}}, .properties = kConformal})}); }},
    {41, [] {
         // One aspect for each datum the coefficients were fitted for, all under the one name.
         const ProjectionCenter center(45 * kRadiansPerDegree, -120 * kRadiansPerDegree, 0);
         const std::vector<AspectName> names{{"GS50", "GS50"}};
         // The spherical aspect names no datum. GRS 1980 and WGS 84 share one class, and so one
         // set of formulas, but need an entry each because a requirement holds a single datum.
         return Describe(
             {kit::AspectOf<GS50ObliqueSpherical>({.names = names, .properties = kConformal, .center = center}),
              kit::AspectOf<GS50ObliqueClarke1866>({.datum = Only("Clarke 1866"), .names = names, .properties = kConformal, .center = center}),
              kit::AspectOf<GS50ObliqueGRS80>({.datum = Only("GRS 1980"), .names = names, .properties = kConformal, .center = center}),
              kit::AspectOf<GS50ObliqueGRS80>({.datum = Only("WGS 84"), .names = names, .properties = kConformal, .center = center})});
     }},
    {42, [] {
         // No descriptor name is given, so it comes from the first aspect. The centre is the north
         // pole, latitude pi/2, as this aspect is polar.
         return Describe({kit::AspectOf<PeircePolar>({.names = {{"Peirce quincuncial", "Peirce quincuncial"}, {"quincuncial", "quincuncial"}},
                                                      .properties = kConformal,
                                                      .center = ProjectionCenter(kHalfPi, 0, 0)})});
     }},
    {43, [] {
         // The oblated Lagrange looks this descriptor up as "Lagrange" and creates its first
         // aspect, so the name, the aspect's place and the parameter order are relied on
         // elsewhere.
         return Describe({kit::AspectOf<LagrangeEquatorial>(
             {.parameters = LagrangeParameters(30.0, 120.0), .names = {{"Lagrange", "Lagrange"}}, .properties = kConformal})});
     }},
    {44, [] { return Describe({kit::AspectOf<GuyouEquatorial>({.names = {{"Guyou", "Guyou"}}, .properties = kConformal})}); }},
    {45, [] {
         auto parameters = std::make_shared<ProjectionParameterArray>();
         // 23 + 53/60 + 45/3600 = 23.895833 degrees, the same angle EllipticModularFilter falls
         // back to; the two should be changed together.
         Append(*parameters, std::make_shared<LatitudeParameterValue>(UTF8String(EllipticConformalFormulas::kModularAngle),
                                                                      Degrees::FromDMS(23, 53, 45), std::make_shared<EllipticModularFilter>()));
         return Describe({kit::AspectOf<EllipticConformalEquatorial>(
             {.parameters = parameters, .names = {{"conformal world in an ellipse", "elliptic conformal"}}, .properties = kConformal})});
     }},
    {46, [] {
         return Describe({kit::AspectOf<EisenlohrEquatorial>({.names = {{"Eisenlohr", "Eisenlohr"}}, .properties = kClosedWithAnalyzer})});
     }},
    {47, [] {
         // Eisenlohr's formulas look up the August descriptor when constructed and create its
         // first aspect, whose inverse gives their Newton iteration a starting point. Renaming
         // this row or putting another aspect first would affect that map as well.
         return Describe({kit::AspectOf<AugustEquatorial>(
             {.names = {{"August epicycloidal", "August epicycloidal"}, {"August", "August"}}, .properties = kClosedWithAnalyzer})});
     }},
    {48, [] {
         // The three Adams rows repeat the same group string and leave the name unset, so each
         // descriptor is named after its own aspect.
         return Describe({.group = "Adams"},
                         {kit::AspectOf<AdamsWorldII>({.names = {{"Adams world in a square II", "world in a square II"}}, .properties = kConformal})});
     }},
    {49, [] {
         return Describe({.group = "Adams"},
                         {kit::AspectOf<AdamsWorldI>({.names = {{"Adams world in a square I", "world in a square I"}}, .properties = kConformal})});
     }},
    {50, [] {
         return Describe(
             {.group = "Adams"},
             {kit::AspectOf<AdamsHemisphere>({.names = {{"Adams hemisphere in a square", "hemisphere in a square"}}, .properties = kConformal})});
     }},
});

}  // namespace
