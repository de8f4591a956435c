// Every shape of the kit's projections reads its parameters once, by kind and label, and refuses
// a parameter of another kind or one its filter refuses with the error's code and the parameter's
// label, made directly as the factories would not let it be made: a closed form (the cylindric
// equal-area), one inverted by the one-dimensional search (Braun), one inverted by the generic
// search (Hotine), and a preset of a base. Where a Part passes a value through its own filter
// (the transverse Mercator's scale) the filter's substitute is taken instead. The projections that
// once put a value of their own in place of a missing parameter refuse it by its label.

#include "catalogue/kit/FamilyKit.h"
#include "earth/Datum.h"
#include "earth/DatumRecords.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "projections/azimuthal/Perspective.h"
#include "projections/azimuthal/RadialLaws.h"
#include "projections/conformalworld/Homotopies.h"
#include "projections/cylindric/Braun.h"
#include "projections/cylindric/EqualAreaCylindric.h"
#include "projections/mercator/MercatorDescriptors.h"
#include "projections/mercator/MercatorFilters.h"
#include "projections/mercator/MercatorHotine.h"
#include "projections/mercator/MercatorTransverseEllipsoidal.h"
#include "projections/mercator/UTM.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace FamilyShapesTestFile {
namespace {

// The datum is built on the first call and kept for the whole run. Every caller gets the same
// const object, so rows can share it without one changing it for another.
std::shared_ptr<const Datum> Sphere() {
    static const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    return sphere;
}

// Built once and shared in the same way as the sphere, for the ellipsoidal shapes and the Mercator
// ones.
std::shared_ptr<const Datum> Wgs84() {
    static const auto wgs84 = std::make_shared<const Datum>(Datum::WGS84());
    return wgs84;
}

// Wraps a single value as a whole parameter list, so a row's outcome hangs on that one value. The
// pointer is taken by value and moved in; a caller that passes an lvalue keeps its own share.
std::shared_ptr<const ProjectionParameterArray> One(std::shared_ptr<ProjectionParameterValue> value) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::move(value), 1, 1);
    return parameters;
}

// Defers a construction: nothing of T is made until the returned function is called, so a table
// can hold constructors that throw. Calling T directly skips the factory, whose own handling of
// parameters would otherwise come first.
template <class T>
std::function<void()> Making(std::shared_ptr<const Datum> datum, std::shared_ptr<const ProjectionParameterArray> parameters) {
    // Capturing by copy keeps the datum and the parameters alive inside the table after the
    // arguments that made them are gone. The T is a temporary dropped at once: only whether its
    // constructor throws matters.
    return [=] { T(datum, ProjectionCenter(0.5, 0, 0.3), ProjectionCenter(0.5, 0, 0.3), parameters, 0); };
}

// The code and label of the ProjectionFactoryError `make` raises; -1 when it raises none.
std::pair<std::int32_t, std::string> Refusal(const std::function<void()>& make) {
    // Just this one exception type is turned into a result. Anything else that is thrown leaves
    // the function and fails the running test instead of passing for a refusal.
    try {
        make();
    } catch (const ProjectionFactoryError& e) {
        // The pair owns its label as a std::string, so it can be compared after the exception is
        // gone.
        return {e.Code(), e.Label()};
    }
    // Rows that expect success list -1 with an empty label, so both comparisons also hold for a
    // shape that was made.
    return {-1, ""};
}

constexpr const char* kParallel = "Standard parallel";
constexpr const char* kScale = "Scale factor along central meridian";

// The rows tell the codes apart: 3 when a label is not found (no such parameter given, or a preset
// naming one its base lacks), 4 when the value has the wrong kind, 5 when the kind is right but
// the value is refused.
TEST(FamilyShapes, ParametersOfAnotherKindOrOutOfRangeAreRefusedWithTheirLabel) {
    // The value carries its filter with it, so 0 and 0.9996 reach the Hotine constructor as the
    // same kind under the same label, and only the number decides between code 5 and success.
    const auto scale = [](double k) {
        return One(std::make_shared<RealParameterValue>(UTF8String(kScale), k, std::make_shared<Mercator::MercatorNominalScale>()));
    };
    // With choices = 0 the enumeration is of the right kind but has nothing to select, which gives
    // code 5 and not 4.
    const auto perspective = [](std::uint16_t choices) {
        auto value = std::make_shared<EnumerationParameterValue>(UTF8String("Perspective"));
        for (std::uint16_t i = 0; i < choices; ++i) value->AddChoice(UTF8String("choice"));
        return One(value);
    };
    // The parameter values are built while this table is initialised, outside the try in Refusal.
    // An exception counts as a refusal only if it comes from the call of make.
    const struct {
        const char* shape;
        std::function<void()> make;
        std::int32_t code;
        const char* label;
    } cases[] = {
        {"closed form, another kind", Making<EqualAreaEquatorial>(Sphere(), One(std::make_shared<RealParameterValue>(UTF8String(kParallel), 30.0))),
         4, kParallel},
        {"closed form, out of range",
         Making<EqualAreaEquatorial>(Sphere(), One(std::make_shared<LatitudeParameterValue>(
                                                   UTF8String(kParallel), 90.0, std::make_shared<StandardParallelFilter>()))),
         5, kParallel},
        {"closed form, missing", Making<EqualAreaEllipsoidal>(Wgs84(), std::make_shared<ProjectionParameterArray>()), 3, kParallel},
        {"searched, another kind", Making<BraunEquatorial>(Sphere(), One(std::make_shared<RealParameterValue>(UTF8String("Perspective"), 1.0))),
         4, "Perspective"},
        {"searched, out of range", Making<BraunEquatorial>(Sphere(), perspective(0)), 5, "Perspective"},
        {"generic search, another kind",
         Making<Mercator::MercatorHotine>(
             Wgs84(), One(std::make_shared<StringParameterValue>(UTF8String(kScale), UTF8String("1"), std::make_shared<StringFilter>()))),
         4, kScale},
        {"generic search, out of range", Making<Mercator::MercatorHotine>(Wgs84(), scale(0)), 5, kScale},
        {"generic search, within range", Making<Mercator::MercatorHotine>(Wgs84(), scale(0.9996)), -1, ""},
        {"a filter the Part applies", Making<Mercator::MercatorTransverseEllipsoidal>(Wgs84(), scale(-1)), -1, ""},
        {"a preset value of no base parameter",
         [] { kit::MakePreset({.name = "test preset", .base = "cylindric equal-area", .values = {{"Latitude of origin", 10}}}); },
         3, "Latitude of origin"},
        {"a preset value of another kind",
         [] { kit::MakePreset({.name = "test preset", .base = "Braun cylindric", .values = {{"Perspective", 1}}}); },
         4, "Perspective"},
        {"a preset value its filter refuses",
         [] { kit::MakePreset({.name = "test preset", .base = "cylindric equal-area", .values = {{kParallel, 95}}}); },
         5, kParallel},
    };
    // EXPECT_EQ does not stop the loop, so one wrong row still lets the later ones run; the
    // shape's text tells which row failed.
    for (const auto& c : cases) {
        const auto [code, label] = Refusal(c.make);
        EXPECT_EQ(code, c.code) << c.shape;
        EXPECT_EQ(label, c.label) << c.shape;
    }
}

// Missing parameters must give code 3 here; the neighbouring rows with a wrong kind, a bad value
// or a good one show that the refusal is not simply given to every input.
TEST(FamilyShapes, AMissingParameterIsRefusedNotAssumed) {
    using AzimuthalFamily::Perspective;
    // The label is free, so the same helper makes a NaN under the surface height's label, refused
    // with 5, and 300 under the label "height", which is accepted.
    const auto real = [](const char* label, double v) { return One(std::make_shared<RealParameterValue>(UTF8String(label), v)); };
    // The choices are added before the selection is set. variant(0, 2) selects the first of two
    // and is accepted; variant(0, 0) has index 0 but no entry behind it and gives 5.
    const auto variant = [](std::uint16_t selected, std::uint16_t choices) {
        auto value = std::make_shared<EnumerationParameterValue>(UTF8String(Perspective::kVariant));
        for (std::uint16_t i = 0; i < choices; ++i) value->AddChoice(UTF8String("choice"));
        value->SetSelection(selected);
        return One(value);
    };
    // One empty list serves several rows; Making takes it as a pointer to const.
    const auto none = std::make_shared<ProjectionParameterArray>();
    // Either of two parameters can give the distance, so when both are absent the expected label
    // names the two, joined by " or ".
    const std::string eitherDistance = std::string(Perspective::kCentreDistance) + " or " + Perspective::kSurfaceHeight;
    // The label is a std::string here, not a bare pointer as in the other test, because one of the
    // expected labels is put together at run time.
    const struct {
        const char* what;
        std::function<void()> make;
        std::int32_t code;
        std::string label;
    } cases[] = {
        // The perspective once took a = -2.4, the James perspective 1.368 and UTM the zone 10T.
        {"perspective, no distance", Making<PerspectivePolar>(Sphere(), none), 3, eitherDistance},
        {"perspective, a distance of another kind",
         Making<FarsidePerspectivePolar>(Sphere(), One(std::make_shared<DegreesParameterValue>(UTF8String(Perspective::kCentreDistance), 1.4))),
         4, Perspective::kCentreDistance},
        {"perspective, a NaN height", Making<PerspectivePolar>(Sphere(), real(Perspective::kSurfaceHeight, lum::kNaN)), 5,
         Perspective::kSurfaceHeight},
        {"perspective, a height labelled otherwise", Making<PerspectivePolar>(Sphere(), real("height", 300)), -1, ""},
        {"James, no variant", Making<JamesPerspectivePolar>(Sphere(), none), 3, Perspective::kVariant},
        {"James, a variant that names no choice", Making<JamesPerspectivePolar>(Sphere(), variant(0, 0)), 5, Perspective::kVariant},
        {"James, the original", Making<JamesPerspectivePolar>(Sphere(), variant(0, 2)), -1, ""},
        {"UTM, no zone", Making<Mercator::UTM>(Wgs84(), none), 3, Mercator::kZoneLabel},
        {"UTM, a zone that is not text", Making<Mercator::UTM>(Wgs84(), real(Mercator::kZoneLabel, 33)), 4, Mercator::kZoneLabel},
        {"homotopy, no weight", Making<StereographicEisenlohr>(Sphere(), none), 3, ConformalWorldFamily::kComponentWeight},
        {"homotopy, a weight of another kind",
         Making<EisenlohrStereographic>(Sphere(), One(std::make_shared<StringParameterValue>(UTF8String(ConformalWorldFamily::kComponentWeight),
                                                                                             UTF8String("0.5"), std::make_shared<StringFilter>()))),
         4, ConformalWorldFamily::kComponentWeight},
        {"optimal homotopy, no mode", Making<OptimalHomotopy>(Sphere(), real(ConformalWorldFamily::kWeight, 0.5)), 3, ConformalWorldFamily::kMode},
        {"extruded globe, a radius that is not real",
         [&] {
             // Four radii are needed to reach the fault: the three real ones pass, and the fourth,
             // in degrees, is the one whose label must come back. A refusal that named the first
             // entry would fail the row.
             auto radii = std::make_shared<ProjectionParameterArray>();
             for (double r : {1.0, 2.0, 3.0}) radii->Append(std::make_shared<RealParameterValue>(UTF8String("radius"), r), 1, 1);
             radii->Append(std::make_shared<DegreesParameterValue>(UTF8String("Radius of  0° parallel"), 4.0), 1, 1);
             // The trailing parentheses run the deferred construction at once, so its exception
             // passes through this lambda to Refusal. Without them the row would report -1.
             Making<ExtrudedGlobePolar>(Sphere(), radii)();
         },
         4, "Radius of  0° parallel"},
    };
    for (const auto& c : cases) {
        // The label is compared along with the code, since a refusal with the right code could
        // still blame the wrong parameter.
        const auto [code, label] = Refusal(c.make);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(label, c.label) << c.what;
    }
}

}  // namespace

}  // namespace FamilyShapesTestFile
