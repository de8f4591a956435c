#pragma once
// Reads a segment source to its end the way the map's vector layer does (NextPoints, appending to
// one vector), every other
// call through Next instead, so that both ways of reading a segment meet every input. Every call
// must make progress through the input, so more calls than twice its size (plus a few) is a hang:
// trap. A segment's count never exceeds its points, which a consumer walks by the count: trap.
// The format's own errors are expected and end the reading.

#include "mapdata/segments/NextSegment.h"

#include <cstddef>
#include <exception>
#include <vector>

namespace MapDataFuzz {

inline void DriveSource(NextSegment& source, std::size_t inputSize) {
    std::vector<DBSegment> points;
    std::vector<PackedSpherical> packed;
    const std::size_t limit = 2 * inputSize + 16;
    try {
        for (std::size_t calls = 0;; ++calls) {
            if (calls > limit) __builtin_trap();
            Path coverage = Path::Intern("Coverage/Unspecified");
            if (calls % 2 == 0) {
                // Appended to what earlier calls left, as the layer reads every segment into one
                // vector: what was there must stay.
                const std::size_t before = packed.size();
                const PackedSpherical last = before > 0 ? packed.back() : PackedSpherical();
                const int result = source.NextPoints(packed, coverage);
                if (packed.size() < before || (before > 0 && !(packed[before - 1] == last))) __builtin_trap();
                if (result == NextSegment::kEndOfData) return;
                continue;
            }
            points = std::vector<DBSegment>();
            int count = 0;
            const int result = source.Next(points, count, coverage);
            if (result == NextSegment::kEndOfData) return;
            if (result == NextSegment::kSegment && (count < 0 || static_cast<std::size_t>(count) > points.size()))
                __builtin_trap();
        }
    } catch (const std::exception&) {
    }
}

}  // namespace MapDataFuzz
