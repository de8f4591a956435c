// The .prj side-car: what it accepts, the mapping it derives (axes, prime meridian, unit) and the
// points a shapefile then yields.

#include "mapdata/shapefile/ProjectionFile.h"
#include "mapdata/shapefile/ShapefileReader.h"
#include "mapdata/wkt/WKTModel.h"

#include "ShapefileFiles.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr double kDegree = lum::kRadiansPerDegree;

std::string Geographic(const std::string& unit, const std::string& tail = "", const std::string& primeMeridian = "0") {
    return "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.257223563],"
           "TOWGS84[1,2,3,4,5,6,7],AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\"," + primeMeridian + "]," + unit + tail +
           ",AUTHORITY[\"XYZ\",\"1\"]]";
}

std::string Unit(const std::string& factor, const std::string& authority = "") {
    return "UNIT[\"u\"," + factor + (authority.empty() ? "" : ",AUTHORITY[" + authority + "]") + "]";
}

std::string Axes(const char* first, const char* second) {
    return std::string(",AXIS[\"a\",") + first + "],AXIS[\"b\"," + second + "]";
}

struct Expected {
    int error;  // -1: accepted with the fields below
    bool swap = false, negateLatitude = false, negateLongitude = false;
    double factor = kDegree, offset = 0;
};

int ErrorOf(const std::string& text, Shapefile::CoordinateMapping& mapping) {
    try {
        mapping = Shapefile::MappingFromProjectionText(text);
    } catch (const Shapefile::Error& e) {
        return e.code;
    }
    return -1;
}

TEST(ProjectionFile, AcceptsWhatTheReaderCanHonour) {
    const std::string degree = Unit("0.017453292519943295");
    struct Case { std::string text; Expected expected; };
    const Case cases[] = {
        {Geographic(degree), {-1}},
        {Geographic(Unit("0.0174532925199433", "\"EPSG\",\"9102\"")), {-1}},
        {Geographic(Unit("0.0174532925199433", "\"EPSG\",\"9122\"")), {-1}},
        {Geographic(Unit("0.0174533", "\"EPSG\",\"9102\"")), {-1, false, false, false, 0.0174533}},  // within 1e-7
        {Geographic(Unit("0.0174534", "\"EPSG\",\"9102\"")), {10}},
        {Geographic(Unit("0.0174532925199433", "\"epsg\",\"9102\"")), {8}},
        {Geographic(Unit("0.0174532925199433", "\"EPSG \",\"9102\"")), {8}},
        {Geographic(Unit("0.0174532925199433", "\"EPSG\",\"9105\"")), {9}},
        {Geographic(Unit("0.0174532925199433", "\"EPSG\",\"9102x\"")), {-1}},  // the text after the digits is ignored
        {Geographic(Unit("0.0174532925199433", "\"EPSG\",\" +9102\"")), {-1}},
        {Geographic(Unit("0.0174532925199433", "\"EPSG\",\"x9102\"")), {9}},
        {Geographic(Unit("0.0174532925199433", "\"EPSG\",\"-9102\"")), {9}},
        {Geographic(Unit("0.0174532925199433", "\"EPSG\",\"\"")), {9}},
        {Geographic(Unit("0.0174532925199433", "\"EPSG\",\"99999999999999999999999\"")), {9}},
        {Geographic(Unit("1.0", "\"EPSG\",\"9101\"")), {-1, false, false, false, 1.0}},
        {Geographic(Unit("0.9999999", "\"EPSG\",\"9101\"")), {10}},
        {Geographic(Unit("1.0", "\"EPSG\",\"9122\"")), {16}},
        {Geographic(Unit("1.0", "\"EPSG\",\"9102\"")), {10}},
        {Geographic(Unit("0.015707963267948967")), {-1, false, false, false, 0.015707963267948967}},  // grads
        {Geographic(Unit("-3")), {-1, false, false, false, -3}},  // without authority, any factor
        {Geographic(degree, Axes("NORTH", "EAST")), {-1, true, false, false}},
        {Geographic(degree, Axes("NORTH", "WEST")), {-1, true, false, true}},
        {Geographic(degree, Axes("SOUTH", "EAST")), {-1, true, true, false}},
        {Geographic(degree, Axes("SOUTH", "WEST")), {-1, true, true, true}},
        {Geographic(degree, Axes("EAST", "NORTH")), {-1, false, false, false}},
        {Geographic(degree, Axes("EAST", "SOUTH")), {-1, false, true, false}},
        {Geographic(degree, Axes("WEST", "NORTH")), {-1, false, false, true}},
        {Geographic(degree, Axes("WEST", "SOUTH")), {-1, false, true, true}},
        {Geographic(degree, Axes("EAST", "UP")), {7}},
        {Geographic(degree, Axes("NORTH", "SOUTH")), {7}},
        {Geographic(degree, Axes("EAST", "EAST")), {7}},
        {Geographic(degree, Axes("UP", "NORTH")), {7}},
        {Geographic(degree, Axes("OTHER", "DOWN")), {7}},
        // Axes are decided before the unit's authority is looked at.
        {Geographic(Unit("1", "\"x\",\"1\""), Axes("UP", "NORTH")), {7}},
        {Geographic(degree, "", "2.33722917"), {-1, false, false, false, kDegree, 2.33722917}},
        {"PROJCS[\"p\"," + Geographic(degree) + ",PROJECTION[\"Mercator\"],UNIT[\"m\",1]]", {6}},
        {"GEOCCS[\"c\",DATUM[\"d\",SPHEROID[\"s\",1,2]],PRIMEM[\"p\",0],UNIT[\"m\",1]]", {6}},
        {"VERT_CS[\"v\",VERT_DATUM[\"d\",2005],UNIT[\"m\",1]]", {6}},
        {"COMPD_CS[\"c\"," + Geographic(degree) + "," + Geographic(degree) + "]", {6}},
        {"", {15}},
        {"\xEF\xBB\xBF" + Geographic(degree), {15}},
        {"geogcs" + Geographic(degree).substr(6), {15}},
        {"garbage", {15}},
    };
    for (const Case& c : cases) {
        Shapefile::CoordinateMapping m;
        const int error = ErrorOf(c.text, m);
        EXPECT_EQ(error, c.expected.error) << c.text;
        if (error != -1 || c.expected.error != -1) continue;
        EXPECT_EQ(m.swapAxes, c.expected.swap) << c.text;
        EXPECT_EQ(m.negateLatitude, c.expected.negateLatitude) << c.text;
        EXPECT_EQ(m.negateLongitude, c.expected.negateLongitude) << c.text;
        EXPECT_EQ(m.unitFactor, c.expected.factor) << c.text;
        EXPECT_EQ(m.longitudeOffset, c.expected.offset) << c.text;
    }
}

TEST(ProjectionFile, ARoundedDegreeIsTheDegree) {
    // Written with pi/180 rounded up, a latitude of 90 would land past the pole and not pack.
    for (const char* factor : {"0.0174532925199433", "0.01745329251994328", "0.017453292519943"}) {
        Shapefile::CoordinateMapping m;
        ASSERT_EQ(ErrorOf(Geographic(Unit(factor)), m), -1);
        EXPECT_EQ(m.unitFactor, kDegree) << factor;
    }
    Shapefile::CoordinateMapping m;
    ASSERT_EQ(ErrorOf(Geographic(Unit("0.01745329")), m), -1);
    EXPECT_EQ(m.unitFactor, 0.01745329);
}

TEST(ProjectionFile, SizeLimitComesBeforeParsing) {
    const std::string valid = Geographic(Unit("0.0174532925199433"));
    for (std::size_t size : {std::size_t{99999}, std::size_t{100000}}) {
        std::string text = valid;
        text.resize(size, ' ');
        auto file = std::make_shared<File::ReadOnlyMemFile>(text.data(), text.data() + text.size(), "x.prj");
        try {
            Shapefile::ReadProjectionFile(file);
            EXPECT_EQ(size, 99999u);
        } catch (const Shapefile::Error& e) {
            EXPECT_EQ(e.code, Shapefile::Error::kProjectionTooLarge);
            EXPECT_EQ(size, 100000u);
        }
    }
}

// The first point of pyshp-points (X = 10, Y = 20) read with a .prj of the given text.
PackedSpherical FirstPoint(const std::string& prj) {
    Files files = Files::Fixture("pyshp-points");
    files.prj = prj;
    const auto segments = files.Segments();
    return segments.empty() || segments[0].points.empty() ? PackedSpherical(7) : segments[0].points[0];
}

TEST(ProjectionFile, TheMappingMovesEveryPoint) {
    const std::string degree = Unit("0.017453292519943295");
    EXPECT_EQ(FirstPoint(Geographic(degree)), PackedSpherical::Pack(20 * kDegree, 10 * kDegree));
    EXPECT_EQ(FirstPoint(Geographic(degree, Axes("NORTH", "EAST"))), PackedSpherical::Pack(10 * kDegree, 20 * kDegree));
    EXPECT_EQ(FirstPoint(Geographic(degree, Axes("SOUTH", "WEST"))), PackedSpherical::Pack(-10 * kDegree, -20 * kDegree));
    // The prime meridian is added after the sign change and before the scaling.
    EXPECT_EQ(FirstPoint(Geographic(degree, Axes("WEST", "NORTH"), "2.33722917")),
              PackedSpherical::Pack(20 * kDegree, (-10 + 2.33722917) * kDegree));
    // Read as radians, a latitude of 20 lies past the pole.
    EXPECT_EQ(FirstPoint(Geographic(Unit("1.0", "\"EPSG\",\"9101\""))), PackedSpherical::kInvalid);
    EXPECT_EQ(FirstPoint(Geographic(Unit("0.1"))), PackedSpherical::Pack(2, 1));
    const double grad = 0.015707963267948967;
    EXPECT_EQ(FirstPoint(Geographic(Unit("0.015707963267948967"))), PackedSpherical::Pack(20 * grad, 10 * grad));
}

}  // namespace
