#pragma once
// Special decimation: resizes bitmaps of 32-bit pixels (four 8-bit samples, each resampled on
// its own; callers pass BGRA) by separable bilinear interpolation with 8-bit fixed-point weights.
// Along each axis a mapping gives every destination index a source index i (at most source size
// - 2) and a fraction f: value = f source[i] + (1 - f) source[i + 1]. Reduction samples the
// source at the destination pixels' centres ("good" mapping); enlargement gives each destination
// pixel the source pixel it lies in, blending two only where it straddles their border ("box").
//
// Decimate: weights w = trunc(f 256 + 0.5); per sample top = (S[r][c] wx + S[r][c+1] (256 - wx))
// >> 8, bottom likewise from row r + 1, D = (top wy + bottom (256 - wy)) >> 8. Within 3 below
// and 1 above the exact bilinear value of the mapping. SSE2, four pixels a step; the same
// arithmetic in scalar form where the compiler targets no SSE2.
// DecimateScalar, the reference: w = trunc(f 256), one shift: D = ((S[r][c+1] (256 - wx) +
// wx S[r][c]) wy + (S[r+1][c+1] (256 - wx) + wx S[r+1][c]) (256 - wy)) >> 16.
// Both do nothing when the source is 1 pixel wide or high (or less) or the destination has no
// pixels; they write only destination pixels inside the given rectangles (x0, y0, x1, y1; right
// and bottom exclusive; not clipped: callers keep them inside the destination). No cancellation.

#include <cstdint>
#include <functional>
#include <vector>

namespace SpecialDecimation {

struct Rect {
    std::int32_t x0, y0, x1, y1;
    bool operator==(const Rect&) const = default;
};

using MappingCallback = std::function<void(std::uint32_t index, double fraction)>;

// The mappings of `sourceSize` (at least 2) onto `destinationSize`, one callback per destination
// index in increasing order. ComputeMapping chooses box for enlargement, good otherwise.
void ComputeGoodMapping(std::uint32_t sourceSize, std::uint32_t destinationSize, const MappingCallback& callback);
void ComputeBoxMapping(std::uint32_t sourceSize, std::uint32_t destinationSize, const MappingCallback& callback);
void ComputeMapping(std::uint32_t sourceSize, std::uint32_t destinationSize, const MappingCallback& callback);

void Decimate(void* destination, std::uint64_t destinationStride, std::uint32_t destinationWidth,
              std::uint32_t destinationHeight, const void* source, std::uint64_t sourceStride, std::uint32_t sourceWidth,
              std::uint32_t sourceHeight, const std::vector<Rect>& rects);
// Decimate over the whole destination.
void DecimateRegion(void* destination, std::uint64_t destinationStride, std::uint32_t destinationWidth,
                    std::uint32_t destinationHeight, const void* source, std::uint64_t sourceStride,
                    std::uint32_t sourceWidth, std::uint32_t sourceHeight);
void DecimateScalar(void* destination, std::uint64_t destinationStride, std::uint32_t destinationWidth,
                    std::uint32_t destinationHeight, const void* source, std::uint64_t sourceStride, std::uint32_t sourceWidth,
                    std::uint32_t sourceHeight, const std::vector<Rect>& rects);

// Replaces `out` by the destination rectangles to redraw when the source rectangles change: each
// edge scaled (divide before multiply, truncated) with 3 pixels of margin before the scaling in
// source pixels and after it in destination pixels, clamped to 0 .. destination size.
void SetupMapping(std::vector<Rect>& out, const std::vector<Rect>& sourceRects, std::uint32_t destinationWidth,
                  std::uint32_t destinationHeight, std::uint32_t sourceWidth, std::uint32_t sourceHeight);

}  // namespace SpecialDecimation
