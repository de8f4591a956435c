#pragma once
// Where the paths of a recording lie, so that a player drawing only part of the plane (a band of
// a chunked rasterisation) can pass over the records of paths whose ink cannot reach it without
// reading them.
//
// A span is a run of whole records: one or more complete paths, each a move followed by lines
// and curves and ended by its stroke or fill, with no other record among them, and bounds that
// hold the ink of all of them in the list's outer coordinates (those before any transform
// recorded in the list): each path's points, widened for a stroke by its full line width (the
// pen, butt caps and miter joins up to a limit of 2 reach less), mapped through the transforms
// in force. Passing over a span makes no call for it; a player may do so only where the ink
// cannot change a pixel, which the bounds (with an antialiasing margin of the player's) tell.
//
// What is never in a span, so that passing over one changes nothing else the target sees:
//   a path drawn while its colour, line width or dashing were never set (the checking port
//   reports those), one with a coordinate or a bound that is not finite, one drawn under a
//   transform that is singular or too ill-conditioned to invert exactly, and a path after text
//   when a later path starts without a move (it would continue from the current point that the
//   text left, which only drawing the path in between ends).
// Runs shorter than kMinimumSpanBytes are left out (adjacent paths are joined first): passing
// over them would save little, and the index stays a small fraction of the recording.
// A recording damaged part-way is indexed up to the damage.

#include "graphics/displaylist/DisplayList.h"

#include <cstdint>
#include <memory>
#include <vector>

struct DisplayListPathIndex {
    static constexpr std::uint64_t kMinimumSpanBytes = 256;

    struct Span {
        std::uint64_t begin, end;  // the records' bytes [begin, end) in the recording
        double minX, minY, maxX, maxY;
    };
    // In recording order, not overlapping.
    std::vector<Span> spans;
    // The recording described: its list and the list's count of changes then (see
    // DisplayList::IsIndexedBy); none for an index made from a bare stream.
    const DisplayList* list = nullptr;
    std::uint64_t generation = 0;
};

// Reads the recording from `stream`'s position to its end and indexes its paths.
std::shared_ptr<DisplayListPathIndex> MakePathIndex(DisplayListReadStream& stream);
