// Aspect flags: how Make, AllFree and AllFixed lay out their bits, the queries, and queries
// outside the set.

#include "BoxRecorder.h"

#include "catalogue/factories/AspectFlags.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AspectFlagsTestFile {
namespace {

// Only the number of values matters to the flags, so all of them may share one name.
std::shared_ptr<ProjectionParameterArray> Reals(int n) {
    auto array = std::make_shared<ProjectionParameterArray>();
    for (int i = 0; i < n; ++i) array->Append(std::make_shared<RealParameterValue>(UTF8String("p"), i), 1, 1);
    return array;
}

// Reading stops at Size because a query beyond it is reported, which would disturb the count of
// boxes in the last test.
std::string Bits(const AspectFlags& flags) {
    std::string bits;
    for (std::uint64_t i = 0; i < flags.Size(); ++i) bits += flags.Bit(i) ? '1' : '0';
    return bits;
}

// Eight leading bits come first, then one for each parameter from bit 8. Bit 0 says that the whole
// mask is invariant, which an empty mask satisfies; bits 1, 2 and 3 are centre, longitude and
// datum. A restricted datum with parameters 0 and 2 of 3 sets bits 3, 8 and 10 of 11. AllFixed
// sets everything except the longitude bit.
TEST(AspectFlags, LayoutsOfMakeAllFreeAndAllFixed) {
    const struct {
        const char* what;
        AspectFlags flags;
        std::string bits;  // bit 0 first
    } cases[] = {
        {"Make, centre and longitude fixed, parameter 0 invariant",
         AspectFlags::Make(false, true, true, Reals(1), {true}), "111000001"},
        {"Make, empty mask", AspectFlags::Make(false, false, false, Reals(0), {}), "10000000"},
        {"Make, datum restricted, parameters 0 and 2 of 3", AspectFlags::Make(true, false, false, Reals(3), {true, false, true}),
         "00010000101"},
        {"Make, every parameter invariant", AspectFlags::Make(false, false, false, Reals(2), {true, true}), "1000000011"},
        {"Make, the mask decides the size", AspectFlags::Make(false, false, false, Reals(5), {false}), "000000000"},
        {"AllFree, empty array", AspectFlags::AllFree(*Reals(0)), "00000000"},
        {"AllFree, two values", AspectFlags::AllFree(*Reals(2)), "0000000000"},
        {"AllFixed, two values", AspectFlags::AllFixed(*Reals(2)), "1101111111"},
        {"AllFixed, empty array", AspectFlags::AllFixed(*Reals(0)), "11011111"},
        {"AllFixed, 40 values spans two blocks", AspectFlags::AllFixed(*Reals(40)), "11011111" + std::string(40, '1')},
    };
    for (const auto& c : cases) EXPECT_EQ(Bits(c.flags), c.bits) << c.what;
}

TEST(AspectFlags, Queries) {
    // Sets bits 1 and 3 for centre and datum, and bit 9 for parameter 1. Bit 0 stays clear because
    // parameters 0 and 2 are not invariant.
    AspectFlags flags = AspectFlags::Make(true, true, false, Reals(3), {false, true, false});
    EXPECT_TRUE(flags.CenterFixed());
    EXPECT_FALSE(flags.LongitudeFixed());
    EXPECT_TRUE(flags.DatumRestricted());
    EXPECT_EQ(flags.ParameterCount(), 3u);
    EXPECT_FALSE(flags.IsInvariant(0));
    EXPECT_TRUE(flags.IsInvariant(1));
    EXPECT_FALSE(flags.IsInvariant(2));
    EXPECT_TRUE(flags.AnyInvariant());
    flags.SetInvariant(2);
    EXPECT_TRUE(flags.IsInvariant(2));
    EXPECT_EQ(Bits(flags), "01010000011");

    const AspectFlags free = AspectFlags::AllFree(*Reals(3));
    EXPECT_FALSE(free.AnyInvariant());
    EXPECT_FALSE(free.CenterFixed());
    EXPECT_EQ(free.ParameterCount(), 3u);
    // An empty set lacks even the eight leading bits; its count is still 0 and not a wrapped 0 -
    // 8.
    EXPECT_EQ(AspectFlags().ParameterCount(), 0u);
    // 40 parameters: the bits of the second block are reached too.
    AspectFlags wide = AspectFlags::AllFree(*Reals(40));
    // Parameter 39 is bit 8 + 39 = 47.
    wide.SetInvariant(39);
    EXPECT_TRUE(wide.IsInvariant(39));
    EXPECT_FALSE(wide.IsInvariant(38));
    EXPECT_TRUE(wide.AnyInvariant());
}

TEST(AspectFlags, AQueryOutsideTheSetIsReportedAndAnswersFalse) {
    // Lives for the whole test, so that the boxes of all the queries add up in one count.
    BoxRecorder boxes(platform::kAnswerRetry);
    testing::internal::CaptureStderr();
    const AspectFlags none;
    EXPECT_FALSE(none.CenterFixed());
    EXPECT_FALSE(none.LongitudeFixed());
    EXPECT_FALSE(none.DatumRestricted());
    EXPECT_FALSE(none.IsInvariant(0));
    EXPECT_FALSE(none.AnyInvariant());  // not a query of one bit: nothing to report
    // All fixed with one parameter: bits 0 to 8 set; bit 9 lies outside.
    AspectFlags one = AspectFlags::AllFixed(*Reals(1));
    EXPECT_TRUE(one.IsInvariant(0));
    EXPECT_FALSE(one.IsInvariant(1));
    // Parameter 1 would be bit 9, but the set ends at bit 8. It does not grow to take it.
    one.SetInvariant(1);  // outside: sets nothing
    EXPECT_EQ(one.Size(), 9u);
    EXPECT_EQ(Bits(one), "110111111");
    // Ends the capture begun above; the text itself is not checked.
    testing::internal::GetCapturedStderr();
    // Four come from the one-bit queries on the empty set, one from IsInvariant(1) and one from
    // SetInvariant(1).
    EXPECT_EQ(boxes.Boxes().size(), 6u);
}

}  // namespace

}  // namespace AspectFlagsTestFile
