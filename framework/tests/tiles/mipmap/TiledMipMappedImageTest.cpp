/*
 * Checks an image that carries a chain of reduced levels: the level sizes for several pixel
 * formats, how edits to level 0 reach the levels under it, and which tiles get marked for
 * painting. A typical test creates an image, writes rectangles with SetRect, carries them down
 * with UpdateReducedLevels, then compares pixels and marks. Taking the marks also clears them, so
 * where a test takes them decides what it sees later. Reduced pixels are compared with a 2 x 2
 * mean worked out here. Further tests put off the reduced levels until something reads them,
 * exchange the base image, and send an image through a memory stream.
 */
#include "tiles/mipmap/TiledMipMappedImage.h"

#include "tiles/transfer/TiledImageUtils.h"

#include "../TilesTestSupport.h"

#include "imaging/pixelmap/PixelMap.h"
#include "imaging/tiling/ImageTiling.h"
#include "numerics/random/SmallPRNG.h"
#include "runtime/persist/PersistMemStream.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <vector>

namespace {

using Sizes = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using Rects = ITiledMipMappedImage::RectList;

// GetLevelCount and the size getters of reduced levels count as reads of those levels, so calling
// this on a deferred image ends its deferral.
Sizes LevelSizes(ITiledMipMappedImage& image) {
    Sizes sizes;
    for (std::uint32_t i = 0; i < image.GetLevelCount(); ++i) sizes.emplace_back(image.GetLevelPixelsWide(i), image.GetLevelPixelsHigh(i));
    return sizes;
}

// Gives the set positions in ascending order, which the expected lists must follow. A tile's
// position is its column plus its row times the tiles across. With no bit set, find_first returns
// npos at once and the result is empty.
std::vector<std::size_t> Bits(const ChangedTileSet& set) {
    std::vector<std::size_t> bits;
    for (std::size_t b = set.find_first(); b != ChangedTileSet::npos; b = set.find_next(b)) bits.push_back(b);
    return bits;
}

// Rows are packed without padding, w * b bytes apart, so results compare as plain vectors and
// Halved can find the height from the length. Reading a reduced level through this makes deferred
// levels; reading level 0 does not.
std::vector<unsigned char> LevelPixels(ITiledMipMappedImage& image, std::uint32_t level) {
    const std::uint32_t w = image.GetLevelPixelsWide(level), h = image.GetLevelPixelsHigh(level), b = image.GetBytesPerPixel();
    std::vector<unsigned char> pixels(std::size_t{w} * h * b);
    image.GetRect(level, 0, 0, w, h, pixels.data(), static_cast<std::int32_t>(w * b));
    return pixels;
}

// The next level made from `above` directly: each sample the 2 x 2 mean rounded down.
std::vector<unsigned char> Halved(const std::vector<unsigned char>& above, std::uint32_t w, std::uint32_t bytesPerSample,
                                  std::uint32_t samples) {
    // The height follows from the length, which holds only for packed rows and a width above 0.
    // For 700 pixels of 4 bytes, 1484000 / 2800 gives 530 rows.
    const std::uint32_t h = static_cast<std::uint32_t>(above.size() / (std::size_t{w} * bytesPerSample * samples));
    // Halving drops an odd last row or column: 265 rows give 132, and row 264 goes into no mean.
    // That also keeps 2 * x + 1 and 2 * y + 1 inside the source.
    const std::uint32_t hw = w / 2, hh = h / 2, pixelBytes = bytesPerSample * samples;
    std::vector<unsigned char> out(std::size_t{hw} * hh * pixelBytes);
    const auto sample = [&](std::uint32_t x, std::uint32_t y, std::uint32_t s) -> std::uint32_t {
        const unsigned char* p = &above[(std::size_t{y} * w + x) * pixelBytes + s * bytesPerSample];
        // Two-byte samples are low byte first, matching how the mean is written back below; the
        // shift binds tighter than the or.
        return bytesPerSample == 1 ? p[0] : p[0] | p[1] << 8;
    };
    for (std::uint32_t y = 0; y < hh; ++y)
        for (std::uint32_t x = 0; x < hw; ++x)
            for (std::uint32_t s = 0; s < samples; ++s) {
                // Four 16-bit samples add up to at most 262140, so the 32-bit sum cannot overflow.
                // The shift drops the remainder: 1, 2, 2 and 2 make 7, and the mean is 1.
                const std::uint32_t mean =
                    (sample(2 * x, 2 * y, s) + sample(2 * x + 1, 2 * y, s) + sample(2 * x, 2 * y + 1, s) + sample(2 * x + 1, 2 * y + 1, s)) >> 2;
                unsigned char* q = &out[(std::size_t{y} * hw + x) * pixelBytes + s * bytesPerSample];
                q[0] = static_cast<unsigned char>(mean);
                if (bytesPerSample == 2) q[1] = static_cast<unsigned char>(mean >> 8);
            }
    return out;
}

// Wider pixels carry the chain further: 4000 x 3000 ends at 250 x 187 with 2 bytes a pixel and at
// 125 x 93 with 8. Sizes round down on the way, 375 to 187 and 187 to 93. An empty image still has
// one level, of 0 x 0.
TEST(TiledMipMappedImage, LevelCounts) {
    const struct {
        std::uint32_t bytesPerSample, samples, w, h;
        Sizes levels;
    } cases[] = {
        {1, 4, 1000, 1000, {{1000, 1000}, {500, 500}, {250, 250}}},
        {2, 2, 1000, 1000, {{1000, 1000}, {500, 500}, {250, 250}}},
        {2, 4, 1000, 1000, {{1000, 1000}, {500, 500}, {250, 250}, {125, 125}}},
        {1, 2, 4000, 3000, {{4000, 3000}, {2000, 1500}, {1000, 750}, {500, 375}, {250, 187}}},
        {2, 4, 4000, 3000, {{4000, 3000}, {2000, 1500}, {1000, 750}, {500, 375}, {250, 187}, {125, 93}}},
        {1, 2, 256, 256, {{256, 256}}},
        {1, 4, 256, 256, {{256, 256}, {128, 128}}},
        {1, 2, 4096, 32, {{4096, 32}}},  // a single tile row
        {1, 2, 1024, 64, {{1024, 64}}},
        {1, 4, 1024, 64, {{1024, 64}, {512, 32}}},
        {2, 4, 0, 0, {{0, 0}}},
    };
    for (const auto& c : cases) {
        auto image = TiledMipMappedImages::Create(c.bytesPerSample, c.samples, c.w, c.h);
        ASSERT_TRUE(image);
        EXPECT_EQ(LevelSizes(*image), c.levels) << c.bytesPerSample << "x" << c.samples << " " << c.w << "x" << c.h;
        EXPECT_EQ(image->GetBytesPerPixel(), c.bytesPerSample * c.samples);
    }
}

// The two refusals differ. Three samples a pixel fails a check with a text, while 4 bytes a sample
// gives a null pointer and no failed check, so the pointer is what tells a caller in both cases.
TEST(TiledMipMappedImage, UnsupportedFormatsGiveNoImage) {
    std::shared_ptr<ITiledMipMappedImage> image;
    EXPECT_TRUE(Mentions(FailedChecksDuring([&] { image = TiledMipMappedImages::Create(1, 3, 10, 10); }), "Unsupported format"));
    EXPECT_FALSE(image);
    EXPECT_TRUE(FailedChecksDuring([&] { image = TiledMipMappedImages::Create(4, 4, 10, 10); }).empty());
    EXPECT_FALSE(image);
}

// The pixel halves from (100, 70) to (50, 35) to (25, 17), and dividing by 32 gives its tile at
// each level. Widths of 1000, 500 and 250 round up to 32, 16 and 8 tiles across, so the marked
// positions are 67, 17 and 0.
TEST(TiledMipMappedImage, OnePixelMarksOneTilePerLevel) {
    auto image = TiledMipMappedImages::Create(1, 4, 1000, 1000);  // tiles of 32 x 32
    const unsigned char pixel[4] = {1, 2, 3, 4};
    image->SetRect(100, 70, 1, 1, pixel, 4);
    image->UpdateReducedLevels();
    const auto sets = image->TakeNeedsPaintingTiles();
    ASSERT_EQ(sets.size(), 3u);
    // Tile (3, 2) of 32 across, then (1, 1) of 16, then (0, 0) of 8.
    EXPECT_EQ(Bits(*sets[0]), (std::vector<std::size_t>{3 + 2 * 32}));
    EXPECT_EQ(Bits(*sets[1]), (std::vector<std::size_t>{1 + 1 * 16}));
    EXPECT_EQ(Bits(*sets[2]), (std::vector<std::size_t>{0}));
    // Nothing was edited since the first take, so a second one must find each set empty: taking
    // hands the marks over and clears them.
    for (const auto& set : image->TakeNeedsPaintingTiles()) EXPECT_TRUE(set->none());
}

// Pixel 128 would land in column 64 of level 1, but 129 / 2 rounds down to 64 columns, 0 to 63.
// The edit therefore changes nothing there and must leave the level's tiles unmarked.
TEST(TiledMipMappedImage, AChangeWithoutADestinationTileStopsThere) {
    // 129 x 1024 grey: 3 tile columns (the last one pixel wide) over a level 64 wide, 1 column.
    auto image = TiledMipMappedImages::Create(1, 2, 129, 1024);
    ASSERT_EQ(image->GetLevelCount(), 2u);
    const unsigned char pixel[2] = {9, 9};
    image->SetRect(128, 0, 1, 1, pixel, 2);
    image->UpdateReducedLevels();
    const auto sets = image->TakeNeedsPaintingTiles();
    EXPECT_EQ(Bits(*sets[0]), (std::vector<std::size_t>{2}));
    EXPECT_TRUE(sets[1]->none());
}

// Marked neighbours in one tile row become one rectangle. Tiles in different rows stay apart even
// in the same column, as 5 and 15 do.
TEST(TiledMipMappedImage, NeedsPaintingRectanglesMergeAlongTileRows) {
    auto image = TiledMipMappedImages::Create(1, 4, 320, 320);  // 10 x 10 tiles of 32
    // The size must be the tile count of level 0, 10 x 10. One set is enough because the test asks
    // about level 0 only.
    const auto sets = [](std::vector<std::size_t> bits) {
        auto set = std::make_shared<ChangedTileSet>(100);
        for (std::size_t b : bits) set->set(b);
        return ITiledMipMappedImage::TileSets{set};
    };
    // With the clip at (64, 32), tile 1 ends at x = 64 and tile 2 starts there, and both end at y
    // = 32, so both touch it; tile 0 ends at x = 32 and is left out. A clip of no size at (96, 0)
    // still touches tile 2, which spans 64 to 96, while (97, 33) lies past it.
    const struct {
        std::vector<std::size_t> marked;
        std::uint32_t x, y, w, h;
        Rects expected;
    } cases[] = {
        {{0, 1, 2}, 0, 0, 320, 320, {{0, 0, 96, 32}}},
        {{0, 2}, 0, 0, 320, 320, {{0, 0, 32, 32}, {64, 0, 32, 32}}},
        {{5, 15}, 0, 0, 320, 320, {{160, 0, 32, 32}, {160, 32, 32, 32}}},
        {{9, 19, 18}, 0, 0, 320, 320, {{288, 0, 32, 32}, {256, 32, 64, 32}}},
        // Touching the clip rectangle's edge or corner counts; beyond it does not.
        {{0, 1, 2, 11}, 64, 32, 10, 10, {{32, 0, 64, 32}, {32, 32, 32, 32}}},
        {{0, 1, 2}, 96, 0, 0, 0, {{64, 0, 32, 32}}},
        {{0, 1, 2}, 97, 33, 5, 5, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(*image->GetNeedsPaintingRects(0, sets(c.marked), c.x, c.y, c.w, c.h), c.expected) << c.x << "," << c.y;
}

// Random edits with updates in between leave every level equal to one made afresh from the base.
TEST(TiledMipMappedImage, UpdatesEqualAFreshBuildOfEveryLevel) {
    // A fixed seed gives the same edits in each run, so a failure can be repeated.
    SmallPRNG random(21);
    for (const auto& [bytesPerSample, samples] : {std::pair{1u, 2u}, {1u, 4u}, {2u, 2u}, {2u, 4u}}) {
        const std::uint32_t w = 700, h = 530, pixelBytes = bytesPerSample * samples;
        auto image = TiledMipMappedImages::Create(bytesPerSample, samples, w, h);
        ASSERT_GE(image->GetLevelCount(), 2u);
        for (int round = 0; round < 12; ++round) {
            // The corner is drawn first and the size from what remains beyond it, so each
            // rectangle has at least one pixel and stays inside the image.
            const std::uint32_t x = random.Next() % w, y = random.Next() % h;
            const std::uint32_t rw = 1 + random.Next() % (w - x), rh = 1 + random.Next() % (h - y);
            std::vector<unsigned char> pixels(std::size_t{rw} * rh * pixelBytes);
            random.Fill(pixels.data(), pixels.size());
            image->SetRect(x, y, rw, rh, pixels.data(), static_cast<std::int32_t>(rw * pixelBytes));
            // Rounds 1, 4, 7 and 10 skip the update, so the next one has to carry down the changes
            // of two edits together.
            if (round % 3 != 1) image->UpdateReducedLevels();
        }
        image->UpdateReducedLevels();
        // Only level 0 is read from the image as a starting point. Each further expectation is
        // made from the expected level above, not from the image's own, so an error in level 1
        // cannot hide one in level 2.
        std::vector<unsigned char> expected = LevelPixels(*image, 0);
        for (std::uint32_t level = 1; level < image->GetLevelCount(); ++level) {
            expected = Halved(expected, image->GetLevelPixelsWide(level - 1), bytesPerSample, samples);
            EXPECT_EQ(LevelPixels(*image, level), expected) << bytesPerSample << "x" << samples << " level " << level;
        }
    }
}

// The same random edits, with updates between them, into an image and its deferred twin; the
// twin's reduced levels as they were taken before its deferral (reading them through the twin
// would end it).
struct Twins {
    // reduced[0] is level 1, reduced[1] level 2. These pointers reach the tiles directly, so
    // Untouched can look at them while the twin stays deferred.
    std::shared_ptr<ITiledMipMappedImage> plain, deferred;
    std::vector<std::shared_ptr<ITiledImage>> reduced;
};
// GetLevelCount and GetLevel are themselves reads that would make the levels, so they must come
// before DeferReducedLevels. Both images then get the same pixels at the same places and skip the
// same updates, which makes plain the expected result for deferred.
Twins EditedTwins(std::uint32_t seed, int rounds) {
    const std::uint32_t w = 700, h = 530;
    Twins twins{TiledMipMappedImages::Create(1, 4, w, h), TiledMipMappedImages::Create(1, 4, w, h), {}};
    for (std::uint32_t level = 1; level < twins.deferred->GetLevelCount(); ++level)
        twins.reduced.push_back(twins.deferred->GetLevel(level));
    twins.deferred->DeferReducedLevels();
    SmallPRNG random(seed);
    for (int round = 0; round < rounds; ++round) {
        const std::uint32_t x = random.Next() % w, y = random.Next() % h;
        // Sides stop at 200 pixels, so a single edit never covers the whole 700 x 530 image and
        // its marks have a shape worth comparing.
        const std::uint32_t rw = 1 + random.Next() % std::min(w - x, 200u), rh = 1 + random.Next() % std::min(h - y, 200u);
        std::vector<unsigned char> pixels(std::size_t{rw} * rh * 4);
        random.Fill(pixels.data(), pixels.size());
        for (const auto& image : {twins.plain, twins.deferred}) {
            image->SetRect(x, y, rw, rh, pixels.data(), static_cast<std::int32_t>(rw * 4));
            if (round % 3 != 1) image->UpdateReducedLevels();
        }
    }
    // Needed when the last round skipped its own update, as with 2 or 5 rounds; otherwise that
    // edit would still be pending in both images.
    twins.plain->UpdateReducedLevels();
    twins.deferred->UpdateReducedLevels();
    return twins;
}

// Whether every tile of the levels is still a clear word of its backing file: none took a slot.
bool Untouched(const std::vector<std::shared_ptr<ITiledImage>>& levels) {
    for (const auto& level : levels) {
        // Peeking is offered by a separate interface. A level that lacks it counts as touched,
        // since nothing can then be shown about its tiles.
        auto* uniform = dynamic_cast<UniformTiles*>(level.get());
        if (uniform == nullptr) return false;
        for (std::uint32_t t = 0; t < level->TilesAcross() * level->TilesDown(); ++t) {
            // Starts at 1 so that a peek which returned true without setting the word could not
            // pass for a clear tile.
            std::uint64_t word = 1;
            if (!uniform->PeekUniformTile(t, word) || word != 0) return false;
        }
    }
    return true;
}

// Deferred, an image's updates mark level 0 only and leave the reduced levels without a tile,
// whatever is read of level 0; the first read of a reduced level, by each way there is, brings
// every level and every mark to what the image updated all along has.
TEST(TiledMipMappedImage, DeferredLevelsAreMadeByTheirFirstReader) {
    using Reader = std::function<void(ITiledMipMappedImage&)>;
    // Each entry makes one read of a reduced level and gets its own pair of twins, because the
    // first read ends the deferral. The buffers hold exactly one pixel, 4 bytes or 8 for RGBA16.
    // Level 1 is 350 x 265, or 11 x 9 tiles of 32, hence the set of 99; the entry for level 0 can
    // be null as only level 1 is asked for. A new reading method is covered only once it is listed
    // here.
    const std::pair<const char*, Reader> readers[] = {
        {"GetLevelCount", [](ITiledMipMappedImage& i) { i.GetLevelCount(); }},
        {"GetLevel", [](ITiledMipMappedImage& i) { i.GetLevel(2); }},
        {"GetLevelPixelsWide", [](ITiledMipMappedImage& i) { i.GetLevelPixelsWide(1); }},
        {"GetLevelPixelsHigh", [](ITiledMipMappedImage& i) { i.GetLevelPixelsHigh(2); }},
        {"GetRect", [](ITiledMipMappedImage& i) { unsigned char p[4]; i.GetRect(1, 0, 0, 1, 1, p, 4); }},
        {"GetRectBGRA8", [](ITiledMipMappedImage& i) { unsigned char p[4]; i.GetRectBGRA8(2, 0, 0, 1, 1, p, 4); }},
        {"GetRectRGBA8", [](ITiledMipMappedImage& i) { unsigned char p[4]; i.GetRectRGBA8(1, 0, 0, 1, 1, p, 4); }},
        {"GetRectRGBA16", [](ITiledMipMappedImage& i) { unsigned char p[8]; i.GetRectRGBA16(1, 0, 0, 1, 1, p, 8); }},
        {"GetNeedsPaintingRects", [](ITiledMipMappedImage& i) { i.GetNeedsPaintingRects(1, {nullptr, std::make_shared<ChangedTileSet>(99)}, 0, 0, 1, 1); }},
    };
    std::uint32_t seed = 30;
    for (const auto& [name, read] : readers) {
        Twins twins = EditedTwins(++seed, 10);
        ITiledMipMappedImage& deferred = *twins.deferred;
        const std::uint32_t levels = twins.plain->GetLevelCount();
        ASSERT_EQ(levels, 3u);
        // Level 0 read in every way, and updated again.
        EXPECT_EQ(deferred.GetLevelPixelsWide(0), 700u);
        EXPECT_EQ(deferred.GetLevelPixelsHigh(0), 530u);
        EXPECT_EQ(LevelPixels(deferred, 0), LevelPixels(*twins.plain, 0)) << name;
        unsigned char pixel[8];
        deferred.GetRectBGRA8(0, 5, 5, 1, 1, pixel, 4);
        deferred.GetRectRGBA16(0, 5, 5, 1, 1, pixel, 8);
        // Both images give up their marks at the same point, before the deferred levels exist. The
        // sets for levels 1 and 2 kept here are what the twin must show after its first read.
        const auto plainMarks = twins.plain->TakeNeedsPaintingTiles();
        const auto before = deferred.TakeNeedsPaintingTiles();
        deferred.GetNeedsPaintingRects(0, before, 0, 0, 700, 530);
        // A further update with no new edit must not make the reduced levels either.
        deferred.UpdateReducedLevels();
        EXPECT_TRUE(Untouched(twins.reduced)) << name;
        // The take still returns one set per level while deferred; those of the reduced levels are
        // merely empty.
        ASSERT_EQ(before.size(), 3u);
        EXPECT_EQ(*before[0], *plainMarks[0]) << name;
        EXPECT_TRUE(before[1]->none() && before[2]->none()) << name;

        // From here the twin has to catch up on all edits made since the deferral, in one go.
        read(deferred);
        const auto after = deferred.TakeNeedsPaintingTiles();
        // Level 0's marks were handed out above and the read edits nothing, so only the reduced
        // levels may have new ones.
        EXPECT_TRUE(after[0]->none()) << name;
        EXPECT_EQ(*after[1], *plainMarks[1]) << name;
        EXPECT_EQ(*after[2], *plainMarks[2]) << name;
        for (std::uint32_t level = 1; level < levels; ++level)
            EXPECT_EQ(LevelPixels(deferred, level), LevelPixels(*twins.plain, level)) << name << " level " << level;

        // From then on updates carry changes down as usual.
        const unsigned char dot[4] = {7, 8, 9, 10};
        // The last pixel, (699, 529), halves to (349, 264), the last one of level 1, and then to
        // row 132, which level 2 with its 132 rows does not have. The twins must agree there as
        // well.
        for (const auto& image : {twins.plain, twins.deferred}) {
            image->SetRect(699, 529, 1, 1, dot, 4);
            image->UpdateReducedLevels();
        }
        for (std::uint32_t level = 0; level < levels; ++level)
            EXPECT_EQ(LevelPixels(deferred, level), LevelPixels(*twins.plain, level)) << name << " level " << level;
        EXPECT_EQ(Bits(*deferred.TakeNeedsPaintingTiles()[2]), Bits(*twins.plain->TakeNeedsPaintingTiles()[2])) << name;
    }
}

// On an image from Create the exchange keeps the same base object. On one that took over a memory
// image through CreateLike it puts a new object in place, with the same pixels and with each tile
// marked changed.
TEST(TiledMipMappedImage, SwappingOutTheBase) {
    auto created = TiledMipMappedImages::Create(1, 4, 300, 300);
    const auto before = created->GetBaseImage();
    created->SwapOutBaseImage();
    EXPECT_EQ(created->GetBaseImage(), before);

    auto map = std::make_shared<PixelMap<32>>(300, 200);
    std::shared_ptr<ITiledImage> memory = ImageTiling::MakeForImage<32>(4, map);
    std::vector<unsigned char> pixels(300u * 200 * 4);
    SmallPRNG(4).Fill(pixels.data(), pixels.size());
    TiledImageUtils::CopyTile(memory, 0, 0, 300, 200, pixels.data(), 1200);
    // Clears the marks that CopyTile left, so the full count at the end cannot be the memory
    // image's own marks carried over.
    memory->TakeChangedTiles();
    auto adopted = TiledMipMappedImages::CreateLike(memory);
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->GetBaseImage(), memory);
    adopted->SwapOutBaseImage();
    const auto swapped = adopted->GetBaseImage();
    EXPECT_NE(swapped, memory);
    EXPECT_TRUE(SwappedTiledImages::IsSwapped(*swapped, 1, 4));
    EXPECT_EQ(LevelPixels(*adopted, 0), pixels);
    EXPECT_EQ(swapped->TakeChangedTiles()->count(), std::size_t{swapped->TilesAcross()} * swapped->TilesDown());
}

// A base image's uniform tiles (a map's clear corners, a single colour) move out as words of the
// backing file, taking no slot; the others as copies. Every pixel and every mark is as before.
TEST(TiledMipMappedImage, SwappingOutKeepsUniformTilesAsWords) {
    // RGBA8 tiles of 32 x 32: 10 whole columns (what a memory image holds past its right edge is
    // its own affair) and 7 rows, the last partial.
    const std::uint32_t w = 320, h = 200;
    auto map = std::make_shared<PixelMap<32>>(w, h);
    std::shared_ptr<ITiledImage> memory = ImageTiling::MakeForImage<32>(4, map);
    // The zero fill is what makes tile rows 0 and 1, pixel rows 0 to 63, clear.
    std::vector<unsigned char> pixels(std::size_t{w} * h * 4, 0);
    // Tile rows 0-1 clear, 2-3 one colour, 4-6 noise (the last row partial).
    for (std::size_t i = std::size_t{64} * w * 4; i < std::size_t{128} * w * 4; i += 4) {
        const unsigned char colour[4] = {0x10, 0x20, 0x30, 0x40};
        std::memcpy(&pixels[i], colour, 4);
    }
    // Noise covers the last 72 pixel rows, from row 128 on, so no tile there comes out as a single
    // colour.
    SmallPRNG(6).Fill(&pixels[std::size_t{128} * w * 4], std::size_t{h - 128} * w * 4);
    TiledImageUtils::CopyTile(memory, 0, 0, w, h, pixels.data(), static_cast<std::int32_t>(w * 4));
    auto adopted = TiledMipMappedImages::CreateLike(memory);
    ASSERT_TRUE(adopted);
    adopted->SwapOutBaseImage();
    const auto swapped = adopted->GetBaseImage();
    ASSERT_TRUE(SwappedTiledImages::IsSwapped(*swapped, 1, 4));
    // The words can be seen only through the UniformTiles interface, so the test stops here if the
    // new base does not offer it.
    auto* uniform = dynamic_cast<UniformTiles*>(swapped.get());
    ASSERT_NE(uniform, nullptr);
    for (std::uint32_t t = 0; t < swapped->TilesAcross() * swapped->TilesDown(); ++t) {
        const std::uint32_t row = t / swapped->TilesAcross();
        // Preset to 1, so a clear tile passes only if the peek really wrote 0.
        std::uint64_t word = 1;
        const bool kept = uniform->PeekUniformTile(t, word);
        EXPECT_EQ(kept, row < 4) << "tile " << t;
        if (row < 2) { EXPECT_EQ(word, 0u) << "tile " << t; }
        // The word is 8 bytes and a pixel 4, so the colour appears twice. Bytes 10 20 30 40, low
        // byte first, read as 0x40302010.
        if (row >= 2 && row < 4) { EXPECT_EQ(word, 0x4030201040302010u) << "tile " << t; }
    }
    EXPECT_EQ(LevelPixels(*adopted, 0), pixels);
    EXPECT_EQ(swapped->TakeChangedTiles()->count(), std::size_t{swapped->TilesAcross()} * swapped->TilesDown());
}

// The image is written before any UpdateReducedLevels call, and none is made on the copy read
// back. That copy must still arrive with its reduced levels filled and all its tiles marked, so
// that a first painting covers everything.
TEST(TiledMipMappedImage, StoredAndReadBackWithEveryTileMarked) {
    auto image = TiledMipMappedImages::Create(2, 2, 600, 400);
    std::vector<unsigned char> pixels(600u * 400 * 4);
    SmallPRNG(8).Fill(pixels.data(), pixels.size());
    image->SetRect(0, 0, 600, 400, pixels.data(), 2400);
    PersistMemIOBuffer buffer;
    {
        // The inner block ends the output stream before the buffer is read.
        PersistMemOStream out(buffer);
        TiledMipMappedImageUtils::WriteImage(image, out);
    }
    PersistMemIStream in(buffer);
    auto back = TiledMipMappedImageUtils::ReadImage(in);
    EXPECT_EQ(LevelPixels(*back, 0), pixels);
    EXPECT_EQ(LevelSizes(*back), LevelSizes(*image));
    const auto sets = back->TakeNeedsPaintingTiles();
    for (std::uint32_t level = 0; level < back->GetLevelCount(); ++level) EXPECT_TRUE(sets[level]->all()) << level;
    // The reduced levels are filled too.
    image->UpdateReducedLevels();
    // The original was brought up to date only just before this, so its level 1 serves as the
    // expected result for the copy.
    EXPECT_EQ(LevelPixels(*back, 1), LevelPixels(*image, 1));
}

}  // namespace
