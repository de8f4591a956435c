#pragma once
// The pieces of the boundary XML reader and writer that the boundary self-tests share: the text
// form of a boundary, the reader's view of one element, and the middle of a longitude span.

#include "boundaries/smallcircle/SmallCircle.h"
#include "numerics/geometry/Spherical.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/kvtree/KVTree.h"

#include <memory>
#include <vector>

class SmallCirclesPath;

// One segment of boundary XML: start, middle and end in degrees.
struct BoundarySegment {
    SphericalDegrees start;
    SphericalDegrees middle;
    SphericalDegrees end;
};

// The boundary XML of an inside point and paths, every coordinate "%.15f" (latitude first):
//   "<boundary inside='lat,lon'>\n", per path "\t<path>\n", per segment
//   "    <segment start='lat,lon' middle='lat,lon' end='lat,lon' />\n", "  </path>\n", and
//   "</boundary>\n".
UTF8String BoundaryXMLText(const SphericalDegrees& inside, const std::vector<std::vector<BoundarySegment>>& paths);

// The longitude halfway along the eastward span from west to east, in degrees, wrapped into
// [-180, 180]: east is moved up by whole turns until not below west (an east more than a turn
// beyond west stays), and the middle is half their sum. Exact at any size up to the rounding of
// the middle itself: the ends lose their whole turns first. NaN when either is NaN or infinite.
double MidLongitudeDegrees(double west, double east);

// The reader's view of one element of boundary XML.
class BoundaryXMLNode {
public:
    explicit BoundaryXMLNode(KVTree::NodePtr node) : fNode(std::move(node)) {}

    const std::string& Tag() const noexcept { return fNode->tag; }
    const std::vector<KVTree::NodePtr>& Children() const noexcept { return fNode->children; }

    // Refuses the first attribute, in byte order of the names, that is not among the
    // "/"-separated `allowed` names: "Boundary XML Error: Unexpected attribute <name> in element
    // <tag>; expected <allowed>" ("no attributes" when `allowed` is empty).
    void CheckAttributes(const UTF8String& allowed) const;
    // The point of a required attribute: latitude and longitude in degrees separated by one
    // comma, each in a decimal or degrees/minutes/seconds form with a sign or a hemisphere
    // letter (latitude within +-90, longitude from -180 to 360; NaN and infinities refused), as
    // radians with height 0. "Boundary XML Error: node <tag> missing required property <name>"
    // when absent; "Boundary XML Error: Invalid latitude,longitude value <text> for property
    // <name> in tag <tag>" when it does not read.
    Spherical GetLatLon(const char* name) const;
    // "Boundary XML Error: Unexpected element <tag>; expected <expected>".
    [[noreturn]] void ThrowUnexpectedElement(const char* expected) const;

private:
    KVTree::NodePtr fNode;
};

// A path element: no attributes, at least two children, each read as a segment whatever its tag,
// appended in order (SmallCirclesPath::Append's contiguity errors pass through) and closing.
std::shared_ptr<SmallCirclesPath> ReadBoundaryPath(const BoundaryXMLNode& node);
// A segment element: only start, middle and end (read in that order), joined by
// SmallCircle::ThroughThreePoints. Its children are never looked at.
SmallCircle ReadBoundarySegment(const BoundaryXMLNode& node);
