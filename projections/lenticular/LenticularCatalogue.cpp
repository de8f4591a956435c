// The lenticular family's catalogue: its descriptors and presets at their positions 85 to 112, one
// row each (the tri-optimal filed with the miscellaneous maps). Wagner VIII stands before its base
// and is built in the registry's second pass.

#include "catalogue/kit/FamilyKit.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projections/lenticular/Aitoff.h"
#include "projections/lenticular/Dietrich.h"
#include "projections/lenticular/GeneralizedWagner.h"
#include "projections/lenticular/Ginzburg.h"
#include "projections/lenticular/Gott.h"
#include "projections/lenticular/Hammer.h"
#include "projections/lenticular/LenticularFilters.h"
#include "projections/lenticular/TriOptimal.h"
#include "projections/lenticular/Vessik.h"

using namespace LenticularFamily;

namespace {

// The property byte of maps that declare no closed-form inverse. The hamusoidal, the kiss and the
// bent maps carry it, and so does Eckert-Greifendorff, although its base, the Hammer, declares an
// inverse.
constexpr std::uint8_t kEqualArea = Projection::kEqualArea;
constexpr std::uint8_t kInvertedEqualArea = Projection::kHasInverse | Projection::kEqualArea;

// Each call builds a new array, so no two descriptors share a value that could be changed through
// one of them. The order of the Append calls is the order of the parameters: starting map, weight,
// curvature.
std::shared_ptr<ProjectionParameterArray> HomotopyParameters() {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    // No index is passed, so Choices selects 0, the Dietrich-Kitada.
    parameters->Append(Choices(kInitialProjection, {"Dietrich-Kitada", "Hammer"}), 1, 1);
    // Any weight that is a number; outside [0, 1] the map may have no image.
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String(kTerminalWeight), 0.5, std::make_shared<RealFilter>()), 1, 1);
    // Label and filter are those of the Hammer's own row, but the default here is 0.8 where that
    // row has 0.5.
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String(kHammerCurvature), 0.8, std::make_shared<HammerFittingFilter>()), 1, 1);
    return parameters;
}

std::shared_ptr<ProjectionParameterArray> HamusoidalParameters() {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    // The strings stand in the order of the enum Undistorted in Hammer.h, whose values run from 0
    // to 3. The default index 2 is therefore kBothHorizontalFirst; a choice inserted or moved here
    // must be matched there.
    parameters->Append(Choices(kUndistortedAxis, {"Horizontal", "Vertical", "Both, horizontal first", "Both, vertical first"}, 2), 1, 1);
    // The filter is the Hammer's, which admits W = 0; the hamusoidal takes its power series there,
    // as it does for every W below 0.0001.
    parameters->Append(
        std::make_shared<RealParameterValue>(UTF8String("Parallel curvature 0 \u2264 W < 1.0"), 0.5, std::make_shared<HammerFittingFilter>()), 1, 1);
    return parameters;
}

// Winkel, at index 0, is the default because no selection is passed to Choices.
std::shared_ptr<ProjectionParameterArray> UsageParameters() {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(Choices(kUsage, {"Winkel", "Bartholomew"}), 1, 1);
    return parameters;
}

// Sphere-only equatorial aspect of the whole globe.
template <class T>
kit::AspectEntry World(std::vector<AspectName> names, std::uint8_t properties = 0,
                       std::shared_ptr<const ProjectionParameterArray> parameters = std::make_shared<ProjectionParameterArray>()) {
    // No centre or restriction is passed on, so a map that needs its own, such as Vessik's or the
    // Briesemeister, calls kit::AspectOf directly. Properties left at 0 declare neither equal area
    // nor a closed-form inverse. The default parameter array is made anew at each call, so rows
    // without parameters do not share one.
    return kit::AspectOf<T>({.parameters = std::move(parameters), .names = std::move(names), .properties = properties});
}

// Eleven degrees east: where Vessik's maps are centred by default.
const ProjectionCenter kVessikCentre{0, 0.19198621771937624, 0};

// One of Vessik's bent maps: its leading parameters (the component's), then "Interrupt?" (No)
// and the curvature latitude with its filter's range and default; equal-area, inverted
// numerically; full names paired with menu names.
template <class T>
std::unique_ptr<IProjectionDescriptor> BentMap(const char* name, const char* menuName, std::vector<AspectName> names, const char* label,
                                               double minimum, double maximum, double defaultValue,
                                               std::shared_ptr<ProjectionParameterArray> parameters = std::make_shared<ProjectionParameterArray>()) {
    // Appends to the array the caller handed over, so the component's own parameters keep the
    // first places: the Vessik-Hammer ends with W, then "Interrupt?", then the curvature latitude.
    // The array is moved into the aspect afterwards, and each row must therefore pass a fresh one.
    parameters->Append(Choices(kInterrupt, {"No", "Yes"}), 1, 1);
    // The rows give these limits and defaults in degrees, such as -33, 39 and 20, whereas
    // kVessikCentre is in radians. The default goes in twice, as the starting value and as the
    // filter's last argument.
    parameters->Append(std::make_shared<LatitudeParameterValue>(UTF8String(label), defaultValue,
                                                                std::make_shared<VessikCurvatureFilter>(minimum, maximum, defaultValue)),
                       1, 1);
    return Describe({.name = name, .shortName = menuName, .group = "Vessik equal-areas"},
                    {kit::AspectOf<T>({.parameters = std::move(parameters), .names = std::move(names), .properties = kEqualArea, .center = kVessikCentre})});
}

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRegistered = kit::Register({
    {85, [] { return Describe({World<DietrichHammer>({{"Dietrich-Hammer homotopy", "Dietrich-Hammer homotopy"}}, kEqualArea, HomotopyParameters())}); }},
    {86, [] {
         // The parameter shapes the southern lip alone; the northern one stays at
         // kNorthernCurvature, 0.85. With the default 0.65 the two halves differ, yet they join,
         // since the horizontal step gives the equator its true length for either W. The component
         // "hamusoidal" is looked up when a Kiss is constructed.
         return Describe({World<KissEquatorial>({{"kiss", "kiss"}}, kEqualArea,
                                                RealParameter("Southern lip cusp 0 << W \u2264 1.0", 0.65, std::make_shared<HammerFittingFilter>()))});
     }},
    {87, [] { return Describe({World<HamusoidalEquatorial>({{"hamusoidal", "hamusoidal"}}, kEqualArea, HamusoidalParameters())}); }},
    {88, [] { return MakeWagnerVIII(); }},
    {89, [] {
         // The 0 is written out only because the parameters follow it in World's argument list; it
         // declares neither equal area nor a closed-form inverse.
         return Describe({.name = "generalized Wagner", .group = "Wagner"},
                         {World<GeneralizedWagnerEquatorial>({{"generalized Wagner", "generalized Wagner"}}, 0, GeneralizedWagnerParameters())});
     }},
    {90, [] { return Describe({.group = "Ginzburg"}, {World<Ginzburg1966Equatorial>({{"Ginzburg 1966", "Ginzburg 1966"}})}); }},
    {91, [] { return Describe({.group = "Ginzburg"}, {World<GinzburgVEquatorial>({{"Ginzburg V", "Ginzburg V"}})}); }},
    {92, [] { return Describe({.group = "Ginzburg"}, {World<GinzburgIVEquatorial>({{"Ginzburg IV", "Ginzburg IV"}})}); }},
    {93, [] {
         // Two names of a single aspect: either one leads to the same formulas.
         return Describe({.group = "Ginzburg"}, {World<GinzburgBSEEquatorial>({{"Ginzburg BSE", "Ginzburg BSE"}, {"Ginzburg VI", "Ginzburg VI"}})});
     }},
    {94, [] {
         // Built without World because the map needs the centre 11 E. The default 1.62 is also the
         // second of the filter's three numbers, while VessikCurvatureFilter in BentMap takes the
         // default last.
         return Describe({kit::AspectOf<VessikAsymmetric>({.parameters = RealParameter(kAsymmetricFitting, 1.62, std::make_shared<VessikFittingFilter>(1.1, 1.62, 25.0)),
                                                           .names = {{"Vessik asymmetric", "Vessik asymmetric"}},
                                                           .properties = kInvertedEqualArea,
                                                           .center = kVessikCentre})});
     }},
    {95, [] {
         return Describe({World<GottMugnoloEllipticalEquatorial>({{"Gott-Mugnolo equal-area elliptical", "Gott-Mugnolo elliptical"}}, kEqualArea)});
     }},
    {96, [] { return Describe({World<GottEllipticalEquatorial>({{"Gott equal-area elliptical", "Gott elliptical"}}, kEqualArea)}); }},
    {97, [] {
         return BentMap<VessikSnyderFlat>("Vessik-Snyder flat-pole", "Snyder flat-pole", {{"Vessik-Snyder flat-pole", "Snyder flat-pole"}},
                                          SnyderFlatTraits::kLabel, -33, 39, 20);
     }},
    {98, [] {
         // The curvature latitude may reach 90 here, against 39 for the flat-pole variant above.
         return BentMap<VessikSnyderPointed>("Vessik-Snyder pointed-pole", "Snyder pointed-pole",
                                             {{"Vessik-Snyder pointed-pole", "Snyder pointed-pole"}}, SnyderPointedTraits::kLabel, -35, 90, 22);
     }},
    {99, [] {
         // "cartouche" is a second name of the aspect only; the descriptor itself is named
         // "Vessik-sinusoidal".
         return BentMap<VessikSinusoidal>("Vessik-sinusoidal", "sinusoidal", {{"Vessik-sinusoidal", "sinusoidal"}, {"cartouche", "cartouche"}},
                                          SinusoidalTraits::kLabel, -26, 36, 25.73775);
     }},
    {100, [] {
         return BentMap<VessikKavrayskiy>("Vessik-Kavrayskiy V", "Kavrayskiy V", {{"Vessik-Kavrayskiy V", "Kavrayskiy V"}},
                                          KavrayskiyTraits::kLabel, -29, 44, 16.45);
     }},
    {101, [] {
         // The one bent map with a leading parameter: the W of its Hammer component, placed before
         // the two that BentMap appends.
         return BentMap<VessikHammer>("Vessik-Hammer", "Hammer", {{"Vessik-Hammer", "Hammer"}}, HammerTraits::kLabel, -29, 42, 15,
                                      RealParameter(kVessikHammerCurvature, 0.5, std::make_shared<EckertFittingFilter>()));
     }},
    {102, [] {
         return BentMap<VessikMollweide>("Vessik-Mollweide", "Mollweide", {{"Vessik-Mollweide", "Mollweide"}}, MollweideTraits::kLabel, -29, 43, 16);
     }},
    {103, [] { return Describe({World<WinkelTripelEquatorial>({{"Winkel tripel", "Winkel tripel"}}, 0, UsageParameters())}); }},
    {104, [] { return MakeWagnerVII(); }},
    {105, [] { return kit::Describe({}, ProjectionClass::MakeMiscellaneous(), {World<TriOptimalEquatorial>({{"tri-optimal", "tri-optimal"}})}); }},
    {106, [] {
         return Describe({kit::AspectOf<VessikEquatorial>({.parameters = VessikParameters(),
                                                           .names = {{"Vessik 1995", "Vessik 1995"}, {"Vessik", "Vessik"}},
                                                           .properties = kInvertedEqualArea,
                                                           .center = kVessikCentre})});
     }},
    {107, [] {
         // The Eckert-Greifendorff row finds its base under the name "Hammer", so renaming this
         // entry would make MakeOwnPreset fail. "Hammer-Aitoff" is another name of the same
         // aspect.
         return Describe({World<HammerEquatorial>({{"Hammer", "Hammer"}, {"Hammer-Aitoff", "Hammer-Aitoff"}}, kInvertedEqualArea,
                                                  RealParameter(kHammerCurvature, 0.5, std::make_shared<HammerFittingFilter>()))});
     }},
    {108, [] {
         // The same array supplies the preset's value and tells the flags which parameters exist;
         // {true} holds the single one, W. At W = 0.25 the equator's half length, 2 sin(W pi / 2)
         // / W, is about 3.06 against 2.83 at W = 0.5, while the poles stay at sqrt 2 from the
         // centre.
         const auto parameters = RealParameter(kCurvatureW, 0.25, std::make_shared<EckertFittingFilter>());
         // W fixed; centre and datum free. The closed-form inverse is not declared: the framework
         // inverts the preset numerically.
         return MakeOwnPreset({.name = "Eckert-Greifendorff", .base = "Hammer", .names = {"Eckert-Greifendorff"}, .parameters = parameters,
                               .flags = AspectFlags::Make(false, false, false, parameters, {true}), .properties = kEqualArea});
     }},
    {109, [] { return Describe({World<DietrichKitada>({{"Dietrich-Kitada", "Dietrich-Kitada"}}, kEqualArea)}); }},
    {110, [] {
         // An aspect of its own and not a preset of the Hammer, because its forward also scales
         // the axes. The two scales multiply to 1, which keeps areas, and turn the ellipse's axis
         // ratio from 2 to 2 * 7/8 = 1.75. The centre is given in radians, so 10 degrees has to be
         // converted.
         const auto parameters = RealParameter(kCurvatureW, 0.5, std::make_shared<EckertFittingFilter>());
         // Always oblique: the centre 45 N, 10 E and W fixed.
         return Describe({kit::AspectOf<BriesemeisterEquatorial>({.parameters = parameters,
                                                                  .names = {{"Briesemeister", "Briesemeister"}},
                                                                  .properties = kInvertedEqualArea,
                                                                  .center = {kQuarterPi, 10 * kRadiansPerDegree, 0},
                                                                  .flags = AspectFlags::Make(false, true, true, parameters, {true})})});
     }},
    {111, [] {
         // "Wagner IX" is a second name of this aspect. No property is passed, so the map is not
         // declared equal-area.
         return Describe({.name = "Aitoff-Wagner", .group = "Wagner"},
                         {World<AitoffWagnerEquatorial>({{"Aitoff-Wagner", "Aitoff-Wagner"}, {"Wagner IX", "Wagner IX"}})});
     }},
    {112, [] { return Describe({World<AitoffEquatorial>({{"Aitoff", "Aitoff"}})}); }},
});

}  // namespace
