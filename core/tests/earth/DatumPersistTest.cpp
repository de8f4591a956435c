// The persisted "Datum": its body byte for byte, round trips, and the refusal of bodies that a
// writer of ours cannot have made.

#include "earth/Datum.h"
#include "earth/DatumError.h"
#include "numerics/geometry/AngleValues.h"
#include "numerics/geometry/PersistGeometry.h"
#include "numerics/units/DistanceUnitClasses.h"
#include "runtime/persist/PersistMemStream.h"

#include "AllocationProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// NaN compares unequal to itself, so results that should be NaN are checked through std::isnan,
// and fields set to NaN are judged by the error or by the unset record they lead to.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A typed body written by hand, value by value: each value's 16-bit tag, then its bytes.
class Body {
public:
    // The two-byte tag and the four-byte word make six bytes. The offset worked out in the
    // truncation test counts on that size.
    Body& Version(std::uint32_t v) { return Tag(17).Raw(v); }
    // The character count follows as eight raw bytes without a tag of its own, and the characters
    // have no terminator. An empty string therefore still takes 2 + 6 + 6 + 8 = 22 bytes.
    Body& String(const std::string& s) {
        Tag(21).Version(0x3000000).UInt32(0).Raw(std::uint64_t{s.size()});
        fBytes.insert(fBytes.end(), s.begin(), s.end());
        return *this;
    }
    // Unlike String, the length here is a single untagged byte, so an id longer than 255
    // characters would be stored with a truncated length.
    Body& ClassID(const std::string& id) {
        Tag(16).Version(0x3000000).Raw(static_cast<std::uint8_t>(id.size()));
        fBytes.insert(fBytes.end(), id.begin(), id.end());
        return *this;
    }
    // A length is an object holding another object: the class id and version of the quantity,
    // those of its unit, and only then the number. Leaving out either header would shift
    // everything behind it.
    Body& Meters(double x) { return ClassID("DistanceUnits").Version(0x3000000).ClassID("Meters").Version(0x3000000).Double(x); }
    Body& Double(double x) { return Tag(14).Raw(x); }
    Body& UInt32(std::uint32_t x) { return Tag(10).Raw(x); }
    Body& Bool(bool b) { return Tag(15).Raw(static_cast<std::uint8_t>(b)); }
    Body& Longitude(double x) { return Tag(31).Raw(x); }
    const std::vector<std::uint8_t>& Bytes() const { return fBytes; }

private:
    // The parameter type fixes T as a 16-bit integer. Passing a literal such as 17 straight to Raw
    // would deduce int and write four bytes.
    Body& Tag(std::uint16_t tag) { return Raw(tag); }
    template <class T>
    Body& Raw(T value) {
        // The value's memory is copied as it stands, so its width comes from T and its byte order
        // from the machine. Callers must therefore cast to the exact stored width, as String does
        // for its count and Bool for its flag.
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        fBytes.insert(fBytes.end(), p, p + sizeof value);
        return *this;
    }
    std::vector<std::uint8_t> fBytes;
};

// The stream lives in an inner scope so that it is destroyed before the buffer's bytes are taken.
// The typed flag is set before Persist because it governs how the values are written.
std::vector<std::uint8_t> Written(const Datum& datum, bool typed = true) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        out.fTyped = typed;
        datum.Persist(out);
    }
    return buffer.fBytes;
}

// The typed flag must equal the one used for writing, since nothing here detects it from the
// bytes. Errors from FromStream pass through to the caller, which is what ReadError builds on.
Datum Read(const std::vector<std::uint8_t>& bytes, bool typed = true) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    in.fTyped = typed;
    return Datum::FromStream(in);
}

// A successful read gives the text "no error", so refusals and successes can be compared as plain
// strings. Only exceptions derived from std::exception are turned into text; others would escape
// to the test.
std::string ReadError(const std::vector<std::uint8_t>& bytes) {
    try {
        Read(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// The WGS 84 body with some fields replaced.
struct Fields {
    std::uint32_t version = 0x3000003;
    // b is written as a product of a and 1 - f, about 6356752.314245, because the byte comparison
    // asks for the same bits and not merely a close value.
    double a = 6378137, b = 6378137 * (1 - 1 / 298.257223563);
    // e is a decimal literal while e2 is computed as f(2 - f), about 0.00669438. The literal need
    // not be the exact square root of e2, so the byte test swaps in the computed one.
    double f = 1 / 298.257223563, e = 0.0818191908426215, e2 = (1 / 298.257223563) * (2 - 1 / 298.257223563);
    std::uint32_t code = 7030;
    // byFlattening decides what e2 is checked against on reading: 1 - f when true, b/a when false.
    // The two "e2 against" refusals below each use one of these settings.
    bool set = true, byFlattening = true;
};

// The order follows the nesting of the records: ellipsoid, then datum name, prime meridian and
// code, then the method name, seven parameters and transform code. 0xFFFFFFFF is -1 in 32 bits,
// the code of a record that has none.
std::vector<std::uint8_t> Stored(const Fields& f) {
    Body body;
    body.Version(f.version).String("WGS 84").Meters(f.a).Meters(f.b).Double(f.f).Double(f.e).Double(f.e2);
    body.UInt32(f.code).Bool(f.set).Bool(f.byFlattening).String("").Longitude(0).UInt32(0xFFFFFFFF).String("");
    for (const double x : {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0}) body.Double(x);
    body.UInt32(0xFFFFFFFF);
    return body.Bytes();
}

TEST(DatumPersist, WgsTypedBodyByteForByte) {
    const Datum wgs = Datum::WGS84();
    const Fields f;
    // These two assertions come first because a mismatch in b or in the square root would
    // otherwise show up only as two unequal byte vectors, with no hint of the field at fault.
    ASSERT_EQ(wgs.GetSemiMinorAxis().GetValue(), f.b);
    ASSERT_EQ(wgs.GetModuli().GetK(), std::sqrt(f.e2));
    Fields exact = f;
    exact.e = wgs.GetModuli().GetK();
    EXPECT_EQ(Written(wgs), Stored(exact));
    EXPECT_NEAR(exact.e, f.e, 1e-16);
}

// This reads with the stream's own readers instead of the handwritten Body, so the layout is
// checked from the other side. Each read moves the stream on, so the statements must stay in
// stored order.
TEST(DatumPersist, KalianpurFieldByField) {
    const Datum datum = Datum::FromName("Kalianpur 1975::Molodensky");
    const std::vector<std::uint8_t> bytes = Written(datum);
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    EXPECT_EQ(in.ReadVersion(), 0x3000003u);
    UTF8String text;
    in.ReadUTF8String(text);
    EXPECT_EQ(text.s, "Everest 1830 (1975 Definition)");
    // Declarators in one declaration are initialised from left to right, so a is read before b.
    const DistanceUnits a = DistanceUnits::Read(in), b = DistanceUnits::Read(in);
    EXPECT_EQ(a.GetValue(), 6377299.151);
    EXPECT_EQ(b.GetValue(), 6356098.145);
    EXPECT_NE(dynamic_cast<const MeterClass*>(b.GetUnits().get()), nullptr);
    double f, e, e2;
    in.ReadDouble(f).ReadDouble(e).ReadDouble(e2);
    // This ellipsoid is defined by its axes, so f and e2 are expected as quotients of b and a, bit
    // for bit. Only e squared is compared with a tolerance, because the square root has been
    // rounded.
    EXPECT_EQ(f, 1 - 6356098.145 / 6377299.151);
    EXPECT_EQ(e2, 1 - (6356098.145 * 6356098.145) / (6377299.151 * 6377299.151));
    EXPECT_EQ(e, datum.GetModuli().GetK());
    EXPECT_NEAR(e * e, e2, 1e-17);
    std::uint32_t code;
    bool set, byFlattening;
    in.ReadUInt32(code).ReadBool(set).ReadBool(byFlattening);
    EXPECT_EQ(code, 7045u);
    EXPECT_TRUE(set);
    EXPECT_FALSE(byFlattening);
    in.ReadUTF8String(text);
    EXPECT_EQ(text.s, "Kalianpur 1975");
    Longitude pm;
    ReadLongitude(in, pm);
    EXPECT_EQ(pm.ToScalar(), 0);
    in.ReadUInt32(code);
    EXPECT_EQ(code, 4146u);
    in.ReadUTF8String(text);
    EXPECT_EQ(text.s, "Molodensky");
    double parameters[7];
    for (double& x : parameters) in.ReadDouble(x);
    const double expected[7] = {295, 736, 257, 0, 0, 0, 1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(parameters[i], expected[i]) << i;
    in.ReadUInt32(code);
    EXPECT_EQ(code, 1156u);
    // Reaching the end proves that nothing is stored behind the transform code.
    EXPECT_TRUE(in.AtEnd());
}

TEST(DatumPersist, RoundTripsTypedAndUntyped) {
    // The major axis is in kilometres and the minor in metres, so a reader that converted both to
    // one unit would be caught by the unit class comparison below. The shifts, rotations and codes
    // differ from one another, so swapped fields would show too.
    const DistanceUnits km(std::make_shared<KilometerClass>(), 6378.2064);
    const Datum custom = Datum::FromTransform(GeodeticTransform::FromParameters(
        "Mine", GeodeticDatum::FromEllipsoid("D", Ellipsoid::FromAxes("E", km, DistanceUnits::Meters(6356583.8), -1), 0.04, 17),
        1, 2, 3, 1e-6, -2e-6, 3e-6, 1.000002, 99));
    for (const Datum& d : {Datum::WGS84(), Datum::FromName("Kalianpur 1975::Molodensky"), Datum::DefaultSphere(), custom}) {
        for (const bool typed : {true, false}) {
            const Datum back = Read(Written(d, typed), typed);
            // Equals looks at the numbers and takes no account of names or codes, which is why
            // those are compared one by one afterwards.
            EXPECT_TRUE(back.Equals(d)) << d.GetTransformRecord().GetName().s << " typed " << typed;
            const GeodeticTransform& r = back.GetTransformRecord();
            const GeodeticTransform& o = d.GetTransformRecord();
            EXPECT_EQ(r.GetName(), o.GetName());
            EXPECT_EQ(r.GetDatumName(), o.GetDatumName());
            EXPECT_EQ(r.GetMethodName(), o.GetMethodName());
            EXPECT_EQ(r.GetEllipsoidEPSGCode(), o.GetEllipsoidEPSGCode());
            EXPECT_EQ(r.GetEPSGCode(), o.GetEPSGCode());
            EXPECT_EQ(r.GetTransformEPSGCode(), o.GetTransformEPSGCode());
            EXPECT_EQ(r.IsDefinedByFlattening(), o.IsDefinedByFlattening());
            EXPECT_EQ(r.GetModuli().GetK(), o.GetModuli().GetK());
            EXPECT_EQ(r.GetModuli().GetKPrime(), o.GetModuli().GetKPrime());
            EXPECT_EQ(r.GetSemiMajorAxis().GetUnits()->GetClassID(), o.GetSemiMajorAxis().GetUnits()->GetClassID());
        }
    }
    // Through the class registry, as documents read it.
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        custom.WriteWithClassID(out);
    }
    PersistMemIStream in(buffer);
    const std::unique_ptr<Datum> read = IPersistable::ConstructExpecting<Datum>(in, "Datum");
    EXPECT_TRUE(read->Equals(custom));
}

TEST(DatumPersist, AWrongStoredEccentricityIsIgnored) {
    Fields f;
    // The true value is about 0.0818. The modulus read back still equals that of WGS 84, so it
    // does not come from this field.
    f.e = 0.5;
    const Datum d = Read(Stored(f));
    EXPECT_TRUE(d.Equals(Datum::WGS84()));
    EXPECT_EQ(d.GetModuli().GetK(), Datum::WGS84().GetModuli().GetK());
    f.set = false;  // the stored set flag is ignored too
    EXPECT_TRUE(Read(Stored(f)).Equals(Datum::WGS84()));
}

TEST(DatumPersist, AnUnsetDatumStaysUnset) {
    const Datum back = Read(Written(Datum()));
    EXPECT_THROW(back.GetModuli(), DatumError);
    EXPECT_THROW(back.GetSemiMajorAxis(), DatumError);
    EXPECT_THROW(back.IsSphere(), DatumError);
    EXPECT_FALSE(back.GetTransformRecord().IsSet());
    EXPECT_TRUE(std::isnan(back.GetTransformRecord().GetScale()));
    // Even with the set flag stored.
    Fields f;
    // With both axes and both ratios NaN the body reads as an unset record, although its set flag
    // is true. A NaN in just one axis is refused instead, as the next test shows.
    f.a = f.b = kNaN;
    f.f = f.e2 = kNaN;
    EXPECT_FALSE(Read(Stored(f)).GetTransformRecord().IsSet());
}

TEST(DatumPersist, RefusesWithExactTextsAndNoLargeAllocation) {
    struct Case {
        const char* what;
        std::function<void(Fields&)> change;
        const char* error;
    };
    // Each row spoils one aspect of a valid WGS 84 body. For example, e2 = 0.0067 is only about
    // 5.6e-6 from the true value and is already incoherent with b/a, while f = 0.004 would need an
    // e2 of 0.007984.
    const Case cases[] = {
        {"version", [](Fields& f) { f.version = 0x3000002; },
         "Found unexpected object version 3.0.0.2.  You may need a newer version of Lumora to read this data."},
        {"f above 1", [](Fields& f) { f.f = 1.5; }, "RangeError: rangeOverflow"},
        {"f below 0", [](Fields& f) { f.f = -0.1; }, "RangeError: rangeUnderflow"},
        {"e2 above 1", [](Fields& f) { f.e2 = 2; }, "RangeError: rangeOverflow"},
        {"e2 against b/a", [](Fields& f) { f.e2 = 0.0067; f.byFlattening = false; }, "Moduli: Incoherent modulus and complement"},
        {"e2 against 1 - f", [](Fields& f) { f.f = 0.004; }, "Moduli: Incoherent modulus and complement"},
        {"b > a", [](Fields& f) { f.b = 6378138; }, "DatumError: Ellipsoid definition is bad"},
        {"b NaN", [](Fields& f) { f.b = kNaN; }, "DatumError: Ellipsoid definition is bad"},
        {"b negative", [](Fields& f) { f.b = -1; }, "DatumError: Ellipsoid definition is bad"},
        {"a NaN", [](Fields& f) { f.a = kNaN; }, "DatumError: Ellipsoid definition is bad"},
        {"a infinite", [](Fields& f) { f.a = f.b = std::numeric_limits<double>::infinity(); }, "DatumError: Ellipsoid definition is bad"},
        {"a zero", [](Fields& f) { f.a = f.b = 0; }, "DatumError: Ellipsoid definition is bad"},
        {"a negative", [](Fields& f) { f.a = -6378137; f.b = -6378137; }, "DatumError: Ellipsoid definition is bad"},
    };
    for (const Case& c : cases) {
        // The fields are built anew for each row, so one change cannot leak into the next.
        Fields f;
        c.change(f);
        EXPECT_EQ(ReadError(Stored(f)), c.error) << c.what;
    }
    // Every truncation ends in the stream's read error, and a name length far beyond the stored
    // bytes allocates nothing large on the way.
    const std::vector<std::uint8_t> whole = Written(Datum::FromName("Kalianpur 1975::Molodensky"));
    const std::size_t largest = AllocationProbe::LargestDuring([&] {
        // The loop stops one short of the full size, because the complete body reads without an
        // error.
        for (std::size_t n = 0; n < whole.size(); ++n)
            EXPECT_EQ(ReadError(std::vector<std::uint8_t>(whole.begin(), whole.begin() + n)), "Read past end of memory stream") << n;
        std::vector<std::uint8_t> hugeName = whole;
        // 2^40 characters is far more than the body holds, so the reader has to compare the count
        // with the remaining bytes before it reserves memory for the name.
        const std::uint64_t huge = std::uint64_t{1} << 40;
        // The version word, then the name: its tag, version word and header, then its count.
        const std::size_t countAt = 6 + 2 + 6 + 6;
        std::uint64_t count = 0;
        std::memcpy(&count, hugeName.data() + countAt, sizeof count);
        // Finding the name's length of 30 at this offset proves that the patch below hits the
        // count and not some neighbouring field. A failed assertion leaves only the lambda, not
        // the whole test.
        ASSERT_EQ(count, std::string("Everest 1830 (1975 Definition)").size());
        std::memcpy(hugeName.data() + countAt, &huge, sizeof huge);
        EXPECT_EQ(ReadError(hugeName), "Read past end of memory stream");
    });
    EXPECT_GT(largest, 0u);  // the probe sees the reader's own small allocations
    EXPECT_LT(largest, 4096u);
}

}  // namespace
