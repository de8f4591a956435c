/*
 * Checks the stored form of a tiled image: a header, then its pixels in blocks. Images are written
 * to a memory buffer and read back, or a header and blocks are put together by hand to reach forms
 * and faults that the writer does not produce in these tests. The reader gets its image from a
 * factory passed to it, so a test can see which sizes it asks for, or make it fail.
 */
#include "tiles/transfer/StoredTiledImage.h"

#include "tiles/transfer/TiledImageUtils.h"

#include "ExceptionText.h"

#include "numerics/random/SmallPRNG.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The extra byte keeps the buffer from being empty when a side is 0. It lies after the last row,
// so it is not part of the image.
std::shared_ptr<ITiledImage> RandomImage(std::uint32_t bytesPerSample, std::uint32_t samples, std::uint32_t w, std::uint32_t h,
                                         std::uint32_t seed) {
    auto image = MakeTemporaryTiledImageFactory()(bytesPerSample, samples, w, h);
    std::vector<unsigned char> pixels(std::size_t{w} * h * bytesPerSample * samples + 1);
    SmallPRNG(seed).Fill(pixels.data(), pixels.size());
    TiledImageUtils::CopyTile(image, 0, 0, w, h, pixels.data(), static_cast<std::int32_t>(w * bytesPerSample * samples));
    return image;
}

std::vector<unsigned char> Pixels(const std::shared_ptr<ITiledImage>& image) {
    const std::uint32_t pixelBytes = image->BitsPerPixel() / 8;
    std::vector<unsigned char> pixels(std::size_t{image->Width()} * image->Height() * pixelBytes);
    TiledImageUtils::GetRect(image, 0, 0, image->Width(), image->Height(), pixels.data(),
                             static_cast<std::int32_t>(image->Width() * pixelBytes));
    return pixels;
}

// The output stream ends with the inner block, before the buffer is returned.
PersistMemIOBuffer Stored(const std::shared_ptr<ITiledImage>& image) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        TiledImageUtils::WriteTiledImage(image, out);
    }
    return buffer;
}

// The factory decides what image the pixels go into; tests pass their own to count or refuse
// requests. Errors from the reader reach the caller.
std::shared_ptr<ITiledImage> Restored(const PersistMemIOBuffer& buffer, TiledImageFactory factory = MakeTemporaryTiledImageFactory()) {
    PersistMemIStream in(buffer);
    return TiledImageUtils::ReadTiledImage(std::move(factory), in);
}

// The header of a stored image as the writer lays it out, then `blocks`.
PersistMemIOBuffer Handmade(std::uint32_t version, std::uint8_t bytesPerSample, std::uint8_t samples, std::uint32_t w,
                            std::uint32_t h, std::uint8_t coding, std::uint16_t bw, std::uint16_t bh,
                            const std::vector<unsigned char>& blocks) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        // Field order and widths must match what the reader expects, or each handmade case would
        // fail for the wrong reason. The values are not checked here, so impossible ones can be
        // written.
        out.WriteVersion(version).WriteUInt8(bytesPerSample).WriteUInt8(samples).WriteUInt32(w).WriteUInt32(h);
        out.WriteUInt8(coding).WriteUInt16(bw).WriteUInt16(bh);
        out.WriteBytes(blocks.data(), blocks.size());
    }
    return buffer;
}

TEST(StoredTiledImage, RoundTripsInEveryFormatWithPartialEdgeBlocks) {
    for (const auto& [bytesPerSample, samples] : {std::pair{1u, 2u}, {1u, 4u}, {2u, 2u}, {2u, 4u}}) {
        // With blocks of 64 x 64, 130 x 67 leaves a last column 2 pixels wide and a last row 3
        // high.
        const auto image = RandomImage(bytesPerSample, samples, 130, 67, bytesPerSample * 10 + samples);
        const auto back = Restored(Stored(image));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->BitsPerSample(), 8 * bytesPerSample);
        EXPECT_EQ(back->SamplesPerPixel(), samples);
        EXPECT_EQ(back->Width(), 130u);
        EXPECT_EQ(back->Height(), 67u);
        EXPECT_EQ(Pixels(back), Pixels(image)) << bytesPerSample << "x" << samples;
    }
}

TEST(StoredTiledImage, BlocksFollowRowByRowCutAtTheEdges) {
    const auto image = RandomImage(1, 4, 100, 70, 3);
    // An image without pixels stores nothing but its header, which gives the offset at which
    // blocks begin.
    const PersistMemIOBuffer header = Stored(MakeTemporaryTiledImageFactory()(1, 4, 0, 0));
    const PersistMemIOBuffer stored = Stored(image);
    // The pixels add exactly their own size, with nothing between the blocks.
    ASSERT_EQ(stored.fSize, header.fSize + 100u * 70 * 4);
    // Blocks 64 x 64, 36 x 64, 64 x 6, 36 x 6, each its rows top to bottom.
    const std::vector<unsigned char> pixels = Pixels(image);
    std::vector<unsigned char> expected;
    // The first row of the second block is pixels 64 to 99 of image row 0, bytes 256 to 399 of the
    // packed pixels.
    for (const auto [x0, y0, w, h] : {std::array{0u, 0u, 64u, 64u}, {64u, 0u, 36u, 64u}, {0u, 64u, 64u, 6u}, {64u, 64u, 36u, 6u}})
        for (std::uint32_t y = y0; y < y0 + h; ++y)
            expected.insert(expected.end(), pixels.begin() + (y * 100 + x0) * 4, pixels.begin() + (y * 100 + x0 + w) * 4);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stored.fBytes.begin() + static_cast<std::ptrdiff_t>(header.fSize)));
}

TEST(StoredTiledImage, AnEmptyImageIsItsHeader) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> asked;
    const TiledImageFactory recording = [&](std::uint32_t b, std::uint32_t s, std::uint32_t w, std::uint32_t h) {
        asked.emplace_back(w, h);
        return MakeTemporaryTiledImageFactory()(b, s, w, h);
    };
    const auto back = Restored(Stored(MakeTemporaryTiledImageFactory()(2, 2, 0, 40)), recording);
    ASSERT_TRUE(back);
    // The factory is asked once, and the height of 40 survives although the width is 0.
    EXPECT_EQ(asked, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 40}}));
}

// Reading adds up modulo the sample range, and the sum runs on from one plane into the next. The
// stored bytes are 10, 251, 195 and 63: 10 + 251 wraps to 5, plus 195 is 200, plus 63 wraps to 7.
// The planes 10, 5 and 200, 7 then interleave into pixels.
TEST(StoredTiledImage, CodedBlocksHoldRunningDifferencesOfPlanes) {
    // (g1, a1) = (10, 200), (g2, a2) = (5, 7): stored 10, 5 - 10, 200 - 5, 7 - 200, modulo 256.
    const auto back = Restored(Handmade(0x3000001, 1, 2, 2, 1, 3, 64, 64,
                                        {10, static_cast<unsigned char>(5 - 10), 200 - 5, static_cast<unsigned char>(7 - 200)}));
    EXPECT_EQ(Pixels(back), (std::vector<unsigned char>{10, 200, 5, 7}));
    // 16-bit samples modulo 65536, little-endian: one RGBA pixel (1, 0xFFFF, 2, 3).
    const auto wide = Restored(Handmade(0x3000001, 2, 4, 1, 1, 1, 64, 64, {1, 0, 0xFE, 0xFF, 3, 0, 1, 0}));
    EXPECT_EQ(Pixels(wide), (std::vector<unsigned char>{1, 0, 0xFF, 0xFF, 2, 0, 3, 0}));
}

TEST(StoredTiledImage, DamagedFormsAreRefusedWithTheirTexts) {
    const std::string unsupported = "The image's attributes are not supported";
    EXPECT_EQ(TextOf([] { Restored(Handmade(0x3000000, 1, 2, 1, 1, 0, 64, 64, {1, 2})); }),
              "Found unexpected object version 3.0.0.0.  You may need a newer version of Lumora to read this data.");
    // Refuses one format that the reader otherwise accepts, so a null from the factory must lead
    // to the same text as a bad header.
    const TiledImageFactory no16BitGrey = [](std::uint32_t b, std::uint32_t s, std::uint32_t w, std::uint32_t h) {
        return b == 2 && s == 2 ? nullptr : MakeTemporaryTiledImageFactory()(b, s, w, h);
    };
    EXPECT_EQ(TextOf([&] { Restored(Handmade(0x3000001, 2, 2, 1, 1, 0, 64, 64, {1, 2, 3, 4}), no16BitGrey); }), unsupported);
    EXPECT_EQ(TextOf([] { Restored(Handmade(0x3000001, 3, 2, 1, 1, 0, 64, 64, {1, 2, 3, 4, 5, 6})); }), unsupported);
    // All 8 bytes of the 2 x 2 image are present, which leaves the block width of 0 as the only
    // reason to refuse.
    EXPECT_EQ(TextOf([] { Restored(Handmade(0x3000001, 1, 2, 2, 2, 0, 0, 64, std::vector<unsigned char>(8))); }), unsupported);
    // One block would need 64000000 bytes and a single one follows, so the read has to stop at the
    // end of the stream.
    EXPECT_EQ(TextOf([] { Restored(Handmade(0x3000001, 1, 4, 4000, 4000, 1, 4000, 4000, std::vector<unsigned char>(1))); }),
              "Read past end of memory stream");
    // Every cut of a valid stored image ends in the stream's error, never reading past its end.
    const PersistMemIOBuffer whole = Stored(RandomImage(2, 4, 70, 3, 5));
    // Tries lengths 0, 7, 14 and so on, which end in the header as well as in the pixels. The full
    // length is never tried, as that one would succeed.
    for (std::size_t cut = 0; cut < whole.fSize; cut += 7) {
        const PersistMemIOBuffer part(whole.fData, whole.fData + cut);
        EXPECT_NE(TextOf([&] { Restored(part); }), "no error") << cut;
    }
    // A huge claimed size is refused before any image is made for it.
    int made = 0;
    const TiledImageFactory counting = [&](std::uint32_t b, std::uint32_t s, std::uint32_t w, std::uint32_t h) {
        ++made;
        return MakeTemporaryTiledImageFactory()(b, s, w, h);
    };
    // The claimed pixels come to nearly 2^67 bytes, more than a 64-bit count can hold, while no
    // block data follows at all.
    EXPECT_EQ(TextOf([&] { Restored(Handmade(0x3000001, 2, 4, 0xFFFFFFFF, 0xFFFFFFFF, 0, 64, 64, {}), counting); }),
              "Read past end of memory stream");
    EXPECT_EQ(made, 0);
}

}  // namespace
