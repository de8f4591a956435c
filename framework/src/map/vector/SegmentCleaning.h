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
// straight into it, freed at once), each segment a coverage and a stretch of the buffer. Joining
// writes the joined segments into storage of their own, so that once read the buffer never moves:
// while cleaning runs, other threads may read the points of segments cleaning never changes
// (closed rings, IsClosedRing), through Points, provided nothing else adds segments meanwhile.
class SegmentSet {
public:
    struct Segment {
        Path coverage;
        std::size_t first = 0, size = 0;
        bool joined = false;  // in the joined segments' storage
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
    std::span<PackedSpherical> Points(std::size_t i) {
        const Segment& s = fSegments[i];
        return {(s.joined ? fJoined : fPoints).data() + s.first, s.size};
    }
    std::span<const PackedSpherical> Points(std::size_t i) const {
        const Segment& s = fSegments[i];
        return {(s.joined ? fJoined : fPoints).data() + s.first, s.size};
    }
    // Whether `points` form a closed ring: two or more, the last equal to the first.
    static bool IsClosedRing(std::span<const PackedSpherical> points) {
        return points.size() >= 2 && points.front() == points.back();
    }

    // Segment `i` becomes `points`, which may lie in either storage (spans of joined segments are
    // stale after).
    void Replace(std::size_t i, std::span<const PackedSpherical> points);
    // Segment `i` grows by `more` at its end, which may lie in either storage (spans of joined
    // segments are stale after).
    void Append(std::size_t i, std::span<const PackedSpherical> more);
    void Clear(std::size_t i) { fSegments[i].size = 0; }
    // Removes the segments without points, keeping the order of the others.
    void RemoveEmpty();

private:
    std::vector<PackedSpherical> fPoints;
    std::vector<PackedSpherical> fJoined;   // joined segments, each a stretch of its own
    std::vector<Segment> fSegments;
    std::vector<PackedSpherical> fScratch;  // a join's points while the storage grows
};

// The snapping tolerance (radians) of a group's segments, from the spacing of each segment of
// three or more points at index n/3 and the next: the mean of the latitude and longitude steps,
// kept below 0.0003, else brought towards the smallest step. NaN when no segment has three points.
double EstimateCleaningTolerance(const SegmentSet& segments, std::size_t first, std::size_t last);

// Cleans each run of segments whose coverages are equal (without case) on its own, then removes
// the segments that became empty. Expects the segments sorted by coverage.
void CleanVectorSegments(SegmentSet& segments);
// The same, leaving the segments that became empty in their places: the others keep their
// indices. Only segments that are not closed rings are written.
void CleanCoverageGroups(SegmentSet& segments);

// One coverage group, segments [first, last): snaps endpoints within the estimated tolerance onto each
// other (a candidate wins alone, at distance 0, or ten times closer than the one it replaced;
// a segment's own far end must be farther than the candidate), then joins segments with equal
// ends, emptying the absorbed ones. A closed ring is never joined; without a tolerance only the
// joining is done. Endpoints that are not points (the packed codes 1 to 7) are never joined.
void CleanCoverageGroup(SegmentSet& segments, std::size_t first, std::size_t last);

}  // namespace VectorLayer
