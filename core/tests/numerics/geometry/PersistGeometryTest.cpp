// The geometry values on the persist streams: exact bytes, member order, container use, errors.

#include "numerics/geometry/AngleValues.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/PersistGeometry.h"
#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the writer on a fresh memory stream and returns the bytes it produced. With typed false the
// stream leaves out type tags.
Bytes Written(const std::function<void(PersistOStream&)>& write, bool typed = true) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        out.fTyped = typed;
        write(out);
        // A writer may switch the flag while it writes its members but must put it back, or the
        // values after it in the stream would lose or gain tags.
        EXPECT_EQ(out.fTyped, typed);
    }
    return buffer.fBytes;
}

// The little-endian bytes of a tag followed by doubles, built without the streams.
Bytes Expected(int tag, std::initializer_list<double> members) {
    Bytes bytes;
    // A negative tag stands for an untagged stream and adds no bytes. Otherwise the tag takes two
    // bytes, low byte first, so 19 becomes 13 00.
    if (tag >= 0) {
        bytes.push_back(static_cast<std::uint8_t>(tag & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(tag >> 8));
    }
    for (double m : members) {
        const auto bits = std::bit_cast<std::uint64_t>(m);
        // Shifting out the low byte first fixes the order whatever the machine: 1.0 has the bits
        // 3FF0000000000000 and gives six zero bytes, then F0 3F.
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return bytes;
}

// Returns the text of the exception the reader throws. A read that succeeds gives "no error", so a
// missing failure shows up as a mismatch in the caller's comparison.
std::string ErrorOf(const Bytes& bytes, const std::function<void(PersistIStream&)>& read) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    try {
        read(in);
    } catch (const std::exception& e) {
        EXPECT_TRUE(in.fTyped);  // every scope that cleared the flag restored it
        return e.what();
    }
    return "no error";
}

TEST(PersistGeometry, Vector2IsItsTagAndTwoRawDoubles) {
    // Spelled out by hand, so that the format is pinned without relying on Expected: the tag 0x13,
    // then 1.0 and 2.0. Untagged output is the same bytes without the first two.
    const Bytes expected = {0x13, 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x00, 0x40};
    EXPECT_EQ(Written([](PersistOStream& s) { WriteVector2(s, Vector2(1.0, 2.0)); }), expected);
    EXPECT_EQ(Written([](PersistOStream& s) { WriteVector2(s, Vector2(1.0, 2.0)); }, false), Bytes(expected.begin() + 2, expected.end()));
}

TEST(PersistGeometry, EveryValueHasItsTagAndMemberOrder) {
    struct Case {
        const char* name;
        std::function<void(PersistOStream&)> write;
        int tag;
        // The list's backing array lives as long as the cases only because Case is an aggregate
        // initialised in place. With a constructor that took the list, the arrays would be gone
        // before the loop reads them.
        std::initializer_list<double> members;
    };
    const Case cases[] = {
        {"Vector2", [](PersistOStream& s) { WriteVector2(s, Vector2(1.5, -2.5)); }, 19, {1.5, -2.5}},
        {"Rect2", [](PersistOStream& s) { WriteRect2(s, Rect2(1, 2, 3, 4)); }, 20, {1, 2, 3, 4}},
        {"Spherical", [](PersistOStream& s) { WriteSpherical(s, Spherical(0.5, -1.5, 0.25)); }, 27, {0.5, -1.5, 0.25}},
        {"SphericalDegrees", [](PersistOStream& s) { WriteSphericalDegrees(s, SphericalDegrees(45, -170, 2)); }, 28, {45, -170, 2}},
        {"Vector3", [](PersistOStream& s) { WriteVector3(s, Vector3(1, 2, 3)); }, 29, {1, 2, 3}},
        {"Latitude", [](PersistOStream& s) { WriteLatitude(s, Latitude(0.75)); }, 30, {0.75}},
        {"Longitude", [](PersistOStream& s) { WriteLongitude(s, Longitude(-3)); }, 31, {-3}},
        {"DegreesLatitude", [](PersistOStream& s) { WriteDegreesLatitude(s, DegreesLatitude(-89.5)); }, 32, {-89.5}},
        {"DegreesLongitude", [](PersistOStream& s) { WriteDegreesLongitude(s, DegreesLongitude(179)); }, 33, {179}},
        {"GraphicsMatrix", [](PersistOStream& s) { WriteGraphicsMatrix(s, GraphicsMatrix(1, 2, 3, 4, 5, 6)); }, 34, {1, 2, 3, 4, 5, 6}},
    };
    // Only the value as a whole is tagged, not its members: a Rect2 takes 2 + 4 * 8 = 34 bytes in
    // a typed stream and 32 in an untagged one.
    for (const Case& c : cases) {
        EXPECT_EQ(Written(c.write, true), Expected(c.tag, c.members)) << c.name;
        EXPECT_EQ(Written(c.write, false), Expected(-1, c.members)) << c.name;
    }
}

TEST(PersistGeometry, ReadersRebuildTheValuesFromTheirMembers) {
    // The reads below must follow the order of these writes, since each value is found only by its
    // place in the stream.
    const Bytes bytes = Written([](PersistOStream& s) {
        WriteRect2(s, Rect2(7, 8, -1, -2));  // reversed on both axes: the orientation travels
        WriteGraphicsMatrix(s, GraphicsMatrix(1, 2, 3, 4, 5, 6));
        WriteSpherical(s, Spherical(2.0, 4.0, -0.5));  // stored as given, never folded
        WriteSphericalDegrees(s, SphericalDegrees(100, 200, 3));
        WriteVector3(s, Vector3(-1, 0, 1));
        WriteLatitude(s, Latitude(-0.5));
        WriteLongitude(s, Longitude(3.5));
        WriteDegreesLatitude(s, DegreesLatitude(12));
        WriteDegreesLongitude(s, DegreesLongitude(-190));
        WriteVector2(s, Vector2());
    });
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    Rect2 r;
    GraphicsMatrix m;
    Spherical p;
    SphericalDegrees d;
    Vector3 v3;
    Latitude lat;
    Longitude lon;
    DegreesLatitude dlat;
    DegreesLongitude dlon;
    // Starts as zeros so that the NaNs checked at the end can only have come from the stream.
    Vector2 nan(0, 0);
    ReadRect2(in, r);
    ReadGraphicsMatrix(in, m);
    ReadSpherical(in, p);
    ReadSphericalDegrees(in, d);
    ReadVector3(in, v3);
    ReadLatitude(in, lat);
    ReadLongitude(in, lon);
    ReadDegreesLatitude(in, dlat);
    ReadDegreesLongitude(in, dlon);
    ReadVector2(in, nan);
    // Catches a reader that takes fewer bytes than its writer produced, even if the values it read
    // look right.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(r, Rect2(7, 8, -1, -2));
    EXPECT_EQ(m[0], Vector2(1, 2));
    EXPECT_EQ(m[1], Vector2(3, 4));
    EXPECT_EQ(m.GetTranslation(), Vector2(5, 6));
    // Compared as plain vectors because SphericalPoint::Equals wraps longitudes first: 200 and
    // -160 degrees would count as equal and hide a value folded on its way through the stream.
    EXPECT_EQ(Vector3(p.latitude, p.longitude, p.height), Vector3(2.0, 4.0, -0.5));
    EXPECT_EQ(Vector3(d.latitude, d.longitude, d.height), Vector3(100, 200, 3));
    EXPECT_EQ(v3, Vector3(-1, 0, 1));
    EXPECT_EQ(lat.ToScalar(), -0.5);
    // 3.5 is beyond pi and -190 below beyond -180; both must come back without being wrapped.
    EXPECT_EQ(lon.ToScalar(), 3.5);
    EXPECT_EQ(dlat.ToScalar(), 12);
    EXPECT_EQ(dlon.ToScalar(), -190);
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y));  // unset travels as unset
}

TEST(PersistGeometry, VectorOfVector2KeepsElementTags) {
    const std::vector<Vector2> points = {{1, 2}, {3, 4}};
    // The tag of Vector2, 0x13, stands once in the header and again before each element, so the
    // whole is 19 + 2 * (2 + 16) = 55 bytes.
    Bytes expected = {0x01, 0x00, 0x11, 0x00, 0, 0, 0, 3, 0x13, 0x00, 2, 0, 0, 0, 0, 0, 0, 0, 1};
    for (const Vector2& p : points) {
        const Bytes element = Expected(19, {p.x, p.y});
        expected.insert(expected.end(), element.begin(), element.end());
    }
    EXPECT_EQ(Written([&](PersistOStream& s) { s.WriteVector(points); }), expected);

    // Reads the hand-built bytes rather than the writer's output, so an error shared by writer and
    // reader cannot cancel out.
    PersistMemIOBuffer buffer(expected.data(), expected.data() + expected.size());
    PersistMemIStream in(buffer);
    std::vector<Vector2> back;
    in.ReadVector(back);
    EXPECT_EQ(back, points);
    EXPECT_TRUE(in.AtEnd());

    // In an untagged stream the header and the elements lose their tags alike.
    Bytes untagged = {0, 0, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 1};
    // Six bytes of tags go from the header and two from each element, which leaves 13 + 32 = 45
    // bytes.
    const Bytes members = Expected(-1, {1, 2, 3, 4});
    untagged.insert(untagged.end(), members.begin(), members.end());
    EXPECT_EQ(Written([&](PersistOStream& s) { s.WriteVector(points); }, false), untagged);
}

TEST(PersistGeometry, WrongTagsAndShortDataFailCleanly) {
    const Bytes vector2 = Written([](PersistOStream& s) { WriteVector2(s, Vector2(1, 2)); });
    // The reader compares the tag it finds with its own and names both types in the message.
    EXPECT_EQ(ErrorOf(vector2, [](PersistIStream& s) { Rect2 r; ReadRect2(s, r); }),
              "Error reading object stream.  Found type(Vector2) but expected type(Rect2).");
    const Bytes lat = Written([](PersistOStream& s) { WriteLatitude(s, Latitude(1)); });
    // Both types are a single double, so the tag is all that keeps radians from being read as
    // degrees.
    EXPECT_EQ(ErrorOf(lat, [](PersistIStream& s) { DegreesLatitude d; ReadDegreesLatitude(s, d); }),
              "Error reading object stream.  Found type(Latitude) but expected type(DegreesLatitude).");
    const Bytes plainDouble = Written([](PersistOStream& s) { s.WriteDouble(1); });
    // In a typed stream a bare double carries a tag too, so it cannot pass for a one-member value.
    EXPECT_EQ(ErrorOf(plainDouble, [](PersistIStream& s) { Longitude l; ReadLongitude(s, l); }),
              "Error reading object stream.  Found type(double) but expected type(Longitude).");

    // A matrix cut after five elements: the stream's own error, and the destination untouched.
    Bytes matrix = Written([](PersistOStream& s) { WriteGraphicsMatrix(s, GraphicsMatrix(1, 2, 3, 4, 5, 6)); });
    // Of 2 + 6 * 8 = 50 bytes 42 remain, the tag and five whole elements, so the read of the sixth
    // is the one that fails.
    matrix.resize(matrix.size() - 8);
    GraphicsMatrix m(9, 9, 9, 9, 9, 9);
    EXPECT_EQ(ErrorOf(matrix, [&](PersistIStream& s) { ReadGraphicsMatrix(s, m); }), "Read past end of memory stream");
    EXPECT_EQ(m, GraphicsMatrix(9, 9, 9, 9, 9, 9));

    // A rectangle cut inside its last member: the members before the break were stored.
    Bytes rect = Written([](PersistOStream& s) { WriteRect2(s, Rect2(1, 2, 3, 4)); });
    // 31 of the 34 bytes remain: the tag, three whole members and five bytes of the fourth.
    rect.resize(rect.size() - 3);
    Rect2 r(0, 0, 0, 0);
    EXPECT_EQ(ErrorOf(rect, [&](PersistIStream& s) { ReadRect2(s, r); }), "Read past end of memory stream");
    // The last member keeps its earlier 0. Unlike the matrix, a rectangle is a mix of old and new
    // members after a failed read, so callers must not use it as either.
    EXPECT_EQ(r, Rect2(1, 2, 3, 0));
}

}  // namespace
