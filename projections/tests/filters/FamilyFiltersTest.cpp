// The families' filter classes: identifiers, stored bodies byte for byte, read rules with their
// refusals, and that those without a range of their own accept and store as their base filter
// does (the Mercator and azimuthal families' ranges are tested with their projections).

#include "projections/azimuthal/AzimuthalFilters.h"
#include "projections/conformalworld/ConformalWorldFilters.h"
#include "projections/lenticular/LenticularFilters.h"
#include "projections/mercator/MercatorFilters.h"
#include "projections/polyhedral/PolyhedralFilters.h"
#include "projections/pseudoconic/PseudoconicFilters.h"
#include "projections/pseudocylindric/PseudocylindricFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stored bytes written field by field, with the type tags of a typed stream.
class Body {
public:
    explicit Body(bool typed) : fTyped(typed) {}
    Body& ClassID(const std::string& id) {
        // In a typed stream two tags come first, then the four-byte version word, one byte for the
        // length and the characters; the length and the text carry no tag of their own. StarFilter
        // takes 2 + 2 + 4 + 1 + 10 = 19 bytes typed and 15 untyped. One length byte limits an
        // identifier to 255 characters.
        Tag(16).Version(0x3000000).Raw(static_cast<std::uint8_t>(id.size()));
        fBytes.insert(fBytes.end(), id.begin(), id.end());
        return *this;
    }
    Body& Version(std::uint32_t word) { return Tag(17).Raw(word); }
    Body& Double(double v) { return Tag(14).Raw(v); }
    const Bytes& bytes() const { return fBytes; }

private:
    // A tag is 16 bits wide in a typed stream and absent, not zero, in an untyped one. Callers
    // chain on the result either way.
    Body& Tag(std::uint16_t tag) { return fTyped ? Raw(tag) : *this; }
    template <class T>
    Body& Raw(T v) {
        // Copies the value's bytes as they lie in memory, so the static type of the argument sets
        // the width, which is why Tag and Version fix theirs to 16 and 32 bits in their
        // parameters. T has to be plain data; a pointer inside it would be stored as an address.
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        fBytes.insert(fBytes.end(), p, p + sizeof v);
        return *this;
    }
    bool fTyped;
    Bytes fBytes;
};

Bytes WrittenWithID(const IPersistable& object, bool typed) {
    PersistMemIOBuffer buffer;
    {
        // The inner block ends the stream's life before the buffer is copied. fTyped has to be set
        // before the first write, because it decides whether tags are written.
        PersistMemOStream out(buffer);
        out.fTyped = typed;
        object.WriteWithClassID(out);
    }
    return buffer.fBytes;
}

// The object read back through the class registry (the whole input consumed), or the error text.
struct ReadResult {
    // Null when reading threw. With input left over it is set along with the error, so a test
    // checks the error before it looks at the object.
    std::unique_ptr<IPersistable> object;
    std::string error;
};

ReadResult ReadBack(const Bytes& bytes, bool typed) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    in.fTyped = typed;
    ReadResult result;
    try {
        result.object.reset(IPersistable::ConstructFromStream(in));
        if (!in.AtEnd()) result.error = "input left over";
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

std::string VersionError(const char* shown) {
    return std::string("Found unexpected object version ") + shown +
           ".  You may need a newer version of Lumora to read this data.";
}

struct FilterCase {
    const char* id;
    std::function<std::shared_ptr<IPersistable>()> make;
    std::uint32_t version;        // the word written
    std::vector<double> numbers;  // what follows it
};

// All 25, in the order the families register them.
std::vector<FilterCase> AllFilters() {
    // For filters whose body is the version word alone: nothing follows it, and 0x3000000 is the
    // word they write.
    auto plain = [](const char* id, auto make) { return FilterCase{id, make, 0x3000000, {}}; };
    return {
        plain("AiryRadiusFilter", [] { return std::make_shared<AiryRadiusFilter>(); }),
        plain("BreusingOptimFilter", [] { return std::make_shared<BreusingOptimFilter>(); }),
        plain("FisheyeMagnificationFilter", [] { return std::make_shared<FisheyeMagnificationFilter>(); }),
        plain("FisheyeSpreadFilter", [] { return std::make_shared<FisheyeSpreadFilter>(); }),
        plain("MillerRadiusFilter", [] { return std::make_shared<MillerRadiusFilter>(); }),
        plain("MillerEastWestFilter", [] { return std::make_shared<MillerEastWestFilter>(); }),
        plain("MillerNorthSouthFilter", [] { return std::make_shared<MillerNorthSouthFilter>(); }),
        plain("StarFilter", [] { return std::make_shared<StarFilter>(); }),
        plain("PolyonFilter", [] { return std::make_shared<PolygonFilter>(); }),
        plain("EllipticModularFilter", [] { return std::make_shared<EllipticModularFilter>(); }),
        plain("LagrangeMeridianFilter", [] { return std::make_shared<LagrangeMeridianFilter>(); }),
        plain("EckertFittingFilter", [] { return std::make_shared<EckertFittingFilter>(); }),
        plain("HammerFittingFilter", [] { return std::make_shared<HammerFittingFilter>(); }),
        {"VessikFittingFilter", [] { return std::make_shared<VessikFittingFilter>(0.9, 1.25, 1.75); }, 0x3000001,
         {0.9, 1.25, 1.75}},
        {"VessikCurvatureFilter", [] { return std::make_shared<VessikCurvatureFilter>(-10, 80, 45.5); }, 0x3000000,
         {-10, 80, 45.5}},
        plain("MercatorNominalScale", [] { return std::make_shared<Mercator::MercatorNominalScale>(); }),
        plain("MercatorZoneFilter", [] { return std::make_shared<Mercator::MercatorZoneFilter>(); }),
        plain("HeartFittingFilter", [] { return std::make_shared<HeartFittingFilter>(); }),
        plain("GoresKFilter", [] { return std::make_shared<GoresKFilter>(); }),
        plain("FoucautFilter", [] { return std::make_shared<FoucautFilter>(); }),
        {"UrmayevIFilter", [] { return std::make_shared<UrmayevIFilter>(); }, 0x3000001, {}},
        plain("UrmayevIIPoleFilter", [] { return std::make_shared<UrmayevIIPoleFilter>(); }),
        {"UrmayevIIFilter", [] { return std::make_shared<UrmayevIIFilter>(); }, 0x3000001, {}},
        plain("HEALPixFilter", [] { return std::make_shared<HEALPixFilter>(); }),
        plain("PolyhedronFaceFilter", [] { return std::make_shared<PolyhedronFaceFilter>(); }),
    };
}

// The version is passed apart from c.version, so that a body can be correct in all its other bytes
// and wrong in that word.
Bytes Stored(const FilterCase& c, bool typed, std::uint32_t version) {
    Body body(typed);
    body.ClassID(c.id).Version(version);
    for (double v : c.numbers) body.Double(v);
    return body.bytes();
}

TEST(FamilyFilters, EveryIdentifierIsRegisteredOnceAndPolygonFilterIsNot) {
    const auto all = AllFilters();
    EXPECT_EQ(all.size(), 25u);
    for (const auto& c : all) EXPECT_TRUE(IPersistable::IsRegistered(c.id)) << c.id;
    // The class PolygonFilter is registered as PolyonFilter, without the g, and stored data
    // carries that spelling. Changing the identifier would stop such data from being read.
    EXPECT_FALSE(IPersistable::IsRegistered("PolygonFilter"));
}

TEST(FamilyFilters, EachWritesItsBodyAndReadsBackAsItsOwnClass) {
    for (const auto& c : AllFilters()) {
        for (bool typed : {true, false}) {
            SCOPED_TRACE(std::string(c.id) + (typed ? " typed" : " untyped"));
            const auto filter = c.make();
            EXPECT_EQ(std::string(filter->GetClassID()), c.id);
            const Bytes written = WrittenWithID(*filter, typed);
            // Compared with bytes put together by hand, not just with what the reader accepts;
            // otherwise a writer and reader changed together would still pass while data stored
            // earlier became unreadable.
            EXPECT_EQ(written, Stored(c, typed, c.version));
            const ReadResult back = ReadBack(written, typed);
            ASSERT_EQ(back.error, "");
            ASSERT_TRUE(back.object);
            EXPECT_EQ(typeid(*back.object), typeid(*filter));
            // Written again, the copy gives the same bytes, numbers included.
            EXPECT_EQ(WrittenWithID(*back.object, typed), written);
        }
    }
}

TEST(FamilyFilters, PlainBodiesRefuseEveryOtherVersion) {
    for (const auto& c : AllFilters()) {
        // Four of the 25 are passed over: three write 0x3000001, and VessikCurvatureFilter has
        // numbers after its word. The other 21 are tried one version above and one below.
        if (c.version != 0x3000000 || !c.numbers.empty()) continue;
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ReadBack(Stored(c, true, 0x3000001), true).error, VersionError("3.0.0.1"));
        EXPECT_EQ(ReadBack(Stored(c, false, 0x2FFFFFF), false).error, VersionError("2.255.255.255"));
    }
}

TEST(FamilyFilters, AiryRadiusAtTheNextVersionIsRefusedShowingIt) {
    Body body(true);
    body.ClassID("AiryRadiusFilter").Version(0x3000001);
    EXPECT_EQ(ReadBack(body.bytes(), true).error,
              "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.");
}

TEST(FamilyFilters, VessikFittingFromTheOlderBodyTakesTheLegacyNumbersAndIsWrittenInTheNewForm) {
    for (bool typed : {true, false}) {
        // The older body ends at the version word. The reader has to supply the three numbers
        // itself and must not try to read any, since nothing follows.
        Body old(typed);
        old.ClassID("VessikFittingFilter").Version(0x3000000);
        const ReadResult back = ReadBack(old.bytes(), typed);
        ASSERT_EQ(back.error, "");
        const auto* filter = dynamic_cast<const VessikFittingFilter*>(back.object.get());
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->Minimum(), 0.963);
        EXPECT_EQ(filter->Default(), 1.35);
        EXPECT_EQ(filter->Maximum(), 2.0);

        Body now(typed);
        now.ClassID("VessikFittingFilter").Version(0x3000001).Double(0.963).Double(1.35).Double(2.0);
        EXPECT_EQ(WrittenWithID(*filter, typed), now.bytes());
    }
}

TEST(FamilyFilters, VessikFittingRefusesVersionsItDoesNotKnow) {
    // The two words just outside the accepted pair 0x3000000 and 0x3000001. The three numbers are
    // there, so the version alone can cause the refusal.
    for (const auto& [word, shown] : {std::pair{0x3000002u, "3.0.0.2"}, std::pair{0x2FFFFFFu, "2.255.255.255"}}) {
        Body body(true);
        body.ClassID("VessikFittingFilter").Version(word).Double(1).Double(1.5).Double(2);
        EXPECT_EQ(ReadBack(body.bytes(), true).error, VersionError(shown));
    }
}

TEST(FamilyFilters, VessikCurvatureReadsItsThreeNumbersInOrder) {
    Body body(true);
    // The order here is minimum, maximum, default, unlike VessikFittingFilter, which stores the
    // default in the middle. With 5, 60 and 30 all different, a swapped pair would show.
    body.ClassID("VessikCurvatureFilter").Version(0x3000000).Double(5).Double(60).Double(30);
    const ReadResult back = ReadBack(body.bytes(), true);
    ASSERT_EQ(back.error, "");
    const auto* filter = dynamic_cast<const VessikCurvatureFilter*>(back.object.get());
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->Minimum(), 5);
    EXPECT_EQ(filter->Maximum(), 60);
    EXPECT_EQ(filter->Default(), 30);
    Body newer(true);
    newer.ClassID("VessikCurvatureFilter").Version(0x3000001).Double(5).Double(60).Double(30);
    EXPECT_EQ(ReadBack(newer.bytes(), true).error, VersionError("3.0.0.1"));
}

TEST(FamilyFilters, UrmayevFiltersMarkTheOlderFormAndRefuseOthers) {
    for (const char* id : {"UrmayevIFilter", "UrmayevIIFilter"}) {
        SCOPED_TRACE(id);
        // Returns old or new for a body that was read and the error text for one that was refused,
        // so one comparison covers both. The return type is deduced, which is why each branch has
        // to yield a std::string and not a literal.
        const auto oldForm = [&](std::uint32_t word) {
            Body body(true);
            body.ClassID(id).Version(word);
            ReadResult back = ReadBack(body.bytes(), true);
            if (!back.error.empty()) return back.error;
            if (const auto* f = dynamic_cast<const UrmayevIFilter*>(back.object.get())) return std::string(f->IsOldForm() ? "old" : "new");
            if (const auto* f = dynamic_cast<const UrmayevIIFilter*>(back.object.get())) return std::string(f->IsOldForm() ? "old" : "new");
            return std::string("another class");
        };
        EXPECT_EQ(oldForm(0x3000000), "old");
        EXPECT_EQ(oldForm(0x3000001), "new");
        EXPECT_EQ(oldForm(0x3000002), VersionError("3.0.0.2"));
    }
    EXPECT_FALSE(UrmayevIFilter().IsOldForm());
    EXPECT_FALSE(UrmayevIIFilter().IsOldForm());
    // An old-form filter is written in today's form; only reading marks it.
    Body old(false);
    old.ClassID("UrmayevIFilter").Version(0x3000000);
    const ReadResult back = ReadBack(old.bytes(), false);
    ASSERT_TRUE(back.object);
    Body now(false);
    now.ClassID("UrmayevIFilter").Version(0x3000001);
    EXPECT_EQ(WrittenWithID(*back.object, false), now.bytes());
}

TEST(FamilyFilters, FilterAsTheirBaseFilters) {
    // (The azimuthal and lenticular families' ranges are tested with their projections; the
    // fitting filter read from a body keeps the range its numbers give.)
    double real = 7;
    // -3.5 lies below the minimum 0.963: Filter returns false and overwrites real with the
    // default, 1.35, not with the nearest limit.
    EXPECT_FALSE(VessikFittingFilter(0.963, 1.35, 2.0).Filter(-3.5, real));
    EXPECT_EQ(real, 1.35);
}

TEST(FamilyFilters, KindsAreTheirOwnClassesAndThoseDerivedFromThem) {
    const RealFilter plain;
    const FisheyeMagnificationFilter fisheye;
    const HeartFittingFilter heart;
    EXPECT_FALSE(plain.SameKind(fisheye));
    EXPECT_TRUE(fisheye.SameKind(FisheyeMagnificationFilter()));
    EXPECT_FALSE(fisheye.SameKind(plain));
    EXPECT_FALSE(fisheye.SameKind(heart));
    EXPECT_TRUE(fisheye.Differs(heart));

    const MillerRadiusFilter radius;
    const MillerEastWestFilter eastWest;
    // The relation is one-way: MillerRadiusFilter takes MillerEastWestFilter as its kind, but not
    // the reverse, and MillerEastWestFilter rejects MillerNorthSouthFilter as well. The side on
    // which SameKind is called therefore matters.
    EXPECT_TRUE(radius.SameKind(eastWest));
    EXPECT_FALSE(eastWest.SameKind(radius));
    EXPECT_FALSE(eastWest.SameKind(MillerNorthSouthFilter()));

    // The filter cloned here is a temporary that dies with this statement, so the clone must hold
    // its own three numbers.
    const auto clone = VessikFittingFilter(0.5, 0.75, 1).Clone();
    const auto* copy = dynamic_cast<const VessikFittingFilter*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Minimum(), 0.5);
    EXPECT_EQ(copy->Default(), 0.75);
    EXPECT_EQ(copy->Maximum(), 1);
    EXPECT_EQ(typeid(*MillerNorthSouthFilter().Clone()), typeid(MillerNorthSouthFilter));
}

}  // namespace

namespace {

// The last occurrence of `from`'s bytes in `bytes` replaced by `to`'s.
template <class T>
void PatchLast(Bytes& bytes, T from, T to) {
    const auto* f = reinterpret_cast<const std::uint8_t*>(&from);
    const auto* t = reinterpret_cast<const std::uint8_t*>(&to);
    // i is the end of the window being compared and moves down from the end of the data, so the
    // first match is the last occurrence. Stopping at sizeof(T) keeps the start from dropping
    // below 0 in unsigned arithmetic, and shorter data skips the loop. Without a match the bytes
    // stay as they are, with no report.
    for (std::size_t i = bytes.size(); i >= sizeof(T); --i) {
        if (std::equal(f, f + sizeof(T), bytes.begin() + static_cast<std::ptrdiff_t>(i - sizeof(T)))) {
            std::copy(t, t + sizeof(T), bytes.begin() + static_cast<std::ptrdiff_t>(i - sizeof(T)));
            return;
        }
    }
}

// A pole-line stretch stored with its filter: the filter's version word as given.
Bytes StretchStored(std::shared_ptr<RealFilter> filter, double value, std::uint32_t word) {
    const RealParameterValue stored("Pole-line stretch", value, std::move(filter));
    Bytes bytes = WrittenWithID(stored, false);
    // The value is written in today's form and its filter's word is then overwritten. Passing
    // 0x3000001 leaves the bytes unchanged, which gives the unconverted case for comparison.
    PatchLast(bytes, std::uint32_t{0x3000001}, word);
    return bytes;
}

double StretchRead(const Bytes& bytes) {
    const ReadResult back = ReadBack(bytes, false);
    EXPECT_EQ(back.error, "");
    const auto* value = dynamic_cast<const RealParameterValue*>(back.object.get());
    // NaN fails the comparisons in the callers, so an object of another class, or none, is
    // reported there as a failure instead of crashing on a null pointer.
    return value ? value->GetValue() : std::nan("");
}

TEST(FamilyFilters, UrmayevValuesStoredInTheOlderFormAreConvertedWhenRead) {
    // Old form x becomes sqrt(1 - x^2), filtered again: 0.6 -> 0.8, 1.2 -> NaN -> the fallback.
    EXPECT_NEAR(StretchRead(StretchStored(std::make_shared<UrmayevIFilter>(), 0.6, 0x3000000)), 0.8, 1e-15);
    EXPECT_EQ(StretchRead(StretchStored(std::make_shared<UrmayevIFilter>(), 0.6, 0x3000001)), 0.6);
    EXPECT_NEAR(StretchRead(StretchStored(std::make_shared<UrmayevIIFilter>(), 0.6, 0x3000000)), 0.8, 1e-15);
    // The value is written back in today's form, and read again unchanged.
    const ReadResult back = ReadBack(StretchStored(std::make_shared<UrmayevIFilter>(), 0.6, 0x3000000), false);
    ASSERT_TRUE(back.object);
    // Converting twice would undo the first time: sqrt(1 - 0.8^2) is 0.6 again. Reading 0.8 shows
    // that the rewritten filter no longer counts as old.
    EXPECT_NEAR(StretchRead(WrittenWithID(*back.object, false)), 0.8, 1e-15);
    // A filter copied from an old-form one is not old-form.
    const auto* value = dynamic_cast<const RealParameterValue*>(back.object.get());
    ASSERT_TRUE(value);
    const auto* copy = dynamic_cast<const UrmayevIFilter*>(value->GetFilter()->Clone().get());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->IsOldForm());
}

TEST(FamilyFilters, UrmayevOlderFormAboveOneBecomesTheFallback) {
    // 1.2 was never a valid old-form value; its conversion is NaN, which the filter replaces. The
    // value is first filtered as it is written (1.2 is refused there too), so it is stored as
    // as written by a value whose filter accepted it, and the number patched.
    Bytes bytes = StretchStored(std::make_shared<UrmayevIFilter>(), 0.6, 0x3000000);
    // The search is for the eight bytes of the double 0.6, and both arguments are double, so the
    // length of the body does not change.
    PatchLast(bytes, 0.6, 1.2);
    // 1 - 1.2^2 is -0.44, whose root is NaN, and the filter puts 0.5 in its place.
    EXPECT_EQ(StretchRead(bytes), 0.5);
    // The pole filter of Urmayev II has no older form: its values are read as they are.
    const RealParameterValue pole("Pole-line stretch", 0.6, std::make_shared<UrmayevIIPoleFilter>());
    EXPECT_EQ(StretchRead(WrittenWithID(pole, false)), 0.6);
}

}  // namespace
