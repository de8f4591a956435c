/*
 * Turns the text into a key-value tree, then walks that tree depth first and makes one or more
 * callbacks per element. The whole tree exists before the first callback, so a syntax error or a
 * wrong root reports nothing, while a bad element is found only after the calls for the elements
 * before it. Style and layer recurse through ReadChildren between a begin and an end call; the
 * other elements are leaves that end in a single call. The attribute readers share one convention
 * that the leaves are built on: false means absent, so the next form may be tried, and an
 * exception means present but malformed.
 */
#include "mapdata/metric/MetricLines.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/kvtree/KVTree.h"
#include "runtime/math/Constants.h"
#include "runtime/parsing/AngleParsing.h"
#include "runtime/parsing/Parsing.h"

#include <iterator>
#include <utility>
#include <vector>

namespace MetricLines {
namespace {

constexpr const char* kListDelimiters = " \t,";

// Callers rely on this never returning: ReadStyle indexes its colour list right after a check that
// ends here.
[[noreturn]] void Fail(const char* message) { throw Formatting::Exception(message); }

// The arguments fill ^1, ^2 and ^3 in the order value, attribute, tag, so each format passed in
// must number its placeholders that way.
[[noreturn]] void FailValue(const char* format, const std::string& value, const char* attribute, const std::string& tag) {
    throw Formatting::Exception(UTF8String(format), UTF8String(value), UTF8String(attribute), UTF8String(tag));
}

// The raw text of the property; false when the element has none.
bool GetAttribute(const KVTree::Node& node, const char* name, std::string& value) { return node.Get(name, value); }

// The typed readers: false when the attribute is absent, the value when it is valid, and an
// exception naming the value, the attribute and the element when it is present but invalid.
bool GetNumber(const KVTree::Node& node, const char* name, double& value, bool (*reader)(const UTF8String&, double&),
               const char* invalid) {
    std::string text;
    if (!GetAttribute(node, name, text)) return false;
    if (!reader(UTF8String(text), value)) FailValue(invalid, text, name, node.tag);
    return true;
}

bool GetScalar(const KVTree::Node& node, const char* name, double& value) {
    return GetNumber(node, name, value, Parsing::Double,
                     "Metric Lines XML Error: Invalid scalar value ^1 for attribute ^2 in tag ^3");
}

// An angle within 360 degrees, in degrees.
bool GetDegrees(const KVTree::Node& node, const char* name, double& degrees) {
    return GetNumber(node, name, degrees, Parsing::DMS,
                     "Metric Lines XML Error: Invalid degrees value ^1 for attribute ^2 in tag ^3");
}

// Unlike GetDegrees, this converts: a parsed pair of 45 and 90 degrees becomes about 0.785 and
// 1.571 radians. Latitude comes first in both the pair and the point.
bool GetLatLong(const KVTree::Node& node, const char* name, Spherical& point) {
    std::string text;
    if (!GetAttribute(node, name, text)) return false;
    std::pair<double, double> degrees;
    if (!Parsing::DMSLatitudeLongitude(UTF8String(text), degrees))
        FailValue("Metric Lines XML Error: Invalid latitude,longitude value ^1 for attribute ^2 in tag ^3", text, name,
                  node.tag);
    point = Spherical(degrees.first * lum::kRadiansPerDegree, degrees.second * lum::kRadiansPerDegree, 0.0);
    return true;
}

// The pieces between blanks and commas, each read in turn and appended; false at the first piece
// that does not read, keeping the values before it.
bool ParseIntList(const std::string& text, std::vector<std::int32_t>& out) {
    return Parsing::List<int>(UTF8String(text), kListDelimiters, Parsing::Int, std::back_inserter(out));
}

bool ParseFloatList(const std::string& text, std::vector<float>& out) {
    return Parsing::List<float>(UTF8String(text), kListDelimiters, Parsing::Float, std::back_inserter(out));
}

// Holds nothing but the callback reference; the nesting depth travels as an argument, so leaving a
// container restores it without any bookkeeping.
class Reader {
public:
    explicit Reader(IMetricLineCallbacks& callbacks) : fCallbacks(callbacks) {}

    // `depth` counts the style and layer elements around the node's children.
    void ReadChildren(const KVTree::Node& node, unsigned depth) {
        for (const KVTree::NodePtr& child : node.children) ReadElement(*child, depth);
    }

private:
    // Tags are compared exactly, so "Style" is an unknown element and ends the read. Only the two
    // containers receive the depth, because leaves never descend into their children.
    void ReadElement(const KVTree::Node& node, unsigned depth) {
        const std::string& tag = node.tag;
        if (tag == "style") return ReadStyle(node, depth);
        if (tag == "layer") return ReadLayer(node, depth);
        if (tag == "small_circle") return ReadSmallCircle(node);
        if (tag == "great_circle") return ReadGreatCircle(node);
        if (tag == "geodesic") return ReadGeodesic(node);
        if (tag == "rhumb") return ReadRhumb(node);
        if (tag == "point") return ReadPoint(node);
        if (tag == "tissot_ellipse") return ReadTissotEllipse(node);
        if (tag == "isocol") return ReadIsocol(node);
        throw Formatting::Exception(UTF8String("Metric Lines XML Error: unknown element ^1"), UTF8String(tag));
    }

    // The depth of a container's children; refuses a container nested too deep to be a drawing.
    static unsigned Enter(unsigned depth) {
        // Children of the root arrive with depth 0, so the 64th nested container arrives with 63
        // and passes, and the 65th arrives with 64 and is refused. This also bounds the recursion
        // between ReadElement and ReadChildren.
        if (depth >= kMaxContainerDepth)
            Fail("Metric Lines XML Error: style and layer elements may be nested at most 64 deep");
        return depth + 1;
    }

    void ReadStyle(const KVTree::Node& node, unsigned depth) {
        // Checked before any begin call, so a container that is nested too deep is never
        // announced.
        const unsigned inner = Enter(depth);
        std::string text;
        // A coverage attribute wins outright: stroke_color, width and dashes are then not even
        // read, so malformed ones go unnoticed.
        if (GetAttribute(node, "coverage", text)) {
            fCallbacks.BeginCoverageStyle(UTF8String(text));
        } else {
            double width = 0;
            // On success `text` holds the stroke_color; GetScalar reads the width through its own
            // string and does not disturb it.
            if (!GetAttribute(node, "stroke_color", text) || !GetScalar(node, "width", width))
                Fail("Metric Lines XML Error: style element requires either coverage attribute, or "
                     "stroke_color/width/dashes attributes");
            std::vector<std::int32_t> rgba;
            const bool parsed = ParseIntList(text, rgba);
            // The size test is needed beside `parsed`, since a list can read without error and
            // still have the wrong length. "255,128,0" passes, "255,128" fails here, and "256,0,0"
            // fails in the loop below.
            bool inRange = parsed && (rgba.size() == 3 || rgba.size() == 4);
            for (const std::int32_t c : rgba) inRange = inRange && c >= 0 && c <= 255;
            if (!inRange)
                Fail("Metric Lines XML Error: style element stroke_color attribute requires 3 or 4 integers from 0..255");
            // Stays empty when the attribute is absent or its first piece is not a number, and is
            // passed on that way.
            std::vector<float> dashes;
            // A dash piece that is not a number ends the pattern there, keeping the lengths before it.
            if (std::string pattern; GetAttribute(node, "dashes", pattern)) ParseFloatList(pattern, dashes);
            // Three integers mean an opaque colour: "255,128,0" is reported with 255 as its fourth
            // component.
            fCallbacks.BeginStrokeStyle(rgba[0], rgba[1], rgba[2], rgba.size() == 4 ? rgba[3] : 255, width, dashes);
        }
        ReadChildren(node, inner);
        fCallbacks.EndStyle();
    }

    // Alpha is lenient about range but not about syntax: 0.25 is kept, 1.5 becomes 1, and text
    // that is no number still throws from GetScalar.
    void ReadLayer(const KVTree::Node& node, unsigned depth) {
        const unsigned inner = Enter(depth);
        double alpha = 1;
        // Written as a negated range test so that NaN falls back to opaque too.
        if (!GetScalar(node, "alpha", alpha) || !(alpha >= 0 && alpha <= 1)) alpha = 1;
        fCallbacks.BeginLayer(static_cast<float>(alpha));
        ReadChildren(node, inner);
        fCallbacks.EndLayer();
    }

    // Forms are tried in order and the first complete one wins, so radius beats radius_meters when
    // both are given. Each form reads again all it needs, so values left by a failed attempt do no
    // harm.
    void ReadSmallCircle(const KVTree::Node& node) {
        Spherical center, start, middle, end;
        double radius = 0, azimuth = 0, sweep = 0;
        const char* const requiresSweep = "Metric Lines XML Error: small_circle with azimuth requires sweep";
        if (GetLatLong(node, "center", center) && GetDegrees(node, "radius", radius)) {
            // Without an azimuth the circle is whole and a sweep is not looked at. With one, a
            // missing sweep is an error and does not fall through to the later forms.
            if (!GetDegrees(node, "azimuth", azimuth)) return fCallbacks.WholeSmallCircle(center, radius);
            if (!GetDegrees(node, "sweep", sweep)) Fail(requiresSweep);
            return fCallbacks.SmallCircleArc(center, radius, azimuth, sweep);
        }
        if (GetLatLong(node, "center", center) && GetScalar(node, "radius_meters", radius)) {
            if (!GetDegrees(node, "azimuth", azimuth)) return fCallbacks.WholeSmallCircleMeters(center, radius);
            if (!GetDegrees(node, "sweep", sweep)) Fail(requiresSweep);
            return fCallbacks.SmallCircleArcMeters(center, radius, azimuth, sweep);
        }
        // Also reached when a center is present but has neither kind of radius.
        if (GetLatLong(node, "start", start) && GetLatLong(node, "middle", middle) && GetLatLong(node, "end", end))
            return fCallbacks.SmallCircleThroughPoints(start, middle, end);
        Fail("Metric Lines XML Error: small_circle element requires either center/radius, center/radius_meters, "
             "start/middle/end, center/radius/azimuth/sweep, or center/radius_meters/azimuth/sweep attributes");
    }

    void ReadGreatCircle(const KVTree::Node& node) {
        Spherical center, start, middle, end;
        double azimuth = 0, sweep = 0;
        // Must precede the center-only form, which would otherwise match every arc as well. A
        // center with just one of azimuth and sweep falls through and is reported as a whole
        // circle.
        if (GetLatLong(node, "center", center) && GetDegrees(node, "azimuth", azimuth) && GetDegrees(node, "sweep", sweep))
            return fCallbacks.GreatCircleArc(center, azimuth, sweep);
        if (GetLatLong(node, "center", center)) return fCallbacks.WholeGreatCircle(center);
        // Tried before start/end, which would also match and drop the middle point. The callback
        // gets a pointer to a local, valid only during the call; null tells it that no middle was
        // given.
        if (GetLatLong(node, "start", start) && GetLatLong(node, "middle", middle) && GetLatLong(node, "end", end))
            return fCallbacks.GreatCircleThroughPoints(start, &middle, end);
        if (GetLatLong(node, "start", start) && GetLatLong(node, "end", end))
            return fCallbacks.GreatCircleThroughPoints(start, nullptr, end);
        Fail("Metric Lines XML Error: great_circle element requires either center, center/radius_meters, start/end, "
             "start/middle/end, or center/azimuth/sweep attributes");
    }

    // Geodesics and rhumb lines share their forms; the rhumb line names its azimuth "bearing".
    template <class Ends, class Distance, class Cycles>
    void ReadPath(const KVTree::Node& node, const char* azimuthName, Ends ends, Distance distance, Cycles cycles,
                  const char* message) {
        // `value` serves both distance_meters and cycles. With start, azimuth and cycles="2", the
        // first form stops at the missing end, the second at the missing distance, and the third
        // passes on 2.
        Spherical start, end;
        double azimuth = 0, value = 0;
        if (GetLatLong(node, "start", start) && GetLatLong(node, "end", end)) return (fCallbacks.*ends)(start, end);
        if (GetLatLong(node, "start", start) && GetDegrees(node, azimuthName, azimuth) &&
            GetScalar(node, "distance_meters", value))
            return (fCallbacks.*distance)(start, azimuth, value);
        if (GetLatLong(node, "start", start) && GetDegrees(node, azimuthName, azimuth) && GetScalar(node, "cycles", value))
            return (fCallbacks.*cycles)(start, azimuth, value);
        Fail(message);
    }

    void ReadGeodesic(const KVTree::Node& node) {
        ReadPath(node, "azimuth", &IMetricLineCallbacks::GeodesicEnds, &IMetricLineCallbacks::GeodesicDistance,
                 &IMetricLineCallbacks::GeodesicCycles,
                 "Metric Lines XML Error: geodesic element requires either start/end, start/azimuth/distance_meters, "
                 "or start/azimuth/cycles attributes");
    }

    // An "azimuth" attribute on a rhumb element is not read, and does not count towards any form.
    void ReadRhumb(const KVTree::Node& node) {
        ReadPath(node, "bearing", &IMetricLineCallbacks::RhumbEnds, &IMetricLineCallbacks::RhumbDistance,
                 &IMetricLineCallbacks::RhumbCycles,
                 "Metric Lines XML Error: rhumb element requires either start/end, start/bearing/distance_meters, "
                 "or start/bearing/cycles attributes");
    }

    void ReadPoint(const KVTree::Node& node) {
        Spherical coord;
        if (!GetLatLong(node, "coord", coord)) Fail("Metric Lines XML Error: point element requires coord attribute");
        fCallbacks.PointLocation(coord);
    }

    // The attribute name picks the unit: radius is read as an angle and wins over radius_mm, which
    // is read as a plain number.
    void ReadTissotEllipse(const KVTree::Node& node) {
        Spherical coord;
        double radius = 0;
        if (GetLatLong(node, "coord", coord) && GetDegrees(node, "radius", radius))
            return fCallbacks.TissotEllipseDegrees(coord, radius);
        if (GetLatLong(node, "coord", coord) && GetScalar(node, "radius_mm", radius))
            return fCallbacks.TissotEllipseMm(coord, radius);
        Fail("Metric Lines XML Error: Tissot ellipse element requires either coord/radius or coord/radius_mm attributes");
    }

    // At most one isocol is reported per element: area comes before max_deformation, and that
    // before scale. Only max_deformation goes through the angle reader.
    void ReadIsocol(const KVTree::Node& node) {
        double value = 0;
        if (GetScalar(node, "area", value)) return fCallbacks.ArealInflationIsocol(value);
        if (GetDegrees(node, "max_deformation", value)) return fCallbacks.AngularDeformationIsocol(value);
        if (GetScalar(node, "scale", value)) return fCallbacks.ScaleIsocol(value);
        Fail("Metric Lines XML Error: Isocol element requires 'area', 'max_deformation', or 'scale' attribute");
    }

    // Not owned; it must outlive the Reader, which Read creates as a temporary for a single walk.
    IMetricLineCallbacks& fCallbacks;
};

}  // namespace

void Read(IMetricLineCallbacks& callbacks, const std::string& text) {
    const KVTree::NodePtr root = KVTree::FromXML(text);
    if (root->tag != "metric_lines") Fail("Metric Lines XML Error: must begin with metric_lines element");
    // The root is not counted as a container, and its own attributes are not read.
    Reader(callbacks).ReadChildren(*root, 0);
}

}  // namespace MetricLines
