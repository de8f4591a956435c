// libFuzzer target: the cleaning of a vector database's segments over arbitrary points, as a
// damaged or hostile database can hand them over (point codes, points at the poles and the
// seam, repeated and coincident ends). The bytes are records: one byte choosing one of four
// coverages (two differ only in case), one byte of point count, then that many 64-bit
// little-endian packed points; a record cut short ends the input. Afterwards no entry may be
// empty, and each coverage's points can only have become fewer (a join shares one point).

#include "map/vector/SegmentCleaning.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Path kCoverages[] = {Path::Intern(UTF8String("Coverage/Coast")), Path::Intern(UTF8String("coverage/COAST")),
                                      Path::Intern(UTF8String("Coverage/River")), Path::Intern(UTF8String("Coverage/Border"))};
    VectorLayer::SegmentSet segments;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const Path& coverage = kCoverages[data[at] % 4];
        const std::size_t count = data[at + 1];
        at += 2;
        if (at + 8 * count > size) break;
        std::vector<PackedSpherical> points;
        for (std::size_t i = 0; i < count; ++i, at += 8) {
            std::uint64_t word = 0;
            for (int b = 7; b >= 0; --b) word = word << 8 | data[at + static_cast<std::size_t>(b)];
            points.push_back(PackedSpherical(word));
        }
        // The layer hands over line segments of two or more points only, sorted by coverage.
        if (points.size() >= 2) segments.Add(coverage, points);
    }
    segments.SortByCoverage();
    std::map<Path, std::size_t> before;
    for (std::size_t i = 0; i < segments.Count(); ++i) before[segments.Coverage(i)] += segments.Points(i).size();
    VectorLayer::CleanVectorSegments(segments);
    std::map<Path, std::size_t> after;
    for (std::size_t i = 0; i < segments.Count(); ++i) {
        if (segments.Points(i).empty()) std::abort();
        after[segments.Coverage(i)] += segments.Points(i).size();
    }
    for (const auto& [coverage, count] : after)
        if (count > before[coverage]) std::abort();
    return 0;
}
