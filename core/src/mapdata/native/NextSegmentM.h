#pragma once
// The MCAM vector format: six-byte little-endian entries (a word, then latitude and longitude in
// signed arc-minutes). A segment starts at an entry whose word is a feature code (1000 and up;
// code / 1000 picks the coverage) and goes on while the next word is a nesting level 1..5. Every
// point is delivered in file order; the level structure goes into the elements' fLink (forward
// distance to the next element of the same level, 0xFFFF on the marker copies that close a
// nesting run) and fBack fields. `count` is the number of level-5 points delivered: an
// out-and-back ring of three points (first and third equal) is delivered empty, with count 0.

#include "mapdata/segments/NextSegment.h"

#include <string>

class NextSegmentM : public NextSegment {
public:
    // Over `data` (the whole file), which must outlive the source.
    explicit NextSegmentM(const std::string& data) : fData(data) {}

    std::uint64_t HeaderSize() const override { return 0; }
    // kSegment or kEndOfData; an unknown feature code throws VectorDatabaseError 3 and leaves the
    // position at that code. Bytes after the last whole entry are ignored.
    int Next(std::vector<DBSegment>& points, int& count, Path& coverage) override;

    // The coverage of a feature code; false for a code outside the table.
    static bool CoverageOfCode(std::uint32_t code, Path& coverage);

private:
    void CloseRing(std::vector<DBSegment>& points, int& count) const;

    const std::string& fData;
    std::uint64_t fPosition = 0;
};
