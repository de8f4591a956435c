#include "boundaries/boundaryutils/BoundaryXML.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/smallcircle/SmallCirclesPath.h"
#include "numerics/geometry/SphericalPoint.h"
#include "runtime/angles/Angle.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/parsing/AngleParsing.h"
#include "runtime/parsing/Parsing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kRadiansPerDegree;
using lum::kDegreesPerRadian;

// ---- writing ----

using Path = std::vector<BoundarySegment>;

// A point of the rectangle's frame carried to geographic coordinates, in degrees.
SphericalDegrees Carried(const SphericalDegrees& p, const SphericalTransform& transform) {
    const Spherical q = transform.Apply(Spherical(p.latitude * kRadiansPerDegree, p.longitude * kRadiansPerDegree, p.height));
    return {q.latitude * kDegreesPerRadian, q.longitude * kDegreesPerRadian, q.height};
}

// The path carried through the transform. Where one segment ends at the point the next begins
// with, and the two are written differently (a pole reached along two meridians, the two ends of
// a parallel at -180 and 180), the point is carried once and used for both, so that the text
// reads back contiguous and closed whatever the transform does to each spelling.
Path CarriedPath(const Path& path, const SphericalTransform& transform) {
    Path out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const BoundarySegment& s = path[i];
        BoundarySegment c{Carried(s.start, transform), Carried(s.middle, transform), Carried(s.end, transform)};
        if (i > 0 && SphericalPoint::Equals(s.start, path[i - 1].end)) c.start = out.back().end;
        out.push_back(c);
    }
    if (!path.empty() && SphericalPoint::Equals(path.back().end, path.front().start)) out.back().end = out.front().start;
    return out;
}

// ---- reading ----

[[noreturn]] void Throw(const char* format, const std::string& a1 = {}, const std::string& a2 = {},
                        const std::string& a3 = {}) {
    throw Formatting::Exception(UTF8String(format), UTF8String(a1), UTF8String(a2), UTF8String(a3));
}

}  // namespace

UTF8String BoundaryXMLText(const SphericalDegrees& inside, const std::vector<std::vector<BoundarySegment>>& paths) {
    UTF8String text = Formatting::Printf("<boundary inside='%.15f,%.15f'>\n", inside.latitude, inside.longitude);
    for (const auto& path : paths) {
        text.s += "\t<path>\n";
        for (const BoundarySegment& s : path)
            text += Formatting::Printf("    <segment start='%.15f,%.15f' middle='%.15f,%.15f' end='%.15f,%.15f' />\n",
                                       s.start.latitude, s.start.longitude, s.middle.latitude, s.middle.longitude,
                                       s.end.latitude, s.end.longitude);
        text.s += "  </path>\n";
    }
    text.s += "</boundary>\n";
    return text;
}

double MidLongitudeDegrees(double west, double east) {
    if (!(std::isfinite(west) && std::isfinite(east))) return kNaN;
    // East is moved up by whole turns until not below west, and the middle is half their sum,
    // wrapped. Worked on the ends less their whole turns (exact at any size), so that no sum or
    // difference of far values rounds turns away.
    if (east < west) {
        // West plus half the eastward gap, which lies in [0, 360): both ends reduced into
        // [-180, 180), their difference lies within a turn either side of 0.
        const double w = Angle::ReducedByTurns(west, 360);
        double gap = Angle::ReducedByTurns(east, 360) - w;
        if (gap < 0) gap += 360;
        return Angle::NormalizedDegrees(w + gap / 2);
    }
    // East stays where it is: half the sum modulo one turn needs the ends modulo two turns.
    return Angle::NormalizedDegrees((Angle::ReducedByTurns(east, 720) + Angle::ReducedByTurns(west, 720)) / 2);
}

void BoundaryXMLNode::CheckAttributes(const UTF8String& allowed) const {
    std::vector<UTF8String> pieces;
    Parsing::Split(allowed, pieces, "/");
    std::set<std::string> names;
    for (const UTF8String& piece : pieces) names.insert(piece.s);
    for (const auto& [name, value] : fNode->properties) {
        if (names.count(name)) continue;
        Throw("Boundary XML Error: Unexpected attribute ^1 in element ^2; expected ^3", name, fNode->tag,
              allowed.empty() ? std::string("no attributes") : allowed.s);
    }
}

Spherical BoundaryXMLNode::GetLatLon(const char* name) const {
    std::string value;
    if (!fNode->Get(name, value)) Throw("Boundary XML Error: node ^1 missing required property ^2", fNode->tag, name);
    std::vector<UTF8String> pieces;
    Parsing::Split(UTF8String(value), pieces, ",");
    double latitude = kNaN, longitude = kNaN;
    if (pieces.size() != 2 || !Parsing::DMSLatitude(pieces[0], latitude) || !Parsing::DMSLongitude(pieces[1], longitude))
        Throw("Boundary XML Error: Invalid latitude,longitude value ^1 for property ^2 in tag ^3", value, name, fNode->tag);
    return {latitude * kRadiansPerDegree, longitude * kRadiansPerDegree, 0.0};
}

void BoundaryXMLNode::ThrowUnexpectedElement(const char* expected) const {
    Throw("Boundary XML Error: Unexpected element ^1; expected ^2", fNode->tag, expected);
}

SmallCircle ReadBoundarySegment(const BoundaryXMLNode& node) {
    node.CheckAttributes("start/middle/end");
    const Spherical start = node.GetLatLon("start");
    const Spherical middle = node.GetLatLon("middle");
    const Spherical end = node.GetLatLon("end");
    return SmallCircle::ThroughThreePoints(start, middle, end);
}

std::shared_ptr<SmallCirclesPath> ReadBoundaryPath(const BoundaryXMLNode& node) {
    node.CheckAttributes("");
    if (node.Children().size() < 2) Throw("Boundary XML Error: path must contain at least two segments");
    auto path = std::make_shared<SmallCirclesPath>();
    for (const KVTree::NodePtr& child : node.Children()) path->Append(ReadBoundarySegment(BoundaryXMLNode(child)));
    // Refused here rather than on every later inside test.
    if (!path->IsClosed()) throw SmallCirclesPath::Error(SmallCirclesPath::Error::kIncomplete);
    return path;
}

std::shared_ptr<UserPath> XMLUserPathSpec::ReadBoundaryXML(const UTF8String& xml) {
    const BoundaryXMLNode root(KVTree::FromXML(xml.s));
    if (root.Tag() != "boundary") Throw("Boundary XML Error: must begin with boundary element");
    root.CheckAttributes("inside");
    Spherical inside = root.GetLatLon("inside");
    // A longitude written past 180 (the reader takes up to 360) still names a point of the map.
    inside.longitude = Angle::NormalizedRadians(inside.longitude);
    auto result = std::make_shared<UserPath>(inside);
    for (const KVTree::NodePtr& child : root.Children()) {
        const BoundaryXMLNode node(child);
        if (node.Tag() != "path") node.ThrowUnexpectedElement("path");
        result->AddPath(ReadBoundaryPath(node));
    }
    return result;
}

SharedUserPathSpec XMLUserPathSpec::WriteBoundaryXML(double north, double south, double west, double east,
                                                     const SphericalTransform& transform, bool complement) {
    const bool full = west == east || (std::fabs(west) == 180 && std::fabs(east) == 180);
    const double mid = MidLongitudeDegrees(west, east);
    const double o = complement ? 180 : 0;
    const auto insideLongitude = [&](double longitude) { return Angle::NormalizedDegrees(longitude + o); };

    // A cap: the small circle about a pole, its centre carried through the transform.
    const auto cap = [&](double poleLatitude, double radius) -> SharedUserPathSpec {
        return std::make_shared<SmallCircleUserPathSpec>(Carried({poleLatitude, 0, 0}, transform), radius);
    };
    const auto segment = [](double lat0, double lon0, double lat1, double lon1, double lat2, double lon2) {
        return BoundarySegment{{lat0, lon0, 0}, {lat1, lon1, 0}, {lat2, lon2, 0}};
    };

    SphericalDegrees inside;
    std::vector<Path> paths;
    if (north == 90 && full) {
        return complement ? cap(-90, 90 + south) : cap(90, 90 - south);
    } else if (north == 90 && south == -90) {  // a lune
        paths.push_back({segment(-90, west, 0, west, 90, west), segment(90, east, 0, east, -90, east)});
        inside = {0, insideLongitude(mid), 0};
    } else if (north == 90) {
        const double a = (south + 90) / 2;
        paths.push_back({segment(south, west, a, west, 90, west), segment(90, east, a, east, south, east),
                         segment(south, east, south, mid, south, west)});
        inside = {a, insideLongitude(mid), 0};
    } else if (south == -90 && full) {
        return complement ? cap(90, 90 - north) : cap(-90, 90 + north);
    } else if (south == -90) {
        const double b = (north - 90) / 2;
        paths.push_back({segment(north, east, b, east, -90, east), segment(-90, west, b, west, north, west),
                         segment(north, west, north, mid, north, east)});
        inside = {b, insideLongitude(mid), 0};
    } else if (full) {  // a band between two parallels
        for (const double latitude : {north, south})
            paths.push_back({segment(latitude, -180, latitude, -90, latitude, 0), segment(latitude, 0, latitude, 90, latitude, 180)});
        inside = complement ? SphericalDegrees(90, 0, 0) : SphericalDegrees((north + south) / 2, 0, 0);
    } else {
        const double u = (north + south) / 2;
        paths.push_back({segment(south, west, u, west, north, west), segment(north, west, north, mid, north, east),
                         segment(north, east, u, east, south, east), segment(south, east, south, mid, south, west)});
        inside = complement ? SphericalDegrees(90, 0, 0) : SphericalDegrees(u, mid, 0);
    }

    for (Path& path : paths) path = CarriedPath(path, transform);
    return std::make_shared<XMLUserPathSpec>(BoundaryXMLText(Carried(inside, transform), paths));
}
