#pragma once
// The text vector format, written by hand: for each segment a preface line of three
// tab-separated fields (two names, not used, and the point count; a negative count stands for
// its magnitude), then one line per point with longitude and latitude in decimal degrees,
// separated by a tab. Lines end at CR or LF; blank lines, white space around fields and empty
// fields (two tabs in a row) are ignored; the text ends at a NUL. Every segment gets the
// database's assigned coverage.

#include "mapdata/segments/NextSegment.h"
#include "runtime/encoding/UTFString.h"

#include <algorithm>
#include <string>
#include <vector>

class NextSegmentT : public NextSegment {
public:
    // Over `data` (UTF-8, after the reader's byte-order-mark handling), which must outlive the
    // source.
    NextSegmentT(const std::string& data, const Path& coverage)
        : fData(data), fEnd(std::min(data.find('\0'), data.size())), fCoverage(coverage) {}

    std::uint64_t HeaderSize() const override { return 0; }
    // kSegment or kEndOfData; elements carry fLink 1; count is the number of points. Throws
    // VectorDatabaseError 0 (bad preface), 1 (bad coordinate line) or 2 (the text ends before the
    // announced count).
    int Next(std::vector<DBSegment>& points, int& count, Path& coverage) override;

private:
    // The next line that is not blank, trimmed; false at the end of the text.
    bool ReadLine(UTF8String& line);

    const std::string& fData;
    std::size_t fEnd;  // the first NUL, or the end of the data
    std::size_t fPosition = 0;
    Path fCoverage;
};
