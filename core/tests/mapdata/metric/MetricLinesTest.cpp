// The metric-line reader: the call sequence of a fixture holding every element form, one table
// row per error text, the nesting bound, and the database record's recognition by name and
// marker with the byte-order-mark mend.

#include "mapdata/metric/MetricLineDatabase.h"
#include "mapdata/metric/MetricLines.h"
#include "mapdata/styles/BuiltInPaths.h"
#include "runtime/math/Constants.h"

#include "ExceptionText.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kData = LUM_TEST_DATA_DIR;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so a wrong path shows up as a failed comparison or a reader error, not as a file error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes each call as one line: points in degrees, numbers with %g.
class Recorder : public IMetricLineCallbacks {
public:
    // The calls in the order they arrived, in the same form as the lines of every-form.calls. A
    // change of format here needs the same change in that file and in the call lists written out
    // in the tests.
    std::vector<std::string> calls;

    void SmallCircleArc(const Spherical& c, double r, double a, double s) override { Add("SmallCircleArc", {P(c)}, {r, a, s}); }
    void WholeSmallCircle(const Spherical& c, double r) override { Add("WholeSmallCircle", {P(c)}, {r}); }
    void SmallCircleArcMeters(const Spherical& c, double r, double a, double s) override {
        Add("SmallCircleArcMeters", {P(c)}, {r, a, s});
    }
    void WholeSmallCircleMeters(const Spherical& c, double r) override { Add("WholeSmallCircleMeters", {P(c)}, {r}); }
    void SmallCircleThroughPoints(const Spherical& s, const Spherical& m, const Spherical& e) override {
        Add("SmallCircleThroughPoints", {P(s), P(m), P(e)}, {});
    }
    void GreatCircleArc(const Spherical& c, double a, double s) override { Add("GreatCircleArc", {P(c)}, {a, s}); }
    // The middle point is optional and arrives as a null pointer when absent. It is recorded as
    // "none", so a call without a middle point differs visibly from one with it.
    void GreatCircleThroughPoints(const Spherical& s, const Spherical* m, const Spherical& e) override {
        Add("GreatCircleThroughPoints", {P(s), m ? P(*m) : "none", P(e)}, {});
    }
    void WholeGreatCircle(const Spherical& c) override { Add("WholeGreatCircle", {P(c)}, {}); }
    void GeodesicEnds(const Spherical& s, const Spherical& e) override { Add("GeodesicEnds", {P(s), P(e)}, {}); }
    void GeodesicDistance(const Spherical& s, double a, double d) override { Add("GeodesicDistance", {P(s)}, {a, d}); }
    void GeodesicCycles(const Spherical& s, double a, double c) override { Add("GeodesicCycles", {P(s)}, {a, c}); }
    void RhumbEnds(const Spherical& s, const Spherical& e) override { Add("RhumbEnds", {P(s), P(e)}, {}); }
    void RhumbDistance(const Spherical& s, double b, double d) override { Add("RhumbDistance", {P(s)}, {b, d}); }
    void RhumbCycles(const Spherical& s, double b, double c) override { Add("RhumbCycles", {P(s)}, {b, c}); }
    void PointLocation(const Spherical& l) override { Add("PointLocation", {P(l)}, {}); }
    void TissotEllipseDegrees(const Spherical& l, double r) override { Add("TissotEllipseDegrees", {P(l)}, {r}); }
    void TissotEllipseMm(const Spherical& l, double r) override { Add("TissotEllipseMm", {P(l)}, {r}); }
    void ArealInflationIsocol(double a) override { Add("ArealInflationIsocol", {}, {a}); }
    void AngularDeformationIsocol(double d) override { Add("AngularDeformationIsocol", {}, {d}); }
    void ScaleIsocol(double s) override { Add("ScaleIsocol", {}, {s}); }
    void BeginCoverageStyle(const UTF8String& coverage) override { calls.push_back("BeginCoverageStyle " + coverage.s); }
    // The dashes stand in brackets after the width, so an empty list still shows as "[]". Colour
    // 10 20 30 255, width 1.5 and dashes 4 and 2 give "BeginStrokeStyle 10 20 30 255 1.5 [4 2]".
    void BeginStrokeStyle(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a, double width,
                          const std::vector<float>& dashes) override {
        std::string line = "BeginStrokeStyle " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) +
                           " " + std::to_string(a) + " " + G(width) + " [";
        for (std::size_t i = 0; i < dashes.size(); ++i) line += (i ? " " : "") + G(dashes[i]);
        calls.push_back(line + "]");
    }
    void EndStyle() override { calls.push_back("EndStyle"); }
    void BeginLayer(float opacity) override { calls.push_back("BeginLayer " + G(opacity)); }
    void EndLayer() override { calls.push_back("EndLayer"); }

private:
    // %g keeps six significant digits, which hides the rounding left by going from degrees to
    // radians and back: 40.499999999999993 prints as 40.5. The longest results, such as
    // -1.79769e+308, fit the buffer easily.
    static std::string G(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    // Height must be 0 on every point the reader makes.
    static std::string P(const Spherical& p) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns a string.
        EXPECT_EQ(p.height, 0.0);
        return "(" + G(p.latitude * lum::kDegreesPerRadian) + "," + G(p.longitude * lum::kDegreesPerRadian) + ")";
    }
    // Points are written before numbers, whatever their places in the callback's parameter list. A
    // geodesic from (0,0) with azimuth 90 and distance 1000 becomes "GeodesicDistance (0,0) 90
    // 1000".
    void Add(const char* name, std::vector<std::string> points, std::vector<double> numbers) {
        std::string line = name;
        for (const std::string& p : points) line += " " + p;
        for (const double n : numbers) line += " " + G(n);
        calls.push_back(line);
    }
};

// A line break at the end of the text adds no empty last entry, so a list file may end with or
// without one. A carriage return would stay part of its line and make the comparison fail.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Adds the root element that the reader insists on, so that a test can give just the elements it
// is about.
std::string Wrapped(const std::string& body) { return "<metric_lines>" + body + "</metric_lines>"; }

TEST(MetricLines, EveryElementFormReachesTheSinkInDocumentOrder) {
    Recorder recorder;
    MetricLines::Read(recorder, ReadFile(kData + "/every-form.metric.txt"));
    // Comparing whole lists catches a missing, extra or misplaced call as well as a wrong
    // argument.
    EXPECT_EQ(recorder.calls, Lines(ReadFile(kData + "/every-form.calls")));
}

TEST(MetricLines, PointsAreRadiansOfTheDegreesWritten) {
    // Keeps the raw radians of the point instead of recording it, since the recorded text is
    // rounded and could not show an exact match. The other callbacks still come from Recorder.
    struct Point final : Recorder {
        Spherical last;
        void PointLocation(const Spherical& p) override { last = p; }
    } sink;
    // Commas and spaces may be mixed or repeated between the two numbers, and a hemisphere letter
    // can stand in for the sign: 73W is -73.
    for (const char* coord : {"40.5,-73", "40.5, -73", " 40.5 ,, -73 ", "40.5N,73W"}) {
        MetricLines::Read(sink, Wrapped(std::string("<point coord='") + coord + "'/>"));
        // The comparison is exact, so the reader must reach the same double as a single
        // multiplication by this factor. Multiplying by pi and then dividing by 180 may differ in
        // the last bit.
        EXPECT_EQ(sink.last.latitude, 40.5 * 0.017453292519943295) << coord;
        EXPECT_EQ(sink.last.longitude, -73 * 0.017453292519943295) << coord;
    }
}

TEST(MetricLines, EveryErrorHasItsText) {
    // The shared start of the messages about an attribute value that cannot be used; each row adds
    // the kind of value, the value as written, the attribute and the tag.
    const std::string invalid = "Metric Lines XML Error: Invalid ";
    // The first row goes without Wrapped because the root element itself is what is wrong there,
    // and the last because its root is never closed. The other rows fail inside a proper root.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"<metric_line/>", "Metric Lines XML Error: must begin with metric_lines element"},
        {Wrapped("<style coverage='C'><circle/></style>"), "Metric Lines XML Error: unknown element circle"},
        {Wrapped("<layer alpha='half'/>"), invalid + "scalar value half for attribute alpha in tag layer"},
        {Wrapped("<small_circle center='0,0' radius='400'/>"),
         invalid + "degrees value 400 for attribute radius in tag small_circle"},
        {Wrapped("<small_circle center='91,0' radius='1'/>"),
         invalid + "latitude,longitude value 91,0 for attribute center in tag small_circle"},
        {Wrapped("<point coord='10'/>"), invalid + "latitude,longitude value 10 for attribute coord in tag point"},
        {Wrapped("<point coord='1,2,3'/>"), invalid + "latitude,longitude value 1,2,3 for attribute coord in tag point"},
        // A present attribute is judged although the form that would be taken does not need it.
        {Wrapped("<great_circle center='0,0' azimuth='east'/>"),
         invalid + "degrees value east for attribute azimuth in tag great_circle"},
        {Wrapped("<style stroke_color='0 0 0'/>"),
         "Metric Lines XML Error: style element requires either coverage attribute, or stroke_color/width/dashes "
         "attributes"},
        {Wrapped("<style width='1'/>"),
         "Metric Lines XML Error: style element requires either coverage attribute, or stroke_color/width/dashes "
         "attributes"},
        {Wrapped("<style stroke_color='0 0 0' width='thick'/>"), invalid + "scalar value thick for attribute width in tag style"},
        {Wrapped("<style stroke_color='0 0' width='1'/>"),
         "Metric Lines XML Error: style element stroke_color attribute requires 3 or 4 integers from 0..255"},
        {Wrapped("<style stroke_color='0 0 0 0 0' width='1'/>"),
         "Metric Lines XML Error: style element stroke_color attribute requires 3 or 4 integers from 0..255"},
        {Wrapped("<style stroke_color='0 256 0' width='1'/>"),
         "Metric Lines XML Error: style element stroke_color attribute requires 3 or 4 integers from 0..255"},
        {Wrapped("<style stroke_color='0 0 0 x' width='1'/>"),
         "Metric Lines XML Error: style element stroke_color attribute requires 3 or 4 integers from 0..255"},
        {Wrapped("<small_circle center='0,0' radius='1' azimuth='3'/>"),
         "Metric Lines XML Error: small_circle with azimuth requires sweep"},
        {Wrapped("<small_circle center='0,0' radius_meters='1' azimuth='3'/>"),
         "Metric Lines XML Error: small_circle with azimuth requires sweep"},
        {Wrapped("<small_circle start='0,0' end='1,1'/>"),
         "Metric Lines XML Error: small_circle element requires either center/radius, center/radius_meters, "
         "start/middle/end, center/radius/azimuth/sweep, or center/radius_meters/azimuth/sweep attributes"},
        {Wrapped("<great_circle middle='0,0'/>"),
         "Metric Lines XML Error: great_circle element requires either center, center/radius_meters, start/end, "
         "start/middle/end, or center/azimuth/sweep attributes"},
        {Wrapped("<geodesic start='0,0' azimuth='1'/>"),
         "Metric Lines XML Error: geodesic element requires either start/end, start/azimuth/distance_meters, or "
         "start/azimuth/cycles attributes"},
        {Wrapped("<rhumb start='0,0' azimuth='1' cycles='1'/>"),
         "Metric Lines XML Error: rhumb element requires either start/end, start/bearing/distance_meters, or "
         "start/bearing/cycles attributes"},
        {Wrapped("<point/>"), "Metric Lines XML Error: point element requires coord attribute"},
        {Wrapped("<tissot_ellipse coord='0,0'/>"),
         "Metric Lines XML Error: Tissot ellipse element requires either coord/radius or coord/radius_mm attributes"},
        {Wrapped("<isocol/>"), "Metric Lines XML Error: Isocol element requires 'area', 'max_deformation', or 'scale' attribute"},
        {"<metric_lines><point coord='0,0'>", "Error parsing XML: Expected ^1 but found ^2 instead"},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        const std::string error = TextOf([&] { MetricLines::Read(recorder, c.text); });
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the text begins with the prefix. For XML syntax errors only that prefix is compared,
        // because the rest of the message is the parser's own; the remaining words in the table
        // row are not checked.
        if (c.error.rfind("Error parsing XML: ", 0) == 0)
            EXPECT_EQ(error.rfind("Error parsing XML: ", 0), 0u) << c.text << "\n" << error;
        else
            EXPECT_EQ(error, c.error) << c.text;
    }
}

// The second point has no coord and stops the reading. By then the layer and the first point have
// been delivered, the third point never is, and no EndLayer follows. A sink therefore cannot rely
// on each begin having its end once Read has thrown.
TEST(MetricLines, CallsBeforeAnErrorStayMadeAndBeginsStayOpen) {
    Recorder recorder;
    EXPECT_NE(TextOf([&] {
                  MetricLines::Read(recorder, Wrapped("<layer><point coord='1,2'/><point/><point coord='3,4'/></layer>"));
              }),
              "no error");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"BeginLayer 1", "PointLocation (1,2)"}));
}

// An opacity out of range is replaced by 1, not moved to the nearer limit: -0.2 gives 1 and not 0.
// The limits 0 and 1 themselves are accepted as they are.
TEST(MetricLines, LayerOpacityOutsideTheUnitIntervalIsOpaque) {
    for (const auto& [alpha, expected] : std::vector<std::pair<std::string, std::string>>{
             {"1.5", "1"}, {"-0.2", "1"}, {"0.25", "0.25"}, {"0", "0"}, {"1", "1"}, {"-infinity", "1"}}) {
        Recorder recorder;
        MetricLines::Read(recorder, Wrapped("<layer alpha='" + alpha + "'/>"));
        // The layer is the only element, so its begin is the first call; the EndLayer after it is
        // of no interest here.
        EXPECT_EQ(recorder.calls.front(), "BeginLayer " + expected) << alpha;
    }
}

TEST(MetricLines, ContainersNestAtMostSixtyFourDeep) {
    // Builds style and layer elements in turn, the outermost being a style, around a single point,
    // then closes them from the inside out. Depth 3 gives style, layer, style, point and the three
    // end tags in reverse. Mixing the two kinds shows that they share one limit instead of having
    // one each.
    const auto nested = [](unsigned depth) {
        std::string text;
        for (unsigned i = 0; i < depth; ++i) text += i % 2 ? "<layer>" : "<style coverage='C'>";
        text += "<point coord='0,0'/>";
        // The test compares before it decrements, so the unsigned counter runs from depth - 1 down
        // to 0 and the loop ends without using a wrapped value.
        for (unsigned i = depth; i-- > 0;) text += i % 2 ? "</layer>" : "</style>";
        return Wrapped(text);
    };
    Recorder accepted;
    MetricLines::Read(accepted, nested(MetricLines::kMaxContainerDepth));
    // Each container makes a begin and an end call, and the point adds one: 2 x 64 + 1 = 129. The
    // root element does not count towards the depth.
    EXPECT_EQ(accepted.calls.size(), 2 * MetricLines::kMaxContainerDepth + 1);
    Recorder refused;
    EXPECT_EQ(TextOf([&] { MetricLines::Read(refused, nested(MetricLines::kMaxContainerDepth + 1)); }),
              "Metric Lines XML Error: style and layer elements may be nested at most 64 deep");
}

// Runs the external tool xmllint through the shell, so the test also fails where that tool is not
// installed. The second path is relative, which means the tests must be started from the directory
// that holds core. The quotes keep a path with spaces in one piece.
TEST(MetricLines, FixturesAreWellFormedXML) {
    for (const std::string& path :
         {kData + "/every-form.metric.txt", std::string("core/tests/databases/data/recognition/roads.metric.txt")}) {
        const std::string command = "xmllint --noout '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
}

class MetricLineDatabaseTest : public ::testing::Test {
protected:
    // The stream is a temporary that is closed at the end of its statement, so the file is
    // complete before a database opens it. An existing file of that name is replaced, which lets a
    // test reuse one name in a loop. Zero bytes inside the string are written like any others.
    UTF8String Make(const std::string& name, const std::string& bytes) const {
        const std::string path = fRoot.Temp() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return UTF8String(path);
    }
    // The set holds each coverage once and in its own order, so the expected lists follow that
    // order and not the order of the elements in the document.
    static std::vector<std::string> Used(const MetricLineDatabase& database) {
        std::set<Path> set;
        database.GetUsedCoverages(set);
        std::vector<std::string> texts;
        for (const Path& p : set) texts.push_back(p.GetString().s);
        return texts;
    }
    TestRoot fRoot;
};

TEST_F(MetricLineDatabaseTest, TheNameDecidesBeforeTheContent) {
    const std::string empty = "<metric_lines/>";
    // The ending matches in either letter case. A root without children is still a valid database;
    // it just uses no coverages.
    for (const char* name : {"Roads.metric.txt", "ROADS.METRIC.TXT"}) {
        const MetricLineDatabase database(Make(name, empty));
        EXPECT_TRUE(database.IsMetricLineDatabase()) << name;
        EXPECT_TRUE(Used(database).empty());
    }
    // Another name is not even opened: a missing file of that name throws nothing.
    const MetricLineDatabase other(UTF8String(fRoot.Temp() + "/Roads.txt"));
    EXPECT_FALSE(other.IsMetricLineDatabase());
    EXPECT_TRUE(other.GetText().empty());
    // Without the marker the text is kept but not read.
    const MetricLineDatabase unmarked(Make("Plain.metric.txt", "<lines/>"));
    EXPECT_FALSE(unmarked.IsMetricLineDatabase());
    EXPECT_EQ(unmarked.GetText(), "<lines/>");
    // A missing file of the right name and a malformed one fail the construction.
    EXPECT_NE(TextOf([&] { MetricLineDatabase(UTF8String(fRoot.Temp() + "/Gone.metric.txt")); }), "no error");
    // The content is read while the object is being constructed, so an unknown element surfaces
    // here and not at a later call.
    EXPECT_EQ(TextOf([&] { MetricLineDatabase(Make("Bad.metric.txt", "<metric_lines><spiral/></metric_lines>")); }),
              "Metric Lines XML Error: unknown element spiral");
}

TEST_F(MetricLineDatabaseTest, TextWithAByteOrderMarkReadsAsItsUTF8Equivalent) {
    const std::string text = "<metric_lines><geodesic start='0,0' end='1,1'/></metric_lines>";
    std::string utf16le = "\xFF\xFE";
    // Each character becomes its own byte followed by a zero byte, which is right for UTF-16
    // little-endian only while the text is plain ASCII: "<" becomes 3C 00. The braces matter,
    // because with parentheses the character would be taken as a repeat count.
    for (const char c : text) utf16le += std::string{c, '\0'};
    for (const std::string& bytes : {"\xEF\xBB\xBF" + text, utf16le}) {
        const MetricLineDatabase database(Make("Marked.metric.txt", bytes));
        EXPECT_TRUE(database.IsMetricLineDatabase());
        // The text handed out is the UTF-8 form without the mark, the same for both encodings.
        EXPECT_EQ(database.GetText(), text);
        // The geodesic stands outside any style, so the database reports the default coverage for
        // that kind of line.
        EXPECT_EQ(Used(database), std::vector<std::string>{"Metric line/Geodesic"});
    }
}

TEST_F(MetricLineDatabaseTest, TheFixtureUsesTheCoveragesOfItsStylesAndTheDefaultsElsewhere) {
    const MetricLineDatabase database(UTF8String(kData + "/every-form.metric.txt"));
    // ASSERT stops the test here, since the list of coverages means nothing for a file that was
    // not recognised.
    ASSERT_TRUE(database.IsMetricLineDatabase());
    EXPECT_EQ(Used(database), (std::vector<std::string>{
                                  "Coverage/City", "Coverage/Drainage/River", "Metric line/Angular deformation isocol",
                                  "Metric line/Areal inflation isocol", "Metric line/Point location", "Metric line/Rhumb",
                                  "Metric line/Scale isocol", "Metric line/Tissot ellipse"}));
}

}  // namespace
