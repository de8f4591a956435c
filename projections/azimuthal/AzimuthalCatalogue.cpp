// The azimuthal family's catalogue, first part: its descriptors, presets and their positions among
// 11 to 36. The far-side presets stand before their base and are built in the registry's second
// pass.

#include "projections/azimuthal/AzimuthalCatalogue.h"

#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/PointParameterValues.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projections/azimuthal/AzimuthalEquidistant.h"
#include "projections/azimuthal/AzimuthalFilters.h"
#include "projections/azimuthal/Gnomonic.h"
#include "projections/azimuthal/LambertAzimuthal.h"
#include "projections/azimuthal/Orthographic.h"
#include "projections/azimuthal/Perspective.h"
#include "projections/azimuthal/Stereographic.h"
#include "projections/azimuthal/TiltedPerspective.h"
#include "projections/azimuthal/TwoPoint.h"
#include "projections/azimuthal/Wiechel.h"

using namespace AzimuthalFamily;

namespace {

constexpr std::uint8_t kInverse = Projection::kHasInverse;
constexpr const char* kPerspective = "perspective";
constexpr const char* kFarside = "far-side perspective";

// The north pole, every polar aspect's default centre.
const ProjectionCenter kNorthPole(kHalfPi, 0, 0);

// A small circle of `radius` degrees about (latitude, 0) degrees.
std::shared_ptr<const UserPathSpec> Circle(double radius, double latitude = 0) {
    return std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(latitude, 0, 0), radius);
}

// One parameter, appended with both state flags set.
template <class V>
std::shared_ptr<ProjectionParameterArray> Parameters(std::shared_ptr<V> value) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::move(value), 1, 1);
    return parameters;
}

std::shared_ptr<ProjectionParameterArray> AnchorParameters(const SphericalDegrees& first, const SphericalDegrees& second) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<SphericalPointParameterValue>(UTF8String(kAnchor1), first), 1, 1);
    parameters->Append(std::make_shared<SphericalPointParameterValue>(UTF8String(kAnchor2), second), 1, 1);
    return parameters;
}

// The far-side presets: the distance fixed, centre and datum free, no property.
kit::PresetDeclaration FarsidePreset(kit::PresetDeclaration preset, double distance) {
    preset.group = kPerspective;
    preset.base = kFarside;
    preset.values = {{Perspective::kCentreDistance, distance}};
    preset.flags = AspectFlags::Make(false, false, false, nullptr, {true});
    preset.properties = 0;
    return preset;
}

}  // namespace

// ---- descriptors ----

class JamesDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class FarsideDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class LambertAzimuthalDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class WeichelDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class StereographicDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class AzimuthalEquidistantDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class AiryDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class OrthographicDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class GnomonicDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class TwoPointEquidistantDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class TwoPointAzimuthalDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class PerspectiveDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class TiltedPerspectiveDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

class AMSLunarDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class FischerPerspectiveDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class LowryDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class GretschelDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class ClarkeTwilightDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class LorgnaDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };

// ---- creators ----

std::unique_ptr<IProjectionDescriptor> MakeAMSLunarDescriptor() {
    kit::PresetDeclaration preset = FarsidePreset({.name = "AMS lunar", .names = {{"AMS lunar", "AMS lunar"}}}, 1.53748);
    preset.center = ProjectionCenter(0, 0, 0);
    return kit::MakePreset<AMSLunarDescriptor>(preset);
}

std::unique_ptr<IProjectionDescriptor> MakeJamesDescriptor() {
    auto variant = std::make_shared<EnumerationParameterValue>(UTF8String("Variant"));
    variant->AddChoice(UTF8String("Original James, 1.5 × r"));
    variant->AddChoice(UTF8String("Clarke revision, 1.368 × r"));
    variant->SetSelection(1);
    return Describe<JamesDescriptor>(
        {.name = "James far-side perspective", .shortName = "James", .group = kPerspective},
        {kit::AspectOf<JamesPerspectivePolar>({.parameters = Parameters(std::move(variant)),
                                               .names = {{"James far-side perspective", "James"}},
                                               .properties = kInverse,
                                               .center = {0.41015237421866746, 0.2617993877991494, 0},
                                               .extent = Circle(113.5)})});
}

std::unique_ptr<IProjectionDescriptor> MakeFischerPerspectiveDescriptor() {
    return kit::MakePreset<FischerPerspectiveDescriptor>(FarsidePreset(
        {.name = "Fischer far-side perspective", .shortName = "Fischer", .names = {{"Fischer far-side perspective", "Fischer"}}},
        1.7519383938841089));
}

std::unique_ptr<IProjectionDescriptor> MakeLowryDescriptor() {
    return kit::MakePreset<LowryDescriptor>(FarsidePreset({.name = "Lowry", .names = {{"Lowry", "Lowry"}}}, 1.6858));
}

std::unique_ptr<IProjectionDescriptor> MakeGretschelDescriptor() {
    return kit::MakePreset<GretschelDescriptor>(
        FarsidePreset({.name = "Gretschel", .names = {{"Gretschel", "Gretschel"}}}, (lum::Sqrt(5) + 1) * 0.5));
}

std::unique_ptr<IProjectionDescriptor> MakeClarkeTwilightDescriptor() {
    kit::PresetDeclaration preset =
        FarsidePreset({.name = "Clarke twilight", .names = {{"Clarke twilight", "Clarke twilight"}}}, 1.4);
    preset.center = ProjectionCenter(0.41015237421866746, 0, 0);
    preset.extent = Circle(108);
    return kit::MakePreset<ClarkeTwilightDescriptor>(preset);
}

std::unique_ptr<IProjectionDescriptor> MakeFarsideDescriptor() {
    return Describe<FarsideDescriptor>(
        {.name = kFarside, .group = kPerspective},
        {kit::AspectOf<FarsidePerspectivePolar>(
            {.parameters = Parameters(std::make_shared<RealParameterValue>(UTF8String(Perspective::kCentreDistance), 1.4)),
             .names = {{kFarside, kFarside}},
             .properties = kInverse,
             .center = kNorthPole})});
}

std::unique_ptr<IProjectionDescriptor> MakeLambertAzimuthalDescriptor() {
    return Describe<LambertAzimuthalDescriptor>(
        {.name = "Lambert azimuthal equal-area", .shortName = "Lambert equal-area"},
        {kit::AspectOf<LambertAzimuthalPolar>({.names = {{"Lambert azimuthal equal-area", "Lambert equal-area"},
                                                         {"zenithal equal-area", "zenithal equal-area"},
                                                         {"zenithal equivalent", "zenithal equivalent"}},
                                               .properties = kInverse | Projection::kEqualArea,
                                               .center = kNorthPole})});
}

std::unique_ptr<IProjectionDescriptor> MakeWeichelDescriptor() {
    return Describe<WeichelDescriptor>(
        {.name = "Wiechel"},
        {kit::AspectOf<WeichelPolar>({.names = {{"Wiechel", "Wiechel"}}, .properties = Projection::kEqualArea, .center = kNorthPole})});
}

std::unique_ptr<IProjectionDescriptor> MakeStereographicDescriptor() {
    return Describe<StereographicDescriptor>(
        {.name = "stereographic", .group = kPerspective},
        {kit::AspectOf<StereographicPolar>({.names = {{"stereographic", "stereographic"}, {"planisphærium", "planisphærium"}},
                                            .properties = Projection::kConformal,
                                            .center = kNorthPole,
                                            .extent = Circle(120)})});
}

std::unique_ptr<IProjectionDescriptor> MakeLorgnaDescriptor() {
    return kit::MakePreset<LorgnaDescriptor>({.name = "Lorgna",
                                              .base = "Lambert azimuthal equal-area",
                                              .names = {{"Lorgna", "Lorgna"}},
                                              .center = kNorthPole,
                                              .flags = AspectFlags::Make(true, true, false, nullptr, {}),
                                              .properties = Projection::kEqualArea});
}

std::unique_ptr<IProjectionDescriptor> MakeAzimuthalEquidistantDescriptor() {
    return Describe<AzimuthalEquidistantDescriptor>(
        {.name = "azimuthal equidistant", .shortName = "equidistant"},
        {kit::AspectOf<AzimuthalEquidistantPolar>({.names = {{"azimuthal equidistant", "equidistant"},
                                                             {"Postel", "Postel"},
                                                             {"zenithal equidistant", "zenithal equidistant"}},
                                                   .properties = kInverse | Projection::kEquidistant,
                                                   .center = kNorthPole})});
}

std::unique_ptr<IProjectionDescriptor> MakeAiryDescriptor() {
    return Describe<AiryDescriptor>(
        {.name = "Airy"},
        {kit::AspectOf<AiryPolar>(
            {.parameters = Parameters(std::make_shared<DegreesParameterValue>(UTF8String(Airy::kRadius), 90.0,
                                                                              std::make_shared<AiryRadiusFilter>())),
             .names = {{"Airy", "Airy"}},
             .center = kNorthPole,
             .extent = Circle(120)})});
}

std::unique_ptr<IProjectionDescriptor> MakeOrthographicDescriptor() {
    return Describe<OrthographicDescriptor>(
        {.name = "orthographic", .group = kPerspective},
        {kit::AspectOf<OrthographicPolar>(
            {.names = {{"orthographic", "orthographic"}, {"analemma", "analemma"}}, .properties = kInverse, .center = kNorthPole})});
}

std::unique_ptr<IProjectionDescriptor> MakeGnomonicDescriptor() {
    return Describe<GnomonicDescriptor>(
        {.name = "gnomonic", .group = kPerspective},
        {kit::AspectOf<GnomonicPolar>({.names = {{"gnomonic", "gnomonic"},
                                                 {"gnomic", "gnomic"},
                                                 {"horologium", "horologium"},
                                                 {"central", "central"}},
                                       .center = kNorthPole,
                                       .extent = Circle(60)}),
         kit::AspectOf<GnomonicEllipsoidalPolar>({.datum = AspectDatum::kEllipsoid,
                                                  .names = {{"gnomonic", "gnomonic"}},
                                                  .properties = kInverse,
                                                  .center = kNorthPole,
                                                  .extent = Circle(60, 90)}),
         kit::AspectOf<GnomonicEllipsoidalOblique>({.datum = AspectDatum::kEllipsoid,
                                                    .names = {{"gnomonic", "gnomonic"}},
                                                    .properties = kInverse,
                                                    .center = {0.8984726962000035, 0, 0},
                                                    .extent = Circle(60, 51.4786935)})});
}

std::unique_ptr<IProjectionDescriptor> MakeTwoPointEquidistantDescriptor() {
    auto parameters = AnchorParameters({29, 64.5, 0}, {-39, 158, 0});
    const ProjectionCenter center = TwoPointEquidistantFormulas::ImposedCenter(*parameters);
    return Describe<TwoPointEquidistantDescriptor>(
        {.name = "two-point equidistant"},
        {kit::AspectOf<TwoPointEquidistant>(
            {.parameters = std::move(parameters),
             .names = {{"two-point equidistant", "two-point equidistant"}, {"doubly equidistant", "doubly equidistant"}},
             .properties = Projection::kEquidistant,
             .center = center,
             .parametricCenter = std::make_shared<TwoPointEquidistantCenter>()})});
}

std::unique_ptr<IProjectionDescriptor> MakeTwoPointAzimuthalDescriptor() {
    auto parameters = AnchorParameters({21.5, -158, 0}, {39, -77, 0});
    const ProjectionCenter center = TwoPointAzimuthalFormulas::ImposedCenter(*parameters);
    return Describe<TwoPointAzimuthalDescriptor>(
        {.name = "two-point azimuthal"},
        {kit::AspectOf<TwoPointAzimuthal>({.parameters = std::move(parameters),
                                           .names = {{"two-point azimuthal", "two-point azimuthal"},
                                                     {"doubly azimuthal", "doubly azimuthal"},
                                                     {"orthodromic", "orthodromic"},
                                                     {"Close", "Close"},
                                                     {"McCaw", "McCaw"},
                                                     {"Immler", "Immler"}},
                                           .center = center,
                                           .extent = Circle(60),
                                           .parametricCenter = std::make_shared<TwoPointAzimuthalCenter>()})});
}

std::unique_ptr<IProjectionDescriptor> MakePerspectiveDescriptor() {
    return Describe<PerspectiveDescriptor>(
        {.name = "vertical perspective", .group = kPerspective},
        {kit::AspectOf<PerspectivePolar>(
            {.parameters = Parameters(std::make_shared<RealParameterValue>(UTF8String(Perspective::kSurfaceHeight), 15000.0)),
             .names = {{"vertical perspective", "vertical perspective"}},
             .properties = kInverse,
             .center = kNorthPole})});
}

std::unique_ptr<IProjectionDescriptor> MakeTiltedPerspectiveDescriptor() {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<DegreesParameterValue>(UTF8String(Tilted::kAzimuth), 30.0), 1, 1);
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String(Tilted::kHeight), 15000.0), 1, 1);
    parameters->Append(std::make_shared<DegreesParameterValue>(UTF8String(Tilted::kTilt), 50.0), 1, 1);
    return Describe<TiltedPerspectiveDescriptor>(
        {.name = "tilted perspective", .group = kPerspective},
        {kit::AspectOf<TiltedPerspective>({.parameters = std::move(parameters),
                                           .names = {{"tilted perspective", "tilted perspective"}},
                                           .properties = kInverse,
                                           .center = kNorthPole})});
}

namespace {

[[maybe_unused]] const bool gRegistered = kit::Register({
    {11, MakeAMSLunarDescriptor},
    {12, MakeJamesDescriptor},
    {13, MakeFischerPerspectiveDescriptor},
    {14, MakeLowryDescriptor},
    {15, MakeGretschelDescriptor},
    {16, MakeClarkeTwilightDescriptor},
    {17, MakeFarsideDescriptor},
    {19, MakeLambertAzimuthalDescriptor},
    {20, MakeWeichelDescriptor},
    {21, MakeStereographicDescriptor},
    {22, MakeLorgnaDescriptor},
    {27, MakeAzimuthalEquidistantDescriptor},
    {28, MakeAiryDescriptor},
    {29, MakeOrthographicDescriptor},
    {30, MakeGnomonicDescriptor},
    {31, MakeTwoPointEquidistantDescriptor},
    {32, MakeTwoPointAzimuthalDescriptor},
    {34, MakePerspectiveDescriptor},
    {36, MakeTiltedPerspectiveDescriptor},
});

}  // namespace
