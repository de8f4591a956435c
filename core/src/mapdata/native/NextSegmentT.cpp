#include "mapdata/native/NextSegmentT.h"

#include "mapdata/segments/VectorDatabaseError.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/parsing/Parsing.h"

#include <algorithm>
#include <cstdint>

namespace {

const UTF8String kFieldDelimiter("\t");
// The fewest bytes a coordinate line takes ("1\t2"): bounds what a count may reserve.
constexpr std::size_t kShortestCoordinateLine = 3;

}  // namespace

bool NextSegmentT::ReadLine(UTF8String& line) {
    while (fPosition < fEnd) {
        const std::size_t stop = std::min(fData.find_first_of("\n\r", fPosition), fEnd);
        line = Parsing::RemoveWhitespace(UTF8String(fData.substr(fPosition, stop - fPosition)), true, true);
        fPosition = stop + 1;
        if (!line.empty()) return true;
    }
    return false;
}

int NextSegmentT::Next(std::vector<DBSegment>& points, int& count, Path& coverage) {
    coverage = fCoverage;
    points.clear();
    UTF8String line;
    // A lone vertical tab is not white space to the trimming; it is skipped where a preface is due.
    do {
        if (!ReadLine(line)) return kEndOfData;
    } while (line.s == "\v");

    std::vector<UTF8String> fields;
    Parsing::Split(line, fields, kFieldDelimiter);
    int announced = 0;
    if (fields.size() != 3 || !Parsing::Int(fields[2], announced)) throw VectorDatabaseError(VectorDatabaseError::kBadPreface);
    // The magnitude in 64 bits: -2^31 has none in 32. No more is reserved than the text can hold.
    const std::uint64_t n = announced < 0 ? -static_cast<std::int64_t>(announced) : announced;
    const std::uint64_t left = fPosition < fEnd ? fEnd - fPosition : 0;
    points.reserve(std::min<std::uint64_t>(n, left / kShortestCoordinateLine + 1));

    for (std::uint64_t i = 0; i < n; ++i) {
        if (!ReadLine(line)) throw VectorDatabaseError(VectorDatabaseError::kTooFewCoordinates);
        Parsing::Split(line, fields, kFieldDelimiter);
        double longitude = 0, latitude = 0;
        if (fields.size() != 2 || !Parsing::Double(fields[0], longitude) || !Parsing::Double(fields[1], latitude))
            throw VectorDatabaseError(VectorDatabaseError::kBadCoordinate);
        points.push_back(DBSegment{
            PackedSpherical::Pack(latitude * lum::kRadiansPerDegree, longitude * lum::kRadiansPerDegree), 1, 0});
    }
    count = static_cast<int>(points.size());
    return kSegment;
}
