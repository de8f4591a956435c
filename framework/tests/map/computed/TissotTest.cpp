// Tissot indicatrices: the ellipse's axes and orientation against PROJ's factors
// (data/tissot-factors.txt, written by data/make-tissot-factors.sh), the network's exact text
// (data/tissot-network-30.txt) and its radius, rows and group.

#include "map/computed/TissotNetwork.h"

#include "evaluation/full/IFullProjection.h"
#include "framework/tests/support/map/MapTestSupport.h"
#include "graphics/linestyles/LineStyles.h"
#include "graphics/logging/LoggingGraphicsPort.h"
#include "map/computed/MetricLineDrawing.h"
#include "mapdata/metric/MetricLines.h"
#include "numerics/graticule/Graticule.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;
using lum::kDegreesPerRadian;
using lum::kRadiansPerDegree;

// The whole file comes back as raw bytes; binary mode keeps line ends untranslated, since the
// network's text is compared byte for byte. A file that can't be opened gives an empty string, not
// an error, so the caller must check for that. The path is relative to the working directory.
std::string ReadText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Values come back in the order of the elements in the text, which the row and column tests rely
// on. The regex is a named object because the iterators keep a pointer to it; a temporary would
// dangle.
std::vector<std::string> Coordinates(const std::string& text) {
    std::vector<std::string> out;
    const std::regex element("coord='([^']*)'");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

// Takes the first radius in the text only. Without a match the result is an empty string.
std::string Radius(const std::string& text) {
    std::smatch match;
    std::regex_search(text, match, std::regex("radius='([^']*)'"));
    return match[1];
}

// The map is taken by value, so the new graticule goes into the copy that is returned. Parallel
// spacing, the step in latitude, comes before meridian spacing, and all values are in degrees.
Descriptor WithGraticule(Descriptor map, double parallelSpacing, double meridianSpacing, double latitudeOrigin = 0,
                         double longitudeOrigin = 0, double prime = 0) {
    auto graticule = Graticule::Create(parallelSpacing, meridianSpacing);
    graticule->SetParallelOrigin(latitudeOrigin);
    graticule->SetMeridianOrigin(longitudeOrigin);
    graticule->SetPrimeMeridian(prime);
    map.fGraticule = graticule;
    return map;
}

}  // namespace

TEST(TissotNetwork, TheTextFor30DegreeSpacingIsExact) {
    const Descriptor map = WithGraticule(MapTest::Built("Marinus", 1, 1), 30, 30);
    // The radius is the smaller of a quarter spacing, here 30 / 4 = 7.5 degrees, and 5 mm on the
    // page. This precondition makes the quarter spacing win, so the stored text doesn't depend on
    // the page scale.
    ASSERT_GT(Render::PageMillimetresToDegrees(map, 5), 7.5);
    const std::string expected = ReadText("framework/tests/map/computed/data/tissot-network-30.txt");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Render::TissotNetworkText(map), expected);
}

TEST(TissotNetwork, RowsRadiusAndOriginsFollowTheGraticule) {
    // A latitude origin of 10 gives rows 10, 40, 70 northward and -20, -50, -80 southward.
    const std::string shifted = Render::TissotNetworkText(WithGraticule(MapTest::Built("Marinus", 1, 1), 30, 90, 10));
    // Only a latitude equal to the one just before it is dropped, so a row split in two or visited
    // out of order would show up as an extra entry.
    std::vector<std::string> rows;
    for (const std::string& c : Coordinates(shifted))
        if (rows.empty() || c.substr(0, c.find(',')) != rows.back()) rows.push_back(c.substr(0, c.find(',')));
    EXPECT_EQ(rows, (std::vector<std::string>{"10", "40", "70", "-20", "-50", "-80"}));
    // Longitudes start at the origin plus the prime meridian's offset, eastward then westward.
    const std::string offset =
        Render::TissotNetworkText(WithGraticule(MapTest::Built("Marinus", 1, 1), 90, 60, 0, 10, 5.5));
    // The search is pinned to position 0, so only coordinates of latitude 0 match and those of 90
    // don't. From 15.5, steps of 60 go east to 135.5, as 195.5 would pass 180, and then west from
    // -44.5 to -164.5: six columns, none repeated.
    std::vector<std::string> row;
    for (const std::string& c : Coordinates(offset))
        if (c.rfind("0,", 0) == 0) row.push_back(c.substr(2));
    EXPECT_EQ(row, (std::vector<std::string>{"15.5", "75.5", "135.5", "-44.5", "-104.5", "-164.5"}));

    // On a large map 5 mm on the page span less than a quarter spacing.
    const Descriptor large = WithGraticule(MapTest::Built("Marinus", 8, 1), 30, 30);
    const double page = Render::PageMillimetresToDegrees(large, 5);
    ASSERT_LT(page, 7.5);
    EXPECT_EQ(Radius(Render::TissotNetworkText(large)), Formatting::Double(page, 6).s);
    // Without a page size the quarter spacing stands.
    Descriptor unscaled = WithGraticule(MapTest::Built("Marinus", 8, 1), 20, 30);
    // NaN stands for a map with no known scale. The radius then comes from the closer of the two
    // spacings: 20 / 4 = 5, not 30 / 4 = 7.5.
    unscaled.fMatrixPixelsPerDegree = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Radius(Render::TissotNetworkText(unscaled)), "5");
}

TEST(TissotNetwork, ANetworkTooDenseToSeeIsRefused) {
    // 0.5 degrees: 361 rows of 721 indicatrices. 0.25 degrees would be 721 x 1441 = 1,038,961,
    // and the graticule's smallest spacings billions: refused before any text is made.
    const std::string half = Render::TissotNetworkText(WithGraticule(MapTest::Built("Marinus", 1, 1), 0.5, 0.5));
    // Both ends count: 180 / 0.5 + 1 = 361 latitudes and 360 / 0.5 + 1 = 721 longitudes, so -180
    // and 180 each get a column. The product, 260,281, is below the limit.
    EXPECT_EQ(Coordinates(half).size(), 361u * 721u);
    for (const double spacing : {0.25, 0.01}) {
        // The string stays empty if nothing is thrown, and the prefix check then fails, so a
        // missing exception can't pass unnoticed. Only the prefix is compared because the count
        // differs with the spacing.
        std::string error;
        try {
            Render::TissotNetworkText(WithGraticule(MapTest::Built("Marinus", 1, 1), spacing, spacing));
        } catch (const Formatting::Exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error.rfind("Tissot network: the graticule's spacing would place ", 0), 0u) << spacing << ": " << error;
    }
    std::string error;
    try {
        Render::TissotNetworkText(WithGraticule(MapTest::Built("Marinus", 1, 1), 0.25, 0.25));
    } catch (const Formatting::Exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Tissot network: the graticule's spacing would place 1038961 indicatrices; at most 1000000 are drawn.");
}

TEST(TissotNetwork, ItIsDrawnInTheEllipseStyleGroupOnlyWhenShown) {
    Descriptor map = WithGraticule(MapTest::Built("Marinus", 1, 1), 30, 30);
    auto styles = std::make_shared<LineStyles>();
    // Blue with an opacity of 0.4: the opacity is looked for twice below, once on the group and
    // once in the source colour.
    styles->Set(Render::GeometryStylePath(Render::kTissotEllipseGeometry), LineStyle(0, 0, 1, 1, 0.4F));
    map.fLineStyles = styles;
    StringLogGraphicsPort hidden;
    // The style and graticule are already in place here, so the show flag is all that changes
    // between the empty log and the full one.
    Render::DrawTissotNetwork(map, hidden);
    EXPECT_TRUE(hidden.GetLog().empty());

    map.fShowTissotNetwork = 1;
    StringLogGraphicsPort shown;
    Render::DrawTissotNetwork(map, shown);
    const std::string log = shown.GetLog().s;
    // A match at position 0 means that the group opens before anything else is drawn.
    EXPECT_EQ(log.rfind("begin_transparency_group (0.400000)\n", 0), 0u);
    EXPECT_NE(log.find("end_transparency_group()\n"), std::string::npos);
    // Each ellipse in the style's colour with its alpha, inside the group.
    EXPECT_NE(log.find("set_source_rgba (0.000000, 0.000000, 1.000000, 0.400000)"), std::string::npos);
    std::size_t strokes = 0;
    for (std::size_t at = log.find("stroke()"); at != std::string::npos; at = log.find("stroke()", at + 1)) ++strokes;
    // 91 elements; those on the poles collapse to a segment or nothing, the rest are drawn.
    EXPECT_GE(strokes, 7u * 11u);
}

TEST(TissotEllipse, MillimetresOnThePageMatchDegrees) {
    Descriptor map = MapTest::Built("Marinus", 2, 1);
    map.fResolution = 1;
    map.fMatrixPixelsPerDegree = 28.346456692913385;
    // At this resolution and scale 10 mm come to one degree, which is what lets radius='1' and
    // radius_mm='10' below stand for the same ellipse.
    EXPECT_NEAR(Render::PageMillimetresToDegrees(map, 10), 1.0, 1e-15);
    // Each call reads one element through the metric line reader into a port of its own, so two
    // logs can be compared whole without traces of an earlier replay.
    const auto replay = [&](const std::string& element) {
        StringLogGraphicsPort port;
        Render::MetricLinePathDrawer path(port, map);
        Render::MetricLineDrawer drawer(path, *map.fLineStyles, port);
        MetricLines::Read(drawer, "<metric_lines>" + element + "</metric_lines>");
        return port.GetLog().s;
    };
    const std::string degrees = replay("<tissot_ellipse coord='30,20' radius='1' />");
    // Makes sure that an ellipse was really drawn; otherwise two logs without any curve would also
    // compare equal.
    EXPECT_NE(degrees.find("curve_to"), std::string::npos);
    EXPECT_EQ(replay("<tissot_ellipse coord='30,20' radius_mm='10' />"), degrees);
}

// Each data row gives a point with its scale factors h and k, the angular distortion omega and the
// angle theta'. The ellipse built for that point is checked in turn for centre, axes, distortion,
// the projection's own property and orientation.
TEST(TissotEllipse, AxesAndOrientationAgreeWithPROJ) {
    struct MapCase {
        const char* projection;
        bool conformal, equalArea;
    };
    // The keys are the labels in the first column of the data. The flags choose the extra checks:
    // a conformal map must give circles, an equal-area map ellipses with an axis product of 1.
    const std::map<std::string, MapCase> maps = {{"mercator", {"Mercator", true, false}},
                                                  {"cylindric-equal-area", {"Lambert equal-area cylindric", false, true}},
                                                  {"van-der-grinten", {"van der Grinten I", false, false}}};
    std::map<std::string, Descriptor> built;
    // Each map is built once, on the sphere, and shared by all rows with its label. A label in the
    // data that isn't listed here makes the lookup below throw.
    for (const auto& [label, m] : maps) built.emplace(label, MapTest::Built(m.projection, 1, 1, MapTest::DefaultSphere()));

    std::ifstream in("framework/tests/map/computed/data/tissot-factors.txt");
    ASSERT_TRUE(in.good());
    std::map<std::string, int> compared;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string label;
        double lon, lat, h, k, omega, thetaPrime;
        row >> label >> lon >> lat >> h >> k >> omega >> thetaPrime;
        SCOPED_TRACE(line);
        const Descriptor& map = built.at(label);
        const IFullProjection& projection = *map.fFullProjection;
        const Spherical p(lat * kRadiansPerDegree, lon * kRadiansPerDegree, 0);
        // With a radius of 1 the semi-axes are the scale factors themselves and can be compared
        // with PROJ's values directly.
        const Render::TissotEllipser ellipse(projection, map.fDatum->GetModuli(), p, 1.0);
        const GraphicsMatrix& e = ellipse.GetMatrix();
        // Vectors are rows and multiply from the left: rows 0 and 1 of the matrix are the linear
        // part, row 2 the centre. The inverse of the linear part takes the ellipse back to the
        // unit circle.
        const Matrix22 inverse = e.Linear().Inverse();

        // The centre is the projected point.
        const Vector2 centre = projection.Forward(p);
        EXPECT_NEAR(e[2].x, centre.x, 1e-12);
        EXPECT_NEAR(e[2].y, centre.y, 1e-12);

        // Semi-axes from h, k and theta'.
        const double s = std::sin(thetaPrime * kRadiansPerDegree);
        // aPrime is a + b and bPrime is a - b. With h = 2, k = 0.5 and theta' = 90, aPrime is
        // sqrt(6.25) = 2.5 and bPrime sqrt(2.25) = 1.5, so a = 2 and b = 0.5. Where h equals k at
        // a right angle the second root's argument is zero, and rounding could take it below; the
        // clamp keeps NaN out.
        const double aPrime = std::sqrt(h * h + k * k + 2 * h * k * s);
        const double bPrime = std::sqrt(std::max(0.0, h * h + k * k - 2 * h * k * s));
        const double a = (aPrime + bPrime) / 2, b = (aPrime - bPrime) / 2;
        // The ellipse's axes are the singular values of its linear part.
        const Vector2 r0 = e[0], r1 = e[1];
        // The sum of squares is a² + b² and the determinant a·b, so major² is the larger root of
        // t² - sum·t + det² = 0. For rows (2, 0) and (0, 0.5): sum 4.25, det 1, major sqrt((4.25 +
        // 3.75) / 2) = 2, minor 1 / 2 = 0.5.
        const double sum = r0.x * r0.x + r0.y * r0.y + r1.x * r1.x + r1.y * r1.y;
        const double det = std::fabs(r0.x * r1.y - r0.y * r1.x);
        const double major = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
        const double minor = det / major;
        EXPECT_NEAR(major, a, 2e-6 * a);
        // The tolerance is scaled by the major axis here too, so a very flat ellipse doesn't
        // demand more of the minor axis than the major one can give.
        EXPECT_NEAR(minor, b, 2e-6 * a);
        // PROJ prints omega with three decimals.
        EXPECT_NEAR(2 * std::asin((major - minor) / (major + minor)) * kDegreesPerRadian, omega, 5.01e-4);
        if (maps.at(label).conformal) { EXPECT_NEAR(major, minor, 1e-6 * major); }
        if (maps.at(label).equalArea) { EXPECT_NEAR(major * minor, 1, 1e-6); }

        // Orientation: the image of the meridian, h long along the projected meridian, and of
        // the parallel, k long at theta' from it on the side the projected parallel takes, both
        // end on the ellipse. PROJ gives theta' as an acute angle: where the projected parallel
        // makes an obtuse one with the meridian, it lies at 180 - theta'.
        const double step = 1e-6;
        // Forward differences over a millionth of a radian. Only their directions are used, so the
        // length of the step cancels out.
        const Vector2 north = projection.Forward({p.latitude + step, p.longitude, 0}) - centre;
        const Vector2 east = projection.Forward({p.latitude, p.longitude + step, 0}) - centre;
        const Vector2 meridian = north / std::hypot(north.x, north.y);
        // The sign of the cross product tells on which side of the meridian the parallel runs.
        // With north at (0, 1) and east at (1, 0) it is -1, and a turn of -90 degrees takes the
        // meridian to (1, 0), as it should.
        const double side = meridian.x * east.y - meridian.y * east.x > 0 ? 1 : -1;
        const double acute = thetaPrime * kRadiansPerDegree;
        const double turn = side * (meridian.x * east.x + meridian.y * east.y >= 0 ? acute : lum::kPi - acute);
        const Vector2 parallel(meridian.x * std::cos(turn) - meridian.y * std::sin(turn),
                               meridian.x * std::sin(turn) + meridian.y * std::cos(turn));
        // Gives the length of the vector after the ellipse is mapped back to the unit circle: 1 on
        // the ellipse, less inside, more outside.
        const auto onEllipse = [&](Vector2 v) {
            const Vector2 unit = v * inverse;
            return std::hypot(unit.x, unit.y);
        };
        EXPECT_NEAR(onEllipse(meridian * h), 1, 2e-6);
        EXPECT_NEAR(onEllipse(parallel * k), 1, 2e-6);
        ++compared[label];
    }
    // Without these counts a shortened data file, or one lacking a projection, would pass with few
    // or no comparisons.
    EXPECT_EQ(compared["mercator"], 100);
    EXPECT_EQ(compared["cylindric-equal-area"], 100);
    EXPECT_EQ(compared["van-der-grinten"], 100);
}
