#pragma once
// What the document window draws over a thread-rendered item while it draws: an animated spinner
// at its top-left corner with the estimated time remaining to its right, and a light grey
// outline. A stopped item (cancelled or failed) keeps a frozen spinner (frame 0) without a
// caption. One decorations object per busy item, kept by the window; the spinner frame is a
// counter of the window's own. Time comes from an injected clock (whole seconds) so that tests
// can drive it. UI thread only; the item's progress is read without a lock.

#include "views/drawcache/PixelSurface.h"

#include "runtime/encoding/UTFString.h"
#include "runtime/persist/Progress.h"

#include <cstdint>
#include <functional>
#include <memory>

class IThreadRenderedObject;

// Where the decorations draw: the device, and text in the device's current font and colour.
class IBusyCanvas {
public:
    virtual ~IBusyCanvas() = default;
    virtual IDrawTarget& Target() = 0;
    // Left- and top-aligned text in `rect`, transparent background.
    virtual void DrawText(const DeviceRect& rect, const UTF8String& text) = 0;
    // A solid 1-pixel outline of `rect` in 0xRRGGBB.
    virtual void FrameRect(const DeviceRect& rect, std::uint32_t rgb) = 0;
};

namespace Spinner {

constexpr std::int32_t kFrames = 12;
constexpr std::int32_t kSize = 33;
// The program resource of frame (frame modulo 12): 113, 122, 123, 124, 114, ... 121.
std::int32_t ResourceId(std::uint32_t frame);
// The image of frame (frame modulo 12): 33 x 33 premultiplied pixels, made once per process.
const PixelSurface& Image(std::uint32_t frame);

}  // namespace Spinner

class ThreadRenderedObjectDecorators {
public:
    // Seconds of the system clock.
    using Clock = std::function<std::int64_t()>;

    // An empty clock reads the system clock.
    explicit ThreadRenderedObjectDecorators(std::shared_ptr<IThreadRenderedObject> object, Clock clock = {});

    // Feeds the item's progress to the estimate. A new estimate starts (and the caption empties)
    // when there is none yet, when progress went backwards or with `reset` (the item stopped;
    // then nothing else happens). A shown caption changes at most every 5 seconds.
    void Update(bool reset);
    const UTF8String& Caption() const noexcept { return fCaption; }

    // The spinner image of `frame` 1:1 at (x, y), the caption beside it.
    void DrawBusy(IBusyCanvas& canvas, std::int32_t x, std::int32_t y, std::uint32_t frame) const;
    // The area spinner and caption cover at (x, y), to invalidate.
    static DeviceRect BusyArea(std::int32_t x, std::int32_t y);
    // The item's outline in RGB(192, 192, 192).
    static void DrawBusyFrame(IBusyCanvas& canvas, const DeviceRect& itemRect);

private:
    std::shared_ptr<IThreadRenderedObject> fObject;
    Clock fClock;
    double fLastProgress = 0;
    std::int64_t fCaptionTime = 0;
    UTF8String fCaption;
    std::unique_ptr<ProgressTimer> fTimer;
};
