#pragma once
// What the registered boundary self-tests share: boundary XML goes through a file of the user
// data folder and back through the reader, and each point is checked with UserPath::Contains.

#include "boundaries/boundaryutils/BoundaryXML.h"
#include "boundaries/boundaryutils/UserPath.h"
#include "numerics/geometry/Spherical.h"
#include "runtime/encoding/UTFString.h"

#include <memory>
#include <vector>

namespace BoundarySelfTests {

// Writes `xml` to a new file of the user data folder (created exclusively with the prefix "path",
// removed when closed, so no user file is touched and runs never clash), reads the file back and
// returns what the boundary XML reader makes of it.
std::shared_ptr<UserPath> WriteAndReadBack(const UTF8String& xml);

// Nothing when path.Contains(point) is `expected`; otherwise throws Formatting::Exception
// "Point (lat,lon) was expected but not found inside the following boundary:\n<xml>\n" or
// "Point (lat,lon) was not expected but was found inside the following boundary:\n<xml>\n",
// the point in degrees with 15 decimals.
void CheckPoint(const UserPath& path, const SphericalDegrees& point, bool expected, const UTF8String& xml);

// A closed path of great-circle edges through `vertices` (degrees) and back to the first, each
// edge's middle the midpoint of the shorter line between its ends.
std::vector<BoundarySegment> PolygonPath(const std::vector<SphericalDegrees>& vertices);

}  // namespace BoundarySelfTests
