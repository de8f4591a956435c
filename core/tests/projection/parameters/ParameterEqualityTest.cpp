// Equality of values and arrays, and the depth of their copies.

#include "projection/parameters/ParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"

#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace ParameterEqualityTestFile {
namespace {

using namespace ParameterTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using ValuePtr = std::shared_ptr<ProjectionParameterValue>;

// Builds a fresh object on each call, so two results can be equal only through their contents.
// Tests rely on the order of the choices: 0 is North and 1 is South.
std::shared_ptr<EnumerationParameterValue> Hemisphere(const char* label = "Hemisphere") {
    auto value = std::make_shared<EnumerationParameterValue>(label);
    value->AddChoice("North");
    value->AddChoice("South");
    return value;
}

std::shared_ptr<UnionParameterValue> Faces() {
    auto value = std::make_shared<UnionParameterValue>(15, "Faces");
    for (const char* name : {"A", "B", "C"}) value->AddChoice(name);
    return value;
}

// Labels and filters do not count for equality, but the flags and names of choices do. The rows
// for enumerations and unions start from identical objects and change one thing each, so a failing
// row names the part that Equals missed.
TEST(ParameterEquality, ValuesOfOneKindCompareTheirValuesOnly) {
    struct Case {
        const char* name;
        ValuePtr a;
        ValuePtr b;
        bool equal;
    };
    auto hemisphereSouth = Hemisphere();
    hemisphereSouth->SetSelection(1);
    auto hemisphereHidden = Hemisphere();
    hemisphereHidden->SetChoiceVisible(1, false);
    auto hemisphereDisabled = Hemisphere();
    hemisphereDisabled->SetChoiceEnable(0, false);
    auto facesChecked = Faces();
    facesChecked->SetChoiceChecked(2, true);
    auto facesHidden = Faces();
    facesHidden->SetChoiceVisible(0, false);
    // Has the same texts as Hemisphere(); only the number stored beside "North" differs, which is
    // enough to make the two unequal.
    auto headed = std::make_shared<EnumerationParameterValue>("Hemisphere");
    headed->AddChoice(UTF8String("North", 1));
    headed->AddChoice("South");

    // Numbers are compared without tolerance: 30 and 30 + 1e-12 differ. Spherical points are
    // compared by position instead: longitude 370 wraps to 10, 180 and -180 are one meridian, and
    // at latitude 90 the longitudes 30 and -100 mean the same pole. The height still counts there,
    // so 0 against 1 is unequal.
    const Case cases[] = {
        {"real, labels and filters differ", std::make_shared<RealParameterValue>("a", 0.5),
         std::make_shared<RealParameterValue>("b", 0.5, std::make_shared<ParametricFilter>()), true},
        {"real NaN", std::make_shared<RealParameterValue>("a", kNaN), std::make_shared<RealParameterValue>("a", kNaN), false},
        {"real values differ", std::make_shared<RealParameterValue>("a", 1), std::make_shared<RealParameterValue>("a", 2), false},
        {"degrees exactly", std::make_shared<DegreesParameterValue>("a", 30), std::make_shared<DegreesParameterValue>("a", 30 + 1e-12), false},
        {"degrees against latitude", std::make_shared<DegreesParameterValue>("a", 30), std::make_shared<LatitudeParameterValue>("a", 30), false},
        {"nil, labels differ", std::make_shared<NilParameterValue>(0, "x"), std::make_shared<NilParameterValue>(0, "y"), true},
        {"nil, kinds differ", std::make_shared<NilParameterValue>(0, "x"), std::make_shared<NilParameterValue>(15, "x"), false},
        {"nil of kind 8 against real", std::make_shared<NilParameterValue>(8, "x"), std::make_shared<RealParameterValue>("x", 0), false},
        {"static texts are not compared", std::make_shared<StaticTextParameterValue>("n", "one"), std::make_shared<StaticTextParameterValue>("n", "two"), true},
        {"string header", std::make_shared<StringParameterValue>("s", UTF8String("z", std::uint32_t{0}), std::make_shared<StringFilter>()),
         std::make_shared<StringParameterValue>("s", UTF8String("z", 1), std::make_shared<StringFilter>()), false},
        {"string bytes", std::make_shared<StringParameterValue>("s", "z", std::make_shared<StringFilter>()),
         std::make_shared<StringParameterValue>("t", "z", std::make_shared<StringFilter>()), true},
        {"boolean", std::make_shared<BooleanParameterValue>("b"), std::make_shared<BooleanParameterValue>("c"), true},
        {"character", std::make_shared<CharacterParameterValue>("c", 'a'), std::make_shared<CharacterParameterValue>("c", 'b'), false},
        {"whole", std::make_shared<WholeParameterValue>("w", 3), std::make_shared<WholeParameterValue>("w", 3), true},
        {"integer", std::make_shared<IntegerParameterValue>("i", -3), std::make_shared<IntegerParameterValue>("i", 3), false},
        {"cartesian", std::make_shared<CartesianParameterValue>("p", Vector2(1, 2)), std::make_shared<CartesianParameterValue>("p", Vector2(1, 2)), true},
        {"cartesian NaN", std::make_shared<CartesianParameterValue>("p", Vector2(1, kNaN)), std::make_shared<CartesianParameterValue>("p", Vector2(1, kNaN)), false},
        {"spherical antimeridian", std::make_shared<SphericalPointParameterValue>("c", SphericalDegrees(10, 180, 0)),
         std::make_shared<SphericalPointParameterValue>("c", SphericalDegrees(10, -180, 0)), true},
        {"spherical wrapped", std::make_shared<SphericalPointParameterValue>("c", SphericalDegrees(10, 370, 0)),
         std::make_shared<SphericalPointParameterValue>("c", SphericalDegrees(10, 10, 0)), true},
        {"spherical pole", std::make_shared<SphericalPointParameterValue>("c", SphericalDegrees(90, 30, 0)),
         std::make_shared<SphericalPointParameterValue>("c", SphericalDegrees(90, -100, 0)), true},
        {"spherical height", std::make_shared<SphericalPointParameterValue>("c", SphericalDegrees(10, 10, 0)),
         std::make_shared<SphericalPointParameterValue>("c", SphericalDegrees(10, 10, 1)), false},
        {"enumeration", Hemisphere("a"), Hemisphere("b"), true},
        {"enumeration selection", Hemisphere(), hemisphereSouth, false},
        {"enumeration visible flag", Hemisphere(), hemisphereHidden, false},
        {"enumeration enable flag", Hemisphere(), hemisphereDisabled, false},
        {"enumeration choice header", Hemisphere(), headed, false},
        {"enumeration choice count", Hemisphere(), std::make_shared<EnumerationParameterValue>("Hemisphere"), false},
        {"union", Faces(), Faces(), true},
        {"union checked flag", Faces(), facesChecked, false},
        {"union visible flag", Faces(), facesHidden, false},
    };
    // Both directions are tried because the two sides can be of different classes, and each class
    // has its own idea of what it can be compared with. Differs has to be the exact opposite of
    // Equals, also for NaN, where Equals is false and Differs is true.
    for (const Case& c : cases) {
        bool ab = false;
        bool ba = false;
        ASSERT_NO_THROW(ab = c.a->Equals(*c.b)) << c.name;
        ASSERT_NO_THROW(ba = c.b->Equals(*c.a)) << c.name;
        EXPECT_EQ(ab, c.equal) << c.name;
        EXPECT_EQ(ba, c.equal) << c.name;
        EXPECT_EQ(c.a->Differs(*c.b), !c.equal) << c.name;
    }
}

// Values of two classes that hold one kind code, as a document can make them: not equal, and
// nothing thrown.
TEST(ParameterEquality, AnotherClassWithTheSameKindCodeIsNotEqual) {
    // A degrees value whose stream gives it the latitude's kind code 11.
    const DegreesParameterValue degrees("d", 30);
    // The untyped form is needed here, since the offset below is counted for that form.
    Bytes bytes = WrittenWithID(degrees, false);
    // The kind byte follows nine fixed bytes and the characters of the class ID: five bytes before
    // the text and four after it. A change to the stored layout in front of the kind has to be
    // repeated here.
    const std::size_t kindAt = 4 + 1 + std::string(DegreesParameterValue::kClassID).size() + 4;
    bytes[kindAt] = 11;
    const auto stored = ReadBack<ProjectionParameterValue>(bytes, false);
    ASSERT_NE(stored, nullptr);
    // Proves that the patch hit the kind byte. Without it the comparisons below could be false for
    // another reason, such as a damaged angle.
    ASSERT_EQ(stored->GetKind(), 11);
    const LatitudeParameterValue latitude("d", 30);
    EXPECT_FALSE(stored->Equals(latitude));
    EXPECT_FALSE(latitude.Equals(*stored));

    // An enumeration's kind code on a union, and on a nil value.
    const UnionParameterValue unionOf14(14, "Hemisphere");
    const NilParameterValue nilOf14(14, "Hemisphere");
    // Left without choices on purpose. The union above has the same label, the same kind code and
    // no choices either, so the class is all that tells them apart. An Equals that trusted the
    // kind code and cast the other side would go wrong here.
    const EnumerationParameterValue empty("Hemisphere");
    EXPECT_FALSE(empty.Equals(unionOf14));
    EXPECT_FALSE(unionOf14.Equals(empty));
    EXPECT_FALSE(nilOf14.Equals(empty));
    EXPECT_FALSE(EnumerationParameterValue::SameChoices(empty, unionOf14));
    EXPECT_FALSE(EnumerationParameterValue::SameChoices(nilOf14, empty));
}

// SameChoices is weaker than Equals: a different selection or a hidden choice does not matter. It
// is also stricter in one point, because the label counts here, including the number stored with
// its text, while Equals ignores the label.
TEST(ParameterEquality, SameChoicesLooksAtLabelsAndNamesOnly) {
    auto a = Hemisphere();
    auto b = Hemisphere();
    b->SetSelection(1);
    b->SetChoiceVisible(0, false);
    EXPECT_TRUE(EnumerationParameterValue::SameChoices(*a, *b));
    EXPECT_FALSE(EnumerationParameterValue::SameChoices(*a, *Hemisphere("Other")));
    auto labelHeader = Hemisphere();
    labelHeader->SetLabel(UTF8String("Hemisphere", 2));
    EXPECT_FALSE(EnumerationParameterValue::SameChoices(*a, *labelHeader));
    // The first two choices agree, so the count has to be compared as well as the names.
    auto more = Hemisphere();
    more->AddChoice("Both");
    EXPECT_FALSE(EnumerationParameterValue::SameChoices(*a, *more));
    auto renamed = std::make_shared<EnumerationParameterValue>("Hemisphere");
    renamed->AddChoice("North");
    renamed->AddChoice("Sud");
    EXPECT_FALSE(EnumerationParameterValue::SameChoices(*a, *renamed));
}

// A clone owns its value and its choices, so changing it leaves the source alone, but it points to
// the same filter object. A filter that is changed in place would therefore affect the source and
// its copies.
TEST(ParameterEquality, ClonesAndCopiesAreDeepAndShareTheFilter) {
    const auto filter = std::make_shared<ParametricFilter>();
    RealParameterValue weight("Weight", 0.5, filter);
    const auto clone = std::static_pointer_cast<RealParameterValue>(weight.Clone());
    EXPECT_NE(clone.get(), &weight);
    EXPECT_TRUE(clone->Equals(weight));
    EXPECT_EQ(clone->GetFilter(), filter);
    EXPECT_EQ(clone->GetLabel().s, "Weight");
    clone->SetValue(0.75);
    EXPECT_EQ(weight.GetValue(), 0.5);

    const RealParameterValue copy(weight);
    EXPECT_EQ(copy.GetFilter(), filter);
    EXPECT_TRUE(copy.Equals(weight));

    auto hemisphere = Hemisphere();
    const auto hemisphereClone = std::static_pointer_cast<EnumerationParameterValue>(hemisphere->Clone());
    // Adding a choice and clearing a flag test two things: that the list itself is separate, and
    // that its entries are. The source must still have 2 choices, with choice 0 enabled.
    hemisphereClone->AddChoice("Both");
    hemisphereClone->SetChoiceEnable(0, false);
    EXPECT_EQ(hemisphere->ChoiceCount(), 2u);
    EXPECT_TRUE(hemisphere->GetChoiceEnable(0));

    const NilParameterValue nil(8, "n");
    EXPECT_EQ(nil.Clone()->GetKind(), 8);
    // Applied to a dereferenced pointer, typeid gives the class of the object itself, so a Clone
    // that returned some base class would fail here.
    EXPECT_EQ(typeid(*LatitudeParameterValue("l").Clone()), typeid(LatitudeParameterValue));
}

// The last two arguments of Append are the visible and the active flag. The tests count on the
// positions: 0 is the latitude, 1 is the real value and 2 is the enumeration, which starts hidden
// but active. Every call makes new value objects, so a test may change its own array freely.
ProjectionParameterArray SampleArray() {
    ProjectionParameterArray array;
    array.Append(std::make_shared<LatitudeParameterValue>("Standard parallel", 30, std::make_shared<StandardParallelFilter>()), 1, 1);
    array.Append(std::make_shared<RealParameterValue>("Weight", 0.5, std::make_shared<ParametricFilter>()), 1, 1);
    array.Append(Hemisphere(), 0, 1);
    return array;
}

TEST(ParameterEquality, ArraysComparePositionByPosition) {
    EXPECT_TRUE(ProjectionParameterArray().Equals(ProjectionParameterArray()));
    const ProjectionParameterArray a = SampleArray();
    EXPECT_TRUE(a.Equals(SampleArray()));

    // One active byte.
    ProjectionParameterArray inactive;
    // Append keeps the pointers, so both arrays hold the very same values. Visibility is copied
    // too, which leaves the active flag of position 1 as the only difference.
    for (std::uint64_t i = 0; i < a.Count(); ++i) inactive.Append(a.Value(i), a.IsVisible(static_cast<std::uint16_t>(i)), i == 1 ? 0 : 1);
    EXPECT_FALSE(a.Equals(inactive));
    EXPECT_FALSE(inactive.Equals(a));

    // Lengths, whatever the common prefix.
    ProjectionParameterArray longer = SampleArray();
    // The first three positions match, so only the lengths, 3 against 4, can decide. Asking from
    // both sides catches a loop that runs over its own length and forgets the other.
    longer.Append(std::make_shared<BooleanParameterValue>("Flag"), 1, 1);
    EXPECT_FALSE(a.Equals(longer));
    EXPECT_FALSE(longer.Equals(a));
    EXPECT_FALSE(a.Equals(ProjectionParameterArray()));

    // Only a label.
    ProjectionParameterArray relabelled = SampleArray();
    relabelled.Value(0)->SetLabel("Another label");
    EXPECT_TRUE(a.Equals(relabelled));

    // A hidden parameter.
    ProjectionParameterArray hidden = SampleArray();
    // Hide clears the visible flag and leaves the active one, so the two flags have to be compared
    // separately.
    hidden.Hide(0);
    EXPECT_FALSE(hidden.IsVisible(0));
    EXPECT_TRUE(hidden.IsActive(0));
    EXPECT_FALSE(a.Equals(hidden));

    // A value of another class at one position, with the same kind code.
    ProjectionParameterArray swapped = SampleArray();
    // Value gives access to the stored pointer itself, so assigning replaces the whole parameter
    // while the flags of the position stay as they were.
    swapped.Value(1) = std::make_shared<NilParameterValue>(ProjectionParameterValue::kReal, "Weight");
    // Starts as true so that the expected false can only come from Equals.
    bool equal = true;
    ASSERT_NO_THROW(equal = a.Equals(swapped));
    EXPECT_FALSE(equal);
}

TEST(ParameterEquality, ArrayCopiesAreDeepAppendShares) {
    const ProjectionParameterArray a = SampleArray();
    // Clone and the copy constructor are two ways to copy an array, and the loop below holds both
    // to the same rules.
    const auto clone = a.Clone();
    const ProjectionParameterArray copy(a);
    // The cast gives both list entries one pointer type, which the braced list needs for its type
    // to be deduced.
    for (const ProjectionParameterArray* other : {static_cast<const ProjectionParameterArray*>(clone.get()), &copy}) {
        ASSERT_EQ(other->Count(), a.Count());
        EXPECT_TRUE(other->Equals(a));
        for (std::uint64_t i = 0; i < a.Count(); ++i) {
            // Equal contents alone would not show a deep copy; the pointers have to differ while
            // the classes stay the same.
            EXPECT_NE(other->Value(i).get(), a.Value(i).get());
            EXPECT_EQ(typeid(*other->Value(i)), typeid(*a.Value(i)));
        }
        EXPECT_FALSE(other->IsVisible(2));
    }
    // Writes through the clone and reads through the source: 0.25 must not reach the 0.5 in a.
    std::static_pointer_cast<RealParameterValue>(clone->Value(1))->SetValue(0.25);
    EXPECT_EQ(std::static_pointer_cast<RealParameterValue>(a.Value(1))->GetValue(), 0.5);

    // Append, unlike copying an array, stores the caller's pointer, so a later change through
    // shared is seen in holder as well. Pass a clone where that is not wanted.
    const auto shared = std::make_shared<BooleanParameterValue>("Flag");
    ProjectionParameterArray holder;
    holder.Append(shared, 1, 1);
    EXPECT_EQ(holder.Value(0), shared);
    EXPECT_EQ(holder.Count(), 1u);
}

}  // namespace

}  // namespace ParameterEqualityTestFile
