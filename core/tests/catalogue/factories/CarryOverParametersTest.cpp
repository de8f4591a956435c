// Carrying a user's parameters over to a new projection's defaults.

#include "core/tests/catalogue/support/FactoryTestSupport.h"

#include "catalogue/factories/CarryOverParameters.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CarryOverParametersTestFile {
namespace {

using namespace FactoryTest;

// Builds an enumeration value whose choices are added before the selection is set. The selection
// counts from 0, so {"a", "b"} with selected 1 stands for "b".
std::shared_ptr<ProjectionParameterValue> Choices(const char* label, std::vector<const char*> names, std::uint16_t selected) {
    auto value = std::make_shared<EnumerationParameterValue>(UTF8String(label));
    for (const char* n : names) value->AddChoice(UTF8String(n));
    value->SetSelection(selected);
    return value;
}

std::shared_ptr<ProjectionParameterValue> Note(const char* label, const char* text) {
    return std::make_shared<StaticTextParameterValue>(UTF8String(label), UTF8String(text));
}

// The number a scalar value holds, or the selection of an enumeration.
double ValueOf(const ProjectionParameterValue& v) {
    if (const auto* scalar = dynamic_cast<const ScalarParameterValue*>(&v)) return scalar->GetValue();
    if (const auto* choice = dynamic_cast<const EnumerationParameterValue*>(&v)) return choice->GetSelection();
    // Static text has no number, so it reads as -1. The tests here use no negative scalars, which
    // keeps -1 distinct from a real value in the expected lists.
    return -1;
}

// Flattens an array into one number per position, so a whole result can be compared in a single
// expectation. Each entry is dereferenced, so the array must not hold a null value.
std::vector<double> Values(const ProjectionParameterArray& array) {
    std::vector<double> out;
    for (std::uint64_t i = 0; i < array.Count(); ++i) out.push_back(ValueOf(*array.Value(i)));
    return out;
}

TEST(CarryOverParameters, TakesAUsersValueWhereLabelTypeAndChoicesMatch) {
    const auto defaults = Array({RealValue("weight", 0.5), DegreesValue("standard parallel", 30), Choices("variant", {"a", "b"}, 0),
                                 Choices("form", {"x", "y"}, 0), Note("note", "default"), RealValue("fixed", 1),
                                 RealValue("weight", 0.25)});
    const auto current = Array({DegreesValue("weight", 0.9),                 // a weight of another type: not taken
                                RealValue("weight", 0.75),                   // taken, for both "weight" positions
                                DegreesValue("standard parallel", 45),       // taken
                                Choices("variant", {"a", "b"}, 1),      // the same choices: taken
                                Choices("form", {"x", "Y"}, 1),         // a choice renamed: not taken
                                Note("note", "user"),                   // static text: never taken
                                RealValue("fixed", 2)});                     // invariant: never taken
    // The mask has one entry per default, in the order of the defaults. Only index 5, "fixed", is
    // true, so that value must stay at 1 although the current array offers a match with 2.
    const AspectFlags flags = AspectFlags::Make(false, false, false, defaults, {false, false, false, false, false, true, false});
    const auto result = CarryOverParameters(flags, *defaults, *current);
    // By position: "weight" becomes 0.75, the parallel 45 and "variant" selection 1. "form" stays
    // at 0, the note reads as -1, "fixed" stays at 1, and the second "weight" moves from 0.25 to
    // 0.75.
    EXPECT_EQ(Values(*result), (std::vector<double>{0.75, 45, 1, 0, -1, 1, 0.75}));
    // Both notes read as -1 in the list above, so only the text itself shows that "default" was
    // kept over "user".
    EXPECT_EQ(dynamic_cast<const StaticTextParameterValue&>(*result->Value(4)).GetText(), UTF8String("default"));
    // Every value is a copy of its own.
    for (std::uint64_t i = 0; i < result->Count(); ++i) {
        // These compare pointers, not contents. An equal value is fine, but sharing the object
        // with an input is not.
        for (std::uint64_t j = 0; j < current->Count(); ++j) EXPECT_NE(result->Value(i), current->Value(j));
        for (std::uint64_t j = 0; j < defaults->Count(); ++j) EXPECT_NE(result->Value(i), defaults->Value(j));
    }
    // Positions 0 and 6 both take their 0.75 from the same current value, yet each must get a
    // separate object, or editing one weight would change the other.
    EXPECT_NE(result->Value(0), result->Value(6));
    // Editing the result changes neither input.
    dynamic_cast<ScalarParameterValue&>(*result->Value(0)).SetValue(0.1);
    dynamic_cast<ScalarParameterValue&>(*result->Value(5)).SetValue(3);
    EXPECT_EQ(Values(*current)[1], 0.75);
    EXPECT_EQ(Values(*defaults)[5], 1);
}

TEST(CarryOverParameters, AChoiceListThatDiffersInLengthGivesTheDefault) {
    const auto defaults = Array({Choices("variant", {"a", "b"}, 0)});
    // The first two choices agree, but the third makes the lists differ. Selection 2 would also
    // have no counterpart among the two default choices, so the result falls back to selection 0.
    const auto current = Array({Choices("variant", {"a", "b", "c"}, 2)});
    EXPECT_EQ(Values(*CarryOverParameters(AspectFlags::AllFree(*defaults), *defaults, *current)), std::vector<double>{0});
}

TEST(CarryOverParameters, StatesAlwaysComeFromTheDefaults) {
    const auto defaults = Array({RealValue("a", 1), RealValue("b", 2)});
    defaults->Hide(1);
    auto current = std::make_shared<ProjectionParameterArray>();
    // "a" is appended with both flags off and "b" with both on. If states followed the current
    // array, "a" would come out hidden and "b" visible, the reverse of the defaults, where only
    // "b" is hidden.
    current->Append(RealValue("a", 5), 0, 0);
    current->Append(RealValue("b", 6), 1, 1);
    const auto result = CarryOverParameters(AspectFlags::AllFree(*defaults), *defaults, *current);
    EXPECT_EQ(Values(*result), (std::vector<double>{5, 6}));
    EXPECT_TRUE(result->IsVisible(0) && result->IsActive(0));
    EXPECT_FALSE(result->IsVisible(1));
    EXPECT_TRUE(result->IsActive(1));
}

TEST(CarryOverParameters, AnEmptyCurrentArrayGivesCopiesOfTheDefaults) {
    const auto defaults = Array({RealValue("a", 1), Note("n", "t")});
    defaults->Hide(0);
    const auto result = CarryOverParameters(AspectFlags::AllFree(*defaults), *defaults, ProjectionParameterArray());
    ASSERT_EQ(result->Count(), 2u);
    EXPECT_TRUE(result->Equals(*defaults));
    EXPECT_NE(result->Value(0), defaults->Value(0));
    EXPECT_NE(result->Value(1), defaults->Value(1));
    // The defaults decide the length of the result: with no defaults the two current values have
    // no position to fill, and the count is 0.
    EXPECT_EQ(CarryOverParameters(AspectFlags::AllFree(ProjectionParameterArray()), ProjectionParameterArray(), *defaults)->Count(),
              0u);
}

TEST(CarryOverParameters, HeadersOfLabelsCount) {
    // The labels share the text "w" and differ only in their header, 1 against 2. That is enough
    // to prevent a match, so 0.5 stays and 0.75 is not taken.
    const auto defaults = Array({std::make_shared<RealParameterValue>(UTF8String("w", 1), 0.5)});
    const auto current = Array({std::make_shared<RealParameterValue>(UTF8String("w", 2), 0.75)});
    EXPECT_EQ(Values(*CarryOverParameters(AspectFlags::AllFree(*defaults), *defaults, *current)), std::vector<double>{0.5});
}

}  // namespace

}  // namespace CarryOverParametersTestFile
