/*
 * Checks that tiled images survive being written to a pixel archive and loaded back, and that
 * loading and saving touch the file and the progress stack as expected. Most tests build a seeded
 * random image, store it with SaveToDatabase into a WatchedFile, open a PixelArchive on that same
 * file, and load regions into fresh temporary images for a byte comparison. The WatchedFile's log
 * is shared state: it must be cleared before the step under test, or earlier reads are counted
 * too. Later tests cover failed checks, a damaged tile and the steps reported while saving.
 */
#include "tiles/archive/TiledImageArchive.h"

#include "tiles/image/SwappedTiledImage.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "../TilesTestSupport.h"

#include "ExceptionText.h"

#include "numerics/random/SmallPRNG.h"
#include "runtime/persist/Progress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The same seed gives the same pixels on each run, so a failing comparison can be repeated. Rows
// are packed without padding, so the stride is w * bytesPerSample * samples; 1000 pixels of 1 byte
// and 4 samples give 4000 bytes.
std::shared_ptr<ITiledImage> RandomImage(std::uint32_t bytesPerSample, std::uint32_t samples, std::uint32_t w, std::uint32_t h,
                                         std::uint32_t seed) {
    auto image = MakeTemporaryTiledImageFactory()(bytesPerSample, samples, w, h);
    Bytes pixels(std::size_t{w} * h * bytesPerSample * samples);
    SmallPRNG(seed).Fill(pixels.data(), pixels.size());
    TiledImageUtils::CopyTile(image, 0, 0, w, h, pixels.data(), static_cast<std::int32_t>(w * bytesPerSample * samples));
    return image;
}

// Returns the rectangle as tightly packed rows, with no padding bytes, so two results of the same
// size can be compared with == even when they come from images of different widths.
Bytes Pixels(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
    const std::uint32_t pixelBytes = image->BitsPerPixel() / 8;
    Bytes pixels(std::size_t{w} * h * pixelBytes);
    TiledImageUtils::GetRect(image, x, y, w, h, pixels.data(), static_cast<std::int32_t>(w * pixelBytes));
    return pixels;
}

Bytes Pixels(const std::shared_ptr<ITiledImage>& image) { return Pixels(image, 0, 0, image->Width(), image->Height()); }

// A file that notes the innermost progress step and the position of every read.
class WatchedFile : public File::IFileAccess {
public:
    WatchedFile() : fFile(File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"))) {}
    struct Access {
        std::uint64_t position;
        double step;
    };
    // Filled in call order, so the size is the number of reads and the steps can be compared as a
    // sequence.
    std::vector<Access> reads;
    // Holds -1.0 for a write made while no progress range was open, and otherwise the range's
    // current low value.
    std::vector<double> writeSteps;

    UTF8String GetName() const override { return fFile->GetName(); }
    std::uint64_t GetSize() override { return fFile->GetSize(); }
    std::uint64_t GetPointer() override { return fFile->GetPointer(); }
    void SetSize(std::uint64_t size) override { fFile->SetSize(size); }
    void SetPointer(std::int32_t origin, std::int64_t offset) override { fFile->SetPointer(origin, offset); }
    void Read(void* destination, std::uint64_t count) override {
        const Progress::Range* range = Progress::Innermost();
        // The position has to be taken before the read is forwarded, because reading moves the
        // pointer.
        reads.push_back({fFile->GetPointer(), range ? range->currentLow : -1.0});
        fFile->Read(destination, count);
    }
    void Write(const void* source, std::uint64_t count) override {
        const Progress::Range* range = Progress::Innermost();
        writeSteps.push_back(range ? range->currentLow : -1.0);
        fFile->Write(source, count);
    }

private:
    std::shared_ptr<File::IFileAccess> fFile;
};

// The archive reads through the same WatchedFile, so the log shows what a load does to the file.
struct Saved {
    std::shared_ptr<WatchedFile> file = std::make_shared<WatchedFile>();
    std::unique_ptr<PixelArchive> archive;
};

Saved Save(const std::shared_ptr<ITiledImage>& image) {
    Saved saved;
    TiledImageUtils::SaveToDatabase(image, saved.file);
    saved.archive = std::make_unique<PixelArchive>(saved.file);
    // Drops whatever was read while the archive was being opened, so that a test counts tile reads
    // from zero.
    saved.file->reads.clear();
    return saved;
}

TEST(TiledImageArchive, TileShapesHoldAQuarterMebibyte) {
    struct Case {
        std::uint32_t pixelBytes, width, height;
    };
    // Each shape multiplies out to 262144 bytes, for example 512 * 256 * 2 and 256 * 128 * 8. When
    // the pixel size doubles, the height and the width halve in turn.
    for (const Case& c : {Case{1, 512, 512}, Case{2, 512, 256}, Case{4, 256, 256}, Case{8, 256, 128}}) {
        const TiledImageUtils::ArchiveTileShape shape = TiledImageUtils::ArchiveTileShapeFor(c.pixelBytes);
        EXPECT_EQ(shape.width, c.width) << c.pixelBytes;
        EXPECT_EQ(shape.height, c.height) << c.pixelBytes;
    }
}

TEST(TiledImageArchive, ImagesOfTheFourFormatsRoundTrip) {
    struct Case {
        std::uint32_t bytesPerSample, samples, tileWidth, tileHeight;
    };
    // The second and third formats both take 4 bytes a pixel and so share a tile shape, though
    // their sample sizes differ. This shows that the shape follows the pixel size alone.
    for (const Case& c : {Case{1, 2, 512, 256}, Case{1, 4, 256, 256}, Case{2, 2, 256, 256}, Case{2, 4, 256, 128}}) {
        const auto image = RandomImage(c.bytesPerSample, c.samples, 1000, 600, c.bytesPerSample * 10 + c.samples);
        const Saved saved = Save(image);
        PixelArchive& archive = *saved.archive;
        ASSERT_TRUE(archive.IsReadable());
        EXPECT_EQ(archive.BitsPerSample(), 8 * c.bytesPerSample);
        EXPECT_EQ(archive.SamplesPerPixel(), c.samples);
        EXPECT_EQ(archive.TileWidth(), c.tileWidth);
        EXPECT_EQ(archive.TileHeight(), c.tileHeight);
        // 1000 x 600 is not a multiple of 256, so the last column and row are cut short: 1000 - 3
        // * 256 = 232 and 600 - 2 * 256 = 88.
        if (c.tileWidth == 256 && c.tileHeight == 256) {
            EXPECT_EQ(archive.TilesWide(), 4u);
            EXPECT_EQ(archive.TilesHigh(), 3u);
            const PixelArchive::Dimensions corner = archive.TileDimensions(3, 2);
            EXPECT_EQ(corner.fX1 - corner.fX0, 232u);
            EXPECT_EQ(corner.fY1 - corner.fY0, 88u);
        }
        auto back = MakeTemporaryTiledImageFactory()(c.bytesPerSample, c.samples, 1000, 600);
        TiledImageUtils::LoadRegion(archive, 0, 0, back, 0, 0, 1000, 600, false);
        EXPECT_EQ(Pixels(back), Pixels(image)) << c.bytesPerSample << " x " << c.samples;
        EXPECT_EQ(saved.file->reads.size(), std::size_t{archive.TilesWide()} * archive.TilesHigh()) << "one read a tile";
    }
}

TEST(TiledImageArchive, RegionsReadOnlyTheTilesTheyTouch) {
    const auto image = RandomImage(1, 4, 1000, 600, 7);
    const Saved saved = Save(image);
    PixelArchive& archive = *saved.archive;
    struct Case {
        std::uint32_t sx, sy, w, h, dx, dy, tiles;
    };
    // One tile (column 1, row 0); two tiles side by side; a 2 x 2 block across the corner; the
    // last tile's last pixel.
    for (const Case& c : {Case{300, 100, 50, 20, 7, 0, 1}, Case{200, 10, 100, 5, 0, 0, 2}, Case{250, 250, 12, 12, 3, 0, 4},
                          Case{999, 599, 1, 1, 0, 0, 1}}) {
        // The log is shared by all cases, so it is emptied to leave only this load's reads to
        // compare with c.tiles.
        saved.file->reads.clear();
        auto destination = MakeTemporaryTiledImageFactory()(1, 4, 128, 40);
        TiledImageUtils::LoadRegion(archive, c.sx, c.sy, destination, c.dx, c.dy, c.w, c.h, false);
        EXPECT_EQ(saved.file->reads.size(), c.tiles) << c.sx << "," << c.sy;
        EXPECT_EQ(Pixels(destination, c.dx, c.dy, c.w, c.h), Pixels(image, c.sx, c.sy, c.w, c.h)) << c.sx << "," << c.sy;
        // Nothing outside the rectangle is written.
        Bytes outside = Pixels(destination);
        for (std::uint32_t y = 0; y < 40; ++y)
            for (std::uint32_t x = 0; x < 128; ++x)
                if (x < c.dx || x >= c.dx + c.w || y < c.dy || y >= c.dy + c.h) {
                    // Four bytes a pixel and 128 pixels a row give the byte offset. The check
                    // relies on a new temporary image reading as zeros.
                    ASSERT_EQ(std::memcmp(&outside[(std::size_t{y} * 128 + x) * 4], "\0\0\0\0", 4), 0) << x << "," << y;
                }
    }
}

TEST(TiledImageArchive, ARegionAcrossTheWrapAroundEdgeLoadsInTwoParts) {
    // The last 10 columns of the source, then the first 10, side by side in the destination.
    const auto image = RandomImage(2, 4, 1000, 600, 9);
    // The caller splits the region at the edge. Each part stays inside the source, the first
    // ending exactly at 990 + 10 = 1000, and the second starts at destination column 10, where the
    // first stops.
    const Saved saved = Save(image);
    auto destination = MakeTemporaryTiledImageFactory()(2, 4, 20, 600);
    TiledImageUtils::LoadRegion(*saved.archive, 990, 0, destination, 0, 0, 10, 600, false);
    TiledImageUtils::LoadRegion(*saved.archive, 0, 0, destination, 10, 0, 10, 600, false);
    EXPECT_EQ(Pixels(destination, 0, 0, 10, 600), Pixels(image, 990, 0, 10, 600));
    EXPECT_EQ(Pixels(destination, 10, 0, 10, 600), Pixels(image, 0, 0, 10, 600));
}

TEST(TiledImageArchive, ProgressStepsCountTheRegionsTiles) {
    const auto image = RandomImage(1, 4, 1000, 600, 11);
    const Saved saved = Save(image);
    auto destination = MakeTemporaryTiledImageFactory()(1, 4, 600, 300);
    // The steps below are meaningful only if no range is left open from elsewhere, so the test
    // stops here if one is.
    ASSERT_EQ(Progress::Innermost(), nullptr);
    Progress::Level outer(0, 1, UTF8String("loading"));
    // Columns 1 to 3 and rows 1 to 2 of the archive: steps 0 to 5, whatever the first tile is.
    TiledImageUtils::LoadRegion(*saved.archive, 300, 300, destination, 0, 0, 600, 300, true);
    // Each tile costs one read, so the step noted at each read gives the sequence of progress
    // steps.
    std::vector<double> steps;
    for (const WatchedFile::Access& read : saved.file->reads) steps.push_back(read.step);
    EXPECT_EQ(steps, (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Progress::Innermost()->message.s, "loading") << "the range is closed";
    // Without progress, and for an empty region, the stack is left alone.
    saved.file->reads.clear();
    const double outerStep = Progress::Innermost()->currentLow;
    // Columns and rows 300 to 309 lie within a single tile, so this call accounts for the one read
    // expected below. The zero-width call after it must add none, although it asks for progress.
    TiledImageUtils::LoadRegion(*saved.archive, 300, 300, destination, 0, 0, 10, 10, false);
    TiledImageUtils::LoadRegion(*saved.archive, 300, 300, destination, 0, 0, 0, 10, true);
    ASSERT_EQ(saved.file->reads.size(), 1u);
    EXPECT_EQ(saved.file->reads[0].step, outerStep) << "the outer level's step";
}

TEST(TiledImageArchive, BrokenPreconditionsAreReported) {
    const auto image = RandomImage(1, 4, 100, 60, 13);
    const Saved saved = Save(image);
    PixelArchive& archive = *saved.archive;
    auto destination = MakeTemporaryTiledImageFactory()(1, 4, 50, 50);
    auto grey = MakeTemporaryTiledImageFactory()(1, 2, 50, 50);
    struct Case {
        // The text must match the failed check's expression as reported, so renaming a variable in
        // that check means changing it here too.
        const char* expression;
        std::shared_ptr<ITiledImage> image;
        // The destination comes before the size here, unlike in the region test's cases above.
        std::uint32_t sx, sy, dx, dy, w, h;
        // False where the source region or the format is refused: the load returns quietly without
        // reading. True where the rectangle does not fit the destination, as with 45 + 6 = 51
        // columns in an image 50 wide; then an exception is expected as well as the failed check.
        bool throws;
    };
    const std::vector<Case> cases = {
        {"sx < reader->ImageWidth()", destination, 100, 0, 0, 0, 1, 1, false},
        {"sy + height <= reader->ImageHeight()", destination, 0, 50, 0, 0, 5, 11, false},
        {"reader->SamplesPerPixel() == image->GetSamplesPerPixel()", grey, 0, 0, 0, 0, 5, 5, false},
        {"dx + width <= image->GetPixelsWide()", destination, 0, 0, 45, 0, 6, 1, true},
        {"dy < image->GetPixelsHigh()", destination, 0, 0, 0, 50, 1, 1, true},
    };
    for (const Case& c : cases) {
        saved.file->reads.clear();
        std::string error;
        // The exception is caught inside the watched call, so one run yields both the failed
        // checks and the error text.
        const auto checks = FailedChecksDuring(
            [&] { error = TextOf([&] { TiledImageUtils::LoadRegion(archive, c.sx, c.sy, c.image, c.dx, c.dy, c.w, c.h, false); }); });
        EXPECT_TRUE(Mentions(checks, c.expression)) << c.expression;
        if (c.throws) {
            EXPECT_NE(error.find("Error: TransferRectImpl"), std::string::npos) << c.expression << ": " << error;
        } else {
            EXPECT_EQ(error, "no error") << c.expression;
            EXPECT_TRUE(saved.file->reads.empty()) << c.expression << ": nothing is read";
        }
    }
}

TEST(TiledImageArchive, ADamagedTileFailsTheLoadAndKeepsWhatCameBefore) {
    // 600 x 256 at 4 bytes a pixel makes one row of three tiles, the last covering columns 512 to
    // 599.
    const auto image = RandomImage(1, 4, 600, 256, 15);
    const Saved saved = Save(image);
    // Change one byte inside the stored bytes of the third tile (column 2).
    auto file = saved.file;
    std::uint64_t index = 0;
    // The 8 bytes at position 16 give the position of the index.
    file->SetPointer(File::kSeekBegin, 16);
    file->Read(&index, 8);
    std::uint64_t offset = 0;
    // Tile offsets are 8 bytes each and start 29 bytes into the index, so 2 * 8 skips those of the
    // first two tiles.
    file->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(index + 29 + 2 * 8));
    file->Read(&offset, 8);
    std::uint8_t byte = 0;
    file->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(offset + 40));
    file->Read(&byte, 1);
    // Flipping a bit changes the byte whatever it held, which writing a fixed value would not
    // guarantee.
    byte ^= 0x40;
    // The read moved the pointer on by one, so without seeking back the write would hit the
    // following byte.
    file->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(offset + 40));
    file->Write(&byte, 1);
    PixelArchive archive(file);
    auto destination = MakeTemporaryTiledImageFactory()(1, 4, 600, 256);
    EXPECT_EQ(TextOf([&] { TiledImageUtils::LoadRegion(archive, 0, 0, destination, 0, 0, 600, 256, false); }),
              "Pixel archive has been corrupted.");
    // The first two tiles, 2 * 256 = 512 columns, were loaded before the failure and stay in the
    // destination.
    EXPECT_EQ(Pixels(destination, 0, 0, 512, 256), Pixels(image, 0, 0, 512, 256));
}

TEST(TiledImageArchive, SavingTakesOneProgressStepATile) {
    const auto image = RandomImage(1, 2, 1100, 300, 17);  // 3 x 2 tiles of 512 x 256
    auto file = std::make_shared<WatchedFile>();
    Progress::Level outer(0, 1, UTF8String("saving"));
    TiledImageUtils::SaveToDatabase(image, file);
    EXPECT_EQ(Progress::Innermost()->message.s, "saving") << "the range is closed";
    // The head, one write a tile, the index, the index's offset.
    ASSERT_EQ(file->writeSteps.size(), 9u);
    // Skips the head's write at the front and the two index writes at the end, leaving the six
    // tile writes.
    EXPECT_EQ(std::vector<double>(file->writeSteps.begin() + 1, file->writeSteps.begin() + 7),
              (std::vector<double>{0, 1, 2, 3, 4, 5}));
    PixelArchive archive(file);
    ASSERT_TRUE(archive.IsReadable());
    EXPECT_EQ(archive.TilesWide() * archive.TilesHigh(), 6u);
}

}  // namespace
