// Damaged stored parameters: each refusal carries its exact text, allocates nothing large and
// leaves nothing of what it had built.

#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/persist/PersistStream.h"

#include "AllocationProbe.h"
#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace ParameterTest;

// No refusal below may ask for more than this at once: the inputs are a few hundred bytes.
constexpr std::size_t kSmall = 4096;

// A real filter that counts its living instances, to show that a refused read destroys what it
// had built.
class CountedFilter : public RealFilter {
public:
    static constexpr const char* kClassID = "TestCountedFilter";
    // Shared by all instances, so the count covers filters the test has no pointer to, such as
    // those built inside a read that then fails.
    static inline std::atomic<int> sLiving{0};
    CountedFilter() { ++sLiving; }
    // A copy must be counted as well. The implicit copy constructor would not raise the count
    // while the destructor still lowers it, and the total would fall below zero.
    CountedFilter(const CountedFilter&) : RealFilter() { ++sLiving; }
    ~CountedFilter() override { --sLiving; }
    ClassID GetClassID() const override { return kClassID; }
    std::shared_ptr<RealFilter> Clone() const override { return std::make_shared<CountedFilter>(); }
};

// Registers the class from the constructor of a namespace-scope object, so that the tests here
// find it without a set-up step. Without it a stream naming TestCountedFilter would fail as an
// unknown class.
struct RegisterCounted {
    RegisterCounted() {
        IPersistable::RegisterClass(CountedFilter::kClassID, [](PersistIStream& s) -> IPersistable* {
            ParameterFilterBody::Read(s);
            return new CountedFilter;
        });
    }
} gRegisterCounted;

// One damaged stream and the complete text its refusal must give.
struct Refusal {
    const char* name;
    Bytes bytes;
    bool typed;
    std::string error;
};

// Starts an array whose two counts can be chosen freely, even to contradict each other; the caller
// appends the values.
Fixture ArrayStart(bool typed, std::uint32_t states, std::uint32_t values) {
    Fixture f(typed);
    f.ClassID("ProjectionParameterArray").Version().U32(states);
    // At most four states are written whatever the count claims. A count of 0xFFFFFFFF thus gives
    // a short stream that promises far more than it holds.
    for (std::uint32_t i = 0; i < states && i < 4; ++i) f.Bool(1).Bool(1);
    f.U32(values);
    return f;
}

// A complete, readable real value. The filter's name can be changed to put a counted filter inside
// it.
Fixture RealValue(bool typed, const char* filter = "RealFilter") {
    Fixture f(typed);
    f.ClassID("RealParameterValue").ValueStart(8, "Weight").Filter(filter).Double(0.5);
    return f;
}

std::vector<Refusal> Refusals() {
    std::vector<Refusal> cases;
    const std::string mismatch = "Error reading object stream.  Found ClassID(^1) but expected ClassID(^2).";
    // Fills in the two markers, each two characters long, so the expected text names the class
    // found and the class wanted.
    const auto mismatchOf = [&](const std::string& found, const std::string& expected) {
        std::string text = mismatch;
        text.replace(text.find("^1"), 2, found);
        text.replace(text.find("^2"), 2, expected);
        return text;
    };
    for (const bool typed : {true, false}) {
        // Version 0x3000001 wherever a version word stands.
        cases.push_back({"array version", Fixture(typed).ClassID("ProjectionParameterArray").Version(0x3000001).U32(0).U32(0).bytes(),
                         typed, kVersionError});
        // A value holds several version words. Here the first one, ahead of the kind code, is
        // wrong.
        cases.push_back({"value version", Fixture(typed).ClassID("NilParameterValue").Version(0x3000001).U16(0).Text("n").Version().bytes(),
                         typed, kVersionError});
        // The first version word is good and the one after the label, which belongs to the kind's
        // own part, is wrong. A reader that checked only the first would miss it.
        cases.push_back({"value kind version", Fixture(typed).ClassID("StaticTextParameterValue").Version().U16(16).Text("n").Version(0x3000001).Text("t").bytes(),
                         typed, kVersionError});
        cases.push_back({"BooleanFilter version", Fixture(typed).ClassID("BooleanFilter").Version(0x3000001).bytes(), typed, kVersionError});
        // The refusal arises in the filter nested inside the value and must come out with the same
        // text as at the top level.
        cases.push_back({"filter version inside a value",
                         Fixture(typed).ClassID("WholeParameterValue").ValueStart(6, "w").ClassID("WholeFilter").Version(0x3000001).U32(1).bytes(),
                         typed, kVersionError});
        {
            Fixture list(typed);
            // The list is written by hand because its own version word has to be wrong while the
            // value's two before it stay good.
            list.ClassID("EnumerationParameterValue").ValueStart(14, "e").U16(0).Tag(1).Version(0x3000001).Tag(21);
            list.Raw(std::uint64_t{0}).U8(1);
            cases.push_back({"name list version", list.bytes(), typed, kVersionError});
            Fixture element(typed);
            // Here the list's version is good and it announces one name. The wrong version word
            // belongs to that single element.
            element.ClassID("UnionParameterValue").ValueStart(15, "u").Tag(1).Version().Tag(21).Raw(std::uint64_t{1}).U8(1);
            element.Tag(21).Version(0x3000001).U32(0).Raw(std::uint64_t{1}).Append(std::string("A"));
            cases.push_back({"name list element version", element.bytes(), typed, kVersionError});
        }
        cases.push_back({"DistortionSpec version",
                         Fixture(typed).ClassID("DistortionSpec").Version(0x3000001).U16(2).U16(2).Double(0).Double(1).Double(1).Double(2).U16(17).U16(0).bytes(),
                         typed, kVersionError});

        // Identifiers and classes.
        cases.push_back({"unknown value", ArrayStart(typed, 1, 1).ClassID("Nonesuch").Version().bytes(), typed,
                         "Cannot construct class Nonesuch.  Lumora may be missing a plug-in."});
        cases.push_back({"unknown filter", Fixture(typed).ClassID("RealParameterValue").ValueStart(8, "r").ClassID("Nonesuch").Double(0).bytes(),
                         typed, "Cannot construct class Nonesuch.  Lumora may be missing a plug-in."});
        // RealFilter is a known class and can be built, so the refusal comes from its type: the
        // array wants something derived from ProjectionParameterValue.
        cases.push_back({"a filter where a value belongs", ArrayStart(typed, 1, 1).Filter("RealFilter").bytes(), typed,
                         mismatchOf("RealFilter", "ProjectionParameterValue")});
        cases.push_back({"an array where a value belongs",
                         ArrayStart(typed, 1, 1).Append(ArrayStart(typed, 0, 0).bytes()).bytes(), typed,
                         mismatchOf("ProjectionParameterArray", "ProjectionParameterValue")});
        // Both classes are filters, but the degrees value needs a DegreesFilter or a class derived
        // from it.
        cases.push_back({"a real filter on degrees",
                         Fixture(typed).ClassID("DegreesParameterValue").ValueStart(9, "d").Filter("RealFilter").Double(1).bytes(), typed,
                         mismatchOf("RealFilter", "DegreesFilter")});
        cases.push_back({"a value where a filter belongs",
                         Fixture(typed).ClassID("RealParameterValue").ValueStart(8, "r").Append(RealValue(typed).bytes()).Double(1).bytes(),
                         typed, mismatchOf("RealParameterValue", "RealFilter")});
        cases.push_back({"a degrees filter on a whole number",
                         Fixture(typed).ClassID("WholeParameterValue").ValueStart(6, "w").Filter("StandardParallelFilter").U32(1).bytes(),
                         typed, mismatchOf("StandardParallelFilter", "WholeFilter")});

        // Counts.
        cases.push_back({"states and values differ", ArrayStart(typed, 1, 2).Append(RealValue(typed).bytes()).Append(RealValue(typed).bytes()).bytes(),
                         typed, "ProjectionParameterArray: the stored parameter states and values differ in number."});
        // The value itself is complete and readable. The refusal rests on the two counts alone, 0
        // against 1.
        cases.push_back({"values without states", ArrayStart(typed, 0, 1).Append(RealValue(typed).bytes()).bytes(), typed,
                         "ProjectionParameterArray: the stored parameter states and values differ in number."});
        // Both counts agree, so the comparison of counts cannot refuse this stream; reading must
        // run into its end. Reserving even two bytes for each claimed state would ask for about 8
        // GB and break the allocation limit.
        cases.push_back({"state count 0xFFFFFFFF", ArrayStart(typed, 0xFFFFFFFF, 0xFFFFFFFF).bytes(), typed, kReadPastEnd});
        {
            Fixture list(typed);
            list.ClassID("EnumerationParameterValue").ValueStart(14, "e").U16(0).Tag(1).Version().Tag(21);
            // The list's count is a 64-bit number. Multiplied by an even element size, 2^63 wraps
            // round to 0 in 64 bits, so a size check made that way would let it through.
            list.Raw(std::uint64_t{1} << 63).U8(1).Text("North");
            cases.push_back({"name list count 2^63", list.bytes(), typed, kReadPastEnd});
        }
        cases.push_back({"array cut inside a value", [&] {
                             Bytes b = ArrayStart(typed, 2, 2).Append(RealValue(typed, "TestCountedFilter").bytes()).Append(RealValue(typed, "TestCountedFilter").bytes()).bytes();
                             // Takes 3 of the 8 bytes of the second value's double. By then the
                             // first value is complete and the second has its filter, so both
                             // counted filters must be destroyed.
                             b.resize(b.size() - 3);
                             return b;
                         }(),
                         typed, kReadPastEnd});
        cases.push_back({"value cut after its filter", [&] {
                             Bytes b = RealValue(typed, "TestCountedFilter").bytes();
                             // One missing byte leaves 7 of the double's 8. The filter stands
                             // before the number and has already been read when the stream ends.
                             b.resize(b.size() - 1);
                             return b;
                         }(),
                         typed, kReadPastEnd});
        // Two names call for four flags, two visible and two enable, and the stream ends after the
        // first.
        cases.push_back({"enumeration missing its flags",
                         Fixture(typed).ClassID("EnumerationParameterValue").ValueStart(14, "e").U16(0).Names({"North", "South"}).Bool(1).bytes(),
                         typed, kReadPastEnd});
    }
    // Typed tags that do not match.
    cases.push_back({"value kind tag", Fixture(true).ClassID("NilParameterValue").Version().U32(0).bytes(), true,
                     "Error reading object stream.  Found type(uint32_t) but expected type(uint16_t)."});
    // The flags are written as plain bytes with another tag. Only the typed form can notice this,
    // as an untyped stream carries no tags to compare.
    cases.push_back({"state tag", Fixture(true).ClassID("ProjectionParameterArray").Version().U32(1).U8(1).U8(1).U32(0).U32(0).bytes(), true,
                     "Error reading object stream.  Found type(unknown) but expected type(bool)."});
    return cases;
}

TEST(ParameterRefusal, TheProbeSeesLargeAllocations) {
    // The volatile write uses the block's content, which keeps the compiler from removing the
    // allocation that the probe is meant to see.
    volatile char sink = 0;
    const std::size_t largest = AllocationProbe::LargestDuring([&] {
        std::vector<char> block(std::size_t{1} << 20, 1);
        sink = block.back();
    });
    EXPECT_EQ(sink, 1);
    // Without this check, a probe that reported 0 for everything would let the allocation limit in
    // the next test pass unnoticed.
    EXPECT_GE(largest, std::size_t{1} << 20);
}

TEST(ParameterRefusal, EachRefusalGivesItsTextAllocatesLittleAndKeepsNothing) {
    for (const Refusal& c : Refusals()) {
        // Starts each case from zero, so a filter left over from elsewhere is not blamed on this
        // one.
        ASSERT_EQ(CountedFilter::sLiving.load(), 0);
        std::string error;
        // The text is kept outside the lambda so it can be compared after measuring. Building the
        // error text counts towards the largest allocation too.
        const std::size_t largest = AllocationProbe::LargestDuring([&] { error = ConstructError(c.bytes, c.typed); });
        EXPECT_EQ(error, c.error) << c.name << (c.typed ? " typed" : " untyped");
        EXPECT_LT(largest, kSmall) << c.name;
        // Checked after the refusal has been caught and turned into text, when nothing should
        // still hold a filter.
        EXPECT_EQ(CountedFilter::sLiving.load(), 0) << c.name;
    }
}

TEST(ParameterRefusal, DerivedFiltersAreWelcome) {
    // The kind's filter class or one derived from it: both read.
    const auto parallel = ReadBack<LatitudeParameterValue>(
        Fixture(false).ClassID("LatitudeParameterValue").ValueStart(11, "p").Filter("StandardParallelFilter").Double(30).bytes(), false);
    ASSERT_NE(parallel, nullptr);
    EXPECT_EQ(typeid(*parallel->GetFilter()), typeid(StandardParallelFilter));
    const auto counted = ReadBack<RealParameterValue>(RealValue(true, "TestCountedFilter").bytes(), true);
    ASSERT_NE(counted, nullptr);
    // Exactly one filter lives while the value does, so reading leaves no second copy behind. It
    // goes with the value at the end of the test, which brings the count back to zero for the
    // other tests.
    EXPECT_EQ(CountedFilter::sLiving.load(), 1);
}

}  // namespace
