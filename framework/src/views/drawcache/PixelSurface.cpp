/*
 * Holds the pixel buffer and a software target that composites into it. SurfaceTarget cuts its
 * work to fClip, which stays within the surface, because the surface's At and Set do not check
 * their coordinates.
 */
#include "views/drawcache/PixelSurface.h"

#include <algorithm>
#include <cmath>

// Negative sizes become 0. The factors are widened before multiplying, so large sizes do not
// overflow 32 bits.
PixelSurface::PixelSurface(std::int32_t width, std::int32_t height)
    : fWidth(std::max(width, 0)), fHeight(std::max(height, 0)),
      fPixels(static_cast<std::size_t>(fWidth) * static_cast<std::size_t>(fHeight), 0u) {}

void SurfaceTarget::SetClip(const DeviceRect& clip) {
    fClip = {std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, fSurface.Width()),
             std::min(clip.y1, fSurface.Height())};
}

namespace {

// Premultiplied source over destination, per 8-bit channel.
std::uint32_t SourceOver(std::uint32_t source, std::uint32_t destination) {
    // The share of the destination that stays. At source alpha 128, keep is 127, and a destination
    // channel of 200 adds (200 * 127 + 127) / 255 = 100. Adding 127 rounds to nearest; the cap at
    // 255 stops a channel from spilling into the next.
    const std::uint32_t keep = 255 - (source >> 24);
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t s = (source >> shift) & 0xFF, d = (destination >> shift) & 0xFF;
        const std::uint32_t v = std::min<std::uint32_t>(255, s + (d * keep + 127) / 255);
        result |= v << shift;
    }
    return result;
}

}  // namespace

void SurfaceTarget::AlphaBlend(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                               const PixelSurface& source, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                               std::int32_t sh) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    // Counted before clipping, so a blend wholly outside the clip counts too.
    ++((w == sw && h == sh) ? fExact : fStretched);
    const std::int32_t cx0 = std::max(x, fClip.x0), cx1 = std::min(x + w, fClip.x1);
    const std::int32_t cy0 = std::max(y, fClip.y0), cy1 = std::min(y + h, fClip.y1);
    for (std::int32_t ty = cy0; ty < cy1; ++ty) {
        // Samples at pixel centres: 2 source rows on 4 target rows give 0.25, 0.75, 1.25 and 1.75,
        // hence rows 0, 0, 1, 1.
        const auto row = static_cast<std::int32_t>(std::floor((ty - y + 0.5) * sh / h));
        const std::int32_t srcY = sy + std::clamp(row, 0, sh - 1);
        if (srcY < 0 || srcY >= source.Height()) continue;
        for (std::int32_t tx = cx0; tx < cx1; ++tx) {
            const auto column = static_cast<std::int32_t>(std::floor((tx - x + 0.5) * sw / w));
            const std::int32_t srcX = sx + std::clamp(column, 0, sw - 1);
            if (srcX < 0 || srcX >= source.Width()) continue;
            fSurface.Set(tx, ty, SourceOver(source.At(srcX, srcY), fSurface.At(tx, ty)));
        }
    }
}

void SurfaceTarget::FillBlack(const DeviceRect& rect) {
    for (std::int32_t ty = std::max(rect.y0, fClip.y0); ty < std::min(rect.y1, fClip.y1); ++ty)
        for (std::int32_t tx = std::max(rect.x0, fClip.x0); tx < std::min(rect.x1, fClip.x1); ++tx)
            fSurface.Set(tx, ty, 0xFF000000u);
}
