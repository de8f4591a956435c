// Boundary specifications: stored layouts byte for byte, round trips, equality, the boundaries
// each kind makes, in geographic coordinates and through a transform.

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "runtime/math/Constants.h"

#include "BoundaryTestSupport.h"
#include "RegisteredSelfTests.h"
#include "TestRoot.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace UserPathSpecTestFile {
namespace {

using namespace BoundaryTest;

using lum::kPi;
using lum::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The class identifier at the front of the bytes chooses what is built, and the result is accepted
// only if it is a `UserPathSpec`; the string is the name that appears in the error otherwise. The
// shared pointer takes over the new object.
SharedUserPathSpec ReadSpec(const Bytes& bytes) {
    const PersistMemIOBuffer buffer = Buffer(bytes);
    PersistMemIStream in(buffer);
    return SharedUserPathSpec(IPersistable::ConstructExpecting<UserPathSpec>(in, "UserPathSpec"));
}

// Writes the class identifier as well as the fields, because ReadSpec needs it to find the class
// to build.
Bytes WrittenSpec(const UserPathSpec& spec) { return Written([&](PersistOStream& s) { spec.WriteWithClassID(s); }); }

TEST(UserPathSpec, RunsItsRegisteredSelfTest) {
    TestRoot root;
    ExpectRegisteredSelfTestsPass({"TestUserPathSpecs"});
}

TEST(UserPathSpec, StoredLayouts) {
    struct Case {
        const char* file;
        SharedUserPathSpec spec;
        Bytes expected;
        std::size_t size;
    };
    // The expected bytes are put together by hand, field by field and apart from the classes' own
    // writing, so an error made alike in writing and reading still shows.
    Fixture global, null, corners, circle, xml;
    global.ClassID("GlobalUserPathSpec").Version();
    null.ClassID("NullUserPathSpec").Version();
    // Given as north 60, south 30, west -10, east 20; stored south, west, north, east.
    corners.ClassID("CornersUserPathSpec").Version(0x3000001);
    StoredLatitude(corners, 30);
    StoredLongitude(corners, -10);
    StoredLatitude(corners, 60);
    StoredLongitude(corners, 20);
    circle.ClassID("SmallCircleUserPathSpec").Version();
    // The centre is one tagged record of latitude, longitude and height, and the radius follows as
    // a separate number.
    StoredSphericalDegrees(circle, 40, -30, 0).Double(12.5);
    xml.ClassID("XMLUserPathSpec").Version().Text("");
    // The sizes follow from names and fields. The null record is a 16-letter name with 15 bytes
    // around it, 31 in all. The corners record is 15 + 19 for the name + 4 fields of 10 bytes, a
    // tag of two and a number of eight, which makes 74. The circle comes to 74 as well: 15 + 23 +
    // 26 for the centre + 10 for the radius.
    const Case cases[] = {
        {"null-spec.bin", std::make_shared<NullUserPathSpec>(), null.bytes(), 31},
        {"global-spec.bin", std::make_shared<GlobalUserPathSpec>(), global.bytes(), 33},
        {"corners-spec.bin", std::make_shared<CornersUserPathSpec>(60, 30, -10, 20), corners.bytes(), 74},
        {"circle-spec.bin", std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(40, -30, 0), 12.5), circle.bytes(), 74},
        {"xml-spec.bin", std::make_shared<XMLUserPathSpec>(), xml.bytes(), 52},
    };
    for (const Case& c : cases) {
        const Bytes written = WrittenSpec(*c.spec);
        EXPECT_EQ(written.size(), c.size) << c.file;
        EXPECT_EQ(written, c.expected) << c.file;
        // The third witness is a file kept with the tests, so a layout changed together with the
        // fixture above is still noticed.
        EXPECT_EQ(written, Committed(std::string(LUM_TEST_DATA_DIR) + "/" + c.file, written)) << c.file;
        const SharedUserPathSpec back = ReadSpec(written);
        EXPECT_TRUE(*back == *c.spec) << c.file;
        // Inequality is asked separately, since it is an operator of its own and could disagree
        // with equality.
        EXPECT_FALSE(*back != *c.spec) << c.file;
        EXPECT_TRUE(*c.spec->Clone() == *c.spec) << c.file;
    }
    // Reads the bytes made by hand and not those just written. If writing and reading both
    // exchanged two corners a round trip would still compare equal, but these four values would
    // not come out right.
    const auto back = ReadSpec(corners.bytes());
    const auto& read = dynamic_cast<const CornersUserPathSpec&>(*back);
    EXPECT_EQ(read.North(), 60);
    EXPECT_EQ(read.South(), 30);
    EXPECT_EQ(read.West(), -10);
    EXPECT_EQ(read.East(), 20);
    // Texts keep their header word.
    const XMLUserPathSpec headed(UTF8String("<boundary inside='1,2'/>", 7));
    const auto headedBack = ReadSpec(WrittenSpec(headed));
    EXPECT_EQ(dynamic_cast<const XMLUserPathSpec&>(*headedBack).XML().header, 7u);
    EXPECT_TRUE(*headedBack == headed);
}

TEST(UserPathSpec, DamagedRecordsAreRefused) {
    // The four fields are complete and in order, so the version number is the only ground for
    // refusing this record.
    Fixture oldCorners;
    oldCorners.ClassID("CornersUserPathSpec").Version(0x3000000);
    StoredLatitude(oldCorners, 30);
    StoredLongitude(oldCorners, -10);
    StoredLatitude(oldCorners, 60);
    StoredLongitude(oldCorners, 20);
    Fixture newGlobal, swappedTag, hugeText;
    newGlobal.ClassID("GlobalUserPathSpec").Version(0x3000001);
    // The record stops after its first field, because reading is expected to fail on that field's
    // tag: a longitude's stands where the south latitude should be. The value 30 would suit
    // either.
    swappedTag.ClassID("CornersUserPathSpec").Version(0x3000001);
    StoredLongitude(swappedTag, 30);
    // The record claims a length of 2 to the power 40 and has no characters after it, so reading
    // must end with an error at the end of the stream. The number is widened before the shift, as
    // shifting a 32-bit 1 by 40 places is undefined.
    hugeText.ClassID("XMLUserPathSpec").Version().Tag(21).Version().U32(0).Raw(std::uint64_t{1} << 40);
    struct Case {
        const char* what;
        Bytes bytes;
        std::string text;
    };
    const Case cases[] = {
        {"corners at the first layout", oldCorners.bytes(),
         "Found unexpected object version 3.0.0.0.  You may need a newer version of Lumora to read this data."},
        {"a later global", newGlobal.bytes(),
         "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data."},
        {"a longitude where a latitude belongs", swappedTag.bytes(),
         "Error reading object stream.  Found type(DegreesLongitude) but expected type(DegreesLatitude)."},
        {"a text longer than the stream", hugeText.bytes(), "Read past end of memory stream"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf([&] { ReadSpec(c.bytes); }), c.text) << c.what;
    // Another persistable class in a spec's place.
    const Bytes path = Written([](PersistOStream& s) { UserPath().WriteWithClassID(s); });
    EXPECT_EQ(TextOf([&] { ReadSpec(path); }),
              "Error reading object stream.  Found ClassID(UserPath) but expected ClassID(UserPathSpec).");
}

TEST(UserPathSpec, Equality) {
    const CornersUserPathSpec box(60, 30, -10, 20);
    // Every field counts; -180 and 180 are one edge.
    EXPECT_TRUE(box == CornersUserPathSpec(60, 30, -10, 20));
    // Exchanged ends are another boundary: nothing sorts north and south, or west and east, before
    // comparing.
    EXPECT_FALSE(box == CornersUserPathSpec(30, 60, -10, 20));
    EXPECT_FALSE(box == CornersUserPathSpec(60, 30, 20, -10));
    EXPECT_TRUE(CornersUserPathSpec(60, 30, -180, 20) == CornersUserPathSpec(60, 30, 180, 20));
    EXPECT_TRUE(CornersUserPathSpec(60, 30, 0, 180) == CornersUserPathSpec(60, 30, 0, -180));
    // Only -180 and 180 are taken as one edge. 540 names the same meridian but lies a turn further
    // on, and the midpoint between 0 and 540 is -90 where that between 0 and 180 is 90.
    EXPECT_FALSE(CornersUserPathSpec(60, 30, 0, 180) == CornersUserPathSpec(60, 30, 0, 540));
    // NaN is unequal to itself, so a box with a NaN corner does not even equal a box built from
    // the same arguments.
    EXPECT_FALSE(CornersUserPathSpec(kNaN, 30, 0, 1) == CornersUserPathSpec(kNaN, 30, 0, 1));
    // Centres as points: any longitude at a pole.
    const SmallCircleUserPathSpec cap(SphericalDegrees(90, 10, 0), 20);
    EXPECT_TRUE(cap == SmallCircleUserPathSpec(SphericalDegrees(90, -100, 0), 20));
    EXPECT_FALSE(cap == SmallCircleUserPathSpec(SphericalDegrees(90, 10, 0), 20.5));
    // The height counts even at a pole, where the longitude does not.
    EXPECT_FALSE(cap == SmallCircleUserPathSpec(SphericalDegrees(90, 10, 1), 20));
    EXPECT_TRUE(SmallCircleUserPathSpec(SphericalDegrees(10, 180, 0), 3) == SmallCircleUserPathSpec(SphericalDegrees(10, -180, 0), 3));
    // Texts byte for byte, with their header.
    EXPECT_FALSE(XMLUserPathSpec(UTF8String("<boundary inside='0,0'/>")) == XMLUserPathSpec(UTF8String("<boundary inside='0,0' />")));
    EXPECT_FALSE(XMLUserPathSpec(UTF8String("a", 1)) == XMLUserPathSpec(UTF8String("a", 2)));
    // Kinds never mix; every second name is the same operation.
    const GlobalUserPathSpec global;
    const NullUserPathSpec null;
    EXPECT_TRUE(global == GlobalUserPathSpec());
    EXPECT_TRUE(null == NullUserPathSpec());
    const UserPathSpec* specs[] = {&global, &null, &box, &cap};
    for (const UserPathSpec* a : specs) {
        for (const UserPathSpec* b : specs) {
            // The right side compares addresses. The four objects are of four different kinds, so
            // each may equal itself and none of the others, in both orders of the operands.
            EXPECT_EQ(*a == *b, a == b);
            EXPECT_EQ(*a != *b, a != b);
            EXPECT_EQ(a->IsSameKind(*b), a == b);
            EXPECT_EQ(a->Equals(*b), a == b);
        }
    }
}

TEST(UserPathSpec, ArgumentOrders) {
    // The constructor takes north, south, west, east; the boundary made is the rectangle from 30
    // to 60 north and from 10 west to 20 east, whichever way the fields are stored.
    const auto path = CornersUserPathSpec(60, 30, -10, 20).MakeUserPath();
    EXPECT_TRUE(Inside(*path, 45, 5));
    EXPECT_TRUE(Inside(*path, 55, -8));
    // The three outside points miss the rectangle by 5 degrees each, past the south, east and west
    // edges in turn, so a mix-up of two arguments changes at least one answer.
    EXPECT_FALSE(Inside(*path, 25, 5));
    EXPECT_FALSE(Inside(*path, 45, 25));
    EXPECT_FALSE(Inside(*path, 45, -15));
    // The inside point is the middle of the rectangle, (60 + 30) / 2 and (-10 + 20) / 2, held in
    // radians; the tolerance leaves room for the rounding of the conversion.
    EXPECT_NEAR(path->GetInside().latitude, 45 * kPi / 180, 1e-15);
    EXPECT_NEAR(path->GetInside().longitude, 5 * kPi / 180, 1e-15);
    // A copy of the path, and the path made for a range, must answer as the first one does.
    EXPECT_TRUE(Inside(*path->Clone(), 45, 5));
    EXPECT_TRUE(Inside(*CornersUserPathSpec(60, 30, -10, 20).MakeUserPathForRange(), 45, 5));
}

TEST(UserPathSpec, BoundariesThroughATransform) {
    const auto rotation = CoordinateRotation::FromAngles(0.7, -0.4, 0.3);
    const auto carry = [&](double lat, double lon) { return rotation.Apply(Deg(lat, lon)); };
    // The whole globe and the empty region ignore the transform.
    EXPECT_TRUE(GlobalUserPathSpec().MakeTransformedUserPath(rotation)->Contains(carry(10, 10)));
    // The inside point is still exactly on the equator, which shows that the rotation was not
    // applied to it.
    EXPECT_EQ(GlobalUserPathSpec().MakeTransformedUserPath(rotation)->GetInside().latitude, 0);
    EXPECT_FALSE(NullUserPathSpec().MakeTransformedUserPath(rotation)->Contains(carry(10, 10)));
    // Three kinds of boundary that all contain 45,5 and leave out 10,5, so one set of questions
    // serves them all. The XML text is the same rectangle as the corners.
    const SharedUserPathSpec specs[] = {
        std::make_shared<CornersUserPathSpec>(60, 30, -10, 20),
        std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(45, 5, 0), 12),
        std::make_shared<XMLUserPathSpec>(UTF8String(
            "<boundary inside='45,5'><path><segment start='30,-10' middle='45,-10' end='60,-10'/>"
            "<segment start='60,-10' middle='60,5' end='60,20'/><segment start='60,20' middle='45,20' end='30,20'/>"
            "<segment start='30,20' middle='30,5' end='30,-10'/></path></boundary>")),
    };
    for (const SharedUserPathSpec& spec : specs) {
        const auto carried = spec->MakeTransformedUserPath(rotation);
        // The overload that takes a transform has to lead to the same boundary as the longer name.
        const auto same = spec->MakeUserPath(rotation);
        EXPECT_TRUE(carried->Contains(carry(45, 5))) << spec->GetClassID().c_str();
        EXPECT_TRUE(same->Contains(carry(45, 5)));
        EXPECT_FALSE(carried->Contains(carry(10, 5))) << spec->GetClassID().c_str();
        // Without the rotation this point would be inside, so the answer is false only if the
        // transform really moved the boundary.
        EXPECT_FALSE(carried->Contains(Deg(45, 5))) << spec->GetClassID().c_str();
    }
}

TEST(UserPathSpec, FailuresShowWhenTheBoundaryIsMade) {
    // Nothing is validated on construction; the boundary maker refuses.
    EXPECT_EQ(CodeOf<SmallCircle::Error>([] { CornersUserPathSpec(20, 20, 0, 10).MakeUserPath(); }), 0);
    // A circle of radius 0 shrinks to its centre, and one of radius 180 to the opposite point.
    // Neither divides the globe, so both are refused with the same code.
    EXPECT_EQ(CodeOf<SmallCircle::Error>([] { SmallCircleUserPathSpec(SphericalDegrees(10, 20, 0), 0).MakeUserPath(); }), 0);
    EXPECT_EQ(CodeOf<SmallCircle::Error>([] { SmallCircleUserPathSpec(SphericalDegrees(10, 20, 0), 180).MakeUserPath(); }), 0);
    // All longitudes with north equal to south at a pole: a parallel of radius 0 (or 180).
    EXPECT_EQ(CodeOf<SmallCircle::Error>([] { CornersUserPathSpec(90, 90, 0, 0).MakeUserPath(); }), 0);
    EXPECT_EQ(CodeOf<SmallCircle::Error>([] { CornersUserPathSpec(-90, -90, 5, 5).MakeUserPath(); }), 0);
    // Infinite corners fail as NaN corners do; far corners give a rectangle; neither hangs.
    EXPECT_EQ(CodeOf<SmallCirclesPath::Error>([] { CornersUserPathSpec(10, -10, 0, kInf).MakeUserPath(); }), 1);
    // An infinite or NaN east still reaches the path maker, and both are expected to end in the
    // same path error.
    EXPECT_EQ(CodeOf<SmallCirclesPath::Error>([] { CornersUserPathSpec(10, -10, 0, kNaN).MakeUserPath(); }), 1);
    // 1e300 is a whole number of turns, so the east edge falls on the west edge's meridian. The
    // numbers differ all the same, and the result is a rectangle's single ring and not the two
    // rings of a band.
    const auto far = CornersUserPathSpec(10, -10, 0, 1e300).MakeUserPath();
    EXPECT_EQ(far->GetPaths().size(), 1u);
    // The constructor keeps the text as it is; the reader's error comes when the path is made.
    EXPECT_EQ(TextOf([] { XMLUserPathSpec(UTF8String("<Boundary inside='0,0'/>")).MakeUserPath(); }),
              "Boundary XML Error: must begin with boundary element");
}

}  // namespace

}  // namespace UserPathSpecTestFile
