// The map description: its lines, the scale's decimals, the item without an image, a point off
// the map, and the distortion block against PROJ's factors ("proj -S", data/proj-factors.txt,
// written by data/make-proj-factors.sh) at 3,000 points of six maps on the sphere and WGS 84.

#include "framework/tests/support/map/MapTestSupport.h"

#include "map/description/MapDescription.h"

#include "evaluation/full/IFullProjection.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;
using lum::kRadiansPerDegree;

// The image position of a geographic point (degrees) on the map.
Vector2 ImagePointOf(const Descriptor& map, double longitude, double latitude) {
    // Spherical takes the latitude first, the reverse of this helper's parameter order, and both
    // in radians. A call with (10, 30) means 10° east, 30° north, and swapping the two would still
    // compile and quietly test another point.
    const Vector2 plane = map.fFullProjection->Forward(Spherical(latitude * kRadiansPerDegree, longitude * kRadiansPerDegree, 0));
    // Vectors are rows here, so the matrix stands on the right. It takes the projection's plane
    // coordinates to image pixels, the space DescribeImagePoint expects.
    return plane * map.fRangeMap->GetMatrix(1, false);
}

// The number after `key` in `text`, or NaN.
double After(const std::string& text, const std::string& key, std::size_t skip = 0) {
    // The first occurrence in the whole text counts, so a key has to be specific enough not to
    // match an earlier line. strtod stops at the first character that cannot belong to a number,
    // which lets a semicolon or a degree sign follow the value. A missing key gives NaN, but a key
    // with no number behind it reads as 0.
    std::size_t at = text.find(key);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(text.c_str() + at + key.size() + skip, nullptr);
}

// The distortion figures read back from the description's text: omega is the angular deformation
// in degrees, minimum and maximum are the two ends of the scale factor range.
struct Factors {
    double h, k, omega, minimum, maximum;
};

// False means that the text has no complete distortion block, which the comparison with PROJ
// counts as a skipped point rather than an error. On the early return f.maximum has not been
// assigned, so the factors may be used only after a true result.
bool Parse(const std::string& text, Factors& f) {
    f.h = After(text, "h = ");
    f.k = After(text, "; k = ");
    f.omega = After(text, "Angular deformation = ");
    f.minimum = After(text, "Scale factor range = ");
    // The range is written as two numbers around an en dash: from "0.5 – 2" After has already
    // taken the 0.5 as the minimum, and the 2 is read from behind the dash. The skip uses the
    // string's size because the dash takes several bytes in UTF-8.
    const std::size_t dash = text.find(" \u2013 ");
    if (dash == std::string::npos) return false;
    f.maximum = std::strtod(text.c_str() + dash + std::string(" \u2013 ").size(), nullptr);
    return !std::isnan(f.h) && !std::isnan(f.k) && !std::isnan(f.omega) && !std::isnan(f.minimum);
}

// A map item without a page or view behind it. It starts with a null descriptor and an image, so
// each condition under which Describe gives no text can be set up separately.
class FakeItem final : public MapDescription::IDescribedMap {
public:
    MapPageItemChurnDescriptor::SharedConst CurrentDescriptor() const override { return fDescriptor; }
    bool RasterImageSize(std::uint32_t& width, std::uint32_t& height) const override {
        // Here width and height stay untouched. With an image the descriptor is dereferenced, so a
        // caller must have checked CurrentDescriptor for null first; the test with a fresh
        // FakeItem depends on that order.
        if (!fHasImage) return false;
        width = fDescriptor->fRangeWidth;
        height = fDescriptor->fRangeHeight;
        return true;
    }
    // The item shown at twice its image's size, its corner at (100, 50).
    Rect2 PixelBounds(const GraphicsMatrix&) const override {
        // The view matrix is ignored. An image of 200 by 100 pixels gives the corners (100, 50)
        // and (500, 250).
        return Rect2(100, 50, 100 + 2.0 * fDescriptor->fRangeWidth, 50 + 2.0 * fDescriptor->fRangeHeight);
    }
    MapPageItemChurnDescriptor::SharedConst fDescriptor;
    bool fHasImage = true;
};

TEST(MapDescription, TheScaleTakesItsDecimalsFromItsSize) {
    // The rows fix six significant digits with trailing zeros dropped, but at least one decimal
    // below 1:100,000 and none above. So 1234.5678 becomes 1,234.57, 250 keeps a single zero as
    // 250.0, and 123456.7 rounds to 123,457.
    const std::pair<double, const char*> rows[] = {
        {1e-7, "1:10,000,000"},  {1.0 / 50000, "1:50,000.0"}, {1.0 / 250, "1:250.0"},  {1.0 / 100, "1:100.0"},
        {1.0 / 12345.678, "1:12,345.7"}, {1.0 / 1234.5678, "1:1,234.57"}, {1.0 / 123.45678, "1:123.457"},
        {1.0 / 12.345678, "1:12.3457"}, {1.0 / 123456.7, "1:123,457"},
    };
    for (const auto& [scale, text] : rows) EXPECT_EQ(MapDescription::ScaleText(scale).s, text) << scale;
}

TEST(MapDescription, TheMeanOfAnIndicatrixIsItsPerimeterOverTwoPi) {
    // Compared without tolerance: equal axes must return the radius itself, free of rounding. The
    // smaller axis is passed first throughout this test.
    EXPECT_EQ(MapDescription::EllipticAxisMean(1.5, 1.5), 1.5);
    // A flat indicatrix: perimeter 4a.
    EXPECT_NEAR(MapDescription::EllipticAxisMean(0, 2), 4 * 2 / (2 * lum::kPi), 1e-12);
    // Ramanujan's perimeter of the (3, 1) ellipse.
    const double a = 3, b = 1, h = (a - b) * (a - b) / ((a + b) * (a + b));
    // For a = 3 and b = 1, h is 4 / 16 = 0.25 and the mean comes to about 2.1271. The formula is
    // itself an approximation, hence the wider tolerance than for the flat case.
    const double perimeter = lum::kPi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
    EXPECT_NEAR(MapDescription::EllipticAxisMean(b, a), perimeter / (2 * lum::kPi), 1e-6);
}

TEST(MapDescription, TheLinesOfAPointOnAndOffTheMap) {
    const Descriptor map = MapTest::Built("Mercator", 2, 1, MapTest::WGS84());
    const std::string on = MapDescription::DescribeImagePoint(map, ImagePointOf(map, 10, 30)).s;
    std::istringstream lines(on);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, map.fProjectionName.s);
    std::getline(lines, line);
    EXPECT_EQ(line, "Conformal");
    std::getline(lines, line);
    // rfind with position 0 can match only at the start, so this is a prefix test; the scale's
    // value is left open.
    EXPECT_EQ(line.rfind("1:", 0), 0u);
    EXPECT_NE(on.find("Ellipsoid: WGS 84\n"), std::string::npos) << on;
    EXPECT_NE(on.find("Projection spin = 0\u00B0\n"), std::string::npos) << on;
    EXPECT_NE(on.find(" m\n\u03C6,\u03BB = "), std::string::npos) << on;
    // A conformal map: no angular deformation, written without an exponent.
    EXPECT_NE(on.find("Angular deformation = 0.00000\u00B0\n"), std::string::npos) << on;
    EXPECT_NE(on.find("Azimuths:\n   Tissot major axis = "), std::string::npos) << on;
    // The margin of the image, outside the map: the plane line, no distortion block.
    const std::string off = MapDescription::DescribeImagePoint(map, Vector2(0, 0)).s;
    EXPECT_NE(off.find("x,y = "), std::string::npos);
    EXPECT_EQ(off.find("Angular deformation"), std::string::npos) << off;
}

TEST(MapDescription, APropertylessProjectionWritesNoPropertyLine) {
    const Descriptor map = MapTest::Built("Miller cylindric", 2);
    const std::string text = MapDescription::DescribeImagePoint(map, ImagePointOf(map, 20, 40)).s;
    // The scale follows the name directly, where the Mercator map above has "Conformal" in
    // between.
    EXPECT_EQ(text.rfind("Miller cylindric\n1:", 0), 0u) << text;
}

TEST(MapDescription, AnItemWithoutImageOrChurnHasNoText) {
    EXPECT_TRUE(MapDescription::DescribeImagePoint(MapTest::Record("Mercator"), Vector2(0, 0)).s.empty());
    FakeItem item;
    // The descriptor is still null here, although the item claims to have an image.
    EXPECT_TRUE(MapDescription::Describe(item, Vector2(0, 0), GraphicsMatrix()).s.empty());
    item.fDescriptor = std::make_shared<Descriptor>(MapTest::Built("Lambert azimuthal equal-area", 2));
    item.fHasImage = false;
    EXPECT_TRUE(MapDescription::Describe(item, Vector2(0, 0), GraphicsMatrix()).s.empty());
    item.fHasImage = true;
    // The view pixel over the image's centre pixel; the item is shown at twice the size.
    const Descriptor& map = *item.fDescriptor;
    const Vector2 centre = ImagePointOf(map, 30, 60);
    // Image pixel 10 shown at twice its size covers view pixels 20 and 21, whose common centre is
    // 20.5. Hence the half pixel after doubling: image point (10, 20) lies at view point (120.5,
    // 90.5) once the corner is added.
    const Vector2 view = Vector2(100, 50) + centre * 2 + Vector2(0.5, 0.5);
    const std::string text = MapDescription::Describe(item, view, GraphicsMatrix()).s;
    EXPECT_NE(text.find("Equal-area\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Areal inflation = 1\n"), std::string::npos) << text;
    // The range test the description switched on is off again.
    EXPECT_FALSE(map.fFullProjection->GetRangeTest());
}

TEST(MapDescription, TheDistortionAgreesWithPROJsFactors) {
    struct Map {
        const char* projection;
        bool wgs84;
    };
    // The keys must equal the labels in the first column of the data file.
    const std::map<std::string, Map> maps = {
        {"sphere-mercator", {"Mercator", false}},
        {"sphere-laea", {"Lambert azimuthal equal-area", false}},
        {"sphere-miller", {"Miller cylindric", false}},
        {"wgs84-mercator", {"ellipsoidal Mercator", true}},
        {"wgs84-laea", {"Lambert azimuthal equal-area", true}},
        {"wgs84-cassini", {"Cassini-Soldner", true}},
    };
    // Each map is built once and serves all its rows.
    std::map<std::string, Descriptor> built;
    for (const auto& [label, m] : maps)
        built.emplace(label, MapTest::Built(m.projection, 1, 1, m.wgs84 ? MapTest::WGS84() : MapTest::DefaultSphere()));

    // The path is relative, so the test must run from the directory that contains framework.
    std::ifstream in("framework/tests/map/data/proj-factors.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    std::map<std::string, int> compared, skipped;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string label;
        double lon, lat, h, k, s, omega, a, b;
        // The areal factor s is read only to reach the columns behind it. A label absent from the
        // table makes at() throw on the next line, which fails the test.
        row >> label >> lon >> lat >> h >> k >> s >> omega >> a >> b;
        const Descriptor& map = built.at(label);
        const std::string text = MapDescription::DescribeImagePoint(map, ImagePointOf(map, lon, lat)).s;
        Factors ours;
        if (!Parse(text, ours)) {
            ++skipped[label];
            continue;
        }
        ++compared[label];
        // Six significant digits: PROJ prints them, the description seven (five for the angle).
        const auto near = [](double x, double reference, double digits) {
            // The tolerance is relative above 1 and absolute below: 5.3 digits allow about 5e-6
            // for a reference of 1 and 1e-5 for 2. The floor of 1 keeps an angle near zero from
            // demanding an impossible match.
            return std::fabs(x - reference) <= std::pow(10.0, -digits) * std::max(std::fabs(reference), 1.0);
        };
        EXPECT_TRUE(near(ours.h, h, 5.3)) << label << " " << lon << " " << lat << " h " << ours.h << " vs " << h;
        EXPECT_TRUE(near(ours.k, k, 5.3)) << label << " " << lon << " " << lat << " k " << ours.k << " vs " << k;
        EXPECT_TRUE(near(ours.maximum, a, 5.3)) << label << " " << lon << " " << lat << " a " << ours.maximum << " vs " << a;
        EXPECT_TRUE(near(ours.minimum, b, 5.3)) << label << " " << lon << " " << lat << " b " << ours.minimum << " vs " << b;
        EXPECT_TRUE(near(ours.omega, omega, 4.3)) << label << " " << lon << " " << lat << " omega " << ours.omega << " vs " << omega;
    }
    // A label without any rows in the file counts 0 here and fails, so a truncated file cannot
    // pass unnoticed.
    for (const auto& [label, m] : maps) {
        // Only points on the boundary pixels of the map's range may go without a distortion block.
        EXPECT_GE(compared[label], 480) << label << " skipped " << skipped[label];
    }
}

}  // namespace
