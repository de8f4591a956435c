/*
 * Checks how LumRasterFormatLoader copies a region of a reader's rows into a tiled image: formats,
 * bounds, banding, progress, failure and cancellation. Most tests feed it a FakeReader, whose
 * samples follow from their coordinates, so the expected value of a tile pixel can be recomputed
 * from its place in the source. The loader is built before the image, because it takes up the
 * reader's alpha then and its sample count and depth shape the image. Load takes inclusive
 * corners, and an x0 greater than x1 means a region that wraps past the right edge. Hooks inside
 * ReadRow let a test look at the image or raise the cancel flag while a load is under way.
 */
#include "tiles/loading/LumRasterFormatLoader.h"

#include "tiles/image/SwappedTiledImage.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "LoaderTestSupport.h"

#include "../TilesTestSupport.h"

#include "ExceptionText.h"
#include "ReferenceTable.h"

#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/threads/Cancellation.h"

#include "LumRasterFormat/LumRasterFormat.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace LoaderTestSupport;

// The refusal tests compare the thrown text with these in full, so rewording a loader message
// means changing it here too.
constexpr const char* kRegionError = "LumRasterFormatLoader cannot load a region larger than the source image";
constexpr const char* kSizeError = "LumRasterFormatLoader destination image has incorrect size";
constexpr const char* kReadError = "Error while reading image data";

// Runs each format through construction and, if accepted, a whole load; a refused format must give
// the same text from Status and from Load.
TEST(LumRasterFormatLoader, DecisionTableOfFormats) {
    struct Case {
        ColorSpace space;
        std::uint32_t bits;
        bool alpha;
        // What the loader should report. Samples always include an alpha place, so grey is 2 and
        // RGB is 4 with or without alpha in the source; 0 marks a format that must be refused.
        std::uint32_t samples, bytes;
        const char* status;
    };
    // Each refused row has just one fault, either its depth or its colour space, so the table does
    // not fix which of the two is tested first.
    const std::vector<Case> cases = {
        {LumRasterFormat::kGrayscaleSpace, 8, false, 2, 1, ""},  {LumRasterFormat::kGrayscaleSpace, 8, true, 2, 1, ""},
        {LumRasterFormat::kGrayscaleSpace, 16, false, 2, 2, ""}, {LumRasterFormat::kGrayscaleSpace, 16, true, 2, 2, ""},
        {LumRasterFormat::kRGBSpace, 8, false, 4, 1, ""},        {LumRasterFormat::kRGBSpace, 8, true, 4, 1, ""},
        {LumRasterFormat::kRGBSpace, 16, false, 4, 2, ""},       {LumRasterFormat::kRGBSpace, 16, true, 4, 2, ""},
        {LumRasterFormat::kGrayscaleSpace, 1, false, 0, 0, "Unsupported image bits per sample"},
        {LumRasterFormat::kRGBSpace, 32, true, 0, 0, "Unsupported image bits per sample"},
        {LumRasterFormat::kCMYKSpace, 8, false, 0, 0, "Unsupported image color space"},
        {LumRasterFormat::kYCrCbSpace, 8, false, 0, 0, "Unsupported image color space"},
        {LumRasterFormat::kYCCKSpace, 8, true, 0, 0, "Unsupported image color space"},
        {LumRasterFormat::kCIELABSpace, 16, false, 0, 0, "Unsupported image color space"},
        {LumRasterFormat::kICCLABSpace, 8, false, 0, 0, "Unsupported image color space"},
        {LumRasterFormat::kITULABSpace, 8, false, 0, 0, "Unsupported image color space"},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.space) + "/" + std::to_string(c.bits) + (c.alpha ? "a" : "");
        FakeReader reader(c.space, c.bits, c.alpha, 5, 3);
        LumRasterFormatLoader loader(&reader);
        EXPECT_EQ(reader.acceptedAlpha, c.alpha) << what;
        EXPECT_EQ(loader.Status().s, c.status) << what;
        EXPECT_EQ(loader.IsOk(), c.samples != 0) << what;
        if (!loader.IsOk()) {
            // The image fits the 5 x 3 region exactly, which leaves the format as the only reason
            // for Load to refuse.
            auto image = MakeTemporaryTiledImageFactory()(1, 4, 5, 3);
            EXPECT_EQ(TextOf([&] { loader.Load(image, 0, 0, 4, 2, nullptr); }), c.status) << what;
            EXPECT_EQ(reader.reads, 0u) << what;
            continue;
        }
        EXPECT_EQ(loader.SamplesPerPixel(), c.samples) << what;
        EXPECT_EQ(loader.BytesPerSample(), c.bytes) << what;
        auto image = ImageFor(loader, 5, 3);
        loader.Load(image, 0, 0, 4, 2, nullptr);
        const Bytes pixels = Pixels(image);
        // Alpha is the last sample, so the number of colours is also its index: 1 for grey, 3 for
        // RGB.
        const std::uint32_t colours = c.samples - 1, top = c.bits == 16 ? 0xFFFF : 0xFF;
        for (std::uint32_t y = 0; y < 3; ++y) {
            for (std::uint32_t x = 0; x < 5; ++x) {
                // Colours are expected just as the reader gave them, even beside an alpha: the
                // loader does not multiply them by it.
                for (std::uint32_t k = 0; k < colours; ++k)
                    ASSERT_EQ(TileSample(pixels, 5, c.samples, c.bytes, x, y, k), FakeReader::Sample(x, y, k, c.bits)) << what;
                // Alpha as delivered, or opaque.
                ASSERT_EQ(TileSample(pixels, 5, c.samples, c.bytes, x, y, colours),
                          c.alpha ? FakeReader::Sample(x, y, colours, c.bits) : top)
                    << what;
            }
        }
    }
}

TEST(LumRasterFormatLoader, FilesWrittenByOtherToolsLoadAsTheyDecodeThem) {
    // TIFF and JPEG written by ImageMagick and GDAL; each loads into the pixels the tool decodes
    // from it (premultiplied where the file's alpha is unassociated), given by the hash the
    // committed script wrote, or is refused as the table says.
    constexpr std::uint32_t kWidth = 41, kHeight = 37;
    std::size_t loaded = 0;
    // An ASSERT in this lambda leaves only the lambda, not the test; a file that should load but
    // stops early is also missed by the count at the end.
    ASSERT_TRUE(ReferenceTable::ForEachLine(LUM_TEST_DATA_DIR "/fixtures.csv", [&](const std::string& line) {
        const ReferenceTable::Cells cells = ReferenceTable::Split(line);
        ASSERT_EQ(cells.size(), 7u) << line;
        const std::string& name = cells[0];
        // One of three things: "noreader" when the factory must return null, "ok" when the file
        // must load, or else the exact status text of the refusal.
        const std::string& outcome = cells[1];
        const Bytes file = FileBytes(LUM_TEST_DATA_DIR "/" + name);
        ASSERT_FALSE(file.empty()) << name;
        // Bytes, stream and reader are made in this order so that the first two still exist when
        // the reader is disposed of at the end.
        LumRasterFormatIOMemAdapter stream(file.data(), file.size());
        LumRasterFormat::IImageReader* reader = nullptr;
        if (name.ends_with(".jpg")) reader = LumRasterFormat::JPEGReaderFactory(&stream);
        else reader = LumRasterFormat::TIFFReaderFactory(&stream);
        if (outcome == "noreader") {
            EXPECT_EQ(reader, nullptr) << name;
            LumRasterFormat::DisposeReaderWriter(reader);
            return;
        }
        ASSERT_NE(reader, nullptr) << name;
        {
            // The enclosing block ends the loader before the reader it was given is disposed of.
            LumRasterFormatLoader loader(reader);
            EXPECT_EQ(reader->GetColorSpace(), std::stoi(cells[2])) << name;
            EXPECT_EQ(reader->BitsPerChannel(), std::stoul(cells[3])) << name;
            EXPECT_EQ(reader->HasAlpha(), cells[4] == "1") << name;
            if (outcome != "ok") {
                EXPECT_FALSE(loader.IsOk()) << name;
                EXPECT_EQ(loader.Status().s, outcome) << name;
            } else {
                ASSERT_TRUE(loader.IsOk()) << name << ": " << loader.Status().s;
                auto image = ImageFor(loader, kWidth, kHeight);
                loader.Load(image, 0, 0, kWidth - 1, kHeight - 1, nullptr);
                const Bytes pixels = Pixels(image);
                Fnv1a hash;
                hash.Add(pixels.data(), pixels.size());
                // The table holds the hash in hexadecimal. It covers all samples of the image,
                // alpha included, so it also fixes their order and the byte order of 16-bit ones.
                EXPECT_EQ(hash.Hash(), std::stoull(cells[6], nullptr, 16)) << name;
                ++loaded;
            }
        }
        LumRasterFormat::DisposeReaderWriter(reader);
    }));
    // Keeps the test from passing on an empty or shortened table, where no line would fail.
    EXPECT_EQ(loaded, 18u);
}

TEST(LumRasterFormatLoader, WideBandsGoIntoTheTilesInStretchesAsOnOneThread) {
    // Wide enough that each band's columns are shared out to the pool's workers, wrapped so that
    // one stretch crosses the source's right edge, of rows that end in a short band; 8 and 16
    // bits (tiles 32 and 16 rows high). Each band is whole in the tiles before the next is read.
    for (const std::uint32_t bits : {8u, 16u}) {
        SCOPED_TRACE(bits);
        // Columns run from 5000 to 8999 and on from 0 to 4100, which makes 4000 + 4101 = 8101.
        // Rows 3 to 69 make 67, so the bands have 32, 32 and 3 rows.
        constexpr std::uint32_t kWidth = 9000, kX0 = 5000, kX1 = 4100, kY0 = 3, kY1 = 69;
        constexpr std::uint32_t kColumns = kWidth - kX0 + kX1 + 1, kRows = kY1 - kY0 + 1;
        FakeReader reader(LumRasterFormat::kRGBSpace, bits, false, kWidth, kY1 + 1);
        LumRasterFormatLoader loader(&reader);
        auto image = ImageFor(loader, kColumns, kRows);
        const std::uint32_t bytes = bits / 8;
        std::uint32_t bandsChecked = 0;
        reader.onRead = [&](std::uint32_t row) {
            // Lets through only the first row of the second and third bands, source rows 35 and
            // 67. Row 3 has no band above it, and a smaller row would wrap in the unsigned
            // subtraction.
            if (row <= kY0 || (row - kY0) % 32 != 0) return;
            // The band above, all of it: its last row at the first and the last column.
            const Bytes now = Pixels(image);
            // Last image row of the band above: at source row 35 this is 31, which holds source
            // row 34.
            const std::uint32_t y = row - kY0 - 1;
            EXPECT_EQ(TileSample(now, kColumns, 4, bytes, 0, y, 0), FakeReader::Sample(kX0, row - 1, 0, bits)) << row;
            EXPECT_EQ(TileSample(now, kColumns, 4, bytes, kColumns - 1, y, 2), FakeReader::Sample(kX1, row - 1, 2, bits)) << row;
            ++bandsChecked;
        };
        loader.Load(image, kX0, kY0, kX1, kY1, nullptr);
        // The short third band has no read after it, so only the full comparison below covers it.
        EXPECT_EQ(bandsChecked, 2u);
        const Bytes pixels = Pixels(image);
        // Mismatches are counted and not asserted one by one, since a broken load could otherwise
        // print a message for each of some two million samples.
        std::uint32_t wrong = 0;
        for (std::uint32_t y = 0; y < kRows; ++y)
            for (std::uint32_t x = 0; x < kColumns; ++x) {
                // Column 3999 comes from source column 8999, column 4000 from 0 and column 8100
                // from 4100.
                const std::uint32_t source = (kX0 + x) % kWidth;
                for (std::uint32_t k = 0; k < 3; ++k)
                    wrong += TileSample(pixels, kColumns, 4, bytes, x, y, k) != FakeReader::Sample(source, y + kY0, k, bits);
                wrong += TileSample(pixels, kColumns, 4, bytes, x, y, 3) != (bits == 16 ? 0xFFFFu : 0xFFu);
            }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(LumRasterFormatLoader, ARegionWrapsAroundTheRightEdge) {
    FakeReader reader(LumRasterFormat::kRGBSpace, 8, false, 100, 40);
    LumRasterFormatLoader loader(&reader);
    auto image = ImageFor(loader, 20, 11);
    // Source columns 90 to 99 fill image columns 0 to 9, and source columns 0 to 9 fill 10 to 19;
    // rows 5 to 15 make 11.
    loader.Load(image, 90, 5, 9, 15, nullptr);
    const Bytes pixels = Pixels(image);
    for (std::uint32_t y = 0; y < 11; ++y) {
        for (std::uint32_t x = 0; x < 20; ++x) {
            const std::uint32_t source = x < 10 ? 90 + x : x - 10;
            for (std::uint32_t k = 0; k < 3; ++k)
                ASSERT_EQ(TileSample(pixels, 20, 4, 1, x, y, k), FakeReader::Sample(source, y + 5, k, 8)) << x << "," << y;
        }
    }
    // A single seek shows that both sides of the wrap are cut from the same row, without going
    // back for the second part.
    EXPECT_EQ(reader.seeks, std::vector<std::uint32_t>{5});
    EXPECT_EQ(reader.reads, 11u) << "each row of the region once";
}

// In the region cases the image has the size the corners would give, so that only the region is at
// fault; for instance x0 = 50 and x1 = 3 give 50 - 50 + 3 + 1 = 4 columns.
TEST(LumRasterFormatLoader, RegionsAndDestinationsThatDoNotFitAreRefusedBeforeReading) {
    struct Case {
        std::uint32_t x0, y0, x1, y1, w, h, samples;
        const char* error;
    };
    // Source 50 x 30 of 8-bit RGB.
    const std::vector<Case> cases = {
        {0, 0, 49, 30, 50, 31, 4, kRegionError},  // y1 = H
        {0, 0, 50, 29, 51, 30, 4, kRegionError},  // x1 = W
        {50, 0, 3, 29, 4, 30, 4, kRegionError},   // x0 = W, wrapping
        {0, 10, 49, 9, 50, 1, 4, kRegionError},   // y1 < y0
        {0, 0, 49, 29, 49, 30, 4, kSizeError},    // one pixel narrower
        {40, 0, 9, 29, 20, 29, 4, kSizeError},    // one row lower
        {0, 0, 49, 29, 50, 30, 2, "LumRasterFormatLoader destination image has incorrect format"},
    };
    for (const Case& c : cases) {
        FakeReader reader(LumRasterFormat::kRGBSpace, 8, false, 50, 30);
        LumRasterFormatLoader loader(&reader);
        // Made directly and not with ImageFor, because the last case needs a sample count that
        // differs from the loader's.
        auto image = MakeTemporaryTiledImageFactory()(1, c.samples, c.w, c.h);
        EXPECT_EQ(TextOf([&] { loader.Load(image, c.x0, c.y0, c.x1, c.y1, nullptr); }), c.error) << c.x0 << "," << c.y1;
        EXPECT_EQ(reader.reads, 0u);
        EXPECT_TRUE(reader.seeks.empty());
    }
}

TEST(LumRasterFormatLoader, RowsArriveInBandsOf32WithProgress) {
    // 70 rows: bands of 32, 32 and 6. When row 32 is read the first band is in the image and the
    // second not yet; the progress fraction and the callback follow each row.
    FakeReader reader(LumRasterFormat::kRGBSpace, 8, true, 40, 70);
    LumRasterFormatLoader loader(&reader);
    auto image = ImageFor(loader, 40, 70);  // tiles of 32 x 32
    // Starts at a value no load would set, so the check for row 0 proves that the loader stored 0
    // before its first read.
    ProgressFraction fraction{-1.0f};
    SetCurrentProgress(&fraction);
    std::vector<float> fractions;
    std::vector<std::size_t> changedTileRowsAtRead(71, 0);
    std::vector<std::uint32_t> bandRows;
    reader.onRead = [&](std::uint32_t row) {
        fractions.push_back(fraction.load());
        // Taking the set at every row means that what is seen here was written since the previous
        // read.
        const auto changed = image->TakeChangedTiles();
        for (std::uint32_t tileRow = 0; tileRow < image->TilesDown(); ++tileRow) {
            // Looks only at the first tile of each tile row, as a band spans the full width of the
            // image.
            if (changed->test(std::size_t{tileRow} * image->TilesAcross())) {
                ++changedTileRowsAtRead[row];
                bandRows.push_back(tileRow);
            }
        }
    };
    std::vector<std::uint32_t> callbacks;
    loader.Load(image, 0, 0, 39, 69, [&](std::uint32_t k) { callbacks.push_back(k); });
    // The registered pointer refers to a local variable, so it is withdrawn before that goes out
    // of scope.
    SetCurrentProgress(nullptr);
    ASSERT_EQ(callbacks.size(), 70u);
    for (std::uint32_t k = 0; k < 70; ++k) {
        EXPECT_EQ(callbacks[k], k);
        // The fraction seen while row k is read counts the rows already done: at row 35 it is 35 /
        // 70 = 0.5.
        EXPECT_FLOAT_EQ(fractions[k], static_cast<float>(k) / 70.0f);
    }
    for (std::uint32_t row = 0; row < 70; ++row) {
        // One new tile row when each band is written: row 0 before row 32 is read, row 1 before 64.
        EXPECT_EQ(changedTileRowsAtRead[row], row == 32 || row == 64 ? 1u : 0u) << row;
    }
    EXPECT_EQ(bandRows, (std::vector<std::uint32_t>{0, 1}));
    // No read follows the band of 6 rows, so its tiles, in tile row 2, can only be picked up after
    // Load returns.
    const auto last = image->TakeChangedTiles();
    EXPECT_TRUE(last->test(2 * image->TilesAcross())) << "the last band";
}

TEST(LumRasterFormatLoader, ReadersThatCannotSeekReadTheRowsAbove) {
    for (const bool seekable : {true, false}) {
        FakeReader reader(LumRasterFormat::kGrayscaleSpace, 16, false, 30, 200);
        reader.seekable = seekable;
        LumRasterFormatLoader loader(&reader);
        auto image = ImageFor(loader, 30, 50);
        loader.Load(image, 0, 100, 29, 149, nullptr);
        // With seeking, only rows 100 to 149 are read. Without it, rows 0 to 99 are read first and
        // dropped, which makes 150.
        EXPECT_EQ(reader.reads, seekable ? 50u : 150u);
        EXPECT_EQ(reader.seeks.size(), seekable ? 1u : 0u);
        const Bytes pixels = Pixels(image);
        EXPECT_EQ(TileSample(pixels, 30, 2, 2, 7, 0, 0), FakeReader::Sample(7, 100, 0, 16));
        EXPECT_EQ(TileSample(pixels, 30, 2, 2, 29, 49, 0), FakeReader::Sample(29, 149, 0, 16));
    }
}

TEST(LumRasterFormatLoader, ARowThatCannotBeReadEndsTheLoadAndKeepsTheBandsWritten) {
    struct Case {
        bool seekable;
        std::uint32_t failAt, y0;
    };
    // The first case fails at row 40, inside the second band (rows 32 to 63). The second fails at
    // row 3, while the rows above y0 = 10 are being skipped.
    for (const Case& c : {Case{true, 40, 0}, Case{false, 3, 10}}) {
        FakeReader reader(LumRasterFormat::kRGBSpace, 8, false, 40, 70);
        reader.seekable = c.seekable;
        reader.failAt = c.failAt;
        LumRasterFormatLoader loader(&reader);
        auto image = ImageFor(loader, 40, 70 - c.y0);
        EXPECT_EQ(TextOf([&] { loader.Load(image, 0, c.y0, 39, 69, nullptr); }), kReadError);
        const Bytes pixels = Pixels(image);
        if (c.failAt == 40) {
            // Alpha is checked because it is 255 in any written pixel of this source, while a
            // colour sample could be 0 by chance.
            EXPECT_EQ(TileSample(pixels, 40, 4, 1, 5, 31, 3), 255u) << "the first band stays";
            // Rows 32 to 39 were read without error, yet none of them shows: a band reaches the
            // tiles only once all its rows are in.
            EXPECT_EQ(TileSample(pixels, 40, 4, 1, 5, 32, 3), 0u) << "the second was never written";
        } else {
            EXPECT_EQ(reader.reads, 4u) << "failed while skipping";
        }
    }
}

TEST(LumRasterFormatLoader, CancellationIsTestedBeforePositioningAndEveryRow) {
    CancelFlag flag{0};
    ScopedCancelFlag scope(&flag);
    FakeReader reader(LumRasterFormat::kRGBSpace, 8, false, 40, 70);
    LumRasterFormatLoader loader(&reader);
    auto image = ImageFor(loader, 40, 60);
    flag = 1;
    // With the flag already up, Load must stop before it even seeks to row 10.
    EXPECT_EQ(TextOf([&] { loader.Load(image, 0, 10, 39, 69, nullptr); }), cancel_exception().what());
    EXPECT_TRUE(reader.seeks.empty());
    EXPECT_EQ(reader.reads, 0u);
    FakeReader later(LumRasterFormat::kRGBSpace, 8, false, 40, 70);
    later.onRead = [&](std::uint32_t row) {
        // Raised from inside ReadRow, so row 20 itself is still delivered and counted.
        if (row == 20) flag = 1;
    };
    LumRasterFormatLoader second(&later);
    EXPECT_EQ(TextOf([&] { second.Load(image, 0, 10, 39, 69, nullptr); }), cancel_exception().what());
    EXPECT_EQ(later.reads, 11u) << "rows 10 to 20, then the check before row 21";
}

}  // namespace
