// Reading a projection's parameters by kind and label: found, missing, of another kind or class,
// or refused by their own filter, each refusal naming the parameter.

#include "projection/kit/ParameterReader.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"
#include "projectionbase/ProjectionFactoryError.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Values = std::vector<std::shared_ptr<ProjectionParameterValue>>;

ProjectionParameterArray ArrayOf(const Values& values) {
    ProjectionParameterArray array;
    for (const auto& value : values) array.Append(value, 1, 1);
    return array;
}

std::shared_ptr<ProjectionParameterValue> Parallel(const char* label, double degrees) {
    return std::make_shared<LatitudeParameterValue>(UTF8String(label), degrees, std::make_shared<StandardParallelFilter>());
}

std::shared_ptr<ProjectionParameterValue> Real(const char* label, double value) {
    return std::make_shared<RealParameterValue>(UTF8String(label), value);
}

std::shared_ptr<ProjectionParameterValue> Choice(const char* label, std::uint16_t choices) {
    auto value = std::make_shared<EnumerationParameterValue>(UTF8String(label));
    for (std::uint16_t i = 0; i < choices; ++i) value->AddChoice(UTF8String("choice"));
    return value;
}

TEST(ParameterReader, FindsByKindAndByLabelAmongOneKind) {
    const ProjectionParameterArray array =
        ArrayOf({Real("weight", 0.25), Parallel("Standard parallel", 30), Parallel("Second parallel", -40), Choice("Form", 2)});
    const kit::ParameterReader reader(array);
    EXPECT_EQ(reader.Real("weight"), 0.25);
    EXPECT_EQ(reader.Real("another label"), 0.25);  // the only real value, whatever its label
    EXPECT_EQ(reader.Latitude("Standard parallel"), 30);
    EXPECT_EQ(reader.Latitude("Second parallel"), -40);
    EXPECT_EQ(reader.Choice("Form"), 0);
    EXPECT_TRUE(reader.Has(ProjectionParameterValue::kLatitude, "Second parallel"));
    EXPECT_FALSE(reader.Has(ProjectionParameterValue::kLatitude, "Third parallel"));  // two latitudes, none so named
    EXPECT_FALSE(reader.Has(ProjectionParameterValue::kString, "weight"));
}

TEST(ParameterReader, RefusesWithTheCodeAndTheLabel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto outOfChoices = std::make_shared<EnumerationParameterValue>(UTF8String("Form"));  // selection 0 of no choice
    struct Case {
        const char* what;
        Values values;
        std::function<void(const kit::ParameterReader&)> read;
        const char* label;
        std::int32_t code;
    } cases[] = {
        {"no parameters", {}, [](const auto& r) { r.Latitude("Standard parallel"); }, "Standard parallel", 3},
        {"two of the kind, neither so named", {Real("a", 1), Real("b", 2)}, [](const auto& r) { r.Real("c"); }, "c", 3},
        {"the label on another kind", {Real("Standard parallel", 30)}, [](const auto& r) { r.Latitude("Standard parallel"); },
         "Standard parallel", 4},
        {"the kind's code on another class", {std::make_shared<NilParameterValue>(ProjectionParameterValue::kReal, UTF8String("k"))},
         [](const auto& r) { r.Real("k"); }, "k", 4},
        {"a parallel its filter refuses", {Parallel("Standard parallel", 95)}, [](const auto& r) { r.Latitude("Standard parallel"); },
         "Standard parallel", 5},
        {"a real that is NaN", {Real("Scale", nan)}, [](const auto& r) { r.Real("Scale"); }, "Scale", 5},
        {"a selection that names no choice", {outOfChoices}, [](const auto& r) { r.Choice("Form"); }, "Form", 5},
    };
    for (const Case& c : cases) {
        const ProjectionParameterArray array = ArrayOf(c.values);
        try {
            c.read(kit::ParameterReader(array));
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const ProjectionFactoryError& e) {
            EXPECT_EQ(e.Code(), c.code) << c.what;
            EXPECT_EQ(e.Label(), c.label) << c.what;
            const std::string text = e.what();
            EXPECT_EQ(text.substr(text.size() - std::string(c.label).size() - 4), std::string(". (") + c.label + ")") << c.what;
        }
    }
}

TEST(ParameterReader, FilteredRealTakesTheFiltersSubstitute) {
    // RealFilter stores 0 in place of a NaN; the value was set without its filter.
    const ProjectionParameterArray array = ArrayOf({Real("Scale", std::numeric_limits<double>::quiet_NaN())});
    EXPECT_EQ(kit::ParameterReader(array).FilteredReal("Scale"), 0);
}

TEST(ProjectionFactoryError, KeepsItsFixedTextWithoutALabel) {
    EXPECT_STREQ(ProjectionFactoryError(4).what(), "ProjectionFactoryError: Incorrect parameter type supplied.");
    EXPECT_EQ(ProjectionFactoryError(4).Label(), "");
    EXPECT_STREQ(ProjectionFactoryError(5, "Scale").what(),
                 "ProjectionFactoryError: Parameter value is outside of legal range for projection. (Scale)");
}

}  // namespace
