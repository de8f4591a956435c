// The .prj side-car: what it accepts, the mapping it derives (axes, prime meridian, unit) and the
// points a shapefile then yields.

#include "mapdata/shapefile/ProjectionFile.h"
#include "mapdata/shapefile/ShapefileReader.h"
#include "mapdata/wkt/WKTModel.h"

#include "ShapefileFiles.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kDegree = lum::kRadiansPerDegree;
constexpr double kGrad = lum::kPi / 200;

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
        {Geographic(Unit("0.0174532925199433", "\"EPSG\",\"9105\"")), {10}},  // a grad's code with a degree
        {Geographic(Unit("0.0157079632679489", "\"EPSG\",\"9105\"")), {-1, false, false, false, kGrad}},
        {Geographic(Unit("0.0157079632679489", "\"EPSG\",\"9106\"")), {-1, false, false, false, kGrad}},
        {Geographic(Unit("0.0157081", "\"EPSG\",\"9105\"")), {10}},
        {Geographic(Unit("0.0174532925199433", "\"EPSG\",\"9104\"")), {9}},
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
        // X is the longitude whatever the order of the axes; their senses still count.
        {Geographic(degree, Axes("NORTH", "EAST")), {-1, false, false, false}},
        {Geographic(degree, Axes("NORTH", "WEST")), {-1, false, false, true}},
        {Geographic(degree, Axes("SOUTH", "EAST")), {-1, false, true, false}},
        {Geographic(degree, Axes("SOUTH", "WEST")), {-1, false, true, true}},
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
        // Forms that other writers add are read, and judged as any other text.
        {Geographic(degree + ",LINUNIT[\"Meter\",1.0]"), {-1}},
        {"PROJCS[\"p\"," + Geographic(degree) + ",PROJECTION[\"Mercator_1SP\"],UNIT[\"metre\",1],"
         "AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH],EXTENSION[\"PROJ4\",\"+proj=merc +a=6378137\"],"
         "AUTHORITY[\"EPSG\",\"3857\"]]", {6}},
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
    // X = 10 stays the longitude, whatever the order of the axes.
    EXPECT_EQ(FirstPoint(Geographic(degree, Axes("NORTH", "EAST"))), PackedSpherical::Pack(20 * kDegree, 10 * kDegree));
    EXPECT_EQ(FirstPoint(Geographic(degree, Axes("SOUTH", "WEST"))), PackedSpherical::Pack(-20 * kDegree, -10 * kDegree));
    // The prime meridian is added after the sign change and before the scaling.
    EXPECT_EQ(FirstPoint(Geographic(degree, Axes("WEST", "NORTH"), "2.33722917")),
              PackedSpherical::Pack(20 * kDegree, (-10 + 2.33722917) * kDegree));
    EXPECT_EQ(FirstPoint(Geographic(Unit("0.01"))), PackedSpherical::Pack(0.2, 0.1));
    const double grad = 0.015707963267948967;
    EXPECT_EQ(FirstPoint(Geographic(Unit("0.015707963267948967"))), PackedSpherical::Pack(20 * grad, 10 * grad));
    // Read as radians, a latitude of 20 lies past the pole: the point is refused.
    try {
        FirstPoint(Geographic(Unit("1.0", "\"EPSG\",\"9101\"")));
        ADD_FAILURE() << "a latitude of 20 radians was read";
    } catch (const Shapefile::Error& e) {
        EXPECT_EQ(e.code, Shapefile::Error::kPointOutOfRange);
    }
}

// NTF (Paris), EPSG 4807, as GDAL writes it in its own WKT1 and in ESRI's form, and variations:
// ESRI's form writes the prime meridian in degrees whatever the unit, and so does GDAL's writer
// for Paris beside grads; otherwise the prime meridian is in the unit.
TEST(ProjectionFile, ThePrimeMeridianIsReadInTheUnitItsWriterUsed) {
    const std::string ntf = "DATUM[\"Nouvelle_Triangulation_Francaise_Paris\",SPHEROID[\"Clarke 1880 (IGN)\",6378249.2,"
                            "293.466021293627,AUTHORITY[\"EPSG\",\"7011\"]],AUTHORITY[\"EPSG\",\"6807\"]]";
    const std::string esriDatum = "DATUM[\"D_NTF\",SPHEROID[\"Clarke_1880_IGN\",6378249.2,293.466021293627]]";
    const double paris = 2.33722917 * kDegree;  // radians
    struct Case { const char* label; std::string text; double radians; };
    const Case cases[] = {
        {"ESRI", "GEOGCS[\"GCS_NTF_Paris\"," + esriDatum + ",PRIMEM[\"Paris\",2.33722917],UNIT[\"Grad\",0.0157079632679489]]",
         paris},
        {"GDAL", "GEOGCS[\"NTF (Paris)\"," + ntf + ",PRIMEM[\"Paris\",2.33722917,AUTHORITY[\"EPSG\",\"8903\"]],"
                 "UNIT[\"grad\",0.0157079632679489,AUTHORITY[\"EPSG\",\"9105\"]],AXIS[\"Latitude\",NORTH],"
                 "AXIS[\"Longitude\",EAST],AUTHORITY[\"EPSG\",\"4807\"]]",
         paris},
        {"OGC, in grads", "GEOGCS[\"NTF (Paris)\"," + ntf + ",PRIMEM[\"Paris\",2.5969213],UNIT[\"grad\",0.0157079632679489]]",
         2.5969213 * kGrad},
        {"ESRI, unnamed", "GEOGCS[\"x\"," + esriDatum + ",PRIMEM[\"p\",3],UNIT[\"Grad\",0.0157079632679489]]", 3 * kDegree},
        {"ESRI, radians", "GEOGCS[\"GCS_x\"," + esriDatum + ",PRIMEM[\"p\",3],UNIT[\"Radian\",1]]", 3 * kDegree},
        {"OGC, radians", "GEOGCS[\"x\"," + ntf + ",PRIMEM[\"p\",0.05],UNIT[\"Radian\",1]]", 0.05},
        {"ESRI, degrees", "GEOGCS[\"GCS_x\"," + esriDatum + ",PRIMEM[\"p\",3],UNIT[\"Degree\",0.0174532925199433]]",
         3 * kDegree},
    };
    for (const Case& c : cases) {
        const Shapefile::CoordinateMapping m = Shapefile::MappingFromProjectionText(c.text);
        EXPECT_NEAR(m.longitudeOffset * m.unitFactor, c.radians, 1e-15) << c.label;
        EXPECT_FALSE(m.swapAxes) << c.label;
    }
    // On a point: X = 10 grads east of Paris is 9 + 2.33722917 degrees east of Greenwich.
    const auto& gdal = cases[1].text;
    EXPECT_EQ(FirstPoint(gdal), PackedSpherical::Pack(20 * kGrad, 10 * kGrad + paris));
}

// pyshp-points with the .prj GDAL writes for NTF (Paris) in its own WKT1 (latitude first, grads,
// Paris in degrees), as OGR reads it: `ogr2ogr -f CSV out.csv pyshp-points.shp -t_srs "+proj=longlat
// +a=6378249.2 +rf=293.466021293627 +no_defs" -lco GEOMETRY=AS_XY` (the same ellipsoid, so no datum
// shift: Greenwich degrees). X stays the longitude; every point agrees to within a packing step.
TEST(ProjectionFile, NTFParisPointsAsOGRReadsThem) {
    Files files = Files::Fixture("pyshp-points");
    std::ifstream in(LUM_TEST_DATA_DIR "/prj-sample.tsv");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("4807\tgdal\t", 0) == 0) files.prj = line.substr(line.rfind('\t') + 1);
    ASSERT_FALSE(files.prj.empty());
    const double ogr[][2] = {  // longitude, latitude in degrees; the Null record between is skipped
        {11.3372291666667, 18.0}, {-64.2499008333333, 36.67356}, {173.337229166667, 9.0},
        {2.78722916666667, -80.9999991}, {164.337229165767, -0.0000000009},
    };
    std::vector<PackedSpherical> points;
    for (const auto& segment : files.Segments())
        for (const PackedSpherical& p : segment.points) points.push_back(p);
    ASSERT_EQ(points.size(), std::size(ogr));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Spherical s = PackedSpherical::Unpack(points[i]);
        EXPECT_NEAR(s.longitude / kDegree, ogr[i][0], 3e-7) << i;  // a packing step and OGR's 2.5969213 grads
        EXPECT_NEAR(s.latitude / kDegree, ogr[i][1], 2e-7) << i;
    }
}

// Texts GDAL wrote for EPSG systems in its own WKT1 and in ESRI's form, with GDAL's reading of
// each (make-prj-sweep.py): the committed sample, or the whole sweep named by LUM_PRJ_SWEEP.
// Geographic texts are accepted with GDAL's prime meridian and unit, and X stays the longitude;
// projected ones are refused with error 6.
TEST(ProjectionFile, TextsGDALWroteReadAsGDALReadsThem) {
    const char* sweep = std::getenv("LUM_PRJ_SWEEP");
    std::ifstream in(sweep ? sweep : LUM_TEST_DATA_DIR "/prj-sample.tsv");
    ASSERT_TRUE(in) << (sweep ? sweep : "prj-sample.tsv");
    int texts = 0, accepted = 0, refused = 0;
    double worstMeridian = 0, worstFactor = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string code, form, outcome, meridian, factor, text;
        std::getline(fields, code, '\t');
        std::getline(fields, form, '\t');
        std::getline(fields, outcome, '\t');
        std::getline(fields, meridian, '\t');
        std::getline(fields, factor, '\t');
        std::getline(fields, text);
        const std::string label = code + " " + form;
        ++texts;
        Shapefile::CoordinateMapping m;
        const int error = ErrorOf(text, m);
        if (outcome == "projected") {
            EXPECT_EQ(error, Shapefile::Error::kNotGeographic) << label;
            ++refused;
            continue;
        }
        ASSERT_EQ(error, -1) << label << "\n" << text;
        ++accepted;
        EXPECT_FALSE(m.swapAxes) << label;
        const double meridianError = std::fabs(m.longitudeOffset * m.unitFactor - std::stod(meridian));
        const double factorError = std::fabs(m.unitFactor - std::stod(factor));
        worstMeridian = std::max(worstMeridian, meridianError);
        worstFactor = std::max(worstFactor, factorError);
        EXPECT_LE(meridianError, 1e-13) << label << ": " << m.longitudeOffset;
        EXPECT_LE(factorError, 1e-15) << label << ": " << m.unitFactor;
    }
    EXPECT_GE(texts, 50);
    std::printf("[ prj sweep ] %d texts: %d geographic accepted, %d projected refused; worst prime meridian "
                "%.3g rad, unit factor %.3g\n", texts, accepted, refused, worstMeridian, worstFactor);
}

}  // namespace
