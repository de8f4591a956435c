// The computed layer: graticule clamps and styles, the boundary walkers and the layer's trace.

#include "map/computed/ComputedLayer.h"

#include "boundaries/boundaryutils/UserPath.h"
#include "boundaries/boundaryutils/UserPathSpec.h"
#include "evaluation/full/IFullProjection.h"
#include "BoxRecorder.h"
#include "framework/tests/support/map/MapTestSupport.h"
#include "framework/tests/map/computed/ScratchDatabases.h"
#include "graphics/displaylist/AnchoredDisplayList.h"
#include "graphics/linestyles/LineStyles.h"
#include "graphics/logging/LoggingGraphicsPort.h"
#include "map/layers/LayerCoordinates.h"
#include "numerics/graticule/Graticule.h"
#include "reprojection/rangemap/RangeMap.h"
#include "reprojection/regionmap/IRegionMap.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;

// Breaks the log at its line breaks and drops them. Empty lines inside the log are kept, so an
// index into the result matches the position of the call; an empty log gives no lines.
std::vector<std::string> TraceLines(const UTF8String& log) {
    std::vector<std::string> lines;
    std::istringstream in(log.s);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Searching backwards from position 0 can match only at the start of a line.
// "begin_transparency_group" therefore counts groups of any alpha, without needing the number in
// brackets.
std::size_t CountOf(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(prefix, 0) == 0;
    }));
}

std::vector<std::string> Trace(const Descriptor& map) {
    StringLogGraphicsPort port;
    Render::DrawComputedLayerOn(map, port);
    return TraceLines(port.GetLog());
}

// A style table whose graticule lines each have a colour of their own, so that the trace shows
// which line was drawn in which style.
std::shared_ptr<LineStyles> MarkedStyles() {
    // Assigns the reds 0.1, 0.3, 0.5, 0.7 and 0.9 in the order of the paths: normal meridians,
    // prime meridian, normal parallels, equator, boundary. The tests identify a kind of line by
    // these values, so reordering the paths changes what each expected count refers to.
    auto styles = std::make_shared<LineStyles>();
    const char* const paths[] = {"Graticule/Meridian/Normal", "Graticule/Meridian/Prime meridian",
                                 "Graticule/Parallel/Normal", "Graticule/Parallel/Equator", "Map/Boundary"};
    float red = 0.1F;
    for (const char* path : paths) {
        styles->Set(Path::Intern(UTF8String(path)), LineStyle(red, 0, 0, 1, 1));
        // Adding in float leaves tiny rounding errors, but the log is compared as text with six
        // decimals, where 0.1 + 0.2 still reads 0.300000.
        red += 0.2F;
    }
    return styles;
}

// Produces the log line for a red of the marked styles. The value is read back through a
// LineStyle, so it passes through the same conversion as the colours in the table. The whole line
// is later compared for equality, so spacing and number of decimals must match the port's format
// exactly.
std::string ColourLine(float red) {
    char text[96];
    std::snprintf(text, sizeof text, "set_source_rgba (%f, %f, %f, %f)", double(LineStyle(red, 0, 0, 1, 1).GetRed()), 0.0,
                  0.0, 1.0);
    return text;
}

// Counts strokes after each colour line: which styles actually drew.
std::size_t StrokesInColour(const std::vector<std::string>& lines, const std::string& colour) {
    std::size_t strokes = 0;
    bool inColour = false;
    for (const std::string& line : lines) {
        // A colour stays in force until the next colour line, whatever is logged in between. For
        // the sequence A, stroke, stroke, B, stroke the count for A is 2.
        if (line.rfind("set_source_rgba", 0) == 0) inColour = line == colour;
        else if (inColour && line == "stroke()") ++strokes;
    }
    return strokes;
}

// The "Graticule" entry: only its alpha counts, but its visibility takes part in the lineage.
LineStyle GraticuleOfAlpha(float alpha) {
    LineStyle style;
    style.SetAlpha(alpha);
    style.SetVisible(true);
    return style;
}

// By default the line runs from pole to pole, and the zeros for kind and prime make it an ordinary
// meridian.
Graticule::Meridian MeridianAt(double longitude, double south = -90, double north = 90) {
    return Graticule::Meridian(longitude, south, north, 0, 0, 0);
}

}  // namespace

TEST(GraticuleSpans, MeridiansAndParallelsAreHeldInsideTheirBounds) {
    // The whole globe cuts nothing away, so the spans show only the limits that belong to the
    // lines themselves.
    const auto globe = IRangeMap::RangeMap::MakeForUserPath(UserPath::MakeWholeGlobe());
    // The easternmost meridian is drawn just west of 180 degrees so that it stays on the east edge.
    const double lastMeridian = (180.0 - 720.0 * 0x1p-53) * lum::kRadiansPerDegree;
    // Doubles between 128 and 256 lie 2^-45 apart, which is 256 times 2^-53. Subtracting 720 times
    // 2^-53 is 2.8 such steps and rounds to 3, which gives 179.99999999999991. This line pins that
    // value before the cases rely on it.
    EXPECT_EQ(180.0 - 720.0 * 0x1p-53, 179.99999999999991);
    struct Case {
        double longitude, south, north;
        std::size_t spans;
        double coordinate, from, to;
    };
    // 180 and -180 name the same meridian on the globe but must stay on opposite edges of the map:
    // the first is pulled in just below pi, the second stays exactly at -pi.
    const Case cases[] = {
        {180, -90, 90, 1, lastMeridian, -lum::kHalfPi, lum::kHalfPi},
        {-180, -90, 90, 1, -lum::kPi, -lum::kHalfPi, lum::kHalfPi},
        {30, -60, 75, 1, 30 * lum::kRadiansPerDegree, -60 * lum::kRadiansPerDegree, 75 * lum::kRadiansPerDegree},
        // An interval that ends where it begins draws nothing.
        {30, 45, 45, 0, 0, 0, 0},
        {30, 50, 45, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longitude);
        const auto spans = Render::MeridianSpans(*globe, MeridianAt(c.longitude, c.south, c.north));
        ASSERT_EQ(spans.size(), c.spans);
        // Without a span there is no first element to look at, and the size has already been
        // checked.
        if (c.spans == 0) continue;
        // The coordinate is compared exactly. The pull at 180 degrees is only about 1.5e-15
        // radians, so the 1e-12 tolerance used for the ends would also accept an unmoved pi.
        EXPECT_EQ(spans[0].coordinate, c.coordinate);
        EXPECT_NEAR(spans[0].from, c.from, 1e-12);
        EXPECT_NEAR(spans[0].to, c.to, 1e-12);
    }
    const auto parallel = Render::ParallelSpans(*globe, Graticule::Parallel(40, 0, 0));
    ASSERT_EQ(parallel.size(), 1u);
    EXPECT_EQ(parallel[0].coordinate, 40 * lum::kRadiansPerDegree);
    EXPECT_GE(parallel[0].from, -lum::kPi);
    // The east end stays below pi by at least two of the steps between neighbouring doubles there,
    // while the length is still a full turn to within 1e-9.
    EXPECT_LE(parallel[0].to, lum::kPi - 8 * 0x1p-53);
    EXPECT_NEAR(parallel[0].to - parallel[0].from, lum::kTwoPi, 1e-9);
}

TEST(GraticuleSpans, ABoundaryCutsTheLinesToItsRegion) {
    // 10..50 N, 0..60 E.
    const auto boundary = std::make_shared<CornersUserPathSpec>(50, 10, 0, 60);
    const Descriptor map = MapTest::Built("Marinus", 2, 1, nullptr, boundary);
    const auto region = IRangeMap::RangeMap::MakeForUserPath(map.fUserPath);
    // The meridian itself runs from pole to pole, so the ends near 10 and 50 degrees come from the
    // boundary. They are held to 0.02 radians, about 1.1 degrees.
    const auto inside = Render::MeridianSpans(*region, MeridianAt(30));
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_NEAR(inside[0].from, 10 * lum::kRadiansPerDegree, 0.02);
    EXPECT_NEAR(inside[0].to, 50 * lum::kRadiansPerDegree, 0.02);
    // 90 degrees east is outside 0 to 60, so no span is left rather than one of zero length.
    EXPECT_TRUE(Render::MeridianSpans(*region, MeridianAt(90)).empty());
    const auto parallel = Render::ParallelSpans(*region, Graticule::Parallel(30, 0, 0));
    ASSERT_EQ(parallel.size(), 1u);
    EXPECT_NEAR(parallel[0].from, 0, 0.02);
    EXPECT_NEAR(parallel[0].to, 60 * lum::kRadiansPerDegree, 0.02);
}

TEST(GraticuleStyles, EachLineTakesItsOwnStylePath) {
    struct MeridianCase {
        std::int32_t kind, prime;
        const char* path;
    };
    // The kind is decided first: the row with kind 1 is an additional line although its prime flag
    // is set as well. The flag matters only once the kind is 0.
    for (const MeridianCase& c : std::vector<MeridianCase>{{1, 1, "Graticule/Meridian/Additional"},
                                                          {0, 1, "Graticule/Meridian/Prime meridian"},
                                                          {0, 0, "Graticule/Meridian/Normal"}}) {
        EXPECT_EQ(Render::MeridianStylePath(Graticule::Meridian(0, -90, 90, c.kind, c.prime, 0)).GetString().s, c.path);
    }
    struct ParallelCase {
        std::int32_t kind, type;
        const char* path;
    };
    // As with meridians, kind 1 wins over the type, so an additional parallel at the equator's
    // type is still additional. Otherwise the type chooses the path, and one without a path of its
    // own, such as 7, falls back to the normal style.
    for (const ParallelCase& c : std::vector<ParallelCase>{{1, 1, "Graticule/Parallel/Additional"},
                                                          {0, 1, "Graticule/Parallel/Equator"},
                                                          {2, 2, "Graticule/Parallel/Polar circle"},
                                                          {2, 3, "Graticule/Parallel/Tropic"},
                                                          {0, 0, "Graticule/Parallel/Normal"},
                                                          {0, 7, "Graticule/Parallel/Normal"}}) {
        EXPECT_EQ(Render::ParallelStylePath(Graticule::Parallel(0, c.kind, c.type)).GetString().s, c.path);
    }
}

TEST(ComputedLayerTrace, TheGraticuleIsOneGroupOfItsAlphaAndEachLineIsOpaqueInside) {
    Descriptor map = MapTest::Built("Marinus", 1, 1);
    auto styles = MarkedStyles();
    // An alpha of 0.5 differs from the opaque lines, so the log can show that the transparency is
    // applied to the group and not to each line. Crossing lines therefore do not add up to a
    // denser spot.
    styles->Set(Path::Intern(UTF8String("Graticule")), GraticuleOfAlpha(0.5F));
    map.fLineStyles = styles;
    const auto lines = Trace(map);
    // set_defaults comes first, as its five calls.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "set_source_rgba (0.000000, 0.000000, 0.000000, 1.000000)");
    EXPECT_EQ(lines[5], "begin_transparency_group (0.500000)");
    // Meridians -180..150 every 30 degrees less the prime one, parallels -60..60 less the
    // equator; then the outline in the boundary's group.
    EXPECT_EQ(StrokesInColour(lines, ColourLine(0.1F)), 11u);
    EXPECT_EQ(StrokesInColour(lines, ColourLine(0.3F)), 1u);
    // Of the five parallels -60, -30, 0, 30 and 60 the equator has its own colour, which leaves
    // four. In the same way twelve meridians less the prime one leave eleven.
    EXPECT_EQ(StrokesInColour(lines, ColourLine(0.5F)), 4u);
    EXPECT_EQ(StrokesInColour(lines, ColourLine(0.7F)), 1u);
    EXPECT_GE(StrokesInColour(lines, ColourLine(0.9F)), 1u);
    // One group for the graticule and one for the boundary. Equal numbers of begins and ends show
    // that both are closed again.
    EXPECT_EQ(CountOf(lines, "begin_transparency_group"), 2u);
    EXPECT_EQ(CountOf(lines, "end_transparency_group"), 2u);
    // Inside the group every line colour is opaque.
    for (const std::string& line : lines)
        if (line.rfind("set_source_rgba", 0) == 0) { EXPECT_NE(line.find("1.000000)"), std::string::npos) << line; }
}

TEST(ComputedLayerTrace, GraticuleAlphaDecidesTheGroupAndHiddenStylesSkipOnlyTheirLines) {
    struct Case {
        float alpha;
        bool hideNormalMeridians;
        std::size_t groups;
        std::size_t normalMeridians, primeMeridians;
    };
    // The columns for the strokes separate the two causes of a missing line: alpha 0 removes the
    // whole graticule with its group, while a hidden style removes only the lines that use it.
    const Case cases[] = {
        {0.0F, false, 1, 0, 0},  // no graticule at all: only the boundary's group
        {1.0F, false, 2, 11, 1},  // alpha 1 still opens the group
        {1.0F, true, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        Descriptor map = MapTest::Built("Marinus", 1, 1);
        auto styles = MarkedStyles();
        styles->Set(Path::Intern(UTF8String("Graticule")), GraticuleOfAlpha(c.alpha));
        if (c.hideNormalMeridians) {
            // Keeps the red of the normal meridians, so any line still drawn in this style would
            // be counted under the same colour.
            LineStyle hidden(0.1F, 0, 0, 0, 1);  // width 0
            styles->Set(Path::Intern(UTF8String("Graticule/Meridian/Normal")), hidden);
        }
        map.fLineStyles = styles;
        const auto lines = Trace(map);
        EXPECT_EQ(CountOf(lines, "begin_transparency_group"), c.groups);
        EXPECT_EQ(StrokesInColour(lines, ColourLine(0.1F)), c.normalMeridians);
        EXPECT_EQ(StrokesInColour(lines, ColourLine(0.3F)), c.primeMeridians);
        // Hiding the normal meridians must leave the parallels alone, so their number depends only
        // on the graticule's alpha.
        EXPECT_EQ(StrokesInColour(lines, ColourLine(0.5F)), c.alpha > 0 ? 4u : 0u);
    }
}

TEST(ComputedLayerTrace, TheBoundaryIsDrawnOnlyWhereItsStyleIsDrawable) {
    struct Case {
        const char* name;
        LineStyle style;
        bool drawn;
    };
    // Colour, width and alpha are all drawable here; only the visibility is off. Each failing case
    // below breaks one condition at a time.
    LineStyle hidden(0.9F, 0, 0, 1, 1);
    hidden.SetVisible(false);
    const Case cases[] = {
        {"visible", LineStyle(0.9F, 0, 0, 1, 1), true},
        {"hidden", hidden, false},
        {"alpha 0", LineStyle(0.9F, 0, 0, 1, 0), false},
        {"width 0", LineStyle(0.9F, 0, 0, 0, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Descriptor map = MapTest::Built("Marinus", 1, 1);
        auto styles = MarkedStyles();
        // With the graticule at alpha 0, any group or stroke in the log belongs to the boundary,
        // so the totals can be checked without looking at colours.
        styles->Set(Path::Intern(UTF8String("Graticule")), GraticuleOfAlpha(0));
        styles->Set(Path::Intern(UTF8String("Map/Boundary")), c.style);
        map.fLineStyles = styles;
        const auto lines = Trace(map);
        EXPECT_EQ(CountOf(lines, "begin_transparency_group"), c.drawn ? 1u : 0u);
        EXPECT_EQ(CountOf(lines, "stroke()") > 0, c.drawn);
    }
}

namespace {

// Counts the curves and pieces delivered and the range tests in force while they are.
class CountingCallback final : public Render::BoundaryDrawerCallback {
public:
    // Keeps a reference, so the map must outlive the callback. The projections are read through it
    // at each delivery.
    explicit CountingCallback(const Descriptor& map) : fMap(map) {}
    void Deliver(const std::shared_ptr<const IParametricCurve>& scaled,
                 const FlattenedCurve::Paths<ParameterVector>& pieces) override {
        ++curves;
        EXPECT_TRUE(scaled);
        // A curve counts even when it comes without pieces, so the two counters can differ. The
        // parameter hides the member of the same name, hence this->.
        if (pieces) this->pieces += pieces->size();
        // Once set, the flag stays set: a range test on either projection during a single delivery
        // is enough to be noticed after the walk.
        testOn = testOn || fMap.fFullProjection->GetRangeTest() || fMap.fBaseProjection->GetRangeTest();
    }
    int curves = 0;
    std::size_t pieces = 0;
    bool testOn = false;

private:
    const Descriptor& fMap;
};

}  // namespace

TEST(BoundaryWalkers, TheUserBoundaryIsWalkedUnclippedAndTheTestsComeBack) {
    const auto boundary = std::make_shared<CornersUserPathSpec>(50, 10, 0, 60);
    const Descriptor map = MapTest::Built("Marinus", 2, 1, nullptr, boundary);
    // Both tests are switched on beforehand. Had they been off, neither the switching off during
    // the walk nor the restoring after it could be observed.
    map.fFullProjection->SetRangeTest(true);
    map.fBaseProjection->SetRangeTest(true);
    CountingCallback callback(map);
    Render::DrawUserBoundary(map, callback);
    // The rectangle has four sides; each is one curve and arrives in one unbroken piece.
    EXPECT_EQ(callback.curves, 4);
    EXPECT_EQ(callback.pieces, 4u);
    EXPECT_FALSE(callback.testOn);
    EXPECT_TRUE(map.fFullProjection->GetRangeTest());
    EXPECT_TRUE(map.fBaseProjection->GetRangeTest());

    // The whole globe has no paths and delivers nothing.
    const Descriptor globe = MapTest::Built("Marinus", 1, 1);
    CountingCallback none(globe);
    Render::DrawUserBoundary(globe, none);
    EXPECT_EQ(none.curves, 0);
    CountingCallback outline(globe);
    Render::DrawProjectionBoundary(globe, outline);
    // In contrast to the user boundary, the outline of the projection exists for the whole globe
    // as well, so this walker must deliver something for the same map.
    EXPECT_GE(outline.curves, 4);
    EXPECT_GE(outline.pieces, 1u);
}

namespace {

// How far down the delivered pieces run along one pixel column.
class ColumnSpanCallback final : public Render::BoundaryDrawerCallback {
public:
    explicit ColumnSpanCallback(double column) : fColumn(column) {}
    void Deliver(const std::shared_ptr<const IParametricCurve>&, const FlattenedCurve::Paths<ParameterVector>& pieces) override {
        if (!pieces) return;
        for (const auto& piece : *pieces)
            for (const ParameterVector& p : *piece) {
                // Points off the wanted column are passed over, so only pieces that run along the
                // edge widen the span. The small tolerance absorbs rounding in the transformed
                // coordinates.
                if (std::abs(p.point.x - fColumn) > 1e-6) continue;
                top = std::min(top, p.point.y);
                bottom = std::max(bottom, p.point.y);
            }
    }
    // The limits start inside out. If no point lies on the column they stay that way, and both
    // checks on the edge fail instead of passing by accident.
    double top = 1e300, bottom = -1e300;

private:
    double fColumn;
};

}  // namespace

// The west and east edges of a whole-world cylindric map both lie exactly on column edges of the
// range map's grid; each must be drawn whole, not lost to which way the tie rounds.
TEST(BoundaryWalkers, BothSideEdgesOfAWholeWorldCylindricMapAreDrawn) {
    for (const char* projection : {"Miller cylindric", "Mercator"}) {
        const Descriptor map = MapTest::Built(projection, 1);
        for (const double longitude : {-lum::kPi, lum::kPi}) {
            // On these cylindric maps the x coordinate in the projection plane is the longitude in
            // radians, so the map's matrix turns it directly into the pixel column of the edge.
            ColumnSpanCallback edge((Vector2(longitude, 0) * map.fMatrix).x);
            Render::DrawProjectionBoundary(map, edge);
            // The edge must begin in the first twentieth of the height and end in the last one; a
            // half-drawn or missing edge fails at least one of the two.
            EXPECT_LT(edge.top, 0.05 * map.fHeight) << projection << " at " << longitude;
            EXPECT_GT(edge.bottom, 0.95 * map.fHeight) << projection << " at " << longitude;
        }
    }
}

TEST(ComputedLayerTrace, ABlendedMapDrawsTheOutlineButNotTheUserBoundary) {
    const auto boundary = std::make_shared<CornersUserPathSpec>(50, 10, 0, 60);
    Descriptor map = MapTest::Built("Marinus", 2, 1, nullptr, boundary);
    auto styles = MarkedStyles();
    styles->Set(Path::Intern(UTF8String("Graticule")), GraticuleOfAlpha(0));
    map.fLineStyles = styles;
    const std::size_t plain = CountOf(Trace(map), "stroke()");
    // Setting a blended projection is what makes the layer treat the map as blended. Reusing the
    // full projection leaves the geometry alone, so the two stroke counts differ only by the user
    // boundary.
    map.fBlendedProjection = map.fFullProjection;
    const std::size_t blended = CountOf(Trace(map), "stroke()");
    CountingCallback outline(map);
    Render::DrawProjectionBoundary(map, outline);
    // The graticule is switched off, so each stroke is one piece of a boundary. The plain map has
    // four more, one for each side of the corner rectangle.
    EXPECT_EQ(blended, outline.pieces);
    EXPECT_EQ(plain, outline.pieces + 4);
}

TEST(ComputedLayerTrace, TheRangeTestIsOnWhileDrawingAndRestoredAfter) {
    const auto boundary = std::make_shared<CornersUserPathSpec>(50, 10, 0, 60);
    Descriptor map = MapTest::Built("Marinus", 2, 1, nullptr, boundary);
    // Starts with the test off, so finding it off after the drawing shows that the earlier state
    // came back and not merely a fixed one.
    map.fFullProjection->SetRangeTest(false);
    // Every graticule point lies inside the boundary: 0..60 E, 10..50 N.
    auto styles = std::make_shared<LineStyles>();
    // The boundary is hidden so that the move_to lines in the log come from the graticule alone.
    LineStyle hidden;
    hidden.SetVisible(false);
    styles->Set(Path::Intern(UTF8String("Map/Boundary")), hidden);
    map.fLineStyles = styles;
    StringLogGraphicsPort port;
    Render::DrawComputedLayerOn(map, port);
    EXPECT_FALSE(map.fFullProjection->GetRangeTest());
    const GraphicsMatrix display = Render::DisplayMatrix(*map.fRangeMap, map.fResolution);
    // Takes a point through the same chain as the drawing: projection, the map's matrix, then the
    // display matrix. The result can be compared directly with coordinates in the log.
    const auto corner = [&](double lat, double lon) {
        return map.fFullProjection->Forward({lat * lum::kRadiansPerDegree, lon * lum::kRadiansPerDegree, 0}) *
               map.fMatrix * display;
    };
    // Marinus maps meridians and parallels to straight horizontal and vertical lines, so two
    // opposite corners enclose the whole region. The minimum and maximum below allow for either
    // direction of an axis, and one unit of slack for rounding and the grid.
    const Vector2 low = corner(10, 0), high = corner(50, 60);
    std::size_t moves = 0;
    for (const std::string& line : TraceLines(port.GetLog())) {
        double x = 0, y = 0;
        // sscanf returns 2 only if both numbers were read, so all other calls in the log are
        // skipped. The later check on moves makes sure the loop really tested some points.
        if (std::sscanf(line.c_str(), "move_to (%lf, %lf)", &x, &y) != 2) continue;
        ++moves;
        EXPECT_GE(x, std::min(low.x, high.x) - 1);
        EXPECT_LE(x, std::max(low.x, high.x) + 1);
        EXPECT_GE(y, std::min(low.y, high.y) - 1);
        EXPECT_LE(y, std::max(low.y, high.y) + 1);
    }
    // Meridians 0, 30, 60 and parallels 30 (10..50 N has one regular parallel).
    EXPECT_GE(moves, 3u);
}

TEST(ComputedLayer, TheRecordingIsAnchoredToTheMapImage) {
    const Descriptor map = MapTest::Built("Marinus", 1, 1);
    const auto layer = Render::DrawComputedLayer(map);
    ASSERT_TRUE(layer);
    const auto [first, second] = Render::LayerAnchor(*map.fRangeMap, map.fResolution);
    // The anchor is worked out again from the map's range map and resolution, the same inputs for
    // both, so the corners are compared exactly.
    EXPECT_EQ(layer->GetFirstCorner(), first);
    EXPECT_EQ(layer->GetSecondCorner(), second);
    EXPECT_FALSE(map.fFullProjection->GetRangeTest());
}

TEST(ComputedLayer, EverythingTheLayerDrawsPassesTheOptimizingRecorderCleanly) {
    // The recorder's filter reports calls out of order (a path left open, drawing without a
    // colour) as assertion boxes: a full layer raises none.
    BoxRecorder boxes(platform::kAnswerIgnore);
    ScratchDatabases files;
    Descriptor map = MapTest::Built("van der Grinten I", 1, 1, MapTest::WGS84(),
                                    std::make_shared<CornersUserPathSpec>(80, -70, -170, 170));
    map.fShowTissotNetwork = 1;
    // The first file mixes shapes given by center, by end points and by bearing, with Tissot
    // ellipses and isocols; the second adds two text labels. Together with the graticule, the
    // network and the boundary they send many kinds of calls through the recorder in one drawing.
    map.fDatabases = {
        files.Write("all.metric.txt",
                    "<metric_lines><layer alpha='0.5'><style coverage='Coverage/City'>"
                    "<small_circle center='10,10' radius='5' /><small_circle center='10,10' radius_meters='300000' "
                    "azimuth='10' sweep='90' /><small_circle start='0,0' middle='10,10' end='0,20' />"
                    "</style></layer><great_circle center='50,10' azimuth='0' sweep='120' />"
                    "<great_circle start='0,0' end='30,40' /><geodesic start='0,0' azimuth='45' cycles='1.5' />"
                    "<geodesic start='0,0' azimuth='45' distance_meters='5000000' /><rhumb start='0,0' end='60,170' />"
                    "<rhumb start='0,0' bearing='30' cycles='2' /><point coord='20,20' />"
                    "<tissot_ellipse coord='40,40' radius_mm='3' /><isocol max_deformation='20' />"
                    "<isocol area='1.5' /><isocol scale='1.2' /></metric_lines>",
                    DatabaseAttr::kMetricLineDatabase),
        files.Write("labels.txt",
                    "Lumora Typesetting Data Base Version 1\n% 1 \"Helvetica\" 12 0 0 100 100 0 0.5\n"
                    "2.35 48.85 \"Paris\" 6 1 \\ 1 0 0\n139.7 35.7 \"Tokyo\" 1 1 * 1 0 0\n",
                    DatabaseAttr::kTextDatabase)};
    const auto layer = Render::DrawComputedLayer(map);
    ASSERT_TRUE(layer);
    // The message after << is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
    EXPECT_FALSE(map.fFullProjection->GetRangeTest());
}
