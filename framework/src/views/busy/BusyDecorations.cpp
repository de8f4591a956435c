/*
 * Draws the spinner frames in memory and turns an item's progress into a remaining-time caption
 * beside them. Update feeds the estimate and sets the caption; DrawBusy only paints what the last
 * Update left, with a frame number from the caller.
 */
#include "views/busy/BusyDecorations.h"

#include "document/threadrendered/ThreadRenderedObject.h"

#include "runtime/math/Constants.h"

#include <array>
#include <chrono>
#include <cmath>

namespace Spinner {
namespace {

// Twelve spokes round the centre; frame i puts the brightest spoke at position i and lets the
// others fade behind it.
PixelSurface MakeFrame(std::int32_t frame) {
    PixelSurface image(kSize, kSize);
    // With 33 pixels the centre is pixel 16, so the ring from radius 7 to 15 stays one pixel
    // inside the edge.
    const double centre = (kSize - 1) / 2.0;
    for (std::int32_t y = 0; y < kSize; ++y) {
        for (std::int32_t x = 0; x < kSize; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double radius = std::hypot(dx, dy);
            if (radius < 7 || radius > 15) continue;
            const double turn = std::atan2(dx, -dy) / lum::kTwoPi;  // 0 at the top, clockwise
            // Adding kFrames lifts negative angles before fmod: a pixel straight left has turn
            // -0.25, which becomes -3 + 12 = 9.
            const double position = std::fmod(turn * kFrames + kFrames, kFrames);
            // The modulo joins the ends of the circle: position 11.8 rounds to 12 and belongs to
            // spoke 0.
            const auto spoke = static_cast<std::int32_t>(std::lround(position)) % kFrames;
            // Keeps 0.3 either side of a spoke's middle, 18 of its 30 degrees, and leaves the rest
            // as a transparent gap.
            if (std::fabs(position - std::round(position)) > 0.3) continue;
            // Age runs from 0 to 11 and alpha from 255 down to 57. In frame 2 spoke 2 is
            // brightest, spoke 1 has alpha 237, and spoke 3, just ahead, is faintest.
            const std::int32_t age = (frame - spoke + kFrames) % kFrames;
            const auto alpha = static_cast<std::uint32_t>(255 - age * 18);
            const std::uint32_t grey = alpha * 96 / 255;  // premultiplied dark grey
            image.Set(x, y, (alpha << 24) | (grey << 16) | (grey << 8) | grey);
        }
    }
    return image;
}

}  // namespace

std::int32_t ResourceId(std::uint32_t frame) {
    static constexpr std::array<std::int32_t, kFrames> kIds = {113, 122, 123, 124, 114, 115, 116, 117, 118, 119, 120, 121};
    return kIds[frame % kFrames];
}

const PixelSurface& Image(std::uint32_t frame) {
    static const std::array<PixelSurface, kFrames> images = [] {
        return std::array<PixelSurface, kFrames>{MakeFrame(0), MakeFrame(1), MakeFrame(2), MakeFrame(3),
                                                 MakeFrame(4), MakeFrame(5), MakeFrame(6), MakeFrame(7),
                                                 MakeFrame(8), MakeFrame(9), MakeFrame(10), MakeFrame(11)};
    }();
    return images[frame % kFrames];
}

}  // namespace Spinner

ThreadRenderedObjectDecorators::ThreadRenderedObjectDecorators(std::shared_ptr<IThreadRenderedObject> object, Clock clock)
    : fObject(std::move(object)), fClock(std::move(clock)) {
    if (!fClock)
        fClock = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        };
}

void ThreadRenderedObjectDecorators::Update(bool reset) {
    // Read once, so that the comparison, the stored value and the estimate all use the same
    // progress even if it changes meanwhile.
    const double p = fObject->fProgress.load();
    if (!fTimer || fLastProgress > p || reset) {
        fTimer = std::make_unique<ProgressTimer>();
        fCaption = UTF8String();
        if (reset) return;
    }
    const std::int64_t now = fClock();
    fLastProgress = p;
    fTimer->EstimateRemainingAt(p, static_cast<double>(now));
    if (!fTimer->IsValid()) return;
    // An empty caption is filled at once. One set at second 100 stays through 105 and can change
    // from 106.
    if (!fCaption.s.empty() && now <= fCaptionTime + 5) return;
    fCaption = Formatting::Duration(fTimer->Remaining());
    fCaptionTime = now;
}

void ThreadRenderedObjectDecorators::DrawBusy(IBusyCanvas& canvas, std::int32_t x, std::int32_t y,
                                              std::uint32_t frame) const {
    const PixelSurface& image = Spinner::Image(frame);
    canvas.Target().AlphaBlend(x, y, image.Width(), image.Height(), image, 0, 0, image.Width(), image.Height());
    // The text ends at the right and bottom edges of BusyArea, so both rectangles must change
    // together or old text may remain on screen.
    canvas.DrawText({x + Spinner::kSize + 4, y + 4, x + Spinner::kSize + 100, y + Spinner::kSize}, fCaption);
}

DeviceRect ThreadRenderedObjectDecorators::BusyArea(std::int32_t x, std::int32_t y) {
    return {x, y, x + Spinner::kSize + 100, y + Spinner::kSize};
}

void ThreadRenderedObjectDecorators::DrawBusyFrame(IBusyCanvas& canvas, const DeviceRect& itemRect) {
    canvas.FrameRect(itemRect, 0xC0C0C0);
}
