// Stored forms of values and arrays: byte fixtures written field by field from the layout
// tables, and round trips through typed and untyped streams.

#include "projection/parameters/ParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/persist/PersistStream.h"

#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace ParameterPersistTestFile {
namespace {

using namespace ParameterTest;

// Selects the second choice, index 1, and then hides that same choice. The stored form must keep
// the two apart: the selection stays 1 while the visible flag of index 1 is 0.
std::shared_ptr<EnumerationParameterValue> Hemisphere() {
    auto value = std::make_shared<EnumerationParameterValue>("Hemisphere");
    value->AddChoice("North");
    value->AddChoice("South");
    value->SetSelection(1);
    value->SetChoiceVisible(1, false);
    return value;
}

// Changes one flag in each of two groups, at different indexes, so that swapped groups or a
// shifted index would show in the bytes. The checked flags come out as 0 1 0 and the enable flags
// as 1 1 0; the group between them stays 1 1 1.
std::shared_ptr<UnionParameterValue> Faces() {
    auto value = std::make_shared<UnionParameterValue>(15, "Faces");
    for (const char* name : {"A", "B", "C"}) value->AddChoice(name);
    value->SetChoiceChecked(1, true);
    value->SetChoiceEnable(2, false);
    return value;
}

// One value together with what its stored form must hold. Kind and label are given apart from the
// value, so that the expected bytes do not come from the object under test.
struct Layout {
    const char* name;
    std::shared_ptr<ProjectionParameterValue> value;
    std::uint16_t kind;
    const char* label;
    // Appends what follows the kind's version word.
    std::function<void(Fixture&)> kindPart;
};

// Each call builds new values, so a test that changes one cannot disturb another test.
std::vector<Layout> Layouts() {
    // A boolean value starts as false, so it must be set for the fixture to store a 1.
    auto flag = std::make_shared<BooleanParameterValue>("Flag");
    flag->SetValue(true);
    // A kind that stores a filter writes the filter object first and its number, point or text
    // after it. Boolean, static text, nil, enumeration and union store no filter. The spherical
    // point is given three numbers but writes two, as the height is left out.
    return {
        {"degrees", std::make_shared<DegreesParameterValue>("Standard parallel", 30), 9, "Standard parallel",
         [](Fixture& f) { f.Filter("DegreesFilter").Double(30); }},
        {"latitude", std::make_shared<LatitudeParameterValue>("Parallel", -12.5, std::make_shared<StandardParallelFilter>()), 11, "Parallel",
         [](Fixture& f) { f.Filter("StandardParallelFilter").Double(-12.5); }},
        {"longitude", std::make_shared<LongitudeParameterValue>("Meridian", 100), 12, "Meridian",
         [](Fixture& f) { f.Filter("DegreesFilter").Double(100); }},
        {"arc distance", std::make_shared<ArcDistanceParameterValue>("Radius", 90), 3, "Radius",
         [](Fixture& f) { f.Filter("DegreesFilter").Double(90); }},
        {"radians", std::make_shared<RadiansParameterValue>("Angle", 0.5), 10, "Angle",
         [](Fixture& f) { f.Filter("RadiansFilter").Double(0.5); }},
        {"real", std::make_shared<RealParameterValue>("Weight", 0.25), 8, "Weight",
         [](Fixture& f) { f.Filter("RealFilter").Double(0.25); }},
        {"boolean", flag, 2, "Flag", [](Fixture& f) { f.Bool(1); }},
        {"spherical point", std::make_shared<SphericalPointParameterValue>("Centre", SphericalDegrees(10, 20, 0)), 4, "Centre",
         [](Fixture& f) { f.Filter("SphericalFilter").Double(10).Double(20); }},
        {"cartesian", std::make_shared<CartesianParameterValue>("Offset", Vector2(1.5, -2)), 13, "Offset",
         [](Fixture& f) { f.Filter("CartesianFilter").Double(1.5).Double(-2); }},
        {"character", std::make_shared<CharacterParameterValue>("Mark", 0x20AC), 5, "Mark",
         [](Fixture& f) { f.Filter("CharacterFilter").U32(0x20AC); }},
        {"whole", std::make_shared<WholeParameterValue>("Face", 19), 6, "Face", [](Fixture& f) { f.Filter("WholeFilter").U32(19); }},
        {"integer", std::make_shared<IntegerParameterValue>("Shift", -3), 7, "Shift", [](Fixture& f) { f.Filter("IntegerFilter").I32(-3); }},
        {"string", std::make_shared<StringParameterValue>("Zone", "32N", std::make_shared<StringFilter>()), 1, "Zone",
         [](Fixture& f) { f.Filter("StringFilter").Text("32N"); }},
        {"static text", std::make_shared<StaticTextParameterValue>("Note", "Read me"), 16, "Note", [](Fixture& f) { f.Text("Read me"); }},
        {"nil", std::make_shared<NilParameterValue>(0, "Nothing"), 0, "Nothing", [](Fixture&) {}},
        {"enumeration", Hemisphere(), 14, "Hemisphere",
         [](Fixture& f) { f.U16(1).Names({"North", "South"}).Bool(1).Bool(0).Bool(1).Bool(1); }},
        {"union", Faces(), 15, "Faces",
         [](Fixture& f) { f.Names({"A", "B", "C"}).Bool(0).Bool(1).Bool(0).Bool(1).Bool(1).Bool(1).Bool(1).Bool(1).Bool(0); }},
    };
}

TEST(ParameterPersist, EveryValueLayoutMatchesItsFixtureFieldByField) {
    for (const Layout& layout : Layouts()) {
        for (const bool typed : {true, false}) {
            Fixture expected(typed);
            // The class identifier is taken from the value itself, so this test does not pin its
            // spelling. The kind and label come from the table.
            expected.ClassID(layout.value->GetClassID()).ValueStart(layout.kind, layout.label);
            layout.kindPart(expected);
            // Whole byte strings are compared, so a surplus byte at the end fails as well as a
            // wrong field.
            EXPECT_EQ(WrittenWithID(*layout.value, typed), expected.bytes()) << layout.name << (typed ? " typed" : " untyped");
        }
    }
}

TEST(ParameterPersist, TypedDegreesFixtureByteByByte) {
    // The start of the body, as the layout table gives it: tag 17, version, tag 8, kind 9, then
    // the label's tag 21.
    const Bytes bytes = WrittenWithID(DegreesParameterValue("P", 30), true);
    // The body starts after the object tag (2), the version tag (2), the version word (4), the
    // length byte (1) and the 21 letters of "DegreesParameterValue", which makes 30 bytes.
    const std::size_t body = 2 + 2 + 4 + 1 + 21;
    const Bytes start = {0x11, 0x00, 0x00, 0x00, 0x00, 0x03, 0x08, 0x00, 0x09, 0x00, 0x15, 0x00};
    // This must stop the test when the stream is too short, since the iterators below would
    // otherwise run past its end.
    ASSERT_GT(bytes.size(), body + start.size());
    EXPECT_EQ(Bytes(bytes.begin() + body, bytes.begin() + body + start.size()), start);
    // It ends with the double 30 after its tag 14.
    const Bytes end = {0x0E, 0x00, 0, 0, 0, 0, 0, 0, 0x3E, 0x40};
    // The last 10 bytes are the 2-byte tag and the 8-byte double. 30 is 0x403E000000000000, stored
    // low byte first, so 3E 40 comes last.
    EXPECT_EQ(Bytes(bytes.end() - 10, bytes.end()), end);
}

TEST(ParameterPersist, EveryKindRoundTripsTypedAndUntyped) {
    for (const Layout& layout : Layouts()) {
        for (const bool typed : {true, false}) {
            const auto back = ReadBack<ProjectionParameterValue>(WrittenWithID(*layout.value, typed), typed);
            ASSERT_NE(back, nullptr) << layout.name;
            // Asks for the exact class. ReadBack is called with the base class here, so it would
            // also accept a value of another kind.
            EXPECT_EQ(typeid(*back), typeid(*layout.value)) << layout.name;
            EXPECT_TRUE(back->Equals(*layout.value)) << layout.name << (typed ? " typed" : " untyped");
            EXPECT_EQ(back->GetKind(), layout.kind) << layout.name;
            EXPECT_EQ(back->GetLabel(), layout.value->GetLabel()) << layout.name;
            EXPECT_EQ(back->Format(), layout.value->Format()) << layout.name;
        }
    }
}

TEST(ParameterPersist, WhatReadingChanges) {
    // The spherical point's height is not stored.
    const SphericalPointParameterValue centre("Centre", SphericalDegrees(10, 20, 5));
    const auto point = ReadBack<SphericalPointParameterValue>(WrittenWithID(centre, true), true);
    ASSERT_NE(point, nullptr);
    // The height was 5 when written and reads back as 0, so a point with a height does not survive
    // a round trip unchanged.
    EXPECT_EQ(point->GetValue().height, 0);
    EXPECT_EQ(point->GetValue().latitude, 10);

    // A boolean gets a working filter.
    const auto flag = ReadBack<BooleanParameterValue>(WrittenWithID(BooleanParameterValue("Flag"), false), false);
    ASSERT_NE(flag, nullptr);
    // The stored boolean holds no filter at all, so reading has to supply one. Setting the value
    // afterwards shows that it lets true through.
    ASSERT_NE(flag->GetFilter(), nullptr);
    EXPECT_TRUE(flag->SetValue(true));
    EXPECT_TRUE(flag->GetValue());

    // A family filter comes back as itself; the weight's filter comes back as the plain real filter
    // and the weight loses its limit of 1.
    const LatitudeParameterValue parallel("Parallel", 30, std::make_shared<StandardParallelFilter>());
    const auto parallelBack = ReadBack<LatitudeParameterValue>(WrittenWithID(parallel, true), true);
    ASSERT_NE(parallelBack, nullptr);
    EXPECT_EQ(typeid(*parallelBack->GetFilter()), typeid(StandardParallelFilter));
    const RealParameterValue weight("Weight", 0.5, std::make_shared<ParametricFilter>());
    const auto weightBack = ReadBack<RealParameterValue>(WrittenWithID(weight, true), true);
    ASSERT_NE(weightBack, nullptr);
    EXPECT_EQ(typeid(*weightBack->GetFilter()), typeid(RealFilter));
    // The parametric filter would have refused 1.5 and stored 0. Once read back, the value has
    // only the plain real filter, which accepts it.
    EXPECT_TRUE(weightBack->SetValue(1.5));

    // Nil and union values keep the kind code their stream holds.
    for (const std::int32_t kind : {0, 8, 15, 65535}) {
        // The class is chosen by the stored identifier and not by the kind code: a nil value with
        // code 8, the code of real values, still comes back as a nil value. 65535 is the largest
        // code that fits the 16-bit field.
        const auto nil = ReadBack<NilParameterValue>(WrittenWithID(NilParameterValue(kind, "n"), false), false);
        const auto any = ReadBack<UnionParameterValue>(WrittenWithID(UnionParameterValue(kind, "u"), true), true);
        ASSERT_TRUE(nil && any);
        EXPECT_EQ(nil->GetKind(), kind);
        EXPECT_EQ(any->GetKind(), kind);
    }
}

TEST(ParameterPersist, StoredSelectionBeyondTheChoicesIsKeptAndShowsNoName) {
    Fixture bytes(true);
    // With two choices the valid selections are 0 and 1, so 5 points at nothing. The bytes are
    // built by hand, which puts such a selection into the stream without going through
    // SetSelection.
    bytes.ClassID("EnumerationParameterValue").ValueStart(14, "Hemisphere").U16(5).Names({"North", "South"});
    // Two visible flags, then two enable flags, one for each name in the list above.
    bytes.Bool(1).Bool(1).Bool(1).Bool(1);
    const auto value = ReadBack<EnumerationParameterValue>(bytes.bytes(), true);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetSelection(), 5);
    EXPECT_EQ(value->Format().s, "enumeration{}");
    // Writing gives the same bytes again, so the odd selection is neither clamped nor reset on the
    // way through.
    EXPECT_EQ(WrittenWithID(*value, true), bytes.bytes());
}

// Family filters whose AfterRead brings a stored number up to date: the real kind hands its number
// over, the kinds in degrees do not.
class DoublingRealFilter : public RealFilter {
public:
    // The identifier serves both registration and GetClassID. The two must agree, because reading
    // looks the class up under the name that was written.
    static constexpr const char* kClassID = "TestDoublingRealFilter";
    ClassID GetClassID() const override { return kClassID; }
    std::shared_ptr<RealFilter> Clone() const override { return std::make_shared<DoublingRealFilter>(); }
    // Doubling makes each run visible: 3 becomes 6 after one run, and a second would make it 12.
    void AfterRead(double& value) const override { value *= 2; }
};
class DoublingDegreesFilter : public DegreesFilter {
public:
    static constexpr const char* kClassID = "TestDoublingDegreesFilter";
    ClassID GetClassID() const override { return kClassID; }
    std::shared_ptr<DegreesFilter> Clone() const override { return std::make_shared<DoublingDegreesFilter>(); }
    // This override would turn 3 into 6 if the degrees kind called it.
    void AfterRead(lum::Degrees& value) const override { value = lum::Degrees(value.ToScalar() * 2); }
};

TEST(ParameterPersist, AfterReadRunsForTheRealKindOnly) {
    // The registration has to come before ReadBack, which otherwise finds no such class. The
    // reader must consume the filter's version word, or the value would read its number from the
    // wrong place in the stream.
    IPersistable::RegisterClass(DoublingRealFilter::kClassID, [](PersistIStream& s) -> IPersistable* {
        ParameterFilterBody::Read(s);
        return new DoublingRealFilter;
    });
    IPersistable::RegisterClass(DoublingDegreesFilter::kClassID, [](PersistIStream& s) -> IPersistable* {
        ParameterFilterBody::Read(s);
        return new DoublingDegreesFilter;
    });
    const RealParameterValue real("r", 3, std::make_shared<DoublingRealFilter>());
    const auto realBack = ReadBack<RealParameterValue>(WrittenWithID(real, true), true);
    ASSERT_NE(realBack, nullptr);
    EXPECT_EQ(realBack->GetValue(), 6);
    const DegreesParameterValue degrees("d", 3, std::make_shared<DoublingDegreesFilter>());
    const auto degreesBack = ReadBack<DegreesParameterValue>(WrittenWithID(degrees, true), true);
    ASSERT_NE(degreesBack, nullptr);
    // The number stays 3, so the override was not called.
    EXPECT_EQ(degreesBack->GetValue(), 3);
    // The class did come back as the doubling filter, so the unchanged 3 is not due to a plain
    // filter having taken its place.
    EXPECT_EQ(typeid(*degreesBack->GetFilter()), typeid(DoublingDegreesFilter));
}

// ---- arrays ----

Bytes ArrayID(bool typed) { return Fixture(typed).ClassID("ProjectionParameterArray").bytes(); }

TEST(ParameterPersist, EmptyArrayIsTheDocumentedBytes) {
    const std::string id = "ProjectionParameterArray";
    // The version word, then 0x18 = 24, the length of the array's class name.
    Bytes untyped = {0x00, 0x00, 0x00, 0x03, 0x18};
    untyped.insert(untyped.end(), id.begin(), id.end());
    // After the name come the body's version word and two 32-bit zeros, the count of states and
    // the count of values. Both are written even when the array is empty.
    untyped.insert(untyped.end(), {0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    Bytes typed = {0x10, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x03, 0x18};
    typed.insert(typed.end(), id.begin(), id.end());
    // The same body with its tags: 17 before the version word and 10 before each count.
    typed.insert(typed.end(), {0x11, 0x00, 0x00, 0x00, 0x00, 0x03, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00,
                               0x00, 0x00, 0x00, 0x00});
    const ProjectionParameterArray empty;
    EXPECT_EQ(WrittenWithID(empty, false), untyped);
    EXPECT_EQ(WrittenWithID(empty, true), typed);
    for (const bool isTyped : {true, false}) {
        // Reads the bytes written out above and not the writer's output, so the reader is tested
        // on its own.
        const auto back = ReadBack<ProjectionParameterArray>(isTyped ? typed : untyped, isTyped);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Count(), 0u);
        EXPECT_TRUE(back->Equals(empty));
    }
}

TEST(ParameterPersist, ArrayStatesAndValuesFollowTheirCounts) {
    ProjectionParameterArray array;
    array.Append(std::make_shared<BooleanParameterValue>("Flag"), 1, 1);
    array.Append(std::make_shared<WholeParameterValue>("Face", 3), 0, 1);
    Fixture expected(true);
    expected.Append(ArrayID(true)).Version().U32(2);
    // Spelled out as raw bytes to pin the typed form of a flag: the 2-byte tag 15, then one byte.
    // Each state is two such flags, visible first and active second.
    expected.Append(Bytes{0x0F, 0x00, 0x01, 0x0F, 0x00, 0x01});  // one state with both flags set
    // The second state closes the list of states, and only then does the count of values follow.
    // States and values are two separate lists, not pairs.
    expected.Bool(0).Bool(1).U32(2);
    expected.ClassID("BooleanParameterValue").ValueStart(2, "Flag").Bool(0);
    expected.ClassID("WholeParameterValue").ValueStart(6, "Face").Filter("WholeFilter").U32(3);
    EXPECT_EQ(WrittenWithID(array, true), expected.bytes());
}

TEST(ParameterPersist, ArraysRoundTripTypedAndUntyped) {
    ProjectionParameterArray array;
    // The active flag follows the parity of the kind code, which mixes the two settings: the first
    // entry, kind 9, is inactive and the third, kind 12, is active.
    for (const Layout& layout : Layouts()) array.Append(layout.value, 1, layout.kind % 2 == 0 ? 1 : 0);
    // Makes one entry invisible, since the loop has added them all as visible.
    array.Hide(3);
    for (const bool typed : {true, false}) {
        const auto back = ReadBack<ProjectionParameterArray>(WrittenWithID(array, typed), typed);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->Equals(array)) << typed;
        EXPECT_FALSE(back->IsVisible(3));
        EXPECT_EQ(back->IsActive(0), array.IsActive(0));
    }
}

TEST(ParameterPersist, AStoredStateByteOtherThanZeroOrOneReadsAsOne) {
    ProjectionParameterArray array;
    array.Append(std::make_shared<BooleanParameterValue>("Flag"), 1, 0);
    Bytes bytes = WrittenWithID(array, true);
    // Past the array's identifier come tag and version (6), tag and count (6) and the tag of the
    // first flag (2). With an identifier of 33 bytes that makes index 47.
    const std::size_t visibleAt = ArrayID(true).size() + 6 + 6 + 2;
    // Confirms the computed position before the bytes are damaged, so a changed layout fails here
    // and not in a puzzling way below.
    ASSERT_EQ(bytes[visibleAt], 1);
    bytes[visibleAt] = 2;
    // The active flag's byte lies 3 further on, past the visible byte and a 2-byte tag. It held 0,
    // so the entry turns from inactive to active.
    bytes[visibleAt + 3] = 0x80;
    const auto back = ReadBack<ProjectionParameterArray>(bytes, true);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsVisible(0));
    EXPECT_TRUE(back->IsActive(0));
    ProjectionParameterArray ones;
    ones.Append(std::make_shared<BooleanParameterValue>("Flag"), 1, 1);
    EXPECT_TRUE(back->Equals(ones));
    // The flags are brought to 1 when read, so 2 and 0x80 do not reappear when the array is
    // written again.
    EXPECT_EQ(WrittenWithID(*back, true), WrittenWithID(ones, true));
}

}  // namespace

}  // namespace ParameterPersistTestFile
