/*
 * Delivers one segment per call by decoding records from the current position, joining continued
 * records into one point list. The position carries over between calls, so segments come out in
 * file order. Links are written as a plain chain, each point to the next.
 */
#include "mapdata/native/NextSegmentS.h"

#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kRecordHeader = 62;
constexpr std::uint64_t kPointSize = 8;
constexpr std::uint64_t kCountOffset = 34;
constexpr std::uint32_t kContinuedCount = 65535;

// Copies the bytes because `p` need not be aligned for a 32-bit read.
std::uint32_t BigEndian32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
}

float BigEndianFloat(const char* p) { return std::bit_cast<float>(BigEndian32(p)); }

}  // namespace

int NextSegmentS::Next(std::vector<DBSegment>& points, int& count, Path& coverage) {
    coverage = fCoverage;
    const std::uint64_t size = fData.size();
    const auto left = [&] { return size - fPosition; };
    // The first test keeps left() from wrapping below zero.
    if (fPosition >= size || left() < kRecordHeader + kPointSize) return kEndOfData;

    points.clear();
    count = 0;
    std::uint64_t total = 0;
    for (bool continuing = false;; continuing = true) {
        const char* record = fData.data() + fPosition;
        const std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(record[kCountOffset])) << 8 |
                                static_cast<unsigned char>(record[kCountOffset + 1]);
        fPosition += kRecordHeader;
        if (left() < kPointSize * n) return kEndOfData;  // the record runs past the end of the data
        // Counts repeated points too, so it is an upper bound: records of 65535 and 10 points
        // reserve 65545 and deliver 65544.
        total += n;
        points.reserve(total);
        std::uint32_t i = 0;
        if (continuing && n > 0) {
            fPosition += kPointSize;  // the point that repeats the previous record's last one
            i = 1;
        }
        for (; i < n; ++i) {
            const char* point = fData.data() + fPosition;
            const double longitude = static_cast<double>(BigEndianFloat(point)) * lum::kRadiansPerDegree;
            const double latitude = -static_cast<double>(BigEndianFloat(point + 4)) * lum::kRadiansPerDegree;
            points.push_back(DBSegment{PackedSpherical::Pack(latitude, longitude), 1, 0});
            fPosition += kPointSize;
        }
        // The order matters: the size test keeps the comparison inside the data.
        if (n != kContinuedCount || left() < kRecordHeader + kPointSize ||
            std::memcmp(fData.data() + fPosition - kPointSize, fData.data() + fPosition + kRecordHeader, kPointSize) != 0)
            break;
    }
    // A record with no points is still a segment, with count 0.
    if (!points.empty()) points.back().fLink = 0;
    count = static_cast<int>(points.size());
    return kSegment;
}
