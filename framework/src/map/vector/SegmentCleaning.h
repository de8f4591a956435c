#pragma once
// Cleaning of a vector database's segments before they are drawn: within each coverage, ends
// that almost meet are snapped together and segments whose ends coincide are joined, so that a
// coastline stored as many short pieces draws as one continuous line.
//
// Distances are taken on the unpacked points in the plane of latitude and longitude (radians):
// dist²(a, b) = (a.lat - b.lat)² + w(a.lon - b.lon)², w wrapping into [-pi, pi]; no cos(latitude).

#include "mapdata/segments/PackedSpherical.h"
#include "mapdata/styles/Path.h"

#include <cstddef>
#include <span>
#include <vector>

namespace VectorLayer {

// A database's line segments: every segment's points one after another in one buffer (read
// straight into it, freed at once), each segment a coverage and a stretch of the buffer. A
// stretch no segment names any more (one absorbed by a join) stays in the buffer unused.
class SegmentSet {
public:
    struct Segment {
        Path coverage;
        std::size_t first = 0, size = 0;
    };

    // The buffer the next segment's points are appended to; Keep makes them a segment.
    std::vector<PackedSpherical>& Buffer() { return fPoints; }
    // The points appended since `first` become a segment of `coverage`, after those kept before.
    void Keep(const Path& coverage, std::size_t first) { fSegments.push_back({coverage, first, fPoints.size() - first}); }
    // A segment of `points` (a copy) after those kept before.
    void Add(const Path& coverage, std::span<const PackedSpherical> points);
    // Orders the segments by coverage without case, those of one coverage in the order kept.
    void SortByCoverage();

    std::size_t Count() const { return fSegments.size(); }
    const Path& Coverage(std::size_t i) const { return fSegments[i].coverage; }
    std::span<PackedSpherical> Points(std::size_t i) { return {fPoints.data() + fSegments[i].first, fSegments[i].size}; }
    std::span<const PackedSpherical> Points(std::size_t i) const { return {fPoints.data() + fSegments[i].first, fSegments[i].size}; }

    // Segment `i` becomes `points`, which may lie in the buffer (spans of it are stale after).
    void Replace(std::size_t i, std::span<const PackedSpherical> points);
    // Segment `i` grows by `more` at its end, which may lie in the buffer (spans of it are stale
    // after).
    void Append(std::size_t i, std::span<const PackedSpherical> more);
    void Clear(std::size_t i) { fSegments[i].size = 0; }
    // Removes the segments without points, keeping the order of the others.
    void RemoveEmpty();

private:
    std::vector<PackedSpherical> fPoints;
    std::vector<Segment> fSegments;
    std::vector<PackedSpherical> fScratch;  // a join's points while the buffer grows
};

// The snapping tolerance (radians) of a group's segments, from the spacing of each segment of
// three or more points at index n/3 and the next: the mean of the latitude and longitude steps,
// kept below 0.0003, else brought towards the smallest step. NaN when no segment has three points.
double EstimateCleaningTolerance(const SegmentSet& segments, std::size_t first, std::size_t last);

// Cleans each run of segments whose coverages are equal (without case) on its own, then removes
// the segments that became empty. Expects the segments sorted by coverage.
void CleanVectorSegments(SegmentSet& segments);

// One coverage group, segments [first, last): snaps endpoints within the estimated tolerance onto each
// other (a candidate wins alone, at distance 0, or ten times closer than the one it replaced;
// a segment's own far end must be farther than the candidate), then joins segments with equal
// ends, emptying the absorbed ones. A closed ring is never joined; without a tolerance only the
// joining is done. Endpoints that are not points (the packed codes 1 to 7) are never joined.
void CleanCoverageGroup(SegmentSet& segments, std::size_t first, std::size_t last);

}  // namespace VectorLayer
