/*
 * Checks how a projection centre is compared, set in radians or degrees and persisted, how
 * degree-minute-second angles become radians, and how a longitude is stored as a wrapped value
 * plus a count and recovered. The persistence tests build the expected record by hand with the
 * Append helpers and Expected, then compare it with what Written produces or feed it to ReadError.
 * The writer and reader of a record must agree on fTyped, because typed streams carry a tag before
 * their values. The longitude tests go through Wrapped, first checking the stored pairs and then
 * the round trip through WrappedLongitude::Value.
 */
#include "projectionbase/AngleFromDMS.h"
#include "projectionbase/ProjectionCenter.h"
#include "projectionbase/WrappedLongitude.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kPi;

TEST(ProjectionCenter, EqualityTable) {
    // Pairs that differ only in the sign of a longitude of pi appear in both orders, so the
    // comparison must be symmetric there. A NaN in any one field makes the pair unequal, even to
    // an identical copy.
    struct Row { ProjectionCenter a, b; bool equal; };
    const Row rows[] = {
        {{0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, true},
        {{0, kPi, 0}, {0, -kPi, 0}, true},          // one meridian on both sides of the antimeridian
        {{0, -kPi, 0}, {0, kPi, 0}, true},
        {{0, 3 * kPi, 0}, {0, kPi, 0}, false},      // no comparison modulo 2 pi
        {{0, 0.5 + 2 * kPi, 0}, {0, 0.5, 0}, false},
        {{0, -0.5, 0}, {0, 0.5, 0}, false},         // opposite longitudes only at pi
        {{0.1, 0.2, 0.3}, {0.1, 0.2, 0.4}, false},
        {{0.1, 0.2, 0.3}, {0.2, 0.2, 0.3}, false},
        {{0.1, kNaN, 0.3}, {0.1, kNaN, 0.3}, false},
        {{kNaN, 0.2, 0.3}, {kNaN, 0.2, 0.3}, false},
        {{0.1, 0.2, kNaN}, {0.1, 0.2, kNaN}, false},
        {{0, 0, 0}, {-0.0, -0.0, -0.0}, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.a.Equals(r.b), r.equal) << r.a.GetLatitude() << " " << r.a.GetLongitude() << " " << r.a.GetRotation();
        // IsNotEqual must be the exact complement of Equals, NaN rows included.
        EXPECT_EQ(r.a.IsNotEqual(r.b), !r.equal);
    }
    // A default-constructed centre holds NaN in all three fields, so it is unequal even to itself;
    // code that looks for an unset centre has to use isnan.
    const ProjectionCenter unset;
    EXPECT_FALSE(unset.Equals(unset));
    EXPECT_TRUE(unset.IsNotEqual(unset));
    EXPECT_TRUE(std::isnan(unset.GetLatitude()) && std::isnan(unset.GetLongitude()) && std::isnan(unset.GetRotation()));
}

TEST(ProjectionCenter, SettersAndDegrees) {
    // Compared without tolerance: the degree conversion must land on the very double kHalfPi.
    EXPECT_EQ(ProjectionCenter::FromDegrees(90, 0, 0).GetLatitude(), lum::kHalfPi);
    ProjectionCenter c(0.1, 0.2, 0.3);
    c.SetLatLonDegrees(45, -90);
    EXPECT_EQ(c.GetLatitude(), 45 * lum::kRadiansPerDegree);
    EXPECT_EQ(c.GetLongitude(), -90 * lum::kRadiansPerDegree);
    EXPECT_EQ(c.GetRotation(), 0.3);  // kept
    c.SetLatLon(-0.5, 0.6);
    // The pair carries latitude in x and longitude in y.
    EXPECT_EQ(c.GetLatLon().x, -0.5);
    EXPECT_EQ(c.GetLatLon().y, 0.6);
    EXPECT_EQ(c.GetRotation(), 0.3);
    c.SetRotationDegrees(180);
    EXPECT_EQ(c.GetRotation(), kPi);
    c.SetRotation(7);  // stored unchanged: no normalisation
    EXPECT_EQ(c.GetRotation(), 7);
    c.SetDegrees(10, 20, 30);
    EXPECT_EQ(c.GetLatitude(), 10 * lum::kRadiansPerDegree);
    EXPECT_EQ(c.GetLongitude(), 20 * lum::kRadiansPerDegree);
    EXPECT_EQ(c.GetRotation(), 30 * lum::kRadiansPerDegree);
    c.Set(4, -5, 6);
    EXPECT_TRUE(c.Equals(ProjectionCenter(4, -5, 6)));
}

// ---- persisted form ----

void AppendTag(std::vector<std::uint8_t>& b, std::uint16_t tag) {
    // Low byte first: tag 17 becomes the bytes 17, 0.
    b.push_back(tag & 0xFF);
    b.push_back(tag >> 8);
}
void AppendU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    // Shifting, rather than copying memory, fixes the order as low byte first whatever the host:
    // 0x3000001 becomes 01 00 00 03.
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
void AppendDouble(std::vector<std::uint8_t>& b, double d) {
    std::uint64_t bits;
    // Copies the bit pattern, so the bytes compared are the exact double and not a rounded value.
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) b.push_back((bits >> (8 * i)) & 0xFF);
}

// The record laid out by hand: identifier, version word, three doubles.
std::vector<std::uint8_t> Expected(bool typed, const std::string& id, std::uint32_t version, double lat, double lon, double rot) {
    std::vector<std::uint8_t> b;
    // Only typed records carry these tags; the untyped layout is the same without them.
    if (typed) AppendTag(b, 16), AppendTag(b, 17);
    AppendU32(b, 0x3000000);
    // The length takes a single byte, so an identifier passed here must not exceed 255 characters.
    b.push_back(static_cast<std::uint8_t>(id.size()));
    b.insert(b.end(), id.begin(), id.end());
    if (typed) AppendTag(b, 17);
    AppendU32(b, version);
    for (double d : {lat, lon, rot}) {
        if (typed) AppendTag(b, 14);
        AppendDouble(b, d);
    }
    return b;
}

// Sets fTyped before writing, since the flag decides which bytes are produced.
PersistMemIOBuffer Written(const ProjectionCenter& c, bool typed) {
    PersistMemIOBuffer buffer;
    PersistMemOStream out(buffer);
    out.fTyped = typed;
    c.Write(out);
    return buffer;
}

TEST(ProjectionCenter, PersistedByteForByte) {
    // 1e-300 is far below the range of a float, so a value narrowed on the way would come back as
    // zero.
    const ProjectionCenter c(0.5, -2.25, 1e-300);
    for (bool typed : {true, false}) {
        const PersistMemIOBuffer buffer = Written(c, typed);
        // Untyped: 4 + 1 + 16 + 4 bytes and three doubles of 8 make 49. Typed adds six two-byte
        // tags, two at the start, one before the version and one before each double, giving 61.
        EXPECT_EQ(buffer.fBytes.size(), typed ? 61u : 49u);
        EXPECT_EQ(buffer.fBytes, Expected(typed, "ProjectionCenter", 0x3000001, 0.5, -2.25, 1e-300));
        PersistMemIStream in(buffer);
        in.fTyped = typed;
        const ProjectionCenter back(in);
        EXPECT_TRUE(back.Equals(c));
        // Reading must consume the whole record, or a following object in the stream would start
        // at the wrong byte.
        EXPECT_TRUE(in.AtEnd());
    }
    // NaN survives bit for bit.
    const PersistMemIOBuffer unset = Written(ProjectionCenter(), true);
    // fTyped keeps its default here, so this read relies on that default matching the typed record
    // above.
    PersistMemIStream in(unset);
    const ProjectionCenter back(in);
    EXPECT_TRUE(std::isnan(back.GetLatitude()) && std::isnan(back.GetLongitude()) && std::isnan(back.GetRotation()));
}

// Gives the message of the exception thrown while constructing from the bytes, or "no error" when
// the read succeeds. Sync follows the direct assignment to fBytes and comes before the stream is
// built. Exceptions of other types pass through to the test.
std::string ReadError(const std::vector<std::uint8_t>& bytes, bool typed) {
    PersistMemIOBuffer buffer;
    buffer.fBytes = bytes;
    buffer.Sync();
    PersistMemIStream in(buffer);
    in.fTyped = typed;
    try {
        ProjectionCenter c(in);
    } catch (const Formatting::Exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(ProjectionCenter, RefusesAnotherIdentifierOrVersion) {
    for (bool typed : {true, false}) {
        // Both spellings have 16 characters, so the layout is unchanged and only the name can
        // cause the refusal.
        EXPECT_EQ(ReadError(Expected(typed, "ProjectionCentre", 0x3000001, 1, 2, 3), typed),
                  "Error reading object stream.  Found ClassID(ProjectionCentre) but expected ClassID(ProjectionCenter).");
        // The version must match exactly: the neighbours on both sides of 0x3000001 are refused,
        // the older one with the same message.
        EXPECT_EQ(ReadError(Expected(typed, "ProjectionCenter", 0x3000000, 1, 2, 3), typed),
                  "Found unexpected object version 3.0.0.0.  You may need a newer version of Lumora to read this data.");
        EXPECT_EQ(ReadError(Expected(typed, "ProjectionCenter", 0x3000002, 1, 2, 3), typed),
                  "Found unexpected object version 3.0.0.2.  You may need a newer version of Lumora to read this data.");
    }
    // A typed stream with a float where the latitude belongs.
    std::vector<std::uint8_t> wrongTag = Expected(true, "ProjectionCenter", 0x3000001, 1, 2, 3);
    // Offset 31 is the low byte of the latitude's tag: 4 bytes of tags, 4 + 1 + 16 of identifier,
    // 2 of tag and 4 of version come before it. The high byte is already 0, so the tag changes
    // from 14 to 13.
    wrongTag[31] = 13;
    EXPECT_EQ(ReadError(wrongTag, true), "Error reading object stream.  Found type(float) but expected type(double).");
}

// ---- angles ----

TEST(AngleFromDMS, Table) {
    // Magnitudes add up and d's sign applies to the sum: -12, 30, 36 gives -(12 + 30/60 + 36/3600)
    // = -12.51 degrees.
    struct Row { double d, m, s, radians; };
    const Row rows[] = {
        {-180, 0, 0, -kPi},
        {180, 0, 0, kPi},
        {90, 0, 0, lum::kHalfPi},
        {23, 50, 0, 0.4159701383919819},          // 23 deg 50 min
        {-0.0, 30, 0, -0.5 * lum::kRadiansPerDegree},  // the sign is d's, a negative zero included
        {0, -30, 0, 0.5 * lum::kRadiansPerDegree},     // ... and never m's
        {0, 0, -36, 0.01 * lum::kRadiansPerDegree},
        {-12, 30, 36, -12.51 * lum::kRadiansPerDegree},
    };
    // Neighbouring doubles near pi lie about 4.4e-16 apart, so for the largest rows this tolerance
    // already demands equality.
    for (const Row& r : rows) EXPECT_NEAR(AngleFromDMS(r.d, r.m, r.s), r.radians, 1e-16) << r.d << " " << r.m << " " << r.s;
    EXPECT_EQ(AngleFromDMS(-180, 0, 0), -kPi);  // exactly
    EXPECT_EQ(AngleFromDMS(23, 50, 0), 0.4159701383919819);
    EXPECT_TRUE(std::isnan(AngleFromDMS(kNaN, 0, 0)));
}

// Starts from latitude 0.1 so that the tests can see that Set leaves the latitude alone.
Spherical Wrapped(double x) {
    Spherical p(0.1, 0, 0);
    WrappedLongitude::Set(p, x);
    return p;
}

TEST(WrappedLongitude, StoredPairs) {
    // In the wrapped rows the count is the number of whole half turns in the size of x, not a
    // signed number of turns: 7 / pi is about 2.2, giving 2. Since 2 pi and -2 pi both store
    // longitude 0, only their counts, 2 and 1, tell them apart.
    struct Row { double x, longitude; std::int32_t wrap; };
    const Row rows[] = {
        {3.5, 3.5 - 2 * kPi, 1},
        {-7, -7 + 2 * kPi, 2},
        {3 * kPi, -kPi, 3},
        {-kPi, -kPi, 0},
        {kPi, kPi, 0},        // left alone by the wrapping
        {-2 * kPi, 0, 1},     // a whole number of half turns at or below -pi loses one
        {2 * kPi, 0, 2},
        {0, 0, 0},
        {1, 1, 0},
        {-1, -1, 0},
    };
    for (const Row& r : rows) {
        const Spherical p = Wrapped(r.x);
        EXPECT_EQ(p.longitude, r.longitude) << r.x;
        EXPECT_EQ(p.wrap, r.wrap) << r.x;
        EXPECT_EQ(p.latitude, 0.1);
    }
    const Spherical nan = Wrapped(kNaN);
    EXPECT_TRUE(std::isnan(nan.longitude));
    // NaN gets the smallest count, distinct from the largest one, which marks saturation.
    EXPECT_EQ(nan.wrap, std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(std::isnan(WrappedLongitude::Value(nan)));
    // Beyond any map: the count saturates.
    EXPECT_EQ(Wrapped(1e300).wrap, 2147483647);
    const Spherical infinite = Wrapped(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(infinite.wrap, 2147483647);
    EXPECT_EQ(infinite.longitude, -std::numeric_limits<double>::infinity());
}

TEST(WrappedLongitude, ValueGivesTheLongitudeBack) {
    // The listed pairs, and pi and the non-zero multiples of 2 pi, which come back as themselves.
    const double exact[] = {3.5, -7, 3 * kPi, -kPi, kPi, 2 * kPi, -2 * kPi, 4 * kPi, -4 * kPi, 6 * kPi, -3 * kPi, 5 * kPi, 0, 1, -1};
    // The tolerance is relative, with a floor of 4e-15 for values smaller than 1, where a purely
    // relative bound would shrink to nothing at 0.
    for (double x : exact) EXPECT_NEAR(WrappedLongitude::Value(Wrapped(x)), x, 4e-15 * std::max(1.0, std::fabs(x))) << x;
    EXPECT_EQ(WrappedLongitude::Value(Wrapped(kPi)), kPi);
    EXPECT_EQ(WrappedLongitude::Value(Wrapped(2 * kPi)), 2 * kPi);
    EXPECT_EQ(WrappedLongitude::Value(Wrapped(-2 * kPi)), -2 * kPi);

    // A hand-built point keeps its longitude: count 0 never adds a turn, +pi included.
    Spherical handMade(0, kPi, 0);
    EXPECT_EQ(WrappedLongitude::Value(handMade), kPi);
    handMade.longitude = -kPi;
    EXPECT_EQ(WrappedLongitude::Value(handMade), -kPi);
    // Within one turn and count 0 the value is the longitude itself, but -0 comes back as +0 (as
    // the counted turns' zero added to it always made it); the doubles next to the ends too.
    handMade.longitude = -0.0;
    EXPECT_FALSE(std::signbit(WrappedLongitude::Value(handMade)));
    for (const double x : {std::nextafter(kPi, 0.0), std::nextafter(-kPi, 0.0), 1e-300, -1e-300, -2.5, 2.5}) {
        handMade.longitude = x;
        EXPECT_EQ(WrappedLongitude::Value(handMade), x) << x;
    }
    // Just beyond pi a count of 0 still wraps.
    handMade.longitude = std::nextafter(kPi, 4.0);
    // One double above pi is already out of range, so Value must agree with the general
    // normalisation instead of returning the field.
    EXPECT_EQ(WrappedLongitude::Value(handMade), Angle::NormalizedRadians(handMade.longitude));

    // Every finite longitude up to a few hundred turns, and the doubles next to the multiples of pi.
    std::mt19937_64 random(18);
    std::uniform_real_distribution<double> turns(-300 * kPi, 300 * kPi);
    for (int i = 0; i < 20000; ++i) {
        const double x = turns(random);
        // The allowance grows with x, as rounding does: at 300 pi, about 942, it is roughly
        // 1.9e-12.
        EXPECT_NEAR(WrappedLongitude::Value(Wrapped(x)), x, 2e-15 * std::fabs(x) + 1e-15) << x;
    }
    for (int k = -40; k <= 40; ++k) {
        // The 1e9 arguments only give nextafter a direction, one double down and one up, for
        // negative k as well. The half-turn count changes at these multiples, so a rounding slip
        // there would show as an error of a whole turn.
        for (double x : {std::nextafter(k * kPi, -1e9), k * kPi, std::nextafter(k * kPi, 1e9)}) {
            EXPECT_NEAR(WrappedLongitude::Value(Wrapped(x)), x, 2e-15 * std::fabs(x) + 1e-15) << k << " " << x;
        }
    }
}

}  // namespace
