// The azimuthal family's catalogue, second part: the azimuthals with a radial law of their own,
// the stars, the polygon, Miller's oblated stereographic and the Chamberlin trimetric, at their
// positions among 10 to 38, one row each.

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/kit/FamilyKit.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/PointParameterValues.h"
#include "projections/azimuthal/AzimuthalFilters.h"
#include "projections/azimuthal/Chamberlin.h"
#include "projections/azimuthal/MillerOblated.h"
#include "projections/azimuthal/PolygonQuasiazimuthal.h"
#include "projections/azimuthal/RadialLaws.h"
#include "projections/azimuthal/RegularStar.h"
#include "runtime/numbertext/AngleText.h"

#include <cstdio>

using namespace AzimuthalFamily;

namespace {

// The default centre of the rows whose map opens on the pole, in radians with the latitude first.
// It has to stay above gRegistered: objects of one source file are initialised in the order of
// their definition, so it is ready even if a creator runs during registration.
const ProjectionCenter kNorthPole(kHalfPi, 0, 0);

// Adds a value of whichever concrete parameter type the caller built, with the same two trailing
// arguments for every parameter of these rows. The order of the calls is the order of the
// parameters in the array.
template <class V>
void Append(ProjectionParameterArray& parameters, std::shared_ptr<V> value) {
    parameters.Append(std::move(value), 1, 1);
}

// The extruded globe's radii: the labels of the parallels every `step` degrees from 90 - step
// down to 0, the first naming the scale, with their defaults.
std::shared_ptr<ProjectionParameterArray> Radii(const char* first, const char* rest, const std::vector<double>& defaults) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    // The number of defaults sets the spacing: 18 values give 5 degrees, 9 values give 10. The
    // count must be a nonzero divisor of 90, otherwise the division fails or the last parallel is
    // not the equator.
    const int step = 90 / static_cast<int>(defaults.size());
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        // Counting from i + 1 leaves out the pole itself, the centre of the map: with a step of 5,
        // i = 0 gives 85 and i = 17 gives 0.
        const int degrees = 90 - step * static_cast<int>(i + 1);
        char label[96];
        // The width of two pads the one-digit parallels, so 5 and 0 are preceded by an extra space
        // in their labels. snprintf cuts at the buffer's size, and the labels built here stay well
        // below it.
        std::snprintf(label, sizeof label, "Radius of %2d° parallel (%s)", degrees, i == 0 ? first : rest);
        Append(*parameters, std::make_shared<RealParameterValue>(UTF8String(label), defaults[i]));
    }
    return parameters;
}

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRegistered = kit::Register({
    {10, [] {
         // Made inside the creator, so that each call builds a fresh array and two descriptors
         // never share parameter values.
         auto parameters = std::make_shared<ProjectionParameterArray>();
         // The default of 5 is also what PolygonFilter stores in place of a count outside 3 to
         // 999; change the two together.
         Append(*parameters, std::make_shared<WholeParameterValue>(UTF8String(PolygonQuasiazimuthal::kVertices), 5u,
                                                                   std::make_shared<PolygonFilter>()));
         return Describe({kit::AspectOf<PolygonQuasiazimuthalPolar>({.parameters = std::move(parameters),
                                                                     .names = {{"quasiazimuthal equal-area polygon", "equal-area polygon"}},
                                                                     .properties = Projection::kEqualArea,
                                                                     .center = kNorthPole})});
     }},
    {18, [] {
         auto parameters = std::make_shared<ProjectionParameterArray>();
         // StarFilter admits 3 to 24 and falls back to this same 6. The Berghaus star row
         // addresses this parameter by the same label constant to set its own count.
         Append(*parameters, std::make_shared<WholeParameterValue>(UTF8String(RegularStar::kSpikes), 6u, std::make_shared<StarFilter>()));
         return Describe({kit::AspectOf<RegularStarPolar>(
             {.parameters = std::move(parameters), .names = {{"regular star", "regular star"}}, .center = kNorthPole})});
     }},
    {23, [] {
         auto parameters = std::make_shared<ProjectionParameterArray>();
         Append(*parameters, std::make_shared<RealParameterValue>(UTF8String(Fisheye::kMagnification), 5.0,
                                                                  std::make_shared<FisheyeMagnificationFilter>()));
         // Unlike the magnification, which must be at least 1, the spread has no range of its own
         // in its filter, so 0 and very large numbers reach the projection.
         Append(*parameters, std::make_shared<WholeParameterValue>(UTF8String(Fisheye::kSpread), 8u, std::make_shared<FisheyeSpreadFilter>()));
         return Describe(
             {kit::AspectOf<FisheyePolar>({.parameters = std::move(parameters), .names = {{"fisheye", "fisheye"}}, .center = kNorthPole})});
     }},
    {24, [] {
         auto parameters = std::make_shared<ProjectionParameterArray>();
         Append(*parameters, std::make_shared<DegreesParameterValue>(UTF8String(BreusingHarmonic::kRadius), 90.0,
                                                                     std::make_shared<BreusingOptimFilter>()));
         // The group name is given explicitly because two rows share it; without it the descriptor
         // would be named after its first aspect. The second name, "harmonic", can then leave the
         // group out.
         return Describe({.group = "Breusing"},
                         {kit::AspectOf<BreusingHarmonicPolar>(
                             {.parameters = std::move(parameters), .names = {{"Breusing harmonic", "harmonic"}}, .center = kNorthPole})});
     }},
    {25, [] {
         // Takes no parameters, so none are declared, and unlike the harmonic row it sets a
         // default extent of its own.
         return Describe({.group = "Breusing"},
                         {kit::AspectOf<BreusingGeometricPolar>(
                             {.names = {{"Breusing geometric", "geometric"}},
                              .center = kNorthPole,
                              .extent = std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(0, 0, 0), 120.0)})});
     }},
    {26, [] {
         // A preset has no projection class here: it refers to the regular star by name, so the
         // base string must match the name given in the row at position 18. Its 5 spikes replace
         // that row's default of 6 and lie within StarFilter's range.
         return kit::MakePreset({.name = "Berghaus star",
                                 .base = "regular star",
                                 .names = {{"Berghaus star", "Berghaus star"}},
                                 .values = {{RegularStar::kSpikes, 5}},
                                 .properties = 0});
     }},
    {33, [] {
         // The 18 defaults run from the 85° parallel (10.5) to the equator (193). The declaration
         // is kept in a variable because the earlier layout starts as a copy of it.
         const AspectDeclaration current{
             .parameters = Radii("any scale, any units", "scale & units of 85°",
                                 {10.5, 21.5, 32.5, 41, 50.5, 60, 69.5, 79.5, 90, 100.5, 111.5, 122.5, 134, 145.5, 157, 171, 181.5, 193}),
             .names = {{"azimuthal extruded globe", "extruded globe"}},
             .center = kNorthPole};
         auto descriptor = Describe({kit::AspectOf<ExtrudedGlobePolar>(current)});
         // The earlier layout, every 10 degrees, under its version.
         AspectDeclaration earlier = current;
         // Copying the declaration copies only the pointer to the parameters, so a new array is
         // assigned here; editing the old one in place would change the current layout too. The
         // nine values give steps of 10 degrees, from 80° (1.98) to 0° (13.89), while names and
         // centre carry over.
         earlier.parameters =
             Radii("any scale, any units", "same scale & units", {1.98, 4.05, 5.94, 7.62, 9.1, 10.42, 11.72, 12.91, 13.89});
         // The descriptor must exist first, since the version is added to its aspect list. Both
         // layouts name the same class, which is therefore given either 18 or 9 radii.
         AddAspectVersion<ExtrudedGlobePolar>(*descriptor->GetAspectList(), 0, IProjectionFactory::kSecondForm, earlier);
         return descriptor;
     }},
    {35, [] {
         auto parameters = std::make_shared<ProjectionParameterArray>();
         // This default and the north-south one repeat the fallbacks written in their filters, so
         // a refused value and a fresh descriptor agree only while both places hold the same
         // numbers.
         Append(*parameters, std::make_shared<DegreesParameterValue>(UTF8String(OblatedStereographic::kEastWest), 39.95694444444,
                                                                     std::make_shared<MillerEastWestFilter>()));
         Append(*parameters, std::make_shared<DegreesParameterValue>(UTF8String(OblatedStereographic::kNorthSouth), 52.94166666667,
                                                                     std::make_shared<MillerNorthSouthFilter>()));
         // The centre comes from the projection's own constants instead of the pole used by the
         // other azimuthals with a fixed centre here.
         return Describe({kit::AspectOf<MillerOblated>(
             {.parameters = std::move(parameters),
              .names = {{"Miller oblated stereographic", "oblated stereographic"}},
              .properties = Projection::kConformal,
              .center = {OblatedStereographic::kCentreLatitude, OblatedStereographic::kCentreLongitude, 0},
              .extent = std::make_shared<CornersUserPathSpec>(80, -40, -30, 70)})});
     }},
    {38, [] {
         // The anchors of the map of Africa the projection was made for.
         const SphericalDegrees anchors[3] = {{DegreesFromDMS(24, 25, 0), DegreesFromDMS(-19, -3, 0), 0},
                                              {DegreesFromDMS(24, 8, 48), DegreesFromDMS(59, 3, 0), 0},
                                              {-35, 20, 0}};
         auto parameters = std::make_shared<ProjectionParameterArray>();
         // Label k belongs to anchor k, so the two arrays must keep the same order.
         for (int k = 0; k < 3; ++k)
             Append(*parameters, std::make_shared<SphericalPointParameterValue>(UTF8String(kTrimetricAnchors[k]), anchors[k]));
         // Computed before the next statement moves the parameters away. Written inside the braces
         // it would be evaluated after .parameters, in the order of the initialisers, and would
         // dereference an emptied pointer.
         const ProjectionCenter center = ChamberlinFormulas::ImposedCenter(*parameters);
         return Describe({kit::AspectOf<ChamberlinTrimetric>({.parameters = std::move(parameters),
                                                              .names = {{"Chamberlin trimetric", "Chamberlin trimetric"}},
                                                              .center = center,
                                                              .extent = std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(0, 0, 0), 90.0),
                                                              .parametricCenter = std::make_shared<ChamberlinCenter>(0.0)})});
     }},
});

}  // namespace
