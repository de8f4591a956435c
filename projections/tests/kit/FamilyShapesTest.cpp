// Every shape of the kit's projections reads its parameters once, by kind and label, and refuses
// a parameter of another kind or one its filter refuses with the error's code and the parameter's
// label, made directly as the factories would not let it be made: a closed form (the cylindric
// equal-area), one inverted by the one-dimensional search (Braun), one inverted by the generic
// search (Hotine), and a preset of a base. Where a Part passes a value through its own filter
// (the transverse Mercator's scale) the filter's substitute is taken instead.

#include "catalogue/kit/FamilyKit.h"
#include "earth/Datum.h"
#include "earth/DatumRecords.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "projections/cylindric/Braun.h"
#include "projections/cylindric/EqualAreaCylindric.h"
#include "projections/mercator/MercatorFilters.h"
#include "projections/mercator/MercatorHotine.h"
#include "projections/mercator/MercatorTransverseEllipsoidal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

std::shared_ptr<const Datum> Sphere() {
    static const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    return sphere;
}

std::shared_ptr<const Datum> Wgs84() {
    static const auto wgs84 = std::make_shared<const Datum>(Datum::WGS84());
    return wgs84;
}

std::shared_ptr<const ProjectionParameterArray> One(std::shared_ptr<ProjectionParameterValue> value) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::move(value), 1, 1);
    return parameters;
}

template <class T>
std::function<void()> Making(std::shared_ptr<const Datum> datum, std::shared_ptr<const ProjectionParameterArray> parameters) {
    return [=] { T(datum, ProjectionCenter(0.5, 0, 0.3), ProjectionCenter(0.5, 0, 0.3), parameters, 0); };
}

// The code and label of the ProjectionFactoryError `make` raises; -1 when it raises none.
std::pair<std::int32_t, std::string> Refusal(const std::function<void()>& make) {
    try {
        make();
    } catch (const ProjectionFactoryError& e) {
        return {e.Code(), e.Label()};
    }
    return {-1, ""};
}

constexpr const char* kParallel = "Standard parallel";
constexpr const char* kScale = "Scale factor along central meridian";

TEST(FamilyShapes, ParametersOfAnotherKindOrOutOfRangeAreRefusedWithTheirLabel) {
    const auto scale = [](double k) {
        return One(std::make_shared<RealParameterValue>(UTF8String(kScale), k, std::make_shared<Mercator::MercatorNominalScale>()));
    };
    const auto perspective = [](std::uint16_t choices) {
        auto value = std::make_shared<EnumerationParameterValue>(UTF8String("Perspective"));
        for (std::uint16_t i = 0; i < choices; ++i) value->AddChoice(UTF8String("choice"));
        return One(value);
    };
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
    for (const auto& c : cases) {
        const auto [code, label] = Refusal(c.make);
        EXPECT_EQ(code, c.code) << c.shape;
        EXPECT_EQ(label, c.label) << c.shape;
    }
}

}  // namespace
