// Metric lines: the curve classes against GeodSolve and RhumbSolve (data/metric-reference.csv,
// written by data/make-metric-reference.py) and against the sphere's closed forms, the drawer's
// styles and layers, the special cases of great and small circles, and bad metric-line texts.

#include "map/computed/MetricLineDrawing.h"

#include "evaluation/full/IFullProjection.h"
#include "framework/tests/support/map/MapTestSupport.h"
#include "framework/tests/map/computed/ScratchDatabases.h"
#include "graphics/linestyles/LineStyles.h"
#include "graphics/logging/LoggingGraphicsPort.h"
#include "map/computed/ComputedLayer.h"
#include "map/layers/LayerCoordinates.h"
#include "mapdata/metric/MetricLines.h"
#include "numerics/geodesy/Geodesics.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;
using lum::kRadiansPerDegree;

// The curve functions and Geodesics::Distance work in multiples of the semi-major axis, so the
// sweep divides metres by this value on the way in and multiplies by it on the way out.
constexpr double kWGS84SemiMajorAxis = 6378137.0;

// Takes degrees, latitude first, because the test data is written that way; Spherical itself holds
// radians.
Spherical GlobeDegrees(double latitude, double longitude) {
    return {latitude * kRadiansPerDegree, longitude * kRadiansPerDegree, 0};
}

// getline drops the line ends, so entries can be compared with whole commands, and an empty log
// gives an empty vector rather than one empty line.
std::vector<std::string> LinesOf(const UTF8String& log) {
    std::vector<std::string> lines;
    std::istringstream in(log.s);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// rfind with position 0 can match only at the start of a line. Passing a whole command therefore
// counts its exact occurrences, plus any longer line that begins with it.
std::size_t Count(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Replays `text` on a map's drawers into a logging port; the log's lines.
std::vector<std::string> Replay(const Descriptor& map, const std::string& text) {
    // The text goes straight to the reader with no database file in between. The port is local, so
    // the log is split into copied strings before it goes out of scope.
    StringLogGraphicsPort port;
    Render::MetricLinePathDrawer path(port, map);
    Render::MetricLineDrawer drawer(path, *map.fLineStyles, port);
    MetricLines::Read(drawer, text);
    return LinesOf(port.GetLog());
}

// Wraps the figures in the root element; the database tests write the same form to files.
std::string Document(const std::string& body) { return "<metric_lines>\n" + body + "\n</metric_lines>"; }

// The y (layer units) of every point the port received: move_to ends and curve_to ends.
std::vector<Vector2> PathPoints(const std::vector<std::string>& lines) {
    // Only the points on the path are kept: "curve_to (1, 2, 3, 4, 5, 6)" gives (5, 6), and its
    // two control points are dropped. Commands that match neither pattern, such as "stroke()", add
    // nothing.
    std::vector<Vector2> points;
    for (const std::string& line : lines) {
        double v[6];
        // The result of sscanf is the number of values converted, so a line counts only when all
        // its coordinates were read.
        if (std::sscanf(line.c_str(), "move_to (%lf, %lf)", &v[0], &v[1]) == 2) points.emplace_back(v[0], v[1]);
        else if (std::sscanf(line.c_str(), "curve_to (%lf, %lf, %lf, %lf, %lf, %lf)", &v[0], &v[1], &v[2], &v[3], &v[4],
                             &v[5]) == 6)
            points.emplace_back(v[4], v[5]);
    }
    return points;
}

// Vectors multiply from the left, so the steps apply in reading order: projection, then the map's
// matrix, then the display matrix. The result is in the units of the logged coordinates, which
// lets tests compare it with PathPoints.
Vector2 LayerPoint(const Descriptor& map, double latitude, double longitude) {
    return map.fFullProjection->Forward(GlobeDegrees(latitude, longitude)) * map.fMatrix *
           Render::DisplayMatrix(*map.fRangeMap, map.fResolution);
}

}  // namespace

TEST(MetricLineSweep, PointsAgreeWithGeodSolveAndRhumbSolveWithinAMillimetre) {
    // The path is relative, so the test must run from the directory that contains framework;
    // otherwise the next check stops it.
    std::ifstream in("framework/tests/map/computed/data/metric-reference.csv");
    ASSERT_TRUE(in.good());
    const Moduli wgs84 = MapTest::WGS84()->GetModuli();
    std::map<std::string, int> rows;
    std::map<std::string, double> worst;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // With commas turned into blanks, the stream operators can split the row, which works as
        // long as no field contains a blank itself.
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream row(line);
        std::string kind;
        // The meaning of p1 and p2 depends on the kind: for the "-ends" rows they are the end
        // point's latitude and longitude in degrees, for the "-distance" rows the azimuth in
        // degrees and the length in metres. t is the curve parameter, and r1, r2 are the reference
        // point's latitude and longitude.
        double lat1, lon1, p1, p2, t, r1, r2;
        row >> kind >> lat1 >> lon1 >> p1 >> p2 >> t >> r1 >> r2;
        const Spherical start = GlobeDegrees(lat1, lon1);
        Spherical ours;
        if (kind == "geodesic-ends")
            ours = Render::GeodesicByEnds(start, GlobeDegrees(p1, p2), wgs84)(t);
        else if (kind == "geodesic-distance")
            ours = Render::GeodesicByDistance(start, p1 * kRadiansPerDegree, p2 / kWGS84SemiMajorAxis, wgs84)(t);
        else if (kind == "rhumb-ends")
            ours = Render::RhumbByEnds(start, GlobeDegrees(p1, p2), wgs84)(t);
        else if (kind == "rhumb-distance")
            ours = Render::RhumbByDistance(start, p1 * kRadiansPerDegree, p2 / kWGS84SemiMajorAxis, wgs84)(t);
        else
            FAIL() << kind;
        // The error is the geodesic distance between our point and the reference point, for rhumb
        // rows too, so it measures displacement in any direction and not just along the curve.
        const double metres = Geodesics::Distance(ours, GlobeDegrees(r1, r2), wgs84) * kWGS84SemiMajorAxis;
        ++rows[kind];
        worst[kind] = std::max(worst[kind], metres);
        // One millimetre is about 1.6e-10 of the semi-major axis.
        EXPECT_LT(metres, 1e-3) << line;
    }
    // Without these counts a truncated or empty data file would pass, since the loop would simply
    // check fewer rows.
    EXPECT_EQ(rows["geodesic-ends"] + rows["geodesic-distance"], 1000);
    EXPECT_GE(rows["rhumb-ends"] + rows["rhumb-distance"], 990);
    // Information only: it shows how much of the millimetre each kind uses up.
    for (const auto& [kind, metres] : worst) std::printf("%s: worst %.3g m over %d points\n", kind.c_str(), metres, rows[kind]);
}

TEST(MetricLineCurves, SphereCirclesMeetTheirClosedForms) {
    const Moduli sphere(0, 1);
    // The poles are included because azimuths there depend on the longitude convention; the others
    // cover both hemispheres and the equator.
    const Spherical centres[] = {GlobeDegrees(90, 0), GlobeDegrees(-90, 0), GlobeDegrees(37, -122), GlobeDegrees(-10, 170), GlobeDegrees(0, 0)};
    for (const Spherical& c : centres) {
        // The radii are angles in radians, from a tiny circle through a quarter turn to 2.5 (about
        // 143 degrees), where the circle lies beyond the great circle and shrinks again towards
        // the antipode.
        for (double radius : {0.01, 0.5, lum::kHalfPi, 2.5}) {
            // Azimuths start at 0.3 and sweep 1.7, so they run from 0.3 to 2.0. That stays between
            // 0 and pi, and the azimuth comparison below needs no wrapping.
            const Render::GlobeCurve circle = Render::SmallCircleSweep(c, radius, 0.3, 1.7, sphere);
            const Render::GlobeCurve great = Render::GreatCircleSweep(c, 0.3, 1.7);
            const Render::GlobeCurve whole = Render::CompleteGreatCircle(c);
            // 0.125 is exact in binary, so the loop takes nine values and ends exactly at t = 1.
            for (double t = 0; t <= 1; t += 0.125) {
                const Spherical p = circle(t);
                EXPECT_NEAR(Geodesics::Distance(c, p, sphere), radius, 1e-12);
                // The azimuth from the centre is a0 + t sweep (undefined from a pole's longitude).
                if (std::fabs(c.latitude) < 1.5) {
                    // The tolerance is wider than for distances because a sideways error in the
                    // point grows by 1 / sin(radius) when seen as an azimuth, a hundredfold at
                    // radius 0.01.
                    EXPECT_NEAR(Geodesics::Azimuth(c, p, sphere), 0.3 + t * 1.7, 1e-9) << t;
                }
                // The centre acts as the pole of the great circle, so every point of it lies a
                // quarter turn away.
                EXPECT_NEAR(Geodesics::Distance(c, great(t), sphere), lum::kHalfPi, 1e-12);
                EXPECT_NEAR(Geodesics::Distance(c, whole(t), sphere), lum::kHalfPi, 1e-12);
            }
        }
    }
    // About the north pole the great circle is the equator.
    const Render::GlobeCurve equator = Render::CompleteGreatCircle(GlobeDegrees(90, 0));
    // Adding 0.1 ten times gives a sum just under 1, so the last of the eleven samples falls a
    // rounding error short of the end.
    for (double t = 0; t <= 1; t += 0.1) EXPECT_NEAR(equator(t).latitude, 0, 1e-15);
}

TEST(MetricLineCurves, CyclesWalkWholeCircuits) {
    const Moduli wgs84 = MapTest::WGS84()->GetModuli();
    const Spherical start = GlobeDegrees(20, 10);
    // A rhumb over one turn comes back to the start's longitude, further north.
    const Render::GlobeCurve rhumb = Render::RhumbByCycle(start, 30 * kRadiansPerDegree, 1, wgs84);
    // The azimuth of 30 degrees points north-east, so one turn in longitude must also gain
    // latitude.
    EXPECT_NEAR(rhumb(0).latitude, start.latitude, 1e-12);
    EXPECT_NEAR(rhumb(1).longitude, start.longitude, 1e-12);
    EXPECT_GT(rhumb(1).latitude, start.latitude);
    // A geodesic after a whole number of circuits is back at the start's latitude, heading the
    // same way.
    const Render::GlobeCurve geodesic = Render::GeodesicByCycle(start, 40 * kRadiansPerDegree, 2, wgs84);
    // Two circuits are spread over t from 0 to 1, so t = 0.5 closes the first. Longitude is not
    // compared, because a geodesic on an ellipsoid generally does not close on itself.
    EXPECT_NEAR(geodesic(0.5).latitude, start.latitude, 1e-9);
    EXPECT_NEAR(geodesic(1).latitude, start.latitude, 1e-9);
}

TEST(MetricLineCurves, AntipodesAreThoseWithin1e14) {
    struct Case {
        Spherical a, b;
        bool antipodal;
    };
    // An antipode has the opposite latitude and a longitude half a turn away, in either direction.
    // The near miss at -169.9999 is off by 1e-4 degrees, about 1.7e-6 radians; (30, -170) has the
    // right meridian but the wrong latitude. The last two rows bracket the limit with latitudes of
    // 2e-14 and 5e-15 radians.
    const Case cases[] = {
        {GlobeDegrees(0, 0), GlobeDegrees(0, 180), true},
        {GlobeDegrees(0, 0), GlobeDegrees(0, -180), true},
        {GlobeDegrees(30, 10), GlobeDegrees(-30, -170), true},
        {GlobeDegrees(30, 10), GlobeDegrees(-30, -169.9999), false},
        {GlobeDegrees(30, 10), GlobeDegrees(30, -170), false},
        {{0, 0, 0}, {2e-14, lum::kPi, 0}, false},
        {{0, 0, 0}, {5e-15, lum::kPi, 0}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Render::AreAntipodal(c.a, c.b), c.antipodal) << c.b.latitude << " " << c.b.longitude;
}

TEST(MetricLineDrawing, SpecialCirclesDrawTheLinesTheyStandFor) {
    const Descriptor sphere = MapTest::Built("Marinus", 2, 1, MapTest::DefaultSphere());
    // On the sphere 90 degrees of arc is pi / 2 times the radius, so this length given as
    // radius_meters must match radius='90'.
    const double quarterMeridian = lum::kHalfPi * sphere.GetSemiMajorAxisMeters();
    struct Case {
        const char* name;
        std::string figure, same;
    };
    const Case cases[] = {
        // A 90-degree small circle about a pole, by degrees or by metres, is the equator.
        {"90 degrees about the pole", "<small_circle center='90,0' radius='90' />",
         "<small_circle center='90,0' radius_meters='" + Formatting::Double(quarterMeridian, 9).s + "' />"},
        // Between antipodes the middle point decides: the geodesic to it.
        {"antipodal ends", "<great_circle start='0,0' middle='45,90' end='0,180' />",
         "<geodesic start='0,0' end='45,90' />"},
        {"ends that are not antipodes", "<great_circle start='0,0' middle='45,90' end='0,90' />",
         "<geodesic start='0,0' end='0,90' />"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto figure = Replay(sphere, Document(c.figure));
        auto same = Replay(sphere, Document(c.same));
        // The styles differ (small circle against geodesic): compare the paths alone.
        const auto a = PathPoints(figure), b = PathPoints(same);
        // Two empty paths would compare equal, so a figure that draws nothing has to fail here.
        ASSERT_FALSE(a.empty());
        // The loop indexes both paths by the first one's size, so unequal sizes must stop the test
        // before it.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].x, b[i].x, 1e-6);
            EXPECT_NEAR(a[i].y, b[i].y, 1e-6);
        }
    }
    // The pairs above show only that two spellings agree with each other; this compares the circle
    // with the projected equator itself.
    const double equator = LayerPoint(sphere, 0, 0).y;
    for (const Vector2& p : PathPoints(Replay(sphere, Document("<small_circle center='90,0' radius='90' />"))))
        EXPECT_NEAR(p.y, equator, 1e-6);
}

namespace {

// A style table in which each geometry type has a colour of its own.
std::shared_ptr<LineStyles> MetricStyles() {
    // Red is a tenth of the type number, so the colour in the log tells which geometry type drew a
    // figure: in these tests 0.0 is a small circle, 0.1 a great circle, 0.2 a geodesic, 0.3 a
    // rhumb and 0.4 a point. A new type inserted between them shifts the colours the tests expect.
    auto styles = std::make_shared<LineStyles>();
    for (int type = 0; type < static_cast<int>(Render::kNumGeometryTypes); ++type)
        styles->Set(Render::GeometryStylePath(type), LineStyle(0.1F * static_cast<float>(type), 0, 0, 2, 1));
    return styles;
}

std::string RedLine(float red, float alpha = 1) {
    char text[96];
    // The red value goes through a LineStyle and back, so any rounding in the style's storage also
    // shows in the expected text. The %f format gives the six decimals of the log.
    std::snprintf(text, sizeof text, "set_source_rgba (%f, %f, %f, %f)", double(LineStyle(red, 0, 0, 1, 1).GetRed()),
                  0.0, 0.0, double(alpha));
    return text;
}

}  // namespace

TEST(MetricLineDrawing, AHiddenStyleSuppressesOnlyItsGeometryType) {
    const std::string text = Document(
        "<small_circle center='10,10' radius='5' />\n<great_circle center='90,0' />\n"
        "<geodesic start='0,0' end='20,40' />\n<rhumb start='0,0' end='20,40' />");
    LineStyle hidden(0.1F, 0, 0, 2, 1);
    hidden.SetVisible(false);
    // Three ways to hide a line: the visibility flag, zero width and zero alpha. Each must
    // suppress the great circle completely.
    const LineStyle cases[] = {hidden, LineStyle(0.1F, 0, 0, 0, 1), LineStyle(0.1F, 0, 0, 2, 0)};
    for (const LineStyle& style : cases) {
        Descriptor map = MapTest::Built("Marinus", 2, 1);
        auto styles = MetricStyles();
        styles->Set(Render::GeometryStylePath(Render::kGreatCircleGeometry), style);
        map.fLineStyles = styles;
        const auto lines = Replay(map, text);
        // Four figures are replayed and one is hidden; not even its colour may reach the port.
        EXPECT_EQ(Count(lines, "set_source_rgba"), 3u);
        EXPECT_EQ(Count(lines, RedLine(0.1F)), 0u);
        EXPECT_EQ(Count(lines, RedLine(0.0F)), 1u);
        EXPECT_EQ(Count(lines, RedLine(0.2F)), 1u);
        EXPECT_EQ(Count(lines, RedLine(0.3F)), 1u);
    }
}

TEST(MetricLineDrawing, StylesAndLayersNestAroundTheirChildren) {
    Descriptor map = MapTest::Built("Marinus", 2, 1);
    auto styles = MetricStyles();
    styles->Set(Path::Intern(UTF8String("Coverage/City")), LineStyle(0.8F, 0, 0, 4, 1));
    map.fLineStyles = styles;
    // The same great circle appears inside and after the styled element: it must be drawn in red
    // 0.8 first and then in its own 0.1, which shows that the style ends with its element.
    const auto lines = Replay(map, Document("<style coverage='Coverage/City'><great_circle center='90,0' /></style>\n"
                                            "<great_circle center='90,0' />\n"
                                            "<layer alpha='0.5'><style stroke_color='255,0,0,128' width='3' "
                                            "dashes='2,1'><rhumb start='0,0' end='20,40' /></style></layer>"));
    // Coordinates and path commands are filtered out, leaving colours, dashes and group brackets,
    // whose order shows the nesting.
    const std::vector<std::string> colours = [&] {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind("set_source_rgba", 0) == 0 || l.rfind("begin_", 0) == 0 || l.rfind("end_", 0) == 0 ||
                l.rfind("set_dashes", 0) == 0)
                out.push_back(l);
        return out;
    }();
    // The layer's alpha stays on the transparency group and is not multiplied into the colour,
    // whose own alpha is 128 / 255 = 0.501961. The first two figures have no dashes, so an empty
    // pattern is set for each.
    const std::vector<std::string> expected = {
        RedLine(0.8F), "set_dashes ({}, 0.000000)",
        RedLine(0.1F), "set_dashes ({}, 0.000000)",
        "begin_transparency_group (0.500000)",
        "set_source_rgba (1.000000, 0.000000, 0.000000, 0.501961)", "set_dashes ({2, 1}, 0.000000)",
        "end_transparency_group()",
    };
    EXPECT_EQ(colours, expected);
}

TEST(MetricLineDrawing, APointIsAFilledDotOfTheStyleWidthOrNothing) {
    Descriptor map = MapTest::Built("orthographic", 2, 1);
    auto styles = MetricStyles();
    styles->Set(Render::GeometryStylePath(Render::kPointLocationGeometry), LineStyle(0.4F, 0, 0, 3, 1));
    map.fLineStyles = styles;
    const auto lines = Replay(map, Document("<point coord='10,20' />"));
    const Vector2 centre = LayerPoint(map, 10, 20);
    char move[64];
    // The dot's outline starts at its rightmost point, so a style width of 3 puts the start 3
    // units to the right of the centre: the width serves as the radius.
    std::snprintf(move, sizeof move, "move_to (%f, %f)", centre.x + 3, centre.y);
    ASSERT_EQ(Count(lines, "move_to"), 1u);
    EXPECT_EQ(Count(lines, move), 1u);
    // The circle is made of four curves, one for each quarter.
    EXPECT_EQ(Count(lines, "curve_to"), 4u);
    EXPECT_EQ(Count(lines, "fill()"), 1u);
    EXPECT_EQ(Count(lines, "stroke()"), 1u);
    // The far side of the globe does not project: nothing, not even a stroke.
    const double farLatitude = -map.fCenter.GetLatitude() * lum::kDegreesPerRadian;
    // Latitude negated and longitude plus 180 give the antipode of the map's centre, the middle of
    // the hemisphere that an orthographic map cannot show.
    const double farLongitude = map.fCenter.GetLatLon().y * lum::kDegreesPerRadian + 180;
    char far[160];
    // Taking off 360 gives the same meridian a whole turn back: a centre at longitude 30 gives
    // 210, written as -150. The 5-degree circle about this point also lies wholly on the far side.
    std::snprintf(far, sizeof far, "<point coord='%.6f,%.6f' />\n<small_circle center='%.6f,%.6f' radius='5' />",
                  farLatitude, farLongitude - 360, farLatitude, farLongitude - 360);
    const auto hidden = Replay(map, Document(far));
    EXPECT_EQ(Count(hidden, "move_to"), 0u);
    EXPECT_EQ(Count(hidden, "fill()"), 0u);
    EXPECT_EQ(Count(hidden, "stroke()"), 0u);
}

namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with its own
// ScratchDatabases.
class MetricDatabaseFiles : public ::testing::Test {
protected:
    DatabaseAttr::Class Write(const std::string& name, const std::string& text) {
        // Every file gets the metric-line type, whatever its name or content, so tests can vary
        // those two alone.
        return fFiles.Write(name, text, DatabaseAttr::kMetricLineDatabase);
    }

    ScratchDatabases fFiles;
};

// A map whose only stroke colours are the metric lines'.
Descriptor QuietMap() {
    Descriptor map = MapTest::Built("Marinus", 2, 1);
    auto styles = MetricStyles();
    // One invisible style serves both the graticule and the boundary, so tests can read the
    // set_source_rgba lines as the sequence of metric figures.
    LineStyle off;
    off.SetVisible(false);
    styles->Set(Path::Intern(UTF8String("Graticule")), off);
    styles->Set(Path::Intern(UTF8String("Map/Boundary")), off);
    map.fLineStyles = styles;
    return map;
}


TEST_F(MetricDatabaseFiles, DatabasesAreDrawnInListOrderAndOthersSkippedSilently) {
    Descriptor map = QuietMap();
    // The names run b, then a, so drawing in name order would swap the two expected colours.
    map.fDatabases.push_back(Write("b.metric.txt", Document("<rhumb start='0,0' end='20,40' />")));
    map.fDatabases.push_back(Write("a.metric.txt", Document("<geodesic start='0,0' end='20,40' />")));
    auto inactive = Write("c.metric.txt", Document("<great_circle center='90,0' />"));
    inactive.fActive = false;
    map.fDatabases.push_back(inactive);
    // This file holds a valid document and has the metric-line type; only its name lacks the
    // ".metric.txt" ending, and that alone must keep it out.
    map.fDatabases.push_back(Write("plain.txt", Document("<great_circle center='90,0' />")));
    map.fDatabases.push_back(Write("nomarker.metric.txt", "no metric lines here"));
    // The file is written to obtain a database entry and then deleted, leaving an active entry in
    // the list whose file no longer exists.
    auto missing = Write("gone.metric.txt", "");
    std::filesystem::remove(fFiles.PathOf("gone.metric.txt"));
    map.fDatabases.push_back(missing);
    StringLogGraphicsPort port;
    Render::DrawMetricLines(map, port);
    std::vector<std::string> colours;
    for (const auto& l : LinesOf(port.GetLog()))
        if (l.rfind("set_source_rgba", 0) == 0) colours.push_back(l);
    // The skipped documents hold a great circle, so drawing one by mistake would add red 0.1 to
    // this list. Comparing the whole vector checks order and absence together.
    EXPECT_EQ(colours, (std::vector<std::string>{RedLine(0.3F), RedLine(0.2F)}));
}

TEST_F(MetricDatabaseFiles, AReaderErrorGivesItsTextAfterTheFiguresBeforeIt) {
    struct Case {
        std::string element, message;
    };
    // The messages are compared in full, so changing their wording means changing these rows. Some
    // rows also fix which complaint wins: an azimuth without a sweep gets its own message instead
    // of the general list of attributes, and a two-number stroke_color is reported as such even
    // though dashes is missing too.
    const Case cases[] = {
        {"<circle center='0,0' />", "Metric Lines XML Error: unknown element circle"},
        {"<small_circle center='0,0' />",
         "Metric Lines XML Error: small_circle element requires either center/radius, center/radius_meters, "
         "start/middle/end, center/radius/azimuth/sweep, or center/radius_meters/azimuth/sweep attributes"},
        {"<small_circle center='0,0' radius='5' azimuth='10' />",
         "Metric Lines XML Error: small_circle with azimuth requires sweep"},
        {"<great_circle radius='5' />",
         "Metric Lines XML Error: great_circle element requires either center, center/radius_meters, start/end, "
         "start/middle/end, or center/azimuth/sweep attributes"},
        {"<point coord='north' />",
         "Metric Lines XML Error: Invalid latitude,longitude value north for attribute coord in tag point"},
        {"<point />", "Metric Lines XML Error: point element requires coord attribute"},
        {"<tissot_ellipse coord='0,0' />",
         "Metric Lines XML Error: Tissot ellipse element requires either coord/radius or coord/radius_mm attributes"},
        {"<isocol />", "Metric Lines XML Error: Isocol element requires 'area', 'max_deformation', or 'scale' attribute"},
        {"<style width='2'><point coord='0,0' /></style>",
         "Metric Lines XML Error: style element requires either coverage attribute, or stroke_color/width/dashes "
         "attributes"},
        {"<style stroke_color='1,2' width='2'></style>",
         "Metric Lines XML Error: style element stroke_color attribute requires 3 or 4 integers from 0..255"},
        {"<geodesic start='0,0' distance_meters='x' azimuth='3' />",
         "Metric Lines XML Error: Invalid scalar value x for attribute distance_meters in tag geodesic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Descriptor map = QuietMap();
        // The faulty element stands between two valid figures, so the log shows how far reading
        // got.
        map.fDatabases.push_back(Write("bad.metric.txt", Document("<rhumb start='0,0' end='20,40' />\n" + c.element +
                                                                  "\n<geodesic start='0,0' end='20,40' />")));
        // Switched off beforehand so that the last check can tell whether drawing leaves the
        // caller's setting as it was, even when an exception ends it early.
        map.fFullProjection->SetRangeTest(false);
        StringLogGraphicsPort port;
        // If nothing is thrown this text remains, and the comparison fails with a readable
        // message.
        std::string message = "no error";
        try {
            Render::DrawComputedLayerOn(map, port);
        } catch (const Formatting::Exception& error) {
            message = error.what();
        }
        EXPECT_EQ(message, c.message);
        const auto lines = LinesOf(port.GetLog());
        // The rhumb before the error is drawn, the geodesic after it is not.
        EXPECT_EQ(Count(lines, RedLine(0.3F)), 1u);
        // The exception ends the reading, so nothing after the faulty element is drawn.
        EXPECT_EQ(Count(lines, RedLine(0.2F)), 0u);
        // A colour alone would not prove that the rhumb was finished; the stroke shows that its
        // path was really drawn.
        EXPECT_GE(Count(lines, "stroke()"), 1u);
        EXPECT_FALSE(map.fFullProjection->GetRangeTest());
    }
}

}  // namespace
