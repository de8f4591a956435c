/*
 * Tests a 3 x 3 kernel filter on tiled images in four formats of 8-bit or 16-bit samples, with
 * alpha as the last sample. Most cases follow one path: random premultiplied bytes are copied into
 * an image, the filter runs, and the pixels are read back packed for comparison with a hash, a
 * rule or another run. The remaining tests cover how the parallel applier cuts an image into
 * blocks, that the worker count and filtering in place do not change the result, and how a run
 * ends on cancellation, failure or an unsupported pair of formats.
 */
#include "tiles/filters/ImageFilter.h"

#include "tiles/image/SwappedTiledImage.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "../TilesTestSupport.h"

#include "ExceptionText.h"
#include "ReferenceTable.h"

#include "numerics/random/SmallPRNG.h"
#include "runtime/threads/Cancellation.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using TiledImageUtils::Kernel3x3Filter;

// Random valid premultiplied pixels (every colour at most its alpha), as the reference script
// makes them.
Bytes RandomPixels(std::uint32_t sampleBytes, std::uint32_t samples, std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    // Rows are packed without padding, the layout ImageOf and Pixels use too, so the buffers can
    // be compared directly.
    Bytes pixels(std::size_t{w} * h * samples * sampleBytes);
    SmallPRNG(seed).Fill(pixels.data(), pixels.size());
    for (std::size_t p = 0; p < std::size_t{w} * h; ++p) {
        std::uint8_t* pixel = pixels.data() + p * samples * sampleBytes;
        if (sampleBytes == 1) {
            // The loop stops before the last sample, the alpha, which keeps its random value: a
            // pixel (200, 50) becomes (50, 50).
            for (std::uint32_t c = 0; c + 1 < samples; ++c) pixel[c] = std::min(pixel[c], pixel[samples - 1]);
        } else {
            // Samples are copied out and back because the byte buffer is not an array of 16-bit
            // values. Four entries suffice for the largest format; with 2 samples the rest stay
            // unused.
            std::uint16_t s[4];
            std::memcpy(s, pixel, samples * 2);
            for (std::uint32_t c = 0; c + 1 < samples; ++c) s[c] = std::min(s[c], s[samples - 1]);
            std::memcpy(pixel, s, samples * 2);
        }
    }
    return pixels;
}

// The sizes must be those the pixels were made with, since the row stride is derived from them.
std::shared_ptr<ITiledImage> ImageOf(const Bytes& pixels, std::uint32_t sampleBytes, std::uint32_t samples, std::uint32_t w,
                                     std::uint32_t h) {
    auto image = MakeTemporaryTiledImageFactory()(sampleBytes, samples, w, h);
    TiledImageUtils::CopyTile(image, 0, 0, w, h, pixels.data(), static_cast<std::int32_t>(w * samples * sampleBytes));
    return image;
}

// The inverse of ImageOf: reading back an unfiltered image gives the bytes that went in.
Bytes Pixels(const std::shared_ptr<ITiledImage>& image) {
    const std::uint32_t pixelBytes = image->BitsPerPixel() / 8;
    Bytes pixels(std::size_t{image->Width()} * image->Height() * pixelBytes);
    TiledImageUtils::GetRect(image, 0, 0, image->Width(), image->Height(), pixels.data(),
                             static_cast<std::int32_t>(image->Width() * pixelBytes));
    return pixels;
}

// The index counts samples, not bytes. 16-bit samples are put together low byte first, so the
// bytes 0x34, 0x12 give 0x1234.
std::uint32_t SampleAt(const Bytes& pixels, std::uint32_t sampleBytes, std::size_t index) {
    if (sampleBytes == 1) return pixels[index];
    return pixels[2 * index] | (std::uint32_t{pixels[2 * index + 1]} << 8);
}

std::uint64_t Hash(const Bytes& bytes) {
    Fnv1a hash;
    hash.Add(bytes.data(), bytes.size());
    return hash.Hash();
}

struct Format {
    std::uint32_t sampleBytes, samples;
};
// The four formats the filter must handle; tests that loop over them use the same list.
constexpr Format kFormats[] = {{1, 2}, {1, 4}, {2, 2}, {2, 4}};

TEST(Kernel3x3Filter, MatchesTheNumpyReference) {
    // Counts the lines that got as far as the comparison. A failed ASSERT inside the lambda leaves
    // the lambda alone, so the total checked at the end also exposes skipped or absent lines.
    std::size_t cases = 0;
    ASSERT_TRUE(ReferenceTable::ForEachLine(LUM_TEST_DATA_DIR "/filter.csv", [&](const std::string& line) {
        const ReferenceTable::Cells cells = ReferenceTable::Split(line);
        // Seed, two format numbers and two sizes make 5 cells, then come 9 weights and the hash.
        ASSERT_EQ(cells.size(), 15u);
        const auto seed = static_cast<std::uint32_t>(std::stoul(cells[0]));
        const auto sampleBytes = static_cast<std::uint32_t>(std::stoul(cells[1]));
        const auto samples = static_cast<std::uint32_t>(std::stoul(cells[2]));
        const auto w = static_cast<std::uint32_t>(std::stoul(cells[3])), h = static_cast<std::uint32_t>(std::stoul(cells[4]));
        double k[9];
        // Cells 5 to 13 hold the weights row by row, so k[4] is the centre and k[8] is below
        // right.
        for (int i = 0; i < 9; ++i) k[i] = std::stod(cells[5 + i]);
        const Kernel3x3Filter filter(k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8]);
        auto image = ImageOf(RandomPixels(sampleBytes, samples, w, h, seed), sampleBytes, samples, w, h);
        // Source and destination are the same image, so the reference values also cover filtering
        // in place.
        TiledImageUtils::ApplyFilter(image, image, filter);
        EXPECT_EQ(Hash(Pixels(image)), std::stoull(cells[14], nullptr, 16)) << line;
        ++cases;
    }));
    EXPECT_EQ(cases, 96u);
}

TEST(Kernel3x3Filter, EdgeCases) {
    // Over every format: the kernel, and what it must do to each pixel of a 70 x 45 image of
    // valid premultiplied pixels, given the samples before (any pixel) and after (this pixel).
    constexpr std::uint32_t W = 70, H = 45;
    using Before = std::function<std::uint32_t(std::uint32_t x, std::uint32_t y, std::uint32_t sample)>;
    using Check = std::function<void(std::uint32_t x, std::uint32_t y, const Before& before, const std::uint32_t* after,
                                     std::uint32_t samples)>;
    // The check runs once for each pixel, with the name of the case in the failure trace.
    struct Case {
        const char* what;
        std::array<double, 9> k;
        Check check;
    };
    const std::vector<Case> cases = {
        {"centre weight 1 leaves every pixel", {0, 0, 0, 0, 1, 0, 0, 0, 0},
         [](std::uint32_t x, std::uint32_t y, const Before& before, const std::uint32_t* after, std::uint32_t samples) {
             for (std::uint32_t c = 0; c < samples; ++c) ASSERT_EQ(after[c], before(x, y, c));
         }},
        {"all-zero kernel clears every pixel, alpha too", {0, 0, 0, 0, 0, 0, 0, 0, 0},
         [](std::uint32_t, std::uint32_t, const Before&, const std::uint32_t* after, std::uint32_t samples) {
             for (std::uint32_t c = 0; c < samples; ++c) ASSERT_EQ(after[c], 0u);
         }},
        {"below-right weight 1: the last row and column clear, the rest keep their alpha", {0, 0, 0, 0, 0, 0, 0, 0, 1},
         [](std::uint32_t x, std::uint32_t y, const Before& before, const std::uint32_t* after, std::uint32_t samples) {
             const std::uint32_t a = samples - 1;
             // Neighbours outside the image count as clear. The edge tests must come first: they
             // keep before(x + 1, y + 1) from reading past the last row or column.
             if (x == W - 1 || y == H - 1 || before(x, y, a) == 0 || before(x + 1, y + 1, a) == 0) {
                 for (std::uint32_t c = 0; c < samples; ++c) ASSERT_EQ(after[c], 0u) << x << "," << y;
             } else {
                 // The pixel keeps its own alpha and takes only colour from the neighbour, so that
                 // colour must be fitted to an alpha that may be lower.
                 ASSERT_EQ(after[a], before(x, y, a)) << x << "," << y;
                 for (std::uint32_t c = 0; c < a; ++c) ASSERT_LE(after[c], after[a]);
             }
         }},
        {"a sharpening kernel keeps colour within alpha", {-1, -1, -1, -1, 8.5, -1, -1, -1, -1},
         [](std::uint32_t x, std::uint32_t y, const Before& before, const std::uint32_t* after, std::uint32_t samples) {
             // The weights add up to 0.5, but one bright or dark neighbour can push a single sum
             // below zero or above alpha, so this exercises the limits at both ends.
             for (std::uint32_t c = 0; c + 1 < samples; ++c) ASSERT_LE(after[c], after[samples - 1]);
             ASSERT_TRUE(after[samples - 1] == before(x, y, samples - 1) || after[samples - 1] == 0);
         }},
    };
    for (const Format& f : kFormats) {
        Bytes pixels = RandomPixels(f.sampleBytes, f.samples, W, H, 5 + f.samples);
        // A transparent pixel whose colour the kernels must not bring back.
        std::memset(pixels.data() + (std::size_t{10} * W + 10) * f.samples * f.sampleBytes, 0, f.samples * f.sampleBytes);
        // Reads the untouched byte buffer, not the image, because filtering in place overwrites
        // the image.
        const Before before = [&](std::uint32_t x, std::uint32_t y, std::uint32_t s) {
            return SampleAt(pixels, f.sampleBytes, (std::size_t{y} * W + x) * f.samples + s);
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(f.sampleBytes) + "x" + std::to_string(f.samples));
            // A fresh image for each kernel, so no case starts from the output of the one before.
            auto image = ImageOf(pixels, f.sampleBytes, f.samples, W, H);
            const Kernel3x3Filter filter(c.k[0], c.k[1], c.k[2], c.k[3], c.k[4], c.k[5], c.k[6], c.k[7], c.k[8]);
            TiledImageUtils::ApplyFilter(image, image, filter);
            const Bytes after = Pixels(image);
            for (std::uint32_t y = 0; y < H; ++y) {
                for (std::uint32_t x = 0; x < W; ++x) {
                    std::uint32_t a[4];
                    for (std::uint32_t s = 0; s < f.samples; ++s)
                        a[s] = SampleAt(after, f.sampleBytes, (std::size_t{y} * W + x) * f.samples + s);
                    c.check(x, y, before, a, f.samples);
                    // The pixel cleared above has visible neighbours, so a filter that spread
                    // their colour into it would fail here, whatever the kernel.
                    if (x == 10 && y == 10) {
                        for (std::uint32_t s = 0; s < f.samples; ++s) ASSERT_EQ(a[s], 0u) << "transparent stays clear";
                    }
                }
            }
        }
    }
}

TEST(Kernel3x3Filter, BelowRightBringsTheNeighboursColourAtEqualAlpha) {
    // Where a pixel and its below-right neighbour have the same alpha, the colour moves exactly.
    constexpr std::uint32_t W = 40, H = 20;
    for (const Format& f : kFormats) {
        Bytes pixels = RandomPixels(f.sampleBytes, f.samples, W, H, 77);
        for (std::size_t p = 0; p < std::size_t{W} * H; ++p) {
            // Steps to the last sample of pixel p: for 16-bit samples, 4 to a pixel, pixel 1 has
            // its alpha at byte (4 + 3) * 2 = 14.
            std::uint8_t* alpha = pixels.data() + (p * f.samples + f.samples - 1) * f.sampleBytes;
            // Sets alpha to 255 or 65535. Colours were at most the old alpha, so the pixels stay
            // validly premultiplied.
            std::memset(alpha, 0xFF, f.sampleBytes);
        }
        auto image = ImageOf(pixels, f.sampleBytes, f.samples, W, H);
        TiledImageUtils::ApplyFilter(image, image, Kernel3x3Filter(0, 0, 0, 0, 0, 0, 0, 0, 1));
        const Bytes after = Pixels(image);
        // The last row and column are left out because they have no below-right neighbour.
        for (std::uint32_t y = 0; y + 1 < H; ++y)
            for (std::uint32_t x = 0; x + 1 < W; ++x)
                for (std::uint32_t c = 0; c < f.samples; ++c)
                    ASSERT_EQ(SampleAt(after, f.sampleBytes, (std::size_t{y} * W + x) * f.samples + c),
                              SampleAt(pixels, f.sampleBytes, (std::size_t{y + 1} * W + x + 1) * f.samples + c));
    }
}

TEST(ParallelFilterApplier, BlocksOfSixtyFourKibibytes) {
    auto image = MakeTemporaryTiledImageFactory()(1, 4, 1000, 300);
    const Kernel3x3Filter filter(0, 0, 0, 0, 1, 0, 0, 0, 0);
    TiledImageUtils::ParallelFilterApplier applier(image, image, filter);
    // Blocks are 256 pixels wide, so at 4 bytes a pixel 64 rows make 256 * 64 * 4 = 65,536 bytes.
    EXPECT_EQ(applier.BlockHeight(), 64u);
    // 1000 / 256 rounds up to 4 and 300 / 64 rounds up to 5, so blocks are numbered 0 to 19.
    EXPECT_EQ(applier.BlocksAcross(), 4u);
    EXPECT_EQ(applier.BlocksDown(), 5u);
    std::uint32_t x0, y0, x1, y1;
    // Blocks are numbered row by row: 19 = 4 * 4 + 3 is the fourth in the fifth row, starting at 3
    // * 256 = 768 and 4 * 64 = 256. The image edges cut it to 1000 - 768 = 232 by 300 - 256 = 44.
    applier.BlockRect(19, x0, y0, x1, y1);
    EXPECT_EQ(x1 - x0, 232u);
    EXPECT_EQ(y1 - y0, 44u);
    EXPECT_EQ(x0, 768u);
    EXPECT_EQ(y0, 256u);
    // Pixels of 2, 4 and 8 bytes need 128, 64 and 32 rows to fill the same 64 KiB. The images are
    // just 10 x 10, so the height follows from the format and not from the image size.
    for (const auto& [sampleBytes, samples, height] : {std::array<std::uint32_t, 3>{1, 2, 128}, {2, 2, 64}, {2, 4, 32}}) {
        auto other = MakeTemporaryTiledImageFactory()(sampleBytes, samples, 10, 10);
        EXPECT_EQ(TiledImageUtils::ParallelFilterApplier(other, other, filter).BlockHeight(), height);
    }
}

TEST(ParallelFilterApplier, InPlaceEqualsIntoAnotherImageWithOneAndEightWorkers) {
    // Many blocks in every format (256 pixels wide; 128, 64 or 32 rows): 3 x 4, 3 x 7, 3 x 13.
    constexpr std::uint32_t W = 700, H = 400;
    // Every weight is non-zero, so pixels at a block's border need neighbours from the next block.
    // In place, those must be the original values even if that block has already been filtered.
    const Kernel3x3Filter blur(1, 2, 1, 2, 4, 2, 1, 2, 1);
    for (const Format& f : kFormats) {
        const Bytes pixels = RandomPixels(f.sampleBytes, f.samples, W, H, 31 + f.samples * f.sampleBytes);
        auto source = ImageOf(pixels, f.sampleBytes, f.samples, W, H);
        auto separate = MakeTemporaryTiledImageFactory()(f.sampleBytes, f.samples, W, H);
        // One worker writing to a separate image gives the yardstick for all the runs below.
        TiledImageUtils::ParallelFilterApplier(source, separate, blur).Run(1);
        const Bytes expected = Pixels(separate);
        ASSERT_EQ(Pixels(source), pixels) << "the source is untouched";
        // One worker shows that filtering in place is right in itself; eight add blocks finishing
        // in varying order.
        for (const unsigned workers : {1u, 8u}) {
            auto image = ImageOf(pixels, f.sampleBytes, f.samples, W, H);
            TiledImageUtils::ParallelFilterApplier(image, image, blur).Run(workers);
            EXPECT_EQ(Pixels(image), expected) << f.sampleBytes << "x" << f.samples << " with " << workers;
            auto independent = MakeTemporaryTiledImageFactory()(f.sampleBytes, f.samples, W, H);
            TiledImageUtils::ParallelFilterApplier(source, independent, blur).Run(workers);
            EXPECT_EQ(Pixels(independent), expected) << f.sampleBytes << "x" << f.samples << " with " << workers;
        }
    }
}

TEST(ParallelFilterApplier, CancellationAndFailuresEndTheRun) {
    constexpr std::uint32_t W = 2000, H = 1000;
    const Bytes pixels = RandomPixels(1, 4, W, H, 3);
    const Kernel3x3Filter blur(1, 2, 1, 2, 4, 2, 1, 2, 1);
    {
        auto image = ImageOf(pixels, 1, 4, W, H);
        // The flag is already raised when the filter starts, so the outcome does not depend on
        // timing. It is declared before the scope that points to it and so outlives it.
        CancelFlag flag{1};
        ScopedCancelFlag scope(&flag);
        EXPECT_EQ(TextOf([&] { TiledImageUtils::ApplyFilter(image, image, blur); }), cancel_exception().what());
        // Every worker has stopped: nothing changes the image any more.
        const Bytes returned = Pixels(image);
        // Two readings 50 ms apart would differ if a worker were still storing blocks after the
        // call had returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(Pixels(image), returned);
    }
    {
        // A destination smaller than the source: a worker's store fails, and the run with it.
        auto source = ImageOf(pixels, 1, 4, W, H);
        // Ten rows short: the last row of blocks covers rows 960 to 999, but the destination ends
        // at 989. The caller sees the same text as for a cancelled run.
        auto smaller = MakeTemporaryTiledImageFactory()(1, 4, W, H - 10);
        EXPECT_EQ(TextOf([&] { TiledImageUtils::ApplyFilter(source, smaller, blur); }), cancel_exception().what());
    }
}

TEST(ParallelFilterApplier, FormatsItCannotFilterAreReportedAndLeftAlone) {
    const Bytes pixels = RandomPixels(1, 4, 50, 40, 9);
    auto source = ImageOf(pixels, 1, 4, 50, 40);
    auto grey = MakeTemporaryTiledImageFactory()(1, 2, 50, 40);
    const Kernel3x3Filter blur(1, 2, 1, 2, 4, 2, 1, 2, 1);
    // The source has 4 samples a pixel and the destination 2. This ends in a failed check rather
    // than the exception of the test above.
    const auto checks = FailedChecksDuring([&] { TiledImageUtils::ApplyFilter(source, grey, blur); });
    EXPECT_TRUE(Mentions(checks, "Unsupported format"));
    // 4000 zero bytes are what the new image held before the call, so nothing was written to it.
    EXPECT_EQ(Pixels(grey), Bytes(50 * 40 * 2, 0));
    EXPECT_EQ(Pixels(source), pixels);
}

}  // namespace
