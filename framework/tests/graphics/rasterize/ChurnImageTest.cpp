// The stored form of a churn entry's image: level 0 stored, the reduced levels rebuilt on reading;
// an absent image; and the streams a reader must refuse.

#include "graphics/rasterize/ChurnImage.h"

#include "numerics/random/SmallPRNG.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows are packed with a stride of exactly w * b bytes and no padding, so comparing two
// results compares pixels alone. Widening w to size_t first keeps the product out of 32-bit
// arithmetic.
std::vector<unsigned char> LevelPixels(ITiledMipMappedImage& image, std::uint32_t level) {
    const std::uint32_t w = image.GetLevelPixelsWide(level), h = image.GetLevelPixelsHigh(level), b = image.GetBytesPerPixel();
    std::vector<unsigned char> pixels(std::size_t{w} * h * b);
    image.GetRect(level, 0, 0, w, h, pixels.data(), static_cast<std::int32_t>(w * b));
    return pixels;
}

// The typed flag goes onto the stream before anything is written, and ReadBack has to be given the
// same value for the bytes to be read as they were written.
PersistMemIOBuffer Stored(const std::shared_ptr<ITiledMipMappedImage>& image, bool typed) {
    PersistMemIOBuffer buffer;
    PersistMemOStream out(buffer);
    out.fTyped = typed;
    WriteMipMappedImage(out, image);
    return buffer;
}

std::shared_ptr<ITiledMipMappedImage> ReadBack(const PersistMemIOBuffer& buffer, bool typed) {
    PersistMemIStream in(buffer);
    in.fTyped = typed;
    return ReadMipMappedImage(in);
}

// An 8-bit RGBA image of noise, with its reduced levels brought up to date.
std::shared_ptr<ITiledMipMappedImage> NoiseImage(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    auto image = TiledMipMappedImages::Create(1, 4, width, height);
    std::vector<unsigned char> pixels(std::size_t{width} * height * 4);
    SmallPRNG(seed).Fill(pixels.data(), pixels.size());
    image->SetRect(0, 0, width, height, pixels.data(), static_cast<std::int32_t>(width * 4));
    // This has to follow SetRect: the reduced levels are derived from the noise, and the
    // round-trip test compares the rebuilt levels with these.
    image->UpdateReducedLevels();
    return image;
}

TEST(ChurnImage, LevelZeroIsStoredAndTheReducedLevelsAreRebuiltEqual) {
    for (const bool typed : {true, false}) {
        const auto image = NoiseImage(1500, 700, 5);  // not a whole number of tiles either way
        const auto back = ReadBack(Stored(image, typed), typed);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->GetLevelCount(), image->GetLevelCount());
        // Without reduced levels the loop below would compare level 0 alone and prove nothing
        // about the rebuilding.
        ASSERT_GT(image->GetLevelCount(), 2u);
        for (std::uint32_t level = 0; level < image->GetLevelCount(); ++level)
            EXPECT_TRUE(LevelPixels(*back, level) == LevelPixels(*image, level)) << "level " << level << (typed ? " typed" : "");
    }
}

TEST(ChurnImage, OnlyLevelZeroIsStored) {
    // A stored image is about as big as its full-resolution pixels, not a third bigger.
    const auto buffer = Stored(NoiseImage(512, 512, 9), false);
    EXPECT_GE(buffer.fSize, 512u * 512 * 4);
    // The pixels take 512 * 512 * 4 = 1048576 bytes, and the limit of 21/20 allows 1101004. Levels
    // halved each way would add 1/4 + 1/16 + ..., about a third, and overshoot it.
    EXPECT_LT(buffer.fSize, 512u * 512 * 4 * 21 / 20);
}

TEST(ChurnImage, NoImageIsStoredAsNoImage) {
    for (const bool typed : {true, false}) {
        const auto buffer = Stored(nullptr, typed);
        EXPECT_FALSE(ReadBack(buffer, typed));
    }
}

TEST(ChurnImage, StreamsAReaderRefuses) {
    const PersistMemIOBuffer whole = Stored(NoiseImage(100, 70, 2), true);
    PersistMemIOBuffer otherVersion;
    {
        PersistMemOStream out(otherVersion);
        // What follows is a plain "no image" flag, so the version is the only reason to refuse
        // this stream.
        out.WriteVersion(kChurnImageVersion + 1);
        out.WriteBool(false);
    }
    PersistMemIOBuffer otherImageVersion;
    {
        PersistMemOStream out(otherImageVersion);
        out.WriteVersion(kChurnImageVersion);
        out.WriteBool(true);
        // The flag promises an image, but the stream ends at its version. A reader that went on
        // before checking the version would report "Read past end" instead of the expected
        // message.
        out.WriteVersion(TiledMipMappedImageUtils::kImageVersion + 1);
    }
    struct Row {
        const char* name;
        PersistMemIOBuffer bytes;
        const char* message;  // the start of the error's text
    };
    const Row rows[] = {
        {"another version", otherVersion, "Found unexpected object version 3.0.0.1."},
        {"another image version", otherImageVersion, "Found unexpected object version 3.0.0.2."},
        {"cut inside the pixels", PersistMemIOBuffer(whole.fData, whole.fData + whole.fSize / 2), "Read past end"},
        {"cut after the flag", PersistMemIOBuffer(whole.fData, whole.fData + 12), "Read past end"},
        {"empty", PersistMemIOBuffer(), "Read past end"},
    };
    for (const Row& row : rows) {
        try {
            ReadBack(row.bytes, true);
            ADD_FAILURE() << row.name << ": read";
        } catch (const Formatting::Exception& error) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test: 0 on a match, npos otherwise. The rest of the error's text is free to
            // vary.
            EXPECT_EQ(std::string(error.what()).rfind(row.message, 0), 0u) << row.name << ": " << error.what();
        }
    }
}

}  // namespace
