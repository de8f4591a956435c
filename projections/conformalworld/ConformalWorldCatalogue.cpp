// The conformal world family's catalogue: its descriptors and their positions 39 to 50, in this
// order: oblated Lagrange (39), masque (40), GS50 (41), Peirce quincuncial (42), Lagrange (43),
// Guyou (44), conformal world in an ellipse (45), Eisenlohr (46), August epicycloidal (47), Adams
// world in a square II (48) and I (49), Adams hemisphere in a square (50). Each creator joins the
// rows below with its projection.
//
// The Quickie oblique, the optimal homotopy and the stereographic/Eisenlohr homotopies keep their
// descriptor classes but no creator: they are not offered in the catalogue.

#include "boundaries/curves/BoundingPlaneCurves.h"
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

IProjection::Boundary GS50Formulas::Outline(const ForwardTransformation& projection) {
    using BoundingPlaneCurves::MakeMeridian;
    using BoundingPlaneCurves::MakeParallel;
    return kit::OutlineOf({MakeMeridian(projection, kWest, kSouth, kNorth), MakeParallel(projection, kNorth, kWest, kEast, 1),
                           MakeMeridian(projection, kEast, kNorth, kSouth), MakeParallel(projection, kSouth, kEast, kWest, 0)});
}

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
    parameters->Append(own.Value(0), 1, 1);
    parameters->Append(own.Value(1), 1, 1);
    const ProjectionCenter origin(0, 0, 0);
    inner = lagrange->GetAspectList()->At(0)->Create(in.projection.GetDatum(), origin, origin, parameters);
}

}  // namespace ConformalWorldFamily

namespace {

constexpr std::uint8_t kConformal = Projection::kConformal;
constexpr std::uint8_t kClosedWithAnalyzer = Projection::kHasInverse | Projection::kFlag1 | Projection::kConformal;

template <class V>
void Append(ProjectionParameterArray& parameters, std::shared_ptr<V> value) {
    parameters.Append(std::move(value), 1, 1);
}

std::shared_ptr<ProjectionParameterArray> LagrangeParameters(double parallel, double pair) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    Append(*parameters, std::make_shared<LatitudeParameterValue>(UTF8String(LagrangeFormulas::kStraightParallel), parallel,
                                                                 std::make_shared<StandardParallelFilter>()));
    Append(*parameters, std::make_shared<LongitudeParameterValue>(UTF8String(LagrangeFormulas::kCircularPair), pair,
                                                                  std::make_shared<LagrangeMeridianFilter>()));
    return parameters;
}

std::shared_ptr<ProjectionParameterArray> OblatedLagrangeParameters() {
    auto parameters = LagrangeParameters(0.0, 180.0);
    for (const auto& [label, value] : {std::pair{OblatedLagrangeFormulas::kScaling, 0.86}, std::pair{"a", 1.0}, std::pair{"b", 0.01},
                                       std::pair{"c", 0.0}, std::pair{"d", 0.0}})
        Append(*parameters, std::make_shared<RealParameterValue>(UTF8String(label), value));
    return parameters;
}

DatumRequirement Only(const char* datum) { return DatumRequirement(std::make_shared<const Datum>(Datum::FromName(UTF8String(datum)))); }

}  // namespace

// ---- descriptors ----

class OblatedLagrangeDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class MasqueDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class GS50Descriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class PeirceDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class LagrangeDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class GuyouDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class EllipticConformalDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class EisenlohrDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class AugustDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class AdamsWorldIIDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class AdamsWorldIDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class AdamsHemisphereDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

// Not offered.
class QuickieDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class OptimalHomotopyDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class StereographicEisenlohrDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class EisenlohrStereographicDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

namespace {

std::unique_ptr<IProjectionDescriptor> MakeAdamsHemisphereDescriptor() {
    return Describe<AdamsHemisphereDescriptor>(
        {.name = "Adams hemisphere in a square", .shortName = "hemisphere in a square", .group = "Adams"},
        {kit::AspectOf<AdamsHemisphere>({.names = {{"Adams hemisphere in a square", "hemisphere in a square"}}, .properties = kConformal})});
}

std::unique_ptr<IProjectionDescriptor> MakeAdamsWorldIDescriptor() {
    return Describe<AdamsWorldIDescriptor>(
        {.name = "Adams world in a square I", .shortName = "world in a square I", .group = "Adams"},
        {kit::AspectOf<AdamsWorldI>({.names = {{"Adams world in a square I", "world in a square I"}}, .properties = kConformal})});
}

std::unique_ptr<IProjectionDescriptor> MakeAdamsWorldIIDescriptor() {
    return Describe<AdamsWorldIIDescriptor>(
        {.name = "Adams world in a square II", .shortName = "world in a square II", .group = "Adams"},
        {kit::AspectOf<AdamsWorldII>({.names = {{"Adams world in a square II", "world in a square II"}}, .properties = kConformal})});
}

std::unique_ptr<IProjectionDescriptor> MakeAugustDescriptor() {
    return Describe<AugustDescriptor>(
        {.name = "August epicycloidal"},
        {kit::AspectOf<AugustEquatorial>(
            {.names = {{"August epicycloidal", "August epicycloidal"}, {"August", "August"}}, .properties = kClosedWithAnalyzer})});
}

std::unique_ptr<IProjectionDescriptor> MakeEllipticConformalDescriptor() {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    Append(*parameters, std::make_shared<LatitudeParameterValue>(UTF8String(EllipticConformalFormulas::kModularAngle),
                                                                 Degrees::FromDMS(23, 53, 45), std::make_shared<EllipticModularFilter>()));
    return Describe<EllipticConformalDescriptor>(
        {.name = "conformal world in an ellipse", .shortName = "elliptic conformal"},
        {kit::AspectOf<EllipticConformalEquatorial>({.parameters = parameters,
                                                     .names = {{"conformal world in an ellipse", "elliptic conformal"}},
                                                     .properties = kConformal})});
}

std::unique_ptr<IProjectionDescriptor> MakeMasqueDescriptor() {
    return Describe<MasqueDescriptor>({.name = "masque"},
                                      {kit::AspectOf<MasqueEquatorial>({.names = {{"masque", "masque"}}, .properties = kConformal})});
}

std::unique_ptr<IProjectionDescriptor> MakeEisenlohrDescriptor() {
    return Describe<EisenlohrDescriptor>(
        {.name = "Eisenlohr"}, {kit::AspectOf<EisenlohrEquatorial>({.names = {{"Eisenlohr", "Eisenlohr"}}, .properties = kClosedWithAnalyzer})});
}

// One aspect for each datum the coefficients were fitted for, all under the one name.
std::unique_ptr<IProjectionDescriptor> MakeGS50Descriptor() {
    const ProjectionCenter center(45 * kRadiansPerDegree, -120 * kRadiansPerDegree, 0);
    const std::vector<AspectName> names{{"GS50", "GS50"}};
    return Describe<GS50Descriptor>(
        {.name = "GS50"},
        {kit::AspectOf<GS50ObliqueSpherical>({.names = names, .properties = kConformal, .center = center}),
         kit::AspectOf<GS50ObliqueClarke1866>({.datum = Only("Clarke 1866"), .names = names, .properties = kConformal, .center = center}),
         kit::AspectOf<GS50ObliqueGRS80>({.datum = Only("GRS 1980"), .names = names, .properties = kConformal, .center = center}),
         kit::AspectOf<GS50ObliqueGRS80>({.datum = Only("WGS 84"), .names = names, .properties = kConformal, .center = center})});
}

std::unique_ptr<IProjectionDescriptor> MakeGuyouDescriptor() {
    return Describe<GuyouDescriptor>({.name = "Guyou"},
                                     {kit::AspectOf<GuyouEquatorial>({.names = {{"Guyou", "Guyou"}}, .properties = kConformal})});
}

std::unique_ptr<IProjectionDescriptor> MakeLagrangeDescriptor() {
    return Describe<LagrangeDescriptor>(
        {.name = "Lagrange"},
        {kit::AspectOf<LagrangeEquatorial>(
            {.parameters = LagrangeParameters(30.0, 120.0), .names = {{"Lagrange", "Lagrange"}}, .properties = kConformal})});
}

std::unique_ptr<IProjectionDescriptor> MakeOblatedLagrangeDescriptor() {
    // "obated" is the menu name as documents store it.
    return Describe<OblatedLagrangeDescriptor>(
        {.name = "oblated Lagrange"},
        {kit::AspectOf<OblatedLagrangeEquatorial>(
            {.parameters = OblatedLagrangeParameters(), .names = {{"oblated Lagrange", "obated Lagrange"}}, .properties = kConformal})});
}

std::unique_ptr<IProjectionDescriptor> MakePeirceDescriptor() {
    return Describe<PeirceDescriptor>(
        {.name = "Peirce quincuncial"},
        {kit::AspectOf<PeircePolar>({.names = {{"Peirce quincuncial", "Peirce quincuncial"}, {"quincuncial", "quincuncial"}},
                                     .properties = kConformal,
                                     .center = ProjectionCenter(kHalfPi, 0, 0)})});
}

[[maybe_unused]] const bool gRegistered = kit::Register({
    {39, MakeOblatedLagrangeDescriptor},
    {40, MakeMasqueDescriptor},
    {41, MakeGS50Descriptor},
    {42, MakePeirceDescriptor},
    {43, MakeLagrangeDescriptor},
    {44, MakeGuyouDescriptor},
    {45, MakeEllipticConformalDescriptor},
    {46, MakeEisenlohrDescriptor},
    {47, MakeAugustDescriptor},
    {48, MakeAdamsWorldIIDescriptor},
    {49, MakeAdamsWorldIDescriptor},
    {50, MakeAdamsHemisphereDescriptor},
});

}  // namespace
