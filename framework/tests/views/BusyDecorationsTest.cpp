// The busy decorations: spinner frames and the remaining-time caption, timed by a scripted clock.

#include "views/busy/BusyDecorations.h"

#include "document/threadrendered/ThreadRenderedObject.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Blended images land in the surface, while captions and frames are only recorded. A pixel
// comparison therefore sees the spinner alone, and texts are checked by rectangle and content.
class RecordingCanvas : public IBusyCanvas {
public:
    explicit RecordingCanvas(PixelSurface& surface) : fTarget(surface) {}
    IDrawTarget& Target() override { return fTarget; }
    void DrawText(const DeviceRect& rect, const UTF8String& text) override { texts.emplace_back(rect, text.s); }
    void FrameRect(const DeviceRect& rect, std::uint32_t rgb) override { frames.emplace_back(rect, rgb); }

    std::vector<std::pair<DeviceRect, std::string>> texts;
    std::vector<std::pair<DeviceRect, std::uint32_t>> frames;

private:
    SurfaceTarget fTarget;
};

// The sizes are compared first, so memcmp is not run over two images of different extent.
bool SameImage(const PixelSurface& a, const PixelSurface& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Pixels(), b.Pixels(), static_cast<std::size_t>(a.RowBytes()) * a.Height()) == 0;
}

TEST(BusyDecorations, FramesCycleThroughTwelveImages) {
    // The ids do not rise with the frame: after 113 come 122 to 124 and only then 114 to 121.
    const std::int32_t ids[] = {113, 122, 123, 124, 114, 115, 116, 117, 118, 119, 120, 121};
    for (std::uint32_t frame = 0; frame < 30; ++frame) EXPECT_EQ(Spinner::ResourceId(frame), ids[frame % 12]) << frame;
    // Equal addresses, not just equal pixels: frame 13 is 13 - 12 = 1 and returns the very same
    // image object.
    EXPECT_EQ(&Spinner::Image(13), &Spinner::Image(1));
    for (std::uint32_t frame = 1; frame < 12; ++frame) EXPECT_FALSE(SameImage(Spinner::Image(0), Spinner::Image(frame)));
    EXPECT_EQ(Spinner::Image(0).Width(), 33);
    // Frame 13 draws frame 1's image at the item's corner, and the caption beside it.
    auto object = std::make_shared<IThreadRenderedObject>();
    ThreadRenderedObjectDecorators decorators(object, [] { return std::int64_t(0); });
    PixelSurface drawn(200, 60), expected(200, 60);
    RecordingCanvas canvas(drawn);
    decorators.DrawBusy(canvas, 10, 20, 13);
    SurfaceTarget(expected).AlphaBlend(10, 20, 33, 33, Spinner::Image(1), 0, 0, 33, 33);
    EXPECT_TRUE(SameImage(drawn, expected));
    ASSERT_EQ(canvas.texts.size(), 1u);
    // The caption starts 4 pixels right of the 33-pixel spinner, 10 + 33 + 4 = 47, and 4 below its
    // top. It is 96 wide and ends level with the spinner at 20 + 33 = 53, so the busy area covers
    // both.
    EXPECT_EQ(canvas.texts[0].first, (DeviceRect{47, 24, 143, 53}));
    EXPECT_EQ(ThreadRenderedObjectDecorators::BusyArea(10, 20), (DeviceRect{10, 20, 143, 53}));
    ThreadRenderedObjectDecorators::DrawBusyFrame(canvas, {1, 2, 3, 4});
    EXPECT_EQ(canvas.frames.at(0).second, 0xC0C0C0u);
}

TEST(BusyDecorations, TheCaptionChangesAtMostEveryFiveSeconds) {
    auto object = std::make_shared<IThreadRenderedObject>();
    std::int64_t now = 0;
    ThreadRenderedObjectDecorators decorators(object, [&] { return now; });
    // A steady 1 % per second from second 92: the first estimate, and the caption, at second
    // 100, once the samples span 8 seconds.
    for (now = 92; now <= 100; ++now) {
        // At second 100 the progress is 0.08, reached in 8 seconds. The other 92 percent would
        // take about 92 seconds at that pace, well below an hour.
        object->fProgress = static_cast<float>(0.01 * (now - 92));
        decorators.Update(false);
        EXPECT_EQ(decorators.Caption().s.empty(), now < 100) << now;
    }
    const std::string first = decorators.Caption().s;
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), 5u);  // "mm:ss" below an hour
    for (now = 101; now <= 105; ++now) {
        object->fProgress = static_cast<float>(0.1 + 0.05 * (now - 100));  // faster: a new estimate
        decorators.Update(false);
        // Second 105 is exactly five seconds after the caption appeared and still shows the old
        // text; the new estimate comes through at 106.
        EXPECT_EQ(decorators.Caption().s, first) << now;
    }
    now = 106;
    object->fProgress = 0.4f;
    decorators.Update(false);
    EXPECT_NE(decorators.Caption().s, first);
    // Progress going back restarts the estimate and empties the caption.
    now = 107;
    object->fProgress = 0.1f;
    decorators.Update(false);
    EXPECT_TRUE(decorators.Caption().s.empty());
}

TEST(BusyDecorations, AStoppedItemShowsNoCaption) {
    auto object = std::make_shared<IThreadRenderedObject>();
    std::int64_t now = 0;
    ThreadRenderedObjectDecorators decorators(object, [&] { return now; });
    for (now = 0; now <= 20; ++now) {
        object->fProgress = static_cast<float>(0.02 * now);
        decorators.Update(false);
    }
    ASSERT_FALSE(decorators.Caption().s.empty());
    // The clock has moved on only by the loop's last increment, so it is the stopped flag that
    // empties the caption, without waiting for the five seconds.
    decorators.Update(true);
    EXPECT_TRUE(decorators.Caption().s.empty());
    ++now;
    decorators.Update(true);
    EXPECT_TRUE(decorators.Caption().s.empty());
}

}  // namespace
