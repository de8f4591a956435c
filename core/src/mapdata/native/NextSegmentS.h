#pragma once
// The SMSB vector format: a 92-byte file header (not read), then big-endian point records: 34
// bytes not read, the point count n (u16) at offset 34, 26 bytes not read, then n points of two
// IEEE singles, longitude and latitude in degrees with the latitude counted positive southward.
// A record of 65535 points continues into the next when that one starts with the same 8 bytes
// as its last point; the repeated point is taken once. Every segment gets the database's
// assigned coverage. The format has no errors: a record that runs past the end ends the data.

#include "mapdata/segments/NextSegment.h"

#include <string>

class NextSegmentS : public NextSegment {
public:
    static constexpr std::uint64_t kHeaderSize = 92;

    // Over `data` (the file without its header), which must outlive the source.
    NextSegmentS(const std::string& data, const Path& coverage) : fData(data), fCoverage(coverage) {}

    std::uint64_t HeaderSize() const override { return kHeaderSize; }
    // kSegment or kEndOfData; elements carry fLink 1, the last 0; count is the number of points.
    int Next(std::vector<DBSegment>& points, int& count, Path& coverage) override;

private:
    const std::string& fData;
    std::uint64_t fPosition = 0;
    Path fCoverage;
};
