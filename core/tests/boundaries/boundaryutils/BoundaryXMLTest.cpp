// Boundary XML: every reader error from a small text, the reader's mends, and the writer's seven
// cases read back under the identity and under rotations.

#include "boundaries/boundaryutils/BoundaryXML.h"
#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "runtime/angles/Angle.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

#include "BoundaryTestSupport.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using namespace BoundaryTest;

using lum::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Reader errors leave this helper as exceptions, so a test that expects success fails where the
// text is read, before anything is asked of the path.
std::shared_ptr<UserPath> Read(const std::string& xml) { return XMLUserPathSpec::ReadBoundaryXML(UTF8String(xml)); }
// Runs the reader only for the text of its error; the path a successful read would return is
// dropped, so a case must be meant to fail.
std::string ReadError(const std::string& xml) {
    return TextOf([&] { Read(xml); });
}

// A boundary with the inside point and one path of the parallel 50 N, with extra text spliced in:
// `segment` is the second segment's element.
std::string Parallel(const std::string& rootAttributes = "inside='90,0'", const std::string& pathAttributes = "",
                     const std::string& segment = "<segment start='50,180' middle='50,-90' end='50,0'/>") {
    // The root attributes follow a space that is already here, but `pathAttributes` is joined
    // straight to the tag name and must bring its own, as " id='1'" does. The first segment runs
    // from 50,0 east to 50,180, so a replacement second segment reads back only if it starts at
    // 50,180 and ends at 50,0; the failing cases break one of these conditions or the element
    // itself.
    return "<boundary " + rootAttributes + "><path" + pathAttributes +
           "><segment start='50,0' middle='50,90' end='50,180'/>" + segment + "</path></boundary>";
}

std::string Second(const std::string& attributes) { return "<segment " + attributes + "/>"; }

TEST(BoundaryXML, TheCommentedTwoPathExampleReads) {
    // The points mix the accepted spellings on purpose: signed degrees, hemisphere letters, and
    // degrees, minutes and seconds split by slashes, where 90/30 is 90 + 30/60 = 90.5. Comments
    // stand before the root, inside it, after a segment and after the root, so a reader that takes
    // a comment for an element fails here.
    const std::string xml = R"(<!-- two rings -->
<boundary inside="90,0">
  <!-- the first -->
  <path>
    <segment start='50,0' middle='50,90' end='50,180' /> <!-- half -->
    <segment start='50,180' middle='50,-90' end='50,0' />
  </path>
  <path>
    <segment start='20N,80W' middle='20,0' end='20N,90.5E' />
    <segment start='20N,90/30/0E' middle='0,90/30' end='30S,90.5E' />
    <segment start='-30,90.5' middle='30S,0' end='-30,-80' />
    <segment start='-30,-80' middle='0,-80' end='20,-80' />
  </path>
</boundary>
<!-- end -->)";
    const auto path = Read(xml);
    // An assertion that stops the test, because the next lines index the second path.
    ASSERT_EQ(path->GetPaths().size(), 2u);
    EXPECT_EQ(path->GetPaths()[1]->GetSegments().size(), 4u);
    // 20N,90.5E and 20N,90/30/0E are one point: the second ring joins there.
    EXPECT_TRUE(path->GetPaths()[1]->IsClosed());
    // The three answers follow from the edges between each point and the inside point at the pole.
    // Going down meridian 0, latitude 60 is reached without a crossing, latitude 30 after crossing
    // the parallel 50, and latitude 0 after crossing both 50 and the second ring's edge at 20 N,
    // which leads inside again.
    EXPECT_TRUE(Inside(*path, 60, 0));
    EXPECT_FALSE(Inside(*path, 30, 0));  // between the rings
    EXPECT_TRUE(Inside(*path, 0, 0));    // inside the second ring
}

TEST(BoundaryXML, ReaderErrors) {
    struct Case {
        const char* what;
        std::string xml;
        std::string text;
    };
    // Each text is meant to break one rule, so that the expected message is the first one reached.
    // Where two things are wrong the case fixes the order of the checks: `Alpha` is reported
    // before `zeta` although it is written later, since capitals sort before small letters, and a
    // segment lacking both start and middle reports start. The last cases pass the attribute
    // checks and fail in the geometry: 50,-180 is the same point as 50,180, a start at 179 misses
    // the previous end at 180, and an end at 50,1 misses the first start at 50,0.
    const Case cases[] = {
        {"root tag", "<Boundary inside='0,0'/>", "Boundary XML Error: must begin with boundary element"},
        {"root attribute", "<boundary outside='1,1' inside='0,0'/>",
         "Boundary XML Error: Unexpected attribute outside in element boundary; expected inside"},
        {"first of two unexpected attributes in byte order", "<boundary zeta='1' inside='0,0' Alpha='2'/>",
         "Boundary XML Error: Unexpected attribute Alpha in element boundary; expected inside"},
        {"path attribute", Parallel("inside='90,0'", " id='1'"),
         "Boundary XML Error: Unexpected attribute id in element path; expected no attributes"},
        {"segment attribute", Parallel("inside='90,0'", "", Second("start='50,180' middle='50,-90' end='50,0' via='1'")),
         "Boundary XML Error: Unexpected attribute via in element segment; expected start/middle/end"},
        {"missing inside", "<boundary/>", "Boundary XML Error: node boundary missing required property inside"},
        {"missing middle", Parallel("inside='90,0'", "", Second("start='50,180' end='50,0'")),
         "Boundary XML Error: node segment missing required property middle"},
        {"missing start before middle", Parallel("inside='90,0'", "", Second("end='50,0'")),
         "Boundary XML Error: node segment missing required property start"},
        {"latitude out of range", "<boundary inside='95,0'/>",
         "Boundary XML Error: Invalid latitude,longitude value 95,0 for property inside in tag boundary"},
        {"one number", "<boundary inside='10'/>",
         "Boundary XML Error: Invalid latitude,longitude value 10 for property inside in tag boundary"},
        {"three numbers", "<boundary inside='10,20,30'/>",
         "Boundary XML Error: Invalid latitude,longitude value 10,20,30 for property inside in tag boundary"},
        {"NaN", "<boundary inside='nan,0'/>",
         "Boundary XML Error: Invalid latitude,longitude value nan,0 for property inside in tag boundary"},
        {"an overflowing number", "<boundary inside='1e999,0'/>",
         "Boundary XML Error: Invalid latitude,longitude value 1e999,0 for property inside in tag boundary"},
        {"infinity", "<boundary inside='0,inf'/>",
         "Boundary XML Error: Invalid latitude,longitude value 0,inf for property inside in tag boundary"},
        {"spelled infinity", "<boundary inside='0,infinity'/>",
         "Boundary XML Error: Invalid latitude,longitude value 0,infinity for property inside in tag boundary"},
        {"longitude out of range", Parallel("inside='90,0'", "", Second("start='50,180' middle='50,361' end='50,0'")),
         "Boundary XML Error: Invalid latitude,longitude value 50,361 for property middle in tag segment"},
        {"unexpected element", "<boundary inside='0,0'><ring/></boundary>",
         "Boundary XML Error: Unexpected element ring; expected path"},
        {"a single segment", "<boundary inside='0,0'><path><segment start='50,0' middle='50,120' end='50,-120'/></path></boundary>",
         "Boundary XML Error: path must contain at least two segments"},
        {"coincident points", Parallel("inside='90,0'", "", Second("start='50,180' middle='50,-180' end='50,0'")),
         "SmallCircle::Error: coincident points"},
        {"a gap", Parallel("inside='90,0'", "", Second("start='50,179' middle='50,-90' end='50,0'")),
         "SmallCirclePath::Error: segments are not contiguous"},
        {"a path that does not close", Parallel("inside='90,0'", "", Second("start='50,180' middle='50,-90' end='50,1'")),
         "SmallCirclePath::Error: cannot close because the path is incomplete"},
        {"a segment after the path closed",
         "<boundary inside='90,0'><path><segment start='50,0' middle='50,90' end='50,180'/>"
         "<segment start='50,180' middle='50,-90' end='50,0'/><segment start='50,0' middle='60,0' end='70,0'/></path></boundary>",
         "SmallCirclePath::Error: trying to append to a closed path"},
    };
    // The whole message is compared, so a change of wording in the reader must be made here too;
    // `what` only names the row when it fails.
    for (const Case& c : cases) EXPECT_EQ(ReadError(c.xml), c.text) << c.what;
    // The parser's own errors pass through.
    EXPECT_EQ(ReadError("<boundary inside='0,0'>").rfind("Error parsing XML: ", 0), 0u);
    // Nesting is capped by the parser, not by the stack.
    std::string deep = "<boundary inside='0,0'><path>";
    // 300 open elements inside one another. The refusal has to arrive as an ordinary error text,
    // because running out of stack would end the whole test program.
    for (int i = 0; i < 300; ++i) deep += "<seg>";
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix; what follows it is the parser's own wording and is left open.
    EXPECT_EQ(ReadError(deep).rfind("Error parsing XML: ", 0), 0u);
}

TEST(BoundaryXML, ReaderAcceptsWhatItShould) {
    // Any tag under a path is a segment, and a segment's children are never looked at.
    const auto seg = Read(Parallel("inside='90,0'", "", "<seg start='50,180' middle='50,-90' end='50,0'><x y='z'/></seg>"));
    // One point on each side of the parallel 50, so the path made from the `seg` element is shown
    // to divide the globe where a `segment` would.
    EXPECT_TRUE(Inside(*seg, 60, 10));
    EXPECT_FALSE(Inside(*seg, 40, 10));
    // No paths: the whole globe.
    const auto globe = Read("<boundary inside='0,0'></boundary>");
    EXPECT_TRUE(globe->GetPaths().empty());
    // With no path there is no edge to cross, so even a pole far from the inside point 0,0 belongs
    // to the region.
    EXPECT_TRUE(Inside(*globe, -90, 180));
    // Points with blanks and empty pieces around the comma.
    EXPECT_TRUE(Inside(*Read("<boundary inside=' 10 , 20 '/>"), 0, 0));
    // The empty piece between the commas is dropped, which leaves the two numbers 10 and 20. Three
    // real numbers are still an error, as ReaderErrors checks.
    EXPECT_TRUE(Inside(*Read("<boundary inside='10,,20'/>"), 0, 0));
    // An inside longitude past 180 names the point a turn back: 200 is -160.
    const auto wrapped = Read(Parallel("inside='80,200'"));
    EXPECT_NEAR(wrapped->GetInside().longitude * lum::kDegreesPerRadian, -160, 1e-12);
    // The inside point 80,-160 lies north of the parallel 50, so the region is the same polar cap
    // as with the inside point at the pole: 60,0 is in it and 0,0 is not.
    EXPECT_TRUE(Inside(*wrapped, 60, 0));
    EXPECT_FALSE(Inside(*wrapped, 0, 0));
    // Segment points keep their longitude as written (a turn on is the same location).
    const auto turned = Read(Parallel("inside='90,0'", "", Second("start='50,180' middle='50,270' end='50,360'")));
    // Exact equality with the product for 360: a reader that reduced the longitude to 0 would
    // fail. The path still closes, because 50,360 and the first start 50,0 are one location. 360
    // is accepted here while ReaderErrors has 361 refused.
    EXPECT_EQ(turned->GetPaths()[0]->GetSegments()[1].GetEnd().longitude, 360 * lum::kRadiansPerDegree);
    EXPECT_TRUE(Inside(*turned, 60, 0));
}

// ---- the writer ----

TEST(BoundaryXML, MidLongitude) {
    // The midpoint is taken going east from the first argument to the second. For -10 and 20 it is
    // (-10 + 20) / 2 = 5.
    EXPECT_EQ(MidLongitudeDegrees(-10, 20), 5);
    // An east below west is first raised by a turn: -170 becomes 190, and (170 + 190) / 2 = 180.
    // Without that step the result would be 0, on the far side of the globe.
    EXPECT_EQ(MidLongitudeDegrees(170, -170), 180);
    // Equal ends are not raised, so the midpoint is the meridian itself and not the one opposite.
    EXPECT_EQ(MidLongitudeDegrees(20, 20), 20);
    // East -10 becomes 350, and (20 + 350) / 2 = 185 is brought back into range as -175.
    EXPECT_EQ(MidLongitudeDegrees(20, -10), -175);
    EXPECT_EQ(MidLongitudeDegrees(-180, 180), 0);
    // A NaN at either end must come out as NaN, since the comparison of east with west is false
    // for it and gives no order to work from.
    EXPECT_TRUE(std::isnan(MidLongitudeDegrees(kNaN, 1)));
    EXPECT_TRUE(std::isnan(MidLongitudeDegrees(1, kNaN)));
    // Far and infinite values end promptly: whole turns come off in one exact step, and what
    // cannot be reduced is NaN.
    EXPECT_EQ(MidLongitudeDegrees(10, 30 - 360.0 * 1e9), MidLongitudeDegrees(10, 30));
    // The expected value spells out the steps: the remainder of the far east, one turn added to
    // lift it above west 0, then half. As 1e300 is a whole number of turns the remainder is 0 and
    // the 360 added names angle 0 again, so both sides are 0 within the tolerance.
    EXPECT_NEAR(MidLongitudeDegrees(0, -1e300), Angle::NormalizedDegrees(std::fmod(-1e300, 360.0) + 360) / 2, 1e-9);
    EXPECT_TRUE(std::isnan(MidLongitudeDegrees(0, -kInf)));
    EXPECT_TRUE(std::isnan(MidLongitudeDegrees(kInf, 0)));
    // Values beyond the resolution of a turn keep their angle exactly: the ends lose their whole
    // turns before they are added. Half of -4.7585086100917034e92 + 1.45e-47 is 48 modulo 360
    // (the ends 96 apart modulo 720); 1e300 and -1e300 are opposite angles, whose sum is 0.
    EXPECT_EQ(MidLongitudeDegrees(-4.7585086100917034e+92, 1.4516382459046576e-47), 48);
    // The mirror of the case above. The east is -96 modulo 720 and the west is next to nothing, so
    // half the sum is -48. The ends may only be reduced modulo 720 here: dropping a single turn of
    // 360 from one end would move the midpoint by 180 and give 132.
    EXPECT_EQ(MidLongitudeDegrees(-1.4516382459046576e-47, 4.7585086100917034e+92), -48);
    EXPECT_EQ(MidLongitudeDegrees(-1e300, 1e300), 0);
    EXPECT_EQ(MidLongitudeDegrees(1e300, -1e300), 0);
    EXPECT_EQ(MidLongitudeDegrees(1e300, 10), 5);  // 1e300 is a whole number of turns
    // East moved up by whole turns: 540 and 180 are one meridian, -180.
    EXPECT_EQ(MidLongitudeDegrees(540, 180), -180);
    // Here (0 + 540) / 2 = 270, which is -90. Reducing the east to 180 first would give 90, the
    // opposite meridian.
    EXPECT_EQ(MidLongitudeDegrees(0, 540), -90);  // an east beyond a turn stays there
}

// The coordinate as the writer prints it: degrees to radians and back.
std::string Printed(double degrees) {
    // The two products must be made one after the other, since each one rounds. For 30 the result
    // prints as 29.999999999999996, while folding the two constants into a factor of 1 would print
    // 30.000000000000000 and no longer match the writer.
    return Formatting::Printf("%.15f", degrees * lum::kRadiansPerDegree * lum::kDegreesPerRadian).s;
}

TEST(BoundaryXML, WriterTextByteForByte) {
    const auto identity = CoordinateRotation::FromAngles(0, 0, 0);
    // The order of the numbers is north, south, west, east, so this is the rectangle from 30 to 60
    // north and from 10 west to 20 east, not complemented.
    const auto spec = XMLUserPathSpec::WriteBoundaryXML(60, 30, -10, 20, identity, false);
    // The cast to a reference throws if the writer returns another kind of specification, as it
    // does for caps, so a wrong kind fails the test at once.
    const std::string& text = dynamic_cast<const XMLUserPathSpec&>(*spec).XML().s;
    // Computed through the same conversions: 30 comes back as 29.999999999999996.
    const auto point = [](double lat, double lon) { return Printed(lat) + "," + Printed(lon); };
    const auto segment = [&](double a, double b, double c, double d, double e, double f) {
        return "    <segment start='" + point(a, b) + "' middle='" + point(c, d) + "' end='" + point(e, f) + "' />\n";
    };
    // The ring starts at the south-west corner and goes up the west edge, east along the north
    // edge, down the east edge and back along the south edge. The middles come from the halfway
    // values 45 = (30 + 60) / 2 and 5 = (-10 + 20) / 2, which also make the inside point. The line
    // of the opening path tag is indented by a tab and the others by spaces; the comparison is of
    // bytes, so that must stay.
    const std::string expected = "<boundary inside='" + point(45, 5) + "'>\n\t<path>\n" + segment(30, -10, 45, -10, 60, -10) +
                                 segment(60, -10, 60, 5, 60, 20) + segment(60, 20, 45, 20, 30, 20) +
                                 segment(30, 20, 30, 5, 30, -10) + "  </path>\n</boundary>\n";
    EXPECT_EQ(text, expected);
    // The same text once more as a literal. The comparison above would still hold if the
    // conversion constants changed, since both sides use them; the written digits would not.
    EXPECT_EQ(text,
              "<boundary inside='45.000000000000000,5.000000000000000'>\n"
              "\t<path>\n"
              "    <segment start='29.999999999999996,-10.000000000000000' middle='45.000000000000000,-10.000000000000000' end='59.999999999999993,-10.000000000000000' />\n"
              "    <segment start='59.999999999999993,-10.000000000000000' middle='59.999999999999993,5.000000000000000' end='59.999999999999993,20.000000000000000' />\n"
              "    <segment start='59.999999999999993,20.000000000000000' middle='45.000000000000000,20.000000000000000' end='29.999999999999996,20.000000000000000' />\n"
              "    <segment start='29.999999999999996,20.000000000000000' middle='29.999999999999996,5.000000000000000' end='29.999999999999996,-10.000000000000000' />\n"
              "  </path>\n"
              "</boundary>\n");
    const auto path = spec->MakeUserPath();
    EXPECT_TRUE(Inside(*path, 45, 5));
    EXPECT_FALSE(Inside(*path, 0, 0));
    // The complement: the inside point moves to the pole and the answers flip.
    const auto outside = XMLUserPathSpec::WriteBoundaryXML(60, 30, -10, 20, identity, true);
    const std::string& outsideText = dynamic_cast<const XMLUserPathSpec&>(*outside).XML().s;
    // The pole is outside the rectangle, whose north edge is at 60, so it can serve as the inside
    // point of the complement. Cutting both texts at the first newline separates the root line,
    // which changes, from the ring, which must stay the same byte for byte.
    EXPECT_EQ(outsideText.substr(0, outsideText.find('\n')), "<boundary inside='90.000000000000000,0.000000000000000'>");
    EXPECT_EQ(outsideText.substr(outsideText.find('\n')), text.substr(text.find('\n')));
    EXPECT_FALSE(Inside(*outside->MakeUserPath(), 45, 5));
    EXPECT_TRUE(Inside(*outside->MakeUserPath(), 0, 0));
}

TEST(BoundaryXML, CapsAreSmallCircles) {
    const auto identity = CoordinateRotation::FromAngles(0, 0, 0);
    struct Case {
        double north, south, west, east;
        bool complement;
        double centreLatitude, radius;
    };
    // A region that reaches a pole over all longitudes is one circle about that pole. For north 90
    // and south 60 the radius is 90 - 60 = 30, and the complement is the circle about the opposite
    // pole with radius 180 - 30 = 150. All longitudes are given either by equal ends or by -180
    // and 180 in either order.
    const Case cases[] = {
        {90, 60, 0, 0, false, 90, 30},     {90, 60, 0, 0, true, -90, 150},
        {-60, -90, 10, 10, false, -90, 30}, {-60, -90, 10, 10, true, 90, 150},
        {90, 60, -180, 180, false, 90, 30}, {90, 60, 180, -180, true, -90, 150},
    };
    for (const Case& c : cases) {
        const auto spec = XMLUserPathSpec::WriteBoundaryXML(c.north, c.south, c.west, c.east, identity, c.complement);
        // The cast to a pointer gives null for any other kind, and the assertion below stops the
        // test before it is used.
        const auto* circle = dynamic_cast<const SmallCircleUserPathSpec*>(spec.get());
        ASSERT_NE(circle, nullptr);
        // The centre has been through radians and back, so it gets a tolerance; the radius is
        // compared exactly.
        EXPECT_NEAR(circle->Center().latitude, c.centreLatitude, 1e-13);
        EXPECT_EQ(circle->Radius(), c.radius);
        EXPECT_EQ(circle->Center().height, 0);
    }
    // Through a rotation the centre moves, the radius stays.
    const auto rotation = CoordinateRotation(ProjectionCenter::FromDegrees(40, 60, 0), ProjectionCenter(0, 0, 0));
    const auto moved = XMLUserPathSpec::WriteBoundaryXML(90, 60, 0, 0, rotation, false);
    const auto& circle = dynamic_cast<const SmallCircleUserPathSpec&>(*moved);
    // The expected centre is the frame's pole sent through the same rotation. It comes back in
    // radians while the specification holds its centre in degrees, hence the conversions below.
    const Spherical pole = rotation.Apply(Deg(90, 0));
    EXPECT_NEAR(circle.Center().latitude, pole.latitude * lum::kDegreesPerRadian, 1e-12);
    EXPECT_NEAR(circle.Center().longitude, pole.longitude * lum::kDegreesPerRadian, 1e-12);
    EXPECT_EQ(circle.Radius(), 30);
}

// A rotation about an axis computed with the C library's trigonometry, which (unlike the
// program's own) keeps sin(pi) and cos(pi/2) apart from zero: the two spellings of a pole, or of a
// point on the antimeridian, then land apart in the last digits.
class PlainRotation final : public SphericalTransform {
public:
    // The angles are in radians. The sines and cosines must stay those of the C library, since the
    // tests below rely on their small remainders.
    PlainRotation(double a, double b, double c) {
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c), sc = std::sin(c);
        // Rz(a) Ry(b) Rx(c).
        const double m[3][3] = {{ca * cb, ca * sb * sc - sa * cc, ca * sb * cc + sa * sc},
                                {sa * cb, sa * sb * sc + ca * cc, sa * sb * cc - ca * sc},
                                {-sb, cb * sc, cb * cc}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) fM[i][j] = m[i][j];
    }
    Spherical Apply(const Spherical& p) const noexcept override {
        // The point as a unit vector. At latitude 90 the cosine of the rounded pi/2 is about 6e-17
        // and not 0, so the first two components keep a trace of the longitude; likewise sin(pi)
        // and sin(-pi) differ in sign. After the rotation that trace can change the last digits of
        // the result.
        const double v[3] = {std::cos(p.latitude) * std::cos(p.longitude), std::cos(p.latitude) * std::sin(p.longitude),
                             std::sin(p.latitude)};
        double r[3];
        for (int i = 0; i < 3; ++i) r[i] = fM[i][0] * v[0] + fM[i][1] * v[1] + fM[i][2] * v[2];
        // Rounding can carry the third component just past 1 or -1, where asin would return NaN,
        // so it is clamped first. The height passes through unchanged.
        return {std::asin(std::clamp(r[2], -1.0, 1.0)), std::atan2(r[1], r[0]), p.height};
    }

private:
    double fM[3][3];
};

// The seven cases, each with points of the frame inside and outside the rectangle.
struct WriterCase {
    const char* what;
    double north, south, west, east;
    // Pairs of latitude and longitude in degrees, in the frame before any rotation; the test
    // rotates them together with the boundary.
    std::vector<std::pair<double, double>> inside, outside;
};

// Each row takes another branch: whether north is 90, whether south is -90, and whether the ends
// mean all longitudes. The row from 170 to -160 crosses the antimeridian and is 30 degrees wide,
// so 175, 180 and -165 are inside while 160 and -150 lie 10 degrees beyond its edges.
const WriterCase kWriterCases[] = {
    {"north cap", 90, 60, 30, 30, {{70, 0}, {89, 100}}, {{50, 0}, {-10, -100}}},
    {"lune", 90, -90, -20, 40, {{0, 10}, {80, -15}, {-85, 35}}, {{0, 50}, {45, -25}, {-30, 180}}},
    {"north-reaching rectangle", 90, 20, 170, -160, {{30, 175}, {85, -165}, {50, 180}}, {{10, 175}, {50, -150}, {50, 160}}},
    {"south cap", -30, -90, -180, 180, {{-40, 0}, {-80, 170}}, {{-20, 0}, {50, 50}}},
    {"south-reaching rectangle", -10, -90, -30, 30, {{-20, 0}, {-89, 25}}, {{-5, 0}, {-50, 40}, {-50, -40}}},
    {"band", 40, -20, 50, 50, {{0, 0}, {30, 170}, {-10, -100}}, {{50, 0}, {-30, 90}, {89, 0}}},
    {"rectangle", 60, 30, -10, 20, {{45, 5}, {55, -8}, {31, 19}}, {{25, 5}, {45, 25}, {-45, 5}}},
};

TEST(BoundaryXML, EveryWriterCaseReadsBackUnderIdentityAndRotations) {
    const CoordinateRotation rotations[] = {
        CoordinateRotation::FromAngles(0, 0, 0),
        CoordinateRotation::FromAngles(0.4, 0, 0),
        CoordinateRotation(ProjectionCenter::FromDegrees(40, 60, 0), ProjectionCenter(0, 0, 0)),
        CoordinateRotation::FromAngles(-2.1, 0.9, 0.6),
        CoordinateRotation::FromAngles(1.3, -1.4, -2.7),
    };
    const PlainRotation plain(2.2, -0.8, 1.1);
    std::vector<const SphericalTransform*> transforms{&plain};
    // The loop variable has to be a reference: the addresses kept here must be those of the
    // array's elements, as a copy would be gone after its turn of the loop.
    for (const CoordinateRotation& rotation : rotations) transforms.push_back(&rotation);
    for (const SphericalTransform* transform : transforms) {
        const SphericalTransform& rotation = *transform;
        for (const WriterCase& c : kWriterCases) {
            for (const bool complement : {false, true}) {
                const auto spec = XMLUserPathSpec::WriteBoundaryXML(c.north, c.south, c.west, c.east, rotation, complement);
                std::shared_ptr<UserPath> path;
                // Making the path parses the written text, so a boundary whose corners do not join
                // shows here. The test must stop then, because `path` would still be null below.
                ASSERT_NO_THROW(path = spec->MakeUserPath()) << c.what << ' ' << complement;
                // Points and boundary go through the same transform, so the answers must not
                // depend on it; the complement swaps them.
                for (const auto& [lat, lon] : c.inside)
                    EXPECT_EQ(path->Contains(rotation.Apply(Deg(lat, lon))), !complement) << c.what << " (" << lat << ", " << lon << ")";
                for (const auto& [lat, lon] : c.outside)
                    EXPECT_EQ(path->Contains(rotation.Apply(Deg(lat, lon))), complement) << c.what << " (" << lat << ", " << lon << ")";
            }
        }
    }
}

TEST(BoundaryXML, PointsSharedThroughAPoleOrTheAntimeridianArePrintedOnce) {
    // A lune's corners at the poles are reached along two meridians, and a band's parallels end
    // at -180 and 180. Carried separately, the two spellings of such a point may print
    // differently, and that text would not read back (not contiguous, or not closed); the writer
    // carries each such point once.
    const auto carried = [](const SphericalTransform& t, double lat, double lon) {
        // Degrees to radians, through the transform and back to degrees, so that a point carried
        // here can agree with the writer's to the last digit.
        const Spherical q = t.Apply({lat * lum::kRadiansPerDegree, lon * lum::kRadiansPerDegree, 0});
        return SphericalDegrees(q.latitude * lum::kDegreesPerRadian, q.longitude * lum::kDegreesPerRadian, 0);
    };
    // All three points are carried on their own, so an end and the next start are computed twice,
    // from whatever longitudes the caller gives them.
    const auto segment = [&](const SphericalTransform& t, double a, double b, double c, double d, double e, double f) {
        return BoundarySegment{carried(t, a, b), carried(t, c, d), carried(t, e, f)};
    };
    int differing = 0, shapes = 0;
    for (int i = 1; i <= 100; ++i) {
        // A spread of angles that repeats from run to run. The middle angle stays within 1.3
        // radians while the other two grow with `i`.
        const PlainRotation rotation(0.37 * i, 1.3 * std::sin(0.7 * i), 0.11 * i);
        struct Shape {
            double north, south, west, east;
            std::vector<std::vector<BoundarySegment>> separate;
            SphericalDegrees inside;
        };
        // In the lune the north pole is reached as 90,-20 and left as 90,40, and the ring closes
        // between -90,40 and -90,-20, so either joint can break. In the band only the closing
        // joint between -180 and 180 can, since the points at longitude 0 are given alike on both
        // sides. The inside points have to be the writer's own, 0,10 and 10,0, because a text that
        // differed there alone would read back.
        const Shape cases[] = {
            {90, -90, -20, 40,
             {{segment(rotation, -90, -20, 0, -20, 90, -20), segment(rotation, 90, 40, 0, 40, -90, 40)}},
             carried(rotation, 0, 10)},
            {40, -20, 30, 30,
             {{segment(rotation, 40, -180, 40, -90, 40, 0), segment(rotation, 40, 0, 40, 90, 40, 180)},
              {segment(rotation, -20, -180, -20, -90, -20, 0), segment(rotation, -20, 0, -20, 90, -20, 180)}},
             carried(rotation, 10, 0)},
        };
        for (const Shape& shape : cases) {
            ++shapes;
            const auto spec = XMLUserPathSpec::WriteBoundaryXML(shape.north, shape.south, shape.west, shape.east, rotation, false);
            std::shared_ptr<UserPath> path;
            ASSERT_NO_THROW(path = spec->MakeUserPath()) << i << ' ' << shape.north;
            for (const auto& ring : path->GetPaths()) {
                const auto& segments = ring->GetSegments();
                // Exact equality of the ring's last end and first start, which is stricter than
                // asking whether the path counts as closed.
                EXPECT_EQ(segments.back().GetEnd().latitude, segments.front().GetStart().latitude);
                EXPECT_EQ(segments.back().GetEnd().longitude, segments.front().GetStart().longitude);
            }
            // The inside point was carried when the shape was built, so it is only converted to
            // radians here and not rotated again.
            EXPECT_TRUE(path->Contains(SphericalDegrees::ToSpherical(shape.inside))) << i;
            const UTF8String naive = BoundaryXMLText(shape.inside, shape.separate);
            // For some rotations both spellings print alike and there is nothing to refuse, so the
            // shape is skipped. Any text that does differ must be refused with one of the two path
            // errors named above.
            if (naive == dynamic_cast<const XMLUserPathSpec&>(*spec).XML()) continue;
            ++differing;
            const int code = CodeOf<SmallCirclesPath::Error>([&] { XMLUserPathSpec::ReadBoundaryXML(naive); });
            EXPECT_TRUE(code == 1 || code == 2) << i << ' ' << shape.north << ' ' << code;
        }
    }
    // Guards against a test that checks nothing: of the 200 shapes more than 50 must have given a
    // differing text.
    EXPECT_GT(differing, shapes / 4);
    std::printf("%d of %d texts would not have read back without carrying shared points once\n", differing, shapes);
}

}  // namespace
