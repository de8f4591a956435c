// The azimuthal family's catalogue, first part: its descriptors and presets at their positions
// among 11 to 36, one row each. The far-side presets stand before their base and are built in the
// registry's second pass.

#include "catalogue/kit/FamilyKit.h"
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

// Builds a table of catalogue positions paired with lambdas and hands it to kit::Register while
// statics are initialised. A row either describes a projection and its aspects or declares a
// preset, which points to its base by name string alone. Small helpers make the pieces that rows
// share: a circular extent, a parameter array and a filled-in far-side declaration. Statics in one
// file are initialised from top to bottom, so the shared north-pole centre has to stay above the
// table that copies it.
constexpr std::uint8_t kInverse = Projection::kHasInverse;
constexpr const char* kPerspective = "perspective";
// Used both as the base that FarsidePreset writes and as the name under which row 17 describes
// that base. Keeping one constant for both means the link between them survives a change of
// spelling.
constexpr const char* kFarside = "far-side perspective";

// The north pole, every polar aspect's default centre.
const ProjectionCenter kNorthPole(kHalfPi, 0, 0);

// A small circle of `radius` degrees about (latitude, 0) degrees.
std::shared_ptr<const UserPathSpec> Circle(double radius, double latitude = 0) {
    // Both the centre and the radius are in degrees here, while the ProjectionCenter values in the
    // rows are in radians.
    return std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(latitude, 0, 0), radius);
}

// One parameter, appended with both state flags set.
template <class V>
std::shared_ptr<ProjectionParameterArray> Parameters(std::shared_ptr<V> value) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    // The element type is a template parameter so that rows can pass real, degree or enumeration
    // values alike. The array gets the helper's own pointer, so a row that wants to configure its
    // value does so before the call.
    parameters->Append(std::move(value), 1, 1);
    return parameters;
}

// Both points are in degrees, latitude first. They are stored under kAnchor1 and kAnchor2 in that
// order.
std::shared_ptr<ProjectionParameterArray> AnchorParameters(const SphericalDegrees& first, const SphericalDegrees& second) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<SphericalPointParameterValue>(UTF8String(kAnchor1), first), 1, 1);
    parameters->Append(std::make_shared<SphericalPointParameterValue>(UTF8String(kAnchor2), second), 1, 1);
    return parameters;
}

// The far-side presets: the distance fixed, centre and datum free, no property.
kit::PresetDeclaration FarsidePreset(kit::PresetDeclaration preset, double distance) {
    // The declaration arrives by value and five of its fields are overwritten, so a group, base,
    // values, flags or properties set by the caller would be lost. Names, centre and extent pass
    // through untouched and may be set before or after this call.
    preset.group = kPerspective;
    preset.base = kFarside;
    // The key has to be the same constant that names the parameter in row 17, because the value is
    // matched to the base's parameter by that name.
    preset.values = {{Perspective::kCentreDistance, distance}};
    preset.flags = AspectFlags::Make(false, false, false, nullptr, {true});
    preset.properties = 0;
    return preset;
}

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRegistered = kit::Register({
    {11, [] {
         // The helper leaves the centre alone, so it is set afterwards: latitude 0 and longitude
         // 0, an equatorial view where the base row has the pole.
         kit::PresetDeclaration preset = FarsidePreset({.name = "AMS lunar", .names = {{"AMS lunar", "AMS lunar"}}}, 1.53748);
         preset.center = ProjectionCenter(0, 0, 0);
         return kit::MakePreset(preset);
     }},
    {12, [] {
         auto variant = std::make_shared<EnumerationParameterValue>(UTF8String("Variant"));
         // The labels hold a multiplication sign and go into a UTF8String, so this source has to
         // stay encoded as UTF-8.
         variant->AddChoice(UTF8String("Original James, 1.5 × r"));
         variant->AddChoice(UTF8String("Clarke revision, 1.368 × r"));
         // The default is chosen by number and not by label, so adding, removing or reordering
         // choices above means checking this value again.
         variant->SetSelection(1);
         return Describe({.group = kPerspective},
                         {kit::AspectOf<JamesPerspectivePolar>({.parameters = Parameters(std::move(variant)),
                                                                .names = {{"James far-side perspective", "James"}},
                                                                .properties = kInverse,
                                                                .center = {0.41015237421866746, 0.2617993877991494, 0},
                                                                .extent = Circle(113.5)})});
     }},
    {13, [] {
         return kit::MakePreset(FarsidePreset(
             {.name = "Fischer far-side perspective", .shortName = "Fischer", .names = {{"Fischer far-side perspective", "Fischer"}}},
             1.7519383938841089));
     }},
    {14, [] { return kit::MakePreset(FarsidePreset({.name = "Lowry", .names = {{"Lowry", "Lowry"}}}, 1.6858)); }},
    {15, [] {
         // The distance is the golden ratio, (2.2360680 + 1) / 2 = 1.6180340, computed in place so
         // that it carries full double precision instead of a rounded literal.
         return kit::MakePreset(FarsidePreset({.name = "Gretschel", .names = {{"Gretschel", "Gretschel"}}}, (lum::Sqrt(5) + 1) * 0.5));
     }},
    {16, [] {
         // The distance 1.4 is also the default of the far-side base in row 17, so it is the
         // centre and the extent that set this view apart from the base, not the distance.
         kit::PresetDeclaration preset =
             FarsidePreset({.name = "Clarke twilight", .names = {{"Clarke twilight", "Clarke twilight"}}}, 1.4);
         // The latitude is in radians: 0.41015237 is 23.5 degrees. The circle set next has a
         // radius of 108 degrees, which is 18 degrees more than a hemisphere.
         preset.center = ProjectionCenter(0.41015237421866746, 0, 0);
         preset.extent = Circle(108);
         return kit::MakePreset(preset);
     }},
    {17, [] {
         // This is the base of every preset made by FarsidePreset. Its 1.4 is only the starting
         // value of the distance; each of those presets brings its own number under the same key.
         return Describe(
             {.group = kPerspective},
             {kit::AspectOf<FarsidePerspectivePolar>(
                 {.parameters = Parameters(std::make_shared<RealParameterValue>(UTF8String(Perspective::kCentreDistance), 1.4)),
                  .names = {{kFarside, kFarside}},
                  .properties = kInverse,
                  .center = kNorthPole})});
     }},
    {19, [] {
         // The first name in this list is also the base string of the preset in row 22, so the two
         // have to be changed together. The properties are bits joined with |, here an inverse and
         // equal area.
         return Describe({kit::AspectOf<LambertAzimuthalPolar>({.names = {{"Lambert azimuthal equal-area", "Lambert equal-area"},
                                                                          {"zenithal equal-area", "zenithal equal-area"},
                                                                          {"zenithal equivalent", "zenithal equivalent"}},
                                                                .properties = kInverse | Projection::kEqualArea,
                                                                .center = kNorthPole})});
     }},
    {20, [] {
         return Describe(
             {kit::AspectOf<WeichelPolar>({.names = {{"Wiechel", "Wiechel"}}, .properties = Projection::kEqualArea, .center = kNorthPole})});
     }},
    {21, [] {
         // The stereographic radius 2 tan(z/2) grows without bound towards the antipode, so the
         // extent has to stop short of it. At 120 degrees it is 2 tan 60 = 3.46 sphere radii.
         return Describe({.group = kPerspective},
                         {kit::AspectOf<StereographicPolar>({.names = {{"stereographic", "stereographic"}, {"planisphærium", "planisphærium"}},
                                                             .properties = Projection::kConformal,
                                                             .center = kNorthPole,
                                                             .extent = Circle(120)})});
     }},
    {22, [] {
         // Declared in full rather than through FarsidePreset, which would impose the far-side
         // base, its distance and other flags. No values are listed because the base in row 19 has
         // no parameters to fix.
         return kit::MakePreset({.name = "Lorgna",
                                 .base = "Lambert azimuthal equal-area",
                                 .names = {{"Lorgna", "Lorgna"}},
                                 .center = kNorthPole,
                                 .flags = AspectFlags::Make(true, true, false, nullptr, {}),
                                 .properties = Projection::kEqualArea});
     }},
    {27, [] {
         return Describe({kit::AspectOf<AzimuthalEquidistantPolar>({.names = {{"azimuthal equidistant", "equidistant"},
                                                                              {"Postel", "Postel"},
                                                                              {"zenithal equidistant", "zenithal equidistant"}},
                                                                    .properties = kInverse | Projection::kEquidistant,
                                                                    .center = kNorthPole})});
     }},
    {28, [] {
         // The parameter is stored under Airy::kRadius because the Airy constructor reads it by
         // that name, through the filter attached here. The default of 90 degrees gives C =
         // -ln(cos 45) / tan^2 45 = 0.3466, well above the 0.0249 below which the radius can fold
         // back. The radius then grows all the way to infinity at the antipode, and the 120 degree
         // extent ends it at about 2.0.
         return Describe({kit::AspectOf<AiryPolar>(
             {.parameters = Parameters(std::make_shared<DegreesParameterValue>(UTF8String(Airy::kRadius), 90.0,
                                                                               std::make_shared<AiryRadiusFilter>())),
              .names = {{"Airy", "Airy"}},
              .center = kNorthPole,
              .extent = Circle(120)})});
     }},
    {29, [] {
         return Describe({.group = kPerspective},
                         {kit::AspectOf<OrthographicPolar>({.names = {{"orthographic", "orthographic"}, {"analemma", "analemma"}},
                                                            .properties = kInverse,
                                                            .center = kNorthPole})});
     }},
    {30, [] {
         // Every aspect's extent moves with the centre, so each is a circle about (0, 0): one
         // drawn about the aspect's own centre would be carried off it, past the horizon.
         return Describe({.group = kPerspective},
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
                                                                   .extent = Circle(60)}),
                          kit::AspectOf<GnomonicEllipsoidalOblique>({.datum = AspectDatum::kEllipsoid,
                                                                     .names = {{"gnomonic", "gnomonic"}},
                                                                     .properties = kInverse,
                                                                     .center = {0.8984726962000035, 0, 0},
                                                                     .extent = Circle(60)})});
     }},
    {31, [] {
         // The anchors are degrees, latitude first, so the pair is 29 north, 64.5 east and 39
         // south, 158 east.
         auto parameters = AnchorParameters({29, 64.5, 0}, {-39, 158, 0});
         // The centre follows from the anchors and is not free to choose. It has to be computed
         // before the array is moved into the aspect, since the moved-from pointer is null and
         // dereferencing it would be undefined.
         const ProjectionCenter center = TwoPointEquidistantFormulas::ImposedCenter(*parameters);
         return Describe({kit::AspectOf<TwoPointEquidistant>(
             {.parameters = std::move(parameters),
              .names = {{"two-point equidistant", "two-point equidistant"}, {"doubly equidistant", "doubly equidistant"}},
              .properties = Projection::kEquidistant,
              .center = center,
              .parametricCenter = std::make_shared<TwoPointEquidistantCenter>()})});
     }},
    {32, [] {
         auto parameters = AnchorParameters({21.5, -158, 0}, {39, -77, 0});
         // As in row 31, the centre is taken from the anchors while this pointer still owns the
         // array.
         const ProjectionCenter center = TwoPointAzimuthalFormulas::ImposedCenter(*parameters);
         // This projection is a gnomonic map stretched along one axis, so points 90 degrees from
         // the centre go to infinity. The 60 degree extent keeps the drawn region finite.
         return Describe({kit::AspectOf<TwoPointAzimuthal>({.parameters = std::move(parameters),
                                                            .names = {{"two-point azimuthal", "two-point azimuthal"},
                                                                      {"doubly azimuthal", "doubly azimuthal"},
                                                                      {"orthodromic", "orthodromic"},
                                                                      {"Close", "Close"},
                                                                      {"McCaw", "McCaw"},
                                                                      {"Immler", "Immler"}},
                                                            .center = center,
                                                            .extent = Circle(60),
                                                            .parametricCenter = std::make_shared<TwoPointAzimuthalCenter>()})});
     }},
    {34, [] {
         // The value is keyed by kSurfaceHeight, whereas the far-side rows use kCentreDistance.
         // The two are on different scales, 15000 here against 1.4 there, so a number cannot be
         // carried from one to the other.
         return Describe(
             {.group = kPerspective},
             {kit::AspectOf<PerspectivePolar>(
                 {.parameters = Parameters(std::make_shared<RealParameterValue>(UTF8String(Perspective::kSurfaceHeight), 15000.0)),
                  .names = {{"vertical perspective", "vertical perspective"}},
                  .properties = kInverse,
                  .center = kNorthPole})});
     }},
    {36, [] {
         // Three parameters are needed and Parameters() makes an array of one, so this array is
         // filled by hand. The two angles are degree values and the height is a plain real. The
         // array is moved into the aspect below and must not be used after that.
         auto parameters = std::make_shared<ProjectionParameterArray>();
         parameters->Append(std::make_shared<DegreesParameterValue>(UTF8String(Tilted::kAzimuth), 30.0), 1, 1);
         parameters->Append(std::make_shared<RealParameterValue>(UTF8String(Tilted::kHeight), 15000.0), 1, 1);
         parameters->Append(std::make_shared<DegreesParameterValue>(UTF8String(Tilted::kTilt), 50.0), 1, 1);
         return Describe({.group = kPerspective},
                         {kit::AspectOf<TiltedPerspective>({.parameters = std::move(parameters),
                                                            .names = {{"tilted perspective", "tilted perspective"}},
                                                            .properties = kInverse,
                                                            .center = kNorthPole})});
     }},
});

}  // namespace
