// The retroazimuthal maps' catalogue: Craig, Littrow and the two Hammer hemispheres at their
// positions 223 to 226, one row each.

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/kit/FamilyKit.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projections/retroazimuthal/Retroazimuthal.h"

using namespace Retroazimuthal;

namespace {

// The target latitude, `degrees` by default; the filter puts 45 in place of a value outside (-90, 90).
std::shared_ptr<ProjectionParameterArray> TargetLatitude(double degrees) {
    // Each call builds a new array, so no two rows hold the same parameter object.
    auto parameters = std::make_shared<ProjectionParameterArray>();
    // Refusing 90 and -90 themselves matters to Craig, whose y contains tan phi1, unbounded at the
    // poles.
    parameters->Append(std::make_shared<LatitudeParameterValue>(UTF8String(kLatitudeOfOrigin), degrees, std::make_shared<StandardParallelFilter>()), 1, 1);
    return parameters;
}

// Every row has a single aspect; the names given here are the descriptor's, and the aspect carries
// its own list.
std::unique_ptr<IProjectionDescriptor> DescribeRetro(const char* name, const char* shortName, kit::AspectEntry aspect) {
    return kit::Describe({.name = name, .shortName = shortName, .group = "retroazimuthal"}, ProjectionClass::MakeAzimuthal(), {std::move(aspect)});
}

// 21 degrees 25 minutes.
constexpr double kCraigTarget = 21.0 + 25.0 / 60;

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRetroazimuthalRegistered = kit::Register({
    {223, [] {
         // The default phi1 is about 0.3738 rad, so the map is cut at y = -8 phi1, about -2.99.
         // Both names lead to the same aspect and target.
         return DescribeRetro("Craig retroazimuthal", "Craig",
                              kit::AspectOf<CraigEquatorial>({.parameters = TargetLatitude(kCraigTarget), .names = {{"Craig retroazimuthal", "Craig"}, {"Mecca", "Mecca"}}}));
     }},
    {224, [] {
         // The formulas hold no phi1, so the row has no parameters. Both y and x grow without
         // bound towards the poles, hence the explicit extent: at latitude 60 x stays within 2 and
         // y within about 1.73.
         return DescribeRetro("Littrow", "Littrow",
                              kit::AspectOf<LittrowEquatorial>({.names = {{"Littrow", "Littrow"}, {"Weir azimuthal", "Weir azimuthal"}},
                                                                .properties = Projection::kHasInverse | Projection::kConformal,
                                                                .extent = std::make_shared<XMLUserPathSpec>(UTF8String(Littrow::kExtentXML))}));
     }},
    {225, [] {
         // Like Craig, the Hammer maps define no inverse, so no properties are set.
         return DescribeRetro("Hammer retroazimuthal back hemisphere", "Hammer back hemisphere",
                              kit::AspectOf<HammerRetroazimuthalBack>({.parameters = TargetLatitude(45),
                                                                       .names = {{"Hammer retroazimuthal back hemisphere", "Hammer back hemisphere"}}}));
     }},
    {226, [] {
         // Keep this default equal to the back hemisphere's, or the two maps no longer agree along
         // |lambda| = pi/2. With 45, latitude 0 and longitude 90 give about (1.11, -1.11) in both.
         return DescribeRetro("Hammer retroazimuthal front hemisphere", "Hammer front hemisphere",
                              kit::AspectOf<HammerRetroazimuthalFront>({.parameters = TargetLatitude(45),
                                                                        .names = {{"Hammer retroazimuthal front hemisphere", "Hammer front hemisphere"}}}));
     }},
});

}  // namespace
