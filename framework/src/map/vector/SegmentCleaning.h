#pragma once
// Cleaning of a vector database's segments before they are drawn: within each coverage, ends
// that almost meet are snapped together and segments whose ends coincide are joined, so that a
// coastline stored as many short pieces draws as one continuous line.
//
// Distances are taken on the unpacked points in the plane of latitude and longitude (radians):
// dist²(a, b) = (a.lat - b.lat)² + w(a.lon - b.lon)², w wrapping into [-pi, pi]; no cos(latitude).

#include "mapdata/segments/PackedSpherical.h"
#include "mapdata/styles/Path.h"

#include <map>
#include <memory>
#include <vector>

namespace VectorLayer {

using SegmentPoints = std::vector<PackedSpherical>;
// Line segments by coverage, ordered by coverage without case; segments of one coverage in the
// order they were read.
using SegmentMap = std::multimap<Path, std::shared_ptr<SegmentPoints>>;

// The snapping tolerance (radians) of a group's segments, from the spacing of each segment of
// three or more points at index n/3 and the next: the mean of the latitude and longitude steps,
// kept below 0.0003, else brought towards the smallest step. NaN when no segment has three points.
double EstimateCleaningTolerance(SegmentMap::const_iterator first, SegmentMap::const_iterator last);

// Cleans each run of entries whose coverages are equal (without case) on its own, then removes
// the entries whose segments became empty. Segments are changed in place.
void CleanVectorSegments(SegmentMap& segments);

// One coverage group [first, last): snaps endpoints within the estimated tolerance onto each
// other (a candidate wins alone, at distance 0, or ten times closer than the one it replaced;
// a segment's own far end must be farther than the candidate), then joins segments with equal
// ends, emptying the absorbed ones. A closed ring is never joined; without a tolerance only the
// joining is done. Endpoints that are not points (the packed codes 1 to 7) are never joined.
void CleanCoverageGroup(SegmentMap::iterator first, SegmentMap::iterator last);

}  // namespace VectorLayer
