#include "tiles/mipmap/MakeChangesVisible.h"

#include "DrainedErrorQueue.h"

#include "numerics/random/SmallPRNG.h"
#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// An image that only counts its updates, and on which thread they ran.
class CountingImage final : public ITiledMipMappedImage {
public:
    void SetRect(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const void*, std::int32_t) override {}
    std::uint32_t GetSamplesPerPixel() const override { return 4; }
    std::uint32_t GetBytesPerSample() const override { return 1; }
    std::uint32_t GetBytesPerPixel() const override { return 4; }
    std::uint32_t GetTileWidth() const override { return 32; }
    std::uint32_t GetTileHeight() const override { return 32; }
    std::uint32_t GetLevelCount() override { return 1; }
    std::shared_ptr<ITiledImage> GetBaseImage() override { return nullptr; }
    std::shared_ptr<ITiledImage> GetLevel(std::uint32_t) override { return nullptr; }
    std::uint32_t GetLevelPixelsWide(std::uint32_t) override { return 0; }
    std::uint32_t GetLevelPixelsHigh(std::uint32_t) override { return 0; }
    void GetRect(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, void*, std::int32_t) override {}
    void GetRectBGRA8(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, void*, std::int32_t) override {}
    void GetRectRGBA8(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, void*, std::int32_t) override {}
    void GetRectRGBA16(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, void*, std::int32_t) override {}
    TileSets TakeNeedsPaintingTiles() override { return {}; }
    std::shared_ptr<RectList> GetNeedsPaintingRects(std::uint32_t, TileSets, std::uint32_t, std::uint32_t, std::uint32_t,
                                                    std::uint32_t) override {
        return std::make_shared<RectList>();
    }
    void UpdateReducedLevels() override {
        if (std::this_thread::get_id() == fProducer) ++producerUpdates;
        else ++backgroundUpdates;
        if (failing) throw std::runtime_error("the disk is gone");
    }
    void SwapOutBaseImage() override {}

    std::atomic<int> backgroundUpdates{0};
    std::atomic<int> producerUpdates{0};
    std::atomic<bool> failing{false};

private:
    std::thread::id fProducer = std::this_thread::get_id();
};

class MakeChangesVisible : public DrainedErrorQueueAndPreferences {};

TEST_F(MakeChangesVisible, UpdatesEveryFiftyMillisecondsOrEverySecond) {
    auto image = std::make_shared<CountingImage>();
    {
        TiledMipMappedImageUtils::MakeChangesVisibleContext context(image);
        std::this_thread::sleep_for(600ms);
        context.Finish();
    }
    // About 12 at 50 ms; loose bounds for loaded machines and sanitizers.
    EXPECT_GE(image->backgroundUpdates.load(), 4);
    EXPECT_LE(image->backgroundUpdates.load(), 14);
    EXPECT_EQ(image->producerUpdates.load(), 1);

    PreferenceStore::SetBool(UTF8String("showDrawingFrequently"), false);
    auto slow = std::make_shared<CountingImage>();
    TiledMipMappedImageUtils::MakeChangesVisibleContext context(slow);
    std::this_thread::sleep_for(300ms);
    // The first update runs at once, the next only after a second.
    EXPECT_EQ(slow->backgroundUpdates.load(), 1);
    // Finish wakes the thread: waiting out the second would take at least 700 ms more.
    const auto start = Clock::now();
    context.Finish();
    EXPECT_LT(Clock::now() - start, 600ms);
    context.Finish();
    EXPECT_EQ(slow->producerUpdates.load(), 1);
}

TEST_F(MakeChangesVisible, AnAbandonedContextEndsItsThreadWithoutAFinalUpdate) {
    PreferenceStore::SetBool(UTF8String("showDrawingFrequently"), false);
    auto image = std::make_shared<CountingImage>();
    Clock::time_point start;
    {
        TiledMipMappedImageUtils::MakeChangesVisibleContext context(image);
        std::this_thread::sleep_for(50ms);
        start = Clock::now();
    }
    // Leaving wakes the thread: waiting out the second would take at least 950 ms more, a margin
    // that holds on a loaded machine under a sanitizer.
    EXPECT_LT(Clock::now() - start, 700ms);
    const int updates = image->backgroundUpdates.load();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(image->backgroundUpdates.load(), updates);
    EXPECT_EQ(image->producerUpdates.load(), 0);
    EXPECT_EQ(image.use_count(), 1);  // the thread and the context let go of it
}

TEST_F(MakeChangesVisible, ABackgroundErrorIsReportedOnceAndFinishMeetsItAgain) {
    auto image = std::make_shared<CountingImage>();
    image->failing = true;
    TiledMipMappedImageUtils::MakeChangesVisibleContext context(image);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(image->backgroundUpdates.load(), 1);
    UTF8String text;
    ASSERT_TRUE(ErrorMessages::Pop(text));
    EXPECT_EQ(text.s, "the disk is gone");
    EXPECT_FALSE(ErrorMessages::Pop(text));
    EXPECT_THROW(context.Finish(), std::runtime_error);
}

TEST_F(MakeChangesVisible, AfterFinishEveryChangeIsInEveryLevel) {
    auto image = TiledMipMappedImages::Create(1, 4, 1024, 1024);
    ASSERT_EQ(image->GetLevelCount(), 4u);
    TiledMipMappedImageUtils::MakeChangesVisibleContext context(image);
    SmallPRNG random(2);
    std::vector<unsigned char> pixels(64 * 64 * 4);
    // The producer writes while the thread updates.
    for (int i = 0; i < 40; ++i) {
        random.Fill(pixels.data(), pixels.size());
        image->SetRect(random.Next() % 960, random.Next() % 960, 64, 64, pixels.data(), 256);
        std::this_thread::sleep_for(5ms);
    }
    const unsigned char corner[4] = {200, 100, 50, 255};
    image->SetRect(1023, 1023, 1, 1, corner, 4);
    context.Finish();
    const auto sets = image->TakeNeedsPaintingTiles();
    // The last change reached every level; the level below holds the mean of its 2 x 2 block.
    EXPECT_TRUE(sets[0]->test(32 * 32 - 1));
    EXPECT_TRUE(sets[3]->test(4 * 4 - 1));
    unsigned char above[2 * 2 * 4], below[4];
    image->GetRect(2, 254, 254, 2, 2, above, 8);
    image->GetRect(3, 127, 127, 1, 1, below, 4);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(below[s], (above[s] + above[4 + s] + above[8 + s] + above[12 + s]) >> 2) << s;
}

}  // namespace
