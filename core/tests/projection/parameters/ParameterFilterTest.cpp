/*
 * Runs proposed values through the parameter filters and checks the verdict together with what is
 * left in the stored slot, then how filters compare in kind, clone, and pass through a stream.
 * Filtered carries most of the first part: it copies the start value, lets Filter work on the copy
 * and hands back both results. The scalar filters overwrite the stored value with a substitute
 * when they refuse, while the point filters leave it as it was, so a false verdict alone does not
 * tell what is now stored. Small filters derived here show which virtual methods the base classes
 * consult.
 */
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/math/Constants.h"

#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace ParameterFilterTestFile {
namespace {

using namespace ParameterTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kPi;

// Filters a proposed value into a stored one that starts at `start`; the verdict and what was
// stored.
template <class F, class T>
std::pair<bool, T> Filtered(const F& filter, const T& proposed, const T& start) {
    // Filter writes through its second argument, so it gets a copy. The start value stays intact
    // and a caller can tell a substitute from a slot left alone.
    T stored = start;
    const bool verdict = filter.Filter(proposed, stored);
    return {verdict, stored};
}

struct AngleCase {
    const char* filter;
    double proposed;
    bool verdict;
    double stored;  // NaN: the stored value must be unchanged
};

// The angle filters' edge cases; every stored value starts at 7.
TEST(ParameterFilter, AngleFiltersAcceptWrapOrSubstitute) {
    const DegreesFilter degrees;
    const StandardParallelFilter parallel;
    const StandardParallelWithPolesFilter parallelWithPoles;
    const RadiansFilter radians;
    // Degrees from -180 to 180 are kept as they are, both ends included. Beyond that a full turn
    // is taken off or added: 181 - 360 = -179 and -181 + 360 = 179, while 540 comes out as -180
    // and not as 180. The parallel filters do not wrap a bad value into use but refuse it and
    // store 45; they differ at exactly 90 and -90.
    const AngleCase cases[] = {
        {"degrees", 180, true, 180},
        {"degrees", -180, true, -180},
        {"degrees", 181, true, -179},
        {"degrees", 540, true, -180},
        {"degrees", -181, true, 179},
        {"degrees", kNaN, false, 0},
        {"parallel", 90, false, 45},
        {"parallel", -90, false, 45},
        {"parallel", 89.999, true, 89.999},
        {"parallel", 200, false, 45},
        {"parallel", kNaN, false, 45},
        {"parallelWithPoles", 90, true, 90},
        {"parallelWithPoles", -90, true, -90},
        {"parallelWithPoles", -90.5, false, 45},
        {"radians", 4, true, 4 - 2 * kPi},
        {"radians", kPi, true, kPi},
        {"radians", -kPi, true, -kPi},
        {"radians", kNaN, false, 0},
    };
    for (const AngleCase& c : cases) {
        // The text is copied into a std::string so that the == below compares characters and not
        // pointers.
        const std::string name = c.filter;
        bool verdict = false;
        double stored = 0;
        if (name == "radians") {
            // The start value 7 is itself beyond a half turn, so a slot left alone could not pass
            // for a wrapped or substituted result.
            const auto [v, s] = Filtered(radians, lum::Radians(c.proposed), lum::Radians(7.0));
            verdict = v;
            stored = s.ToScalar();
        } else {
            // The cast gives the branches one common base type, so the reference binds to the
            // chosen filter itself and the virtual call reaches the derived class. A name that is
            // neither "degrees" nor "parallel" falls through to parallelWithPoles, so a misspelt
            // name in the table would test the wrong filter.
            const DegreesFilter& filter = name == "degrees" ? degrees
                                          : name == "parallel" ? static_cast<const DegreesFilter&>(parallel)
                                                               : parallelWithPoles;
            const auto [v, s] = Filtered(filter, lum::Degrees(c.proposed), lum::Degrees(7));
            verdict = v;
            stored = s.ToScalar();
        }
        EXPECT_EQ(verdict, c.verdict) << name << " " << c.proposed;
        // The comparison is exact, with no tolerance. For 4 radians the filter must arrive at the
        // same double as 4 - 2 * kPi computed in the table.
        EXPECT_EQ(stored, c.stored) << name << " " << c.proposed;
    }
}

TEST(ParameterFilter, NumberTextAndFlagFilters) {
    // A bool whose byte is 2, as a damaged flag may hold; only its bytes are looked at.
    bool damaged = false;
    const unsigned char two = 2;
    // Assigning 2 to a bool would convert it to true, whose byte is 1, so the odd byte has to be
    // copied in.
    std::memcpy(&damaged, &two, 1);
    bool stored = false;
    // The slot starts false and must end as true, so the refusal is seen to write a substitute and
    // not to leave the slot alone.
    EXPECT_FALSE(BooleanFilter().Filter(damaged, stored));
    unsigned char storedByte = 0;
    std::memcpy(&storedByte, &stored, 1);
    EXPECT_EQ(storedByte, 1);
    // The start is true here, which shows that an accepted false is really written.
    EXPECT_EQ(Filtered(BooleanFilter(), false, true), std::make_pair(true, false));

    // This pair marks the upper limit: 0x1FFFFE is the last code accepted, and one more is refused
    // with 1 stored in its place.
    EXPECT_EQ(Filtered(CharacterFilter(), std::uint32_t{0x1FFFFE}, std::uint32_t{7}), std::make_pair(true, std::uint32_t{0x1FFFFE}));
    EXPECT_EQ(Filtered(CharacterFilter(), std::uint32_t{0x1FFFFF}, std::uint32_t{7}), std::make_pair(false, std::uint32_t{1}));
    // The largest 32-bit value passes, so the whole filter has no upper limit of its own.
    EXPECT_EQ(Filtered(WholeFilter(), std::uint32_t{0xFFFFFFFF}, std::uint32_t{7}), std::make_pair(true, std::uint32_t{0xFFFFFFFF}));
    EXPECT_EQ(Filtered(IntegerFilter(), std::int32_t{-5}, std::int32_t{7}), std::make_pair(true, std::int32_t{-5}));

    const auto [textVerdict, text] = Filtered(StringFilter(), UTF8String("zone", 3), UTF8String("old"));
    EXPECT_TRUE(textVerdict);
    EXPECT_EQ(text, UTF8String("zone", 3));

    EXPECT_EQ(Filtered(RealFilter(), 2.5, 7.0), std::make_pair(true, 2.5));
    // A refused real number becomes 0. The 7 that was stored before is lost.
    EXPECT_EQ(Filtered(RealFilter(), kNaN, 7.0), std::make_pair(false, 0.0));
    // Both ends of the range 0 to 1 belong to it. A refusal also stores 0, so only the verdict
    // tells a refused 1.5 from an accepted 0.
    EXPECT_EQ(Filtered(ParametricFilter(), 0.0, 7.0), std::make_pair(true, 0.0));
    EXPECT_EQ(Filtered(ParametricFilter(), 1.0, 7.0), std::make_pair(true, 1.0));
    EXPECT_EQ(Filtered(ParametricFilter(), 1.5, 7.0), std::make_pair(false, 0.0));
    EXPECT_EQ(Filtered(ParametricFilter(), -0.1, 7.0), std::make_pair(false, 0.0));
    EXPECT_EQ(Filtered(ParametricFilter(), kNaN, 7.0), std::make_pair(false, 0.0));
}

TEST(ParameterFilter, PointFiltersLeaveTheStoredPointWhenTheyRefuse) {
    struct Case {
        SphericalDegrees proposed;
        bool verdict;
    };
    // Latitude must lie within -90 and 90, ends included, while longitude and height need only be
    // numbers. One NaN in any of the three fields refuses the whole point.
    const Case cases[] = {
        {{91, 0, 0}, false},      {{-90, 0, 0}, true},        {{10, 190, 0}, true},
        {{10, kNaN, 0}, false},   {{10, 20, kNaN}, false},    {{kNaN, 20, 0}, false},
        {{-90.5, 0, 0}, false},   {{90, 180, 5}, true},
    };
    const SphericalDegrees start(1, 2, 3);
    for (const Case& c : cases) {
        const auto [verdict, stored] = Filtered(SphericalFilter(), c.proposed, start);
        EXPECT_EQ(verdict, c.verdict) << c.proposed.latitude << " " << c.proposed.longitude;
        // A refused point must come back as 1, 2, 3 in full, so a filter that copied the latitude
        // before it found a bad height would fail here.
        const SphericalDegrees& expected = c.verdict ? c.proposed : start;
        EXPECT_EQ(stored.latitude, expected.latitude);
        EXPECT_EQ(stored.longitude, expected.longitude);  // 190 is kept, not wrapped
        EXPECT_EQ(stored.height, expected.height);
    }
    // The first coordinate is good and the second is not. The stored point must keep both old
    // coordinates, not take over the good one.
    const auto [refused, kept] = Filtered(CartesianFilter(), Vector2(1, kNaN), Vector2(3, 4));
    EXPECT_FALSE(refused);
    EXPECT_EQ(kept, Vector2(3, 4));
    EXPECT_EQ(Filtered(CartesianFilter(), Vector2(-1, 2), Vector2(3, 4)), std::make_pair(true, Vector2(-1, 2)));
}

// A family filter derived from RealFilter, as the projection families write them.
class WeightFilter : public RealFilter {
public:
    ClassID GetClassID() const override { return "WeightFilter"; }
    // The cast yields null unless the other filter is a WeightFilter or derived from one, so a
    // plain real filter is not of this kind.
    bool SameKind(const RealFilter& other) const override { return dynamic_cast<const WeightFilter*>(&other) != nullptr; }
    std::shared_ptr<RealFilter> Clone() const override { return std::make_shared<WeightFilter>(); }
    // NaN fails both comparisons and so counts as invalid without a test of its own.
    bool IsValid(const double& v) const override { return v >= 0 && v <= 10; }
};

// Overrides only IsValid; the base class's Filter decides whether that counts.
class PositiveRealFilter : public RealFilter {
public:
    bool IsValid(const double& v) const override { return v > 0; }
};
class NorthernDegreesFilter : public DegreesFilter {
public:
    bool IsValid(const lum::Degrees& v) const override { return v.ToScalar() > 0; }
};

TEST(ParameterFilter, SameKindOfTheRealFilterIsExactlyItsClass) {
    const RealFilter real;
    const ParametricFilter parametric;
    const WeightFilter weight;
    EXPECT_TRUE(real.SameKind(RealFilter()));
    // The relation depends on which side asks: the plain filter rejects a derived one, while
    // further down the parametric filter accepts the plain one.
    EXPECT_FALSE(real.SameKind(parametric));
    EXPECT_FALSE(real.SameKind(weight));
    EXPECT_FALSE(real.Differs(RealFilter()));
    EXPECT_TRUE(real.Differs(parametric));
    EXPECT_TRUE(real.Differs(weight));
    // The weight filter takes every real filter for its kind.
    EXPECT_TRUE(parametric.SameKind(real));
    EXPECT_TRUE(weight.SameKind(weight));
    EXPECT_FALSE(weight.SameKind(real));

    const StandardParallelFilter parallel;
    EXPECT_TRUE(parallel.SameKind(StandardParallelFilter()));
    EXPECT_FALSE(parallel.SameKind(DegreesFilter()));
    EXPECT_FALSE(parallel.SameKind(StandardParallelWithPolesFilter()));
    // Unlike the plain real filter, the plain degrees filter takes a derived filter for its own
    // kind. The reverse question two lines up is answered with false.
    EXPECT_TRUE(DegreesFilter().SameKind(parallel));
}

TEST(ParameterFilter, OverriddenIsValidCountsForTheRealFilterButNotForTheDegreesFilter) {
    const PositiveRealFilter positive;
    // The explicit template argument makes the call go through the base class reference.
    // RealFilter's Filter consults the override, refuses -1 and stores 0, although 0 would not
    // pass this override either: the substitute is not held against IsValid.
    EXPECT_EQ(Filtered<RealFilter>(positive, -1.0, 7.0), std::make_pair(false, 0.0));
    EXPECT_EQ(Filtered<RealFilter>(positive, 2.0, 7.0), std::make_pair(true, 2.0));

    const NorthernDegreesFilter northern;
    EXPECT_FALSE(northern.IsValid(lum::Degrees(-10)));
    const auto [verdict, stored] = Filtered<DegreesFilter>(northern, lum::Degrees(-10), lum::Degrees(7));
    // The override calls -10 invalid, yet Filter accepts and stores it. A filter derived from
    // DegreesFilter cannot narrow its range through IsValid alone.
    EXPECT_TRUE(verdict);
    EXPECT_EQ(stored.ToScalar(), -10);
}

TEST(ParameterFilter, ValuesShareAFamilyFilterAndStoreItsSubstitute) {
    RealParameterValue weight("Weight of terminal projection", 0.5, std::make_shared<ParametricFilter>());
    EXPECT_FALSE(weight.SetValue(1.5));
    // A refused SetValue still changes the value: 0.5 has become 0. A caller must not read false
    // as "nothing happened".
    EXPECT_EQ(weight.GetValue(), 0);
    EXPECT_TRUE(weight.SetValue(0.25));
    EXPECT_EQ(weight.GetValue(), 0.25);
}

TEST(ParameterFilter, BodyIsTheVersionWordAlone) {
    // Tag 16 opens the object and tag 17 announces a version word, stored low byte first as
    // 0x03000000. Then come the length 13, the 13 letters of the class name, and the version once
    // more as the whole body.
    const Bytes typed = {0x10, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x03, 0x0D, 'R', 'a', 'd', 'i', 'a', 'n', 's',
                         'F', 'i', 'l', 't', 'e', 'r', 0x11, 0x00, 0x00, 0x00, 0x00, 0x03};
    EXPECT_EQ(WrittenWithID(RadiansFilter(), true), typed);
    const Bytes untyped = {0x00, 0x00, 0x00, 0x03, 0x0A, 'R', 'e', 'a', 'l', 'F', 'i', 'l', 't', 'e', 'r', 0x00, 0x00, 0x00, 0x03};
    EXPECT_EQ(WrittenWithID(RealFilter(), false), untyped);
    // The parametric filter writes the plain real filter's name and body, so its limits of 0 and 1
    // are not in the stream.
    EXPECT_EQ(WrittenWithID(ParametricFilter(), false), untyped);
}

// Every filter class comes back as itself; the weight filter comes back as a plain real filter.
template <class F>
void ExpectRoundTrip(const F& filter, const std::string& expectedID) {
    for (const bool typed : {true, false}) {
        const auto back = ReadBack<IPersistable>(WrittenWithID(filter, typed), typed);
        // A failed ASSERT leaves only this helper, so the calls for the other filters still run.
        ASSERT_NE(back, nullptr) << expectedID;
        EXPECT_EQ(back->GetClassID(), expectedID);
        // An expected ID of "RealFilter" must yield exactly that class, which covers the
        // parametric filter too. In the other cases the class that was written is the one
        // required.
        EXPECT_EQ(typeid(*back).name(), expectedID == "RealFilter" ? typeid(RealFilter).name() : typeid(filter).name());
    }
}

TEST(ParameterFilter, WrittenAndReadBackAsTheSameClass) {
    ExpectRoundTrip(BooleanFilter(), "BooleanFilter");
    ExpectRoundTrip(CharacterFilter(), "CharacterFilter");
    ExpectRoundTrip(WholeFilter(), "WholeFilter");
    ExpectRoundTrip(IntegerFilter(), "IntegerFilter");
    ExpectRoundTrip(StringFilter(), "StringFilter");
    ExpectRoundTrip(RealFilter(), "RealFilter");
    ExpectRoundTrip(ParametricFilter(), "RealFilter");
    ExpectRoundTrip(DegreesFilter(), "DegreesFilter");
    ExpectRoundTrip(RadiansFilter(), "RadiansFilter");
    ExpectRoundTrip(SphericalFilter(), "SphericalFilter");
    ExpectRoundTrip(CartesianFilter(), "CartesianFilter");
    ExpectRoundTrip(StandardParallelFilter(), "StandardParallelFilter");
    ExpectRoundTrip(StandardParallelWithPolesFilter(), "StandardParallelWithPolesFilter");
}

TEST(ParameterFilter, ClonesAreNewFiltersOfTheSameClass) {
    const ParametricFilter parametric;
    const auto clone = parametric.Clone();
    EXPECT_NE(clone.get(), &parametric);
    // typeid on the dereferenced pointer gives the dynamic type, so a Clone inherited from the
    // base class, which would drop the derived rules, is caught.
    EXPECT_EQ(typeid(*clone), typeid(ParametricFilter));
    EXPECT_EQ(typeid(*StandardParallelFilter().Clone()), typeid(StandardParallelFilter));
}

TEST(ParameterFilter, AnotherVersionWordIsRefused) {
    for (const bool typed : {true, false}) {
        Bytes bytes = WrittenWithID(BooleanFilter(), typed);
        // The version word is the last four bytes in both stream forms, because a tag stands
        // before it and not after it. It is stored low byte first, so this turns 0x03000000 into
        // 0x03000001.
        bytes[bytes.size() - 4] = 1;
        EXPECT_EQ(ConstructError(bytes, typed), kVersionError);
    }
}

}  // namespace

}  // namespace ParameterFilterTestFile
