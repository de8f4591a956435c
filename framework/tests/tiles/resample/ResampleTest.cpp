/*
 * Checks the resampler that makes a tiled image of a new size from another. Most tests go the same
 * way: seeded pixels are put into a tiled image, the resampler builds its result through a factory
 * passed to it, and the result is flattened to packed bytes for comparison. Expected values come
 * from a table of hashes, from means worked out in the test, or from the source itself. The last
 * tests pass in sources, factories and destinations of their own, to see what gets refused and
 * which progress step is in force while rows are written.
 */
#include "tiles/resample/ResampleTiledImage.h"

#include "tiles/transfer/TiledImageUtils.h"

#include "../TilesTestSupport.h"

#include "ExceptionText.h"
#include "ReferenceTable.h"

#include "imaging/tiling/ImageTiling.h"
#include "numerics/random/SmallPRNG.h"
#include "runtime/persist/Progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using TiledImageUtils::ResampleTiledImage;

// Makes pixels whose colour never exceeds the last sample, alpha: (200, 10, 90, 50) becomes (50,
// 10, 50, 50). The table of hashes names only a seed and sizes, so changing the order of the draws
// or this limit would change the source and break the match with each stored hash it affects.
Bytes RandomPixels(std::uint32_t sampleBytes, std::uint32_t samples, std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    Bytes pixels(std::size_t{w} * h * samples * sampleBytes);
    SmallPRNG(seed).Fill(pixels.data(), pixels.size());
    for (std::size_t p = 0; p < std::size_t{w} * h; ++p) {
        std::uint8_t* pixel = pixels.data() + p * samples * sampleBytes;
        if (sampleBytes == 1) {
            for (std::uint32_t c = 0; c + 1 < samples; ++c) pixel[c] = std::min(pixel[c], pixel[samples - 1]);
        } else {
            // Room for four samples, the most a pixel may have here. Copying in and out avoids
            // reading 16-bit values through a pointer into a byte buffer.
            std::uint16_t s[4];
            std::memcpy(s, pixel, samples * 2);
            for (std::uint32_t c = 0; c + 1 < samples; ++c) s[c] = std::min(s[c], s[samples - 1]);
            std::memcpy(pixel, s, samples * 2);
        }
    }
    return pixels;
}

// Takes packed rows, w * samples * sampleBytes apart, and leaves the split into tiles to CopyTile.
// The factory is the same one the tests hand to the resampler.
std::shared_ptr<ITiledImage> ImageOf(const Bytes& pixels, std::uint32_t sampleBytes, std::uint32_t samples, std::uint32_t w,
                                     std::uint32_t h) {
    auto image = MakeTemporaryTiledImageFactory()(sampleBytes, samples, w, h);
    TiledImageUtils::CopyTile(image, 0, 0, w, h, pixels.data(), static_cast<std::int32_t>(w * samples * sampleBytes));
    return image;
}

// Copies out just Width x Height pixels in packed rows. What a partial tile holds beyond the
// image's edge stays out of comparisons and hashes.
Bytes Pixels(const std::shared_ptr<ITiledImage>& image) {
    const std::uint32_t pixelBytes = image->BitsPerPixel() / 8;
    Bytes pixels(std::size_t{image->Width()} * image->Height() * pixelBytes);
    TiledImageUtils::GetRect(image, 0, 0, image->Width(), image->Height(), pixels.data(),
                             static_cast<std::int32_t>(image->Width() * pixelBytes));
    return pixels;
}

TEST(ResampleTiledImage, MatchesTheNumpyReference) {
    // Bilinear enlargement (with its extrapolated edges) and reduction, and nearest neighbour
    // from sources 1 pixel wide or high, in the four formats.
    std::size_t cases = 0;
    ASSERT_TRUE(ReferenceTable::ForEachLine(LUM_TEST_DATA_DIR "/resample.csv", [&](const std::string& line) {
        // A failed ASSERT in here leaves only the lambda, not the test, so that line is not
        // counted and the total below falls short as well.
        const ReferenceTable::Cells cells = ReferenceTable::Split(line);
        ASSERT_EQ(cells.size(), 8u);
        std::uint32_t v[7];
        for (int i = 0; i < 7; ++i) v[i] = static_cast<std::uint32_t>(std::stoul(cells[i]));
        // The names follow the column order of the table: seven decimal numbers, then the hash in
        // hexadecimal, read separately with base 16.
        const auto [seed, sampleBytes, samples, w, h, nw, nh] = v;
        auto source = ImageOf(RandomPixels(sampleBytes, samples, w, h, seed), sampleBytes, samples, w, h);
        auto resampled = ResampleTiledImage(MakeTemporaryTiledImageFactory(), source, nw, nh, false);
        ASSERT_EQ(resampled->Width(), nw);
        ASSERT_EQ(resampled->Height(), nh);
        ASSERT_EQ(resampled->BitsPerSample(), 8 * sampleBytes);
        ASSERT_EQ(resampled->SamplesPerPixel(), samples);
        const Bytes pixels = Pixels(resampled);
        // The hash covers the flattened pixels, so it does not depend on the tile layout of the
        // result.
        Fnv1a hash;
        hash.Add(pixels.data(), pixels.size());
        EXPECT_EQ(hash.Hash(), std::stoull(cells[7], nullptr, 16)) << line;
        ++cases;
    }));
    // Catches a table that lost lines, which would otherwise pass with fewer cases checked.
    EXPECT_EQ(cases, 240u);
}

// Equality is exact: at a scale of 1 neither the weights nor the rounding may alter a single
// sample. The sizes include some that are not square.
TEST(ResampleTiledImage, TheSameSizeGivesTheSourceUnchanged) {
    for (const auto& [sampleBytes, samples, w, h] : {std::array<std::uint32_t, 4>{1, 2, 3, 3}, {2, 4, 3, 3}, {1, 4, 77, 45}, {2, 2, 40, 90}}) {
        const Bytes pixels = RandomPixels(sampleBytes, samples, w, h, w + h);
        auto resampled = ResampleTiledImage(MakeTemporaryTiledImageFactory(), ImageOf(pixels, sampleBytes, samples, w, h), w, h, false);
        EXPECT_EQ(Pixels(resampled), pixels) << w << " x " << h;
    }
}

// At exactly half the size, each result sample is the mean of its own 2 x 2 block with the
// remainder dropped: 1, 2, 2 and 2 add up to 7 and give 1. The 16-bit formats must round the same
// way.
TEST(ResampleTiledImage, HalvingAveragesEachBlockRoundedDown) {
    for (const auto& [sampleBytes, samples] : {std::pair<std::uint32_t, std::uint32_t>{1, 2}, {1, 4}, {2, 2}, {2, 4}}) {
        const Bytes pixels = RandomPixels(sampleBytes, samples, 4, 4, 3 + samples);
        const Bytes half = Pixels(ResampleTiledImage(MakeTemporaryTiledImageFactory(), ImageOf(pixels, sampleBytes, samples, 4, 4), 2, 2, false));
        // The index counts samples, not bytes, so a 16-bit sample sits at 2 * i and 2 * i + 1, low
        // byte first. The width is passed in because the source rows are 4 pixels long and the
        // result rows 2.
        auto sample = [&](const Bytes& bytes, std::uint32_t width, std::uint32_t x, std::uint32_t y, std::uint32_t k) -> std::uint32_t {
            const std::size_t i = (std::size_t{y} * width + x) * samples + k;
            return sampleBytes == 1 ? bytes[i] : bytes[2 * i] | (std::uint32_t{bytes[2 * i + 1]} << 8);
        };
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 2; ++x)
                for (std::uint32_t k = 0; k < samples; ++k)
                    EXPECT_EQ(sample(half, 2, x, y, k), (sample(pixels, 4, 2 * x, 2 * y, k) + sample(pixels, 4, 2 * x + 1, 2 * y, k) +
                                                         sample(pixels, 4, 2 * x, 2 * y + 1, k) + sample(pixels, 4, 2 * x + 1, 2 * y + 1, k)) / 4)
                        << sampleBytes << "x" << samples << " at " << x << "," << y << " sample " << k;
    }
}

// With a single column there is no second pixel to interpolate with, so each of the 7 result
// pixels in a row must equal the source pixel of that row. The height stays at 9, which keeps rows
// matched one to one.
TEST(ResampleTiledImage, AOnePixelWideSourceRepeatsItsColumn) {
    const Bytes pixels = RandomPixels(1, 4, 1, 9, 21);
    const Bytes wide = Pixels(ResampleTiledImage(MakeTemporaryTiledImageFactory(), ImageOf(pixels, 1, 4, 1, 9), 7, 9, false));
    for (std::uint32_t y = 0; y < 9; ++y)
        for (std::uint32_t x = 0; x < 7; ++x)
            EXPECT_EQ(std::memcmp(&wide[(std::size_t{y} * 7 + x) * 4], &pixels[std::size_t{y} * 4], 4), 0) << x << "," << y;
}

TEST(ResampleTiledImage, EnlargingKeepsPixelsValid) {
    // The extrapolated first and last rows and columns stay within the samples' range and colour
    // within alpha: a hard edge between opaque white and transparent.
    for (const std::uint32_t sampleBytes : {1u, 2u}) {
        // The zero fill gives the transparent right half. At 8 bits a row takes 16 bytes, and the
        // loop below sets the first 8 of them, two pixels with alpha, to 0xFF.
        Bytes pixels(std::size_t{4} * 4 * 4 * sampleBytes, 0);
        for (std::uint32_t y = 0; y < 4; ++y)
            std::memset(&pixels[(std::size_t{y} * 4) * 4 * sampleBytes], 0xFF, 2 * 4 * sampleBytes);  // left half white
        const Bytes big = Pixels(ResampleTiledImage(MakeTemporaryTiledImageFactory(), ImageOf(pixels, sampleBytes, 4, 4, 4), 13, 11, false));
        for (std::size_t p = 0; p < std::size_t{13} * 11; ++p) {
            std::uint32_t s[4];
            for (std::uint32_t k = 0; k < 4; ++k) {
                const std::size_t i = p * 4 + k;
                s[k] = sampleBytes == 1 ? big[i] : big[2 * i] | (std::uint32_t{big[2 * i + 1]} << 8);
            }
            // Sample 3 is alpha. The ASSERT ends the test at the first bad pixel instead of
            // reporting all 143.
            for (std::uint32_t k = 0; k < 3; ++k) ASSERT_LE(s[k], s[3]) << sampleBytes << " pixel " << p;
        }
        // At 16 bits this is the low byte of the first sample, where a drop from 0xFFFF to 0xFFFE
        // would already show.
        EXPECT_EQ(big[0], 0xFF) << "the left edge stays white";
    }
}

// Two different causes end in the same text: a source whose attributes are not supported, found
// before a destination is requested, and a factory that returns null for a supported source.
TEST(ResampleTiledImage, RefusedSourcesAndFactoriesThatMakeNothing) {
    // 12-bit samples and 3 samples a pixel: a generic view of a plain pixel store can claim them.
    int asked = 0;
    TiledImageFactory counting = [&](std::uint32_t b, std::uint32_t s, std::uint32_t w, std::uint32_t h) {
        ++asked;
        return MakeTemporaryTiledImageFactory()(b, s, w, h);
    };
    // Has a supported format, so when it is refused at the end of the test, the factory's null is
    // the only cause.
    auto rgb = MakeTemporaryTiledImageFactory()(1, 4, 5, 5);
    // Claims a 4 x 4 image in a single tile but returns null for that tile, so the resampler has
    // to decide by the attributes alone. Bits and samples are the only things that vary between
    // the two objects made from it.
    struct Odd : ITiledImage {
        explicit Odd(std::uint32_t bits, std::uint32_t samples) : fBits(bits), fSamples(samples) {}
        std::uint32_t BitsPerPixel() const override { return fBits * fSamples; }
        std::uint32_t BitsPerSample() const override { return fBits; }
        std::uint32_t SamplesPerPixel() const override { return fSamples; }
        std::uint32_t Width() const override { return 4; }
        std::uint32_t Height() const override { return 4; }
        std::uint32_t TileWidth() const override { return 32; }
        std::uint32_t TileHeight() const override { return 32; }
        std::uint32_t TilesAcross() const override { return 1; }
        std::uint32_t TilesDown() const override { return 1; }
        void RetainTile(void*) override {}
        void* GetTile(std::uint32_t) override { return nullptr; }
        void ReleaseTile(void*) override {}
        void MarkTileChanged(std::uint32_t) override {}
        std::shared_ptr<ChangedTileSet> TakeChangedTiles() override { return nullptr; }
        std::uint32_t fBits, fSamples;
    };
    for (const auto& odd : {std::make_shared<Odd>(12, 4), std::make_shared<Odd>(8, 3)}) {
        // The 8 x 8 target differs from the 4 x 4 source, so this is a real change of size.
        EXPECT_EQ(TextOf([&] { ResampleTiledImage(counting, odd, 8, 8, false); }), "Unsupported image attributes");
    }
    EXPECT_EQ(asked, 0) << "refused before the factory is asked";
    const TiledImageFactory nothing = [](std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) { return nullptr; };
    EXPECT_EQ(TextOf([&] { ResampleTiledImage(nothing, rgb, 8, 8, false); }), "Unsupported image attributes");
}

// Notes the innermost progress step each time a tile is marked written.
class ProgressWatchingImage final : public ITiledImage {
public:
    // Shares ownership of the wrapped image. The tile pointers belong to that image, so getting,
    // retaining and releasing are passed on unchanged.
    explicit ProgressWatchingImage(std::shared_ptr<ITiledImage> inner) : fInner(std::move(inner)) {}
    // One entry for each call of MarkTileChanged, in call order. It is public so the test can read
    // it after the resampler has returned.
    std::vector<double> steps;
    std::uint32_t BitsPerPixel() const override { return fInner->BitsPerPixel(); }
    std::uint32_t BitsPerSample() const override { return fInner->BitsPerSample(); }
    std::uint32_t SamplesPerPixel() const override { return fInner->SamplesPerPixel(); }
    std::uint32_t Width() const override { return fInner->Width(); }
    std::uint32_t Height() const override { return fInner->Height(); }
    std::uint32_t TileWidth() const override { return fInner->TileWidth(); }
    std::uint32_t TileHeight() const override { return fInner->TileHeight(); }
    std::uint32_t TilesAcross() const override { return fInner->TilesAcross(); }
    std::uint32_t TilesDown() const override { return fInner->TilesDown(); }
    void RetainTile(void* tile) override { fInner->RetainTile(tile); }
    void* GetTile(std::uint32_t index) override { return fInner->GetTile(index); }
    void ReleaseTile(void* tile) override { fInner->ReleaseTile(tile); }
    void MarkTileChanged(std::uint32_t index) override {
        const Progress::Range* range = Progress::Innermost();
        // With no range open there is no step to note, and -1.0 records that. Steps in the test
        // start at 0, so the two cannot be confused.
        steps.push_back(range ? range->currentLow : -1.0);
        fInner->MarkTileChanged(index);
    }
    std::shared_ptr<ChangedTileSet> TakeChangedTiles() override { return fInner->TakeChangedTiles(); }

private:
    std::shared_ptr<ITiledImage> fInner;
};

// Seven destination rows of one tile each give seven marks, so the list of steps shows the
// progress value during each row.
TEST(ResampleTiledImage, ProgressStepsARowAndOnlyWhenAsked) {
    // 9 x 7 destination pixels of 4 bytes: one tile wide, so one mark a row.
    for (const bool bilinear : {true, false}) {
        // The 20 x 20 source takes the bilinear way and the 20 x 1 source the nearest neighbour
        // way; both must report progress alike.
        auto source = ImageOf(RandomPixels(1, 4, 20, bilinear ? 20 : 1, 5), 1, 4, 20, bilinear ? 20 : 1);
        std::shared_ptr<ProgressWatchingImage> watched;
        const TiledImageFactory watching = [&](std::uint32_t b, std::uint32_t s, std::uint32_t w, std::uint32_t h) {
            // Each resampling asks for a destination and so replaces the watcher, which makes its
            // steps start empty. The variable outside the lambda keeps the last one alive for the
            // checks.
            watched = std::make_shared<ProgressWatchingImage>(MakeTemporaryTiledImageFactory()(b, s, w, h));
            return watched;
        };
        // The -1.0 entries expected next mean something only if no range is open beforehand.
        ASSERT_EQ(Progress::Innermost(), nullptr);
        ResampleTiledImage(watching, source, 9, 7, false);
        EXPECT_EQ(watched->steps, std::vector<double>(7, -1.0)) << "no progress range without progress";
        // This range runs from 0 to 1, so steps up to 6 can come only from a further range that
        // the resampler opens inside it.
        Progress::Level outer(0, 1, UTF8String("exporting"));
        ResampleTiledImage(watching, source, 9, 7, true);
        EXPECT_EQ(watched->steps, (std::vector<double>{0, 1, 2, 3, 4, 5, 6}));
        // If the resampler left its own range open, that one would be the innermost here instead
        // of this outer one.
        EXPECT_EQ(Progress::Innermost()->message.s, "exporting") << "the range is closed";
    }
}

}  // namespace
