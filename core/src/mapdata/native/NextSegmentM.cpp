#include "mapdata/native/NextSegmentM.h"

#include "mapdata/segments/VectorDatabaseError.h"
#include "mapdata/styles/BuiltInPaths.h"

#include <array>
#include <cstring>

namespace {

constexpr std::uint64_t kEntrySize = 6;
constexpr std::int64_t kMarker = 0xFFFF;
constexpr std::int64_t kNone = -1;

std::uint16_t Word(const std::string& data, std::uint64_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8);
}

std::int16_t Signed(const std::string& data, std::uint64_t at) { return static_cast<std::int16_t>(Word(data, at)); }

// How the levels of one segment nest while its points are appended.
class Nesting {
public:
    void Append(std::vector<DBSegment>& points, DBSegment element, int level, int& count) {
        if (fPrevious > level) {
            for (int l = 1; l < fPrevious && l <= 5; ++l) fLast[l] = kNone;
            Push(level);
        } else if (fPrevious < level) {
            // Coming back out: one marker copy of the point per level left beyond the first.
            for (bool first = true; fDepth > 0 && fStack[fDepth - 1] < level; first = false) {
                if (!first) points.push_back(element);
                element.fLink = kMarker;
                --fDepth;
                element.fBack = static_cast<std::int64_t>(points.size()) - fDepth;
            }
            if (fDepth == 0 || level < fStack[fDepth - 1]) Push(level);
            element.fLink = 0;
        }
        const auto size = static_cast<std::int64_t>(points.size());
        if (fLast[level] != kNone) points[static_cast<std::size_t>(fLast[level])].fLink = size - fLast[level];
        fLast[level] = size;
        if (level == 5) ++count;
        points.push_back(element);
        fPrevious = level;
    }

private:
    // Levels strictly fall from the bottom of the stack (always 5) to its top: five at most.
    void Push(int level) {
        if (fDepth < static_cast<int>(fStack.size())) fStack[static_cast<std::size_t>(fDepth++)] = level;
    }

    int fPrevious = 6;
    std::array<int, 5> fStack{};
    int fDepth = 0;
    std::array<std::int64_t, 6> fLast{kNone, kNone, kNone, kNone, kNone, kNone};
};

}  // namespace

bool NextSegmentM::CoverageOfCode(std::uint32_t code, Path& coverage) {
    switch (code / 1000) {
        case 1: coverage = StylePath::kCoverageOceanCoast; return true;
        case 2: coverage = StylePath::kCoverageInternationalBoundary; return true;
        case 4: coverage = StylePath::kCoverageProvincialBoundary; return true;
        case 5: coverage = StylePath::kCoverageOceanCoast; return true;
        case 6: coverage = StylePath::kCoverageDrainageLake; return true;
        case 7: coverage = StylePath::kCoverageDrainageRiver; return true;
        case 8: coverage = StylePath::kCoverageSubprovincialBoundary; return true;
        case 9: coverage = StylePath::kCoverageCity; return true;
        default: return false;
    }
}

int NextSegmentM::Next(std::vector<DBSegment>& points, int& count, Path& coverage) {
    points.clear();
    count = 0;
    const std::uint64_t size = fData.size();
    // A file that ends inside an entry ends there: a partial entry is never read.
    if (fPosition > size || size - fPosition < kEntrySize) return kEndOfData;
    Path found;
    if (!CoverageOfCode(Word(fData, fPosition), found)) throw VectorDatabaseError(VectorDatabaseError::kUnknownCoverageCode);
    coverage = found;

    Nesting nesting;
    int level = 5;
    while (level >= 1 && level <= 5) {
        const std::int16_t latitude = Signed(fData, fPosition + 2);
        const std::int16_t longitude = Signed(fData, fPosition + 4);
        fPosition += kEntrySize;
        nesting.Append(points, DBSegment{PackedSpherical::PackArcMinutes(latitude, longitude), 0, 0}, level, count);
        if (size - fPosition < kEntrySize) {
            fPosition = size;  // trailing bytes too short for an entry
            break;
        }
        level = Word(fData, fPosition);
    }

    if (points.size() == 3 && points[0].fPoint == points[2].fPoint) {
        // A degenerate ring: no points, and so no count, since a consumer walks `count` points.
        points.clear();
        count = 0;
    } else if (count == 2 && points.size() > 2 && points.back().fPoint == points.front().fPoint) {
        CloseRing(points, count);
    }
    return kSegment;
}

// Re-links a closed segment whose only level-5 points are its two ends, so that the top-level
// chain runs through its first nested run.
void NextSegmentM::CloseRing(std::vector<DBSegment>& points, int& count) const {
    const auto size = [&] { return static_cast<std::int64_t>(points.size()); };
    std::int64_t s = points[0].fLink;
    if (s <= 0 || s >= size()) return;
    const std::int64_t r = s - points[static_cast<std::size_t>(s)].fBack;
    if (r < 0 || r >= size()) return;
    DBSegment& before = points[static_cast<std::size_t>(s - 1)];
    if (before.fLink == kMarker) {
        before.fPoint = points[static_cast<std::size_t>(s)].fPoint;
        before.fLink = 0;
        points[0].fLink -= 1;
        points.pop_back();
        s -= 1;
    } else {
        points[static_cast<std::size_t>(s)].fBack = 0;
    }
    std::int64_t c = r;
    int n = 3;
    while (points[static_cast<std::size_t>(c)].fLink != 0) {
        const std::int64_t next = c + points[static_cast<std::size_t>(c)].fLink;
        if (next <= c || next >= size()) break;  // a chain of this source never leaves the segment
        c = next;
        ++n;
    }
    points[static_cast<std::size_t>(c)].fLink = s - c;
    points[0].fLink = r;
    count = n;
}
