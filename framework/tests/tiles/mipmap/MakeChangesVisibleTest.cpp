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
#include <vector>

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
        if (std::this_thread::get_id() == fProducer) {
            ++producerUpdates;
        } else {
            {
                std::lock_guard lock(fTimesLock);
                fBackgroundTimes.push_back(Clock::now());
            }
            ++backgroundUpdates;  // after its time, so that a test that sees the count finds the time
        }
        if (failing) throw std::runtime_error("the disk is gone");
    }
    void SwapOutBaseImage() override {}
    void DeferReducedLevels() override {}

    std::atomic<int> backgroundUpdates{0};
    std::atomic<int> producerUpdates{0};
    std::atomic<bool> failing{false};

    // When the background thread began its first update (only once backgroundUpdates is 1 or
    // more). The thread times its waits from after that moment, so a test that compares against
    // it rather than against when it saw the update is not misled by having been kept waiting.
    Clock::time_point FirstBackgroundUpdate() {
        std::lock_guard lock(fTimesLock);
        return fBackgroundTimes.front();
    }

private:
    std::thread::id fProducer = std::this_thread::get_id();
    std::mutex fTimesLock;
    std::vector<Clock::time_point> fBackgroundTimes;
};

class MakeChangesVisible : public DrainedErrorQueueAndPreferences {};

// Waits until `done` holds, a minute at most (only a broken thread takes that long); false when
// it never did. No speed is assumed: the tests wait for what the thread does, not for a time.
template <class Condition>
bool Eventually(Condition done) {
    const auto limit = Clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (Clock::now() >= limit) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST_F(MakeChangesVisible, UpdatesEveryFiftyMillisecondsOrEverySecond) {
    // Updates come again and again, never more often than every 50 ms: after a slow or loaded
    // machine's first four, no more than one per 50 ms since the start (and the one at once).
    auto image = std::make_shared<CountingImage>();
    {
        const auto start = Clock::now();
        TiledMipMappedImageUtils::MakeChangesVisibleContext context(image);
        EXPECT_TRUE(Eventually([&] { return image->backgroundUpdates.load() >= 4; }));
        const int updates = image->backgroundUpdates.load();
        const auto spent = Clock::now() - start;
        EXPECT_LE(updates, 2 + static_cast<int>(spent / 50ms)) << std::chrono::duration<double>(spent).count() << " s";
        context.Finish();
    }
    EXPECT_EQ(image->producerUpdates.load(), 1);

    // With the preference off: the first update at once, the next only a second after it.
    PreferenceStore::SetBool(UTF8String("showDrawingFrequently"), false);
    auto slow = std::make_shared<CountingImage>();
    TiledMipMappedImageUtils::MakeChangesVisibleContext context(slow);
    ASSERT_TRUE(Eventually([&] { return slow->backgroundUpdates.load() >= 1; }));
    const auto first = slow->FirstBackgroundUpdate();
    std::this_thread::sleep_for(300ms);
    // Counted before the clock is read: every update counted began before that reading.
    const int afterSleep = slow->backgroundUpdates.load();
    if (Clock::now() - first < 900ms) { EXPECT_EQ(afterSleep, 1); }
    // Finish wakes the thread instead of waiting out the second, so the thread makes no second
    // update (the final one is the producer's): told whenever Finish was called well before the
    // second was due, however long the machine then takes.
    const auto called = Clock::now();
    context.Finish();
    if (called - first < 900ms) { EXPECT_EQ(slow->backgroundUpdates.load(), 1) << "Finish waited out the second"; }
    context.Finish();
    EXPECT_EQ(slow->producerUpdates.load(), 1);
}

TEST_F(MakeChangesVisible, AnAbandonedContextEndsItsThreadWithoutAFinalUpdate) {
    PreferenceStore::SetBool(UTF8String("showDrawingFrequently"), false);
    auto image = std::make_shared<CountingImage>();
    Clock::time_point first, left;
    {
        TiledMipMappedImageUtils::MakeChangesVisibleContext context(image);
        ASSERT_TRUE(Eventually([&] { return image->backgroundUpdates.load() >= 1; }));
        first = image->FirstBackgroundUpdate();
        left = Clock::now();
    }
    // Leaving wakes the thread: had it waited out the second, its next update would have run
    // (told whenever the context left well before the second was due).
    if (left - first < 900ms) { EXPECT_EQ(image->backgroundUpdates.load(), 1) << "the context waited out the second"; }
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
    UTF8String text;
    ASSERT_TRUE(Eventually([&] { return ErrorMessages::Pop(text); }));
    EXPECT_EQ(text.s, "the disk is gone");
    // The failed thread stops updating: no second update, no second report.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(image->backgroundUpdates.load(), 1);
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

// A deferred image drawn while the thread updates and a reader ends the deferral part-way: after
// Finish each level is the 2 x 2 mean of the one above, whenever the reader came.
TEST_F(MakeChangesVisible, ADeferralEndedWhileDrawingLeavesEveryLevelComplete) {
    for (int when : {0, 7, 19, 39}) {
        auto image = TiledMipMappedImages::Create(1, 4, 512, 512);
        ASSERT_EQ(image->GetLevelCount(), 3u);
        image->DeferReducedLevels();
        TiledMipMappedImageUtils::MakeChangesVisibleContext context(image);
        SmallPRNG random(static_cast<std::uint32_t>(when) + 5);
        std::vector<unsigned char> pixels(48 * 48 * 4);
        std::thread reader;
        for (int i = 0; i < 40; ++i) {
            if (i == when) reader = std::thread([image] { image->GetLevelCount(); });
            random.Fill(pixels.data(), pixels.size());
            image->SetRect(random.Next() % 464, random.Next() % 464, 48, 48, pixels.data(), 48 * 4);
            std::this_thread::sleep_for(2ms);
        }
        reader.join();
        context.Finish();
        for (std::uint32_t level = 1; level < 3; ++level) {
            const std::uint32_t w = image->GetLevelPixelsWide(level), above = w * 2;
            std::vector<unsigned char> top(std::size_t{above} * above * 4), below(std::size_t{w} * w * 4);
            image->GetRect(level - 1, 0, 0, above, above, top.data(), static_cast<std::int32_t>(above * 4));
            image->GetRect(level, 0, 0, w, w, below.data(), static_cast<std::int32_t>(w * 4));
            std::size_t wrong = 0;
            for (std::uint32_t y = 0; y < w; ++y)
                for (std::uint32_t x = 0; x < w; ++x)
                    for (std::uint32_t s = 0; s < 4; ++s) {
                        const auto at = [&](std::uint32_t px, std::uint32_t py) { return top[(std::size_t{py} * above + px) * 4 + s]; };
                        const int mean = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) >> 2;
                        wrong += below[(std::size_t{y} * w + x) * 4 + s] != mean;
                    }
            EXPECT_EQ(wrong, 0u) << "reader at " << when << ", level " << level;
        }
    }
}

}  // namespace
