#pragma once
// The stream of segments every vector map database is read as. A segment is an ordered list of
// packed geographic points with the coverage style path it is drawn in; each file format has its
// own source deriving from NextSegment. Callers preset the coverage, call Next until it answers
// kEndOfData and do not call it again after that or after an error.

#include "mapdata/segments/PackedSpherical.h"
#include "mapdata/styles/Path.h"

#include <cstdint>
#include <vector>

// One element of a segment. fLink and fBack carry the nesting structure of the MCAM format
// (read by nothing outside its source); other sources write constants there.
struct DBSegment {
    PackedSpherical fPoint;
    std::int64_t fLink = 0;
    std::int64_t fBack = 0;
};

class NextSegment {
public:
    enum Result : int {
        kSegment = 0,         // `points` holds the next segment (it may be empty)
        kPoint = 64,          // a point feature (no source of the readers returns it)
        kEndOfData = 68,      // no further segment; `points` is not meaningful
        kNullShape = 65535,   // a record without geometry (shapefiles); nothing to draw
    };

    virtual ~NextSegment() = default;
    // Bytes at the start of the file that precede the data and are not read.
    virtual std::uint64_t HeaderSize() const = 0;
    // Clears `points` and appends one segment's points in drawing order, sets `coverage` and
    // sets `count` to the number of points on the segment's top-level chain. Format errors throw
    // the format's error class; the file layer's errors pass through.
    virtual int Next(std::vector<DBSegment>& points, int& count, Path& coverage) = 0;
    // As Next, for callers that want the packed points alone (no nesting, no count): the segment's
    // points are appended to `points` in the same order, after what it held (so that a caller may
    // keep every segment in one vector). After an error, what was appended is unspecified. This
    // takes them from Next; a source that can decode into `points` directly does so (shapefile
    // lines and rings).
    virtual int NextPoints(std::vector<PackedSpherical>& points, Path& coverage) {
        int count = 0;
        const int result = Next(fElements, count, coverage);
        for (const DBSegment& element : fElements) points.push_back(element.fPoint);
        return result;
    }

protected:
    NextSegment() = default;
    NextSegment(const NextSegment&) = delete;
    NextSegment& operator=(const NextSegment&) = delete;

private:
    std::vector<DBSegment> fElements;  // NextPoints' segment as Next gives it, kept between calls
};
