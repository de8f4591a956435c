// The raster database reader over fixtures made by ImageMagick (make_fixtures.sh): which files
// open, what they report, and accessors whose pixels equal ImageMagick's decoding, plain and
// wrapping; the refusals; the reopening of a reader that reads only forward; cancellation; and
// the general reprojection database path through an installed opener.

#include "rasterreprojection/rasterdb/RasterDatabaseReader.h"

#include "tiles/archive/PixelArchive.h"

#include "framework/tests/support/rasterreprojection/ArchiveDatabase.h"

#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "imaging/adapters/ReaderHolder.h"
#include "runtime/files/FileAccess.h"
#include "runtime/threads/Cancellation.h"

#include "ExceptionText.h"
#include "RegisteredSelfTests.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// LUM_TEST_DATA_DIR has to expand to a string literal, since the slash is joined to it by literal
// concatenation. Fixture names are appended directly.
const std::string kData = LUM_TEST_DATA_DIR "/";

// Reads through to the end of the file. A file that cannot be opened gives an empty vector rather
// than an error, so a caller that indexes the result depends on the fixture being there.
std::vector<unsigned char> Bytes(const std::string& name) {
    std::ifstream in(kData + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts from zero so that the high bytes a narrow pixel leaves unfilled agree with those of
// Expected, which also starts from zero. An 8-bit grey pixel with its alpha, for instance, takes
// only two of the eight bytes.
std::uint64_t PixelAt(const RasterDatabasePixelAccessor& accessor, std::uint32_t x, std::uint32_t y) {
    std::uint64_t pixel = 0;
    accessor.GetPixel(x, y, &pixel);
    return pixel;
}

// The pixel the accessor should hold for pixel i of ImageMagick's dump: its samples, then an
// opaque alpha, in memory order.
std::uint64_t Expected(const std::vector<unsigned char>& dump, std::uint32_t i, std::uint32_t samples, std::uint32_t bytes) {
    std::uint64_t pixel = 0;
    // `samples` counts the colour samples only, as the dumps hold no alpha. The index is widened
    // before the multiplication so that the offset is computed in size_t. The dump must hold at
    // least i + 1 pixels.
    std::memcpy(&pixel, dump.data() + std::size_t{i} * samples * bytes, samples * bytes);
    const std::uint64_t opaque = bytes == 1 ? 0xff : 0xffff;
    // The alpha goes just above the copied samples, which is the next place in memory on a
    // little-endian machine. For 8-bit RGB the shift is 24, so samples 10 20 30 (hex) give
    // 0xff302010; for 16-bit RGB it is 48, which fills the 64 bits exactly.
    return pixel | opaque << (8 * samples * bytes);
}

// One fixture and what the reader must report of it. `samples` includes the alpha that the reader
// adds, while the dump has one sample fewer per pixel.
struct StandardCase {
    const char* file;
    const char* dump;
    const char* format;
    std::uint32_t bits, samples;
    int tolerance;  // per sample: JPEG decoders may round differently
};

// Grey images count 2 samples and RGB images 4, because of the added alpha. The 8-bit TIFF and the
// Photoshop file share one dump and must match it exactly; the JPEG is held against a dump of its
// own, within 2 per sample.
constexpr StandardCase kStandard[] = {
    {"grey8.tif", "grey8.gray", "TIFF", 8, 2, 0},
    {"grey16.tif", "grey16.gray", "TIFF", 16, 2, 0},
    {"rgb8.tif", "rgb8.rgb", "TIFF", 8, 4, 0},
    {"rgb16.tif", "rgb16.rgb", "TIFF", 16, 4, 0},
    {"rgb8.psd", "rgb8.rgb", "Photoshop", 8, 4, 0},
    {"rgb8.jpg", "jpg.rgb", "JPEG", 8, 4, 2},
};

TEST(RasterDatabaseReader, StandardImagesOpenAndTheirPixelsEqualTheDecodedFile) {
    for (const StandardCase& c : kStandard) {
        SCOPED_TRACE(c.file);
        RasterDatabaseReader reader(UTF8String(kData + c.file));
        // An assertion, not an expectation: the accessor below needs an open reader, so an
        // unreadable fixture ends the test, including the cases after it.
        ASSERT_TRUE(reader.IsReadable());
        EXPECT_TRUE(reader.IsConformant());
        EXPECT_TRUE(reader.IsStandardImage());
        EXPECT_FALSE(reader.WrongProportions());
        EXPECT_EQ(reader.GetFormat().s, c.format);
        EXPECT_EQ(reader.GetPixelsWide(), 16u);
        EXPECT_EQ(reader.GetPixelsHigh(), 8u);
        EXPECT_EQ(reader.GetBitsPerSample(), c.bits);
        EXPECT_EQ(reader.GetSamplesPerPixel(), c.samples);
        EXPECT_EQ(reader.GetColorSpace(), c.samples == 4 ? LumRasterFormat::kRGBSpace : LumRasterFormat::kGrayscaleSpace);
        EXPECT_TRUE(reader.HasAlpha());
        // A standard image brings no bounds that the test could vary: each of these is expected to
        // span the whole world.
        EXPECT_EQ(reader.GetWest(), -180);
        EXPECT_EQ(reader.GetNorth(), 90);
        EXPECT_EQ(reader.GetEast(), 180);
        EXPECT_EQ(reader.GetSouth(), -90);

        // The region is left, top, right, bottom, with both ends included, so 0, 0, 15, 7 is the
        // whole 16 x 8 image.
        const auto accessor = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 0, 15, 7, nullptr);
        EXPECT_EQ(accessor->PixelBytes(), c.samples * c.bits / 8);
        const std::vector<unsigned char> dump = Bytes(c.dump);
        const std::uint32_t bytes = c.bits / 8, colour = c.samples - 1;
        // Checked before any indexing, since Expected reads the dump without a bounds check. For
        // rgb16 this is 16 * 8 * 3 * 2 = 768 bytes.
        ASSERT_EQ(dump.size(), 16u * 8 * colour * bytes);
        int worst = 0;
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 16; ++x) {
                const std::uint64_t got = PixelAt(*accessor, x, y), want = Expected(dump, y * 16 + x, colour, bytes);
                // Runs over the alpha too (the last k), so an alpha that is not opaque counts as a
                // difference like any other sample.
                for (std::uint32_t k = 0; k < c.samples; ++k) {
                    const std::uint64_t mask = bytes == 1 ? 0xff : 0xffff;
                    // Each sample is shifted down and masked on its own, and converted to int so
                    // that the subtraction may go negative before abs.
                    const int a = static_cast<int>(got >> (8 * bytes * k) & mask), b = static_cast<int>(want >> (8 * bytes * k) & mask);
                    worst = std::max(worst, std::abs(a - b));
                }
            }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(RasterDatabaseReader, AStandardImageNotTwiceAsWideAsHighIsRefused) {
    // The fixture is 16 x 9, where 16 columns would need 8 rows. The refusal is reported through
    // the flags and not by an exception, and the size can still be asked for afterwards.
    RasterDatabaseReader reader(UTF8String(kData + "tall.tif"));
    EXPECT_FALSE(reader.IsReadable());
    EXPECT_TRUE(reader.WrongProportions());
    std::uint32_t width = 0, height = 0;
    EXPECT_TRUE(reader.GetPixelSize(width, height));
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(height, 9u);
}

TEST(RasterDatabaseReader, RawFilesOpenByHeaderOrByName) {
    struct Case {
        const char* file;
        bool readable, conformant;
        double west, north, east, south;
    };
    // Without a header the name decides: the raw extension in any of the tried letter cases, or no
    // extension at all, is accepted, while .bin is not. Only the file with a header counts as
    // conformant, and only it brings bounds other than the whole world.
    const Case cases[] = {
        {"world.raw", true, false, -180, 90, 180, -90},
        {"world.RaW", true, false, -180, 90, 180, -90},
        {"world", true, false, -180, 90, 180, -90},
        {"world.bin", false, false, -180, 90, 180, -90},
        {"box.bin", true, true, -30, 60, 30, 0},  // a header makes any name acceptable
    };
    const std::vector<unsigned char> rgb = Bytes("rgb8.rgb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RasterDatabaseReader reader(UTF8String(kData + c.file));
        EXPECT_EQ(reader.IsReadable(), c.readable);
        // Nothing more is asked of a refused reader, so the bounds in the world.bin row are never
        // compared.
        if (!c.readable) continue;
        EXPECT_EQ(reader.IsConformant(), c.conformant);
        EXPECT_FALSE(reader.IsStandardImage());
        EXPECT_EQ(reader.GetFormat().s, "LumRaw");
        EXPECT_EQ(reader.GetWest(), c.west);
        EXPECT_EQ(reader.GetNorth(), c.north);
        EXPECT_EQ(reader.GetEast(), c.east);
        EXPECT_EQ(reader.GetSouth(), c.south);
        EXPECT_EQ(reader.GetSamplesPerPixel(), 4u);
        const auto accessor = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 0, 15, 7, nullptr);
        // One pixel stands for the file: index 3 * 16 + 5 = 53, at byte 159 of the dump.
        EXPECT_EQ(PixelAt(*accessor, 5, 3), Expected(rgb, 3 * 16 + 5, 3, 1));
    }
}

TEST(RasterDatabaseReader, UnknownFilesAreNotReadableAndMissingOnesThrow) {
    // A file that exists but has no known format leaves a constructed reader that is not readable;
    // a missing file throws from the constructor.
    EXPECT_FALSE(RasterDatabaseReader(UTF8String(kData + "rgb8.rgb")).IsReadable());
    EXPECT_ANY_THROW(RasterDatabaseReader(UTF8String(kData + "no such file.tif")));
}

TEST(RasterDatabaseReader, AHeaderClaimingMoreThanTheFileHoldsIsRefusedNamingTheFile) {
    // The two files meet different limits. A million squared is 10^12, above the cap of 2^32 =
    // 4294967296 pixels. 65500 squared is 4290250000, just under that cap, so the second file is
    // refused by comparing its claim with its 174 bytes. The messages carry the bare file name,
    // not the path.
    const struct {
        const char* path;
        const char* message;
    } lies[] = {
        {"LumRasterFormat/tests/fixtures/lie_million_125b.tif",
         "The image file lie_million_125b.tif claims 1000000 x 1000000 pixels, more than the 4294967296 pixels an image "
         "may have"},
        {"LumRasterFormat/tests/fixtures/lie_largest.jpg",
         "The image file lie_largest.jpg claims 65500 x 65500 pixels, far more than its 174 bytes can hold"},
    };
    for (const auto& lie : lies) {
        try {
            const RasterDatabaseReader reader{UTF8String(lie.path)};
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << lie.path << " opened";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), lie.message);
        }
    }
}

TEST(RasterDatabasePixelAccessor, AWrappingRegionUnwrapsColumnsAndRefusesWhatLiesOutside) {
    RasterDatabaseReader reader(UTF8String(kData + "rgb8.tif"));
    const auto whole = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 0, 15, 7, nullptr);
    // Columns 10..15 then 0..2, rows 2..5: 9 columns.
    const auto wrapping = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 10, 2, 2, 5, nullptr);
    EXPECT_EQ(wrapping->Image()->Width(), 9u);
    EXPECT_EQ(wrapping->Image()->Height(), 4u);
    for (std::uint32_t y = 2; y <= 5; ++y)
        for (const std::uint32_t x : {10u, 15u, 0u, 2u}) EXPECT_EQ(PixelAt(*wrapping, x, y), PixelAt(*whole, x, y)) << x << "," << y;
    const std::string bad = "RasterDatabasePixelAccessor bad pixel index";
    // Coordinates stay those of the full image. Columns 3 and 9 lie at the ends of the gap, and
    // rows 1 and 6 just outside the region. Columns 16 and 18 do not exist in the image, though
    // counted from column 10 they would fall at 6 and 8, inside the 9 stored columns; they must be
    // refused and not taken for columns 0 and 2.
    for (const auto& [x, y] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{3, 2}, {9, 2}, {16, 2}, {18, 2}, {0, 1}, {10, 6}})
        EXPECT_EQ(TextOf([&] { PixelAt(*wrapping, x, y); }), bad) << x << "," << y;
    const auto plain = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 3, 0, 5, 7, nullptr);
    EXPECT_EQ(PixelAt(*plain, 4, 7), PixelAt(*whole, 4, 7));
    // Columns 2 and 6 are the neighbours of the region 3..5, and 19 is 3 + 16, which must not wrap
    // round onto column 3.
    for (const std::uint32_t x : {2u, 6u, 19u}) EXPECT_EQ(TextOf([&] { PixelAt(*plain, x, 0); }), bad);
}

TEST(RasterDatabasePixelAccessor, InvalidRegionsAreRefused) {
    RasterDatabaseReader reader(UTF8String(kData + "grey8.tif"));
    // In turn: left past the last column, right past it, top and bottom past the last row, bottom
    // alone past it, and top below bottom. A left beyond the right would wrap, but rows have no
    // such meaning.
    const std::uint32_t regions[][4] = {{16, 0, 15, 7}, {0, 0, 16, 7}, {0, 8, 15, 8}, {0, 0, 15, 8}, {0, 5, 15, 4}};
    for (const auto& r : regions)
        EXPECT_EQ(TextOf([&] { RasterDatabasePixelAccessor::CreatePixelAccessor(reader, r[0], r[1], r[2], r[3], nullptr); }),
                  "RasterDatabasePixelAccessor::CreatePixelAccessor invalid region");
}

// The JPEG reader cannot seek rows.
TEST(RasterDatabasePixelAccessor, AReaderThatOnlyReadsForwardIsReopenedForTheNextLoad) {
    RasterDatabaseReader reader(UTF8String(kData + "rgb8.jpg"));
    ASSERT_TRUE(reader.IsReadable());
    // Starts at row 3, so a forward reader has to pass over three rows first.
    const auto first = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 3, 15, 6, nullptr);
    // The first load has gone past row 3, so the same region can be had again only by starting
    // over. Carrying on from where it stopped would give other rows.
    const auto second = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 3, 15, 6, nullptr);
    // The full image also checks the first two: had both been shifted by the same number of rows,
    // they would agree with each other but not with this one.
    const auto third = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 0, 15, 7, nullptr);
    for (std::uint32_t y = 3; y <= 6; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            EXPECT_EQ(PixelAt(*first, x, y), PixelAt(*second, x, y));
            EXPECT_EQ(PixelAt(*first, x, y), PixelAt(*third, x, y));
        }
}

TEST(RasterDatabasePixelAccessor, ACancelledThreadLoadsNothing) {
    RasterDatabaseReader reader(UTF8String(kData + "rgb16.tif"));
    bool cancelled = false;
    std::thread worker([&] {
        // The flag is already set when the load begins, and it is installed inside the worker, so
        // the load on the main thread below is not affected by it.
        CancelFlag flag{1};
        const ScopedCancelFlag scope(&flag);
        try {
            RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 0, 15, 7, nullptr);
        } catch (const cancel_exception&) {
            cancelled = true;
        }
    });
    // The join puts the worker's write before the read of `cancelled`, so a plain bool is enough.
    worker.join();
    EXPECT_TRUE(cancelled);
    // The load mutex was released: the next load proceeds.
    EXPECT_NO_THROW(RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 0, 15, 7, nullptr));
}

// A 2:1 TIFF of `width` made-up rows written by the library, `compression` as SetCompression
// takes it.
std::string WrittenWorld(const std::string& folder, LumRasterFormat::ColorSpace space, std::uint32_t bits, std::uint32_t width,
                         int compression) {
    const std::uint32_t height = width / 2, channels = space == LumRasterFormat::kRGBSpace ? 3 : 1;
    // The name holds channels, bits and compression but not the width: two cases that differ only
    // in width would write to the same path.
    const std::string path = folder + "/world-" + std::to_string(channels) + "-" + std::to_string(bits) + "-" +
                             std::to_string(compression) + ".tif";
    LumRasterFormatIOAdapter stream(File::Open(UTF8String(path), File::kCreate));
    // Declared after the stream it writes to, so it is destroyed first. Both are gone before the
    // caller opens the returned path.
    LumRasterFormat::ReaderHolder<LumRasterFormat::ITIFFWriter> writer(LumRasterFormat::TIFFWriterFactory(&stream));
    EXPECT_TRUE(writer->SetCompression(compression));
    EXPECT_TRUE(writer->SetFormat(space, width, height, bits, channels, false));
    std::vector<std::uint16_t> row(std::size_t{width} * channels);
    for (std::uint32_t y = 0; y < height; ++y) {
        // The pattern varies with column and row, so that a misplaced row or sample shows up. The
        // sum is cut to 16 bits: i = 2, y = 1 gives 15838 + 104729 + 3 = 120570, stored as 55034.
        for (std::uint32_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint16_t>(i * 7919 + y * 104729 + (i ^ y));
        if (bits == 8) {
            // Narrowing keeps the low byte of each value, so 55034 becomes 250.
            std::vector<std::uint8_t> narrow(row.begin(), row.end());
            EXPECT_TRUE(writer->WriteRow(narrow.data()));
        } else {
            EXPECT_TRUE(writer->WriteRow(row.data()));
        }
    }
    return path;
}

TEST(RasterDatabasePixelAccessor, LargeImagesGiveTheRowsTheirReaderDelivers) {
    // Large enough to be read at several places at once where the file holds its rows as they
    // are (and by one reader where it compresses them): every pixel of a whole and of a wrapping
    // region is the delivered row's, with an opaque alpha.
    struct Case {
        LumRasterFormat::ColorSpace space;
        std::uint32_t bits, width;
        int compression;
    };
    const TestRoot root;
    for (const Case& c : {Case{LumRasterFormat::kRGBSpace, 8, 2400, 0}, Case{LumRasterFormat::kGrayscaleSpace, 16, 2400, 0},
                          Case{LumRasterFormat::kRGBSpace, 16, 1200, 0}, Case{LumRasterFormat::kRGBSpace, 8, 2400, 1}}) {
        const std::string path = WrittenWorld(root.Temp(), c.space, c.bits, c.width, c.compression);
        SCOPED_TRACE(path);
        RasterDatabaseReader reader{UTF8String(path)};
        ASSERT_TRUE(reader.IsReadable());
        const std::uint32_t width = c.width, height = c.width / 2, bytes = c.bits / 8;
        const std::uint32_t colour = c.space == LumRasterFormat::kRGBSpace ? 3 : 1;
        const auto whole = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 0, width - 1, height - 1, nullptr);
        // Takes the last 300 columns and then columns 0..250, 551 in all, from row 37 to the fifth
        // row from the bottom. At width 2400 that is columns 2100..2399 followed by 0..250, rows
        // 37..1195.
        const auto wrapping = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, width - 300, 37, 250, height - 5, nullptr);
        LumRasterFormatIOAdapter stream(File::Open(UTF8String(path), File::kRead));
        // The reference comes from a second stream and the plain TIFF reader, one row after
        // another, so it does not pass through the accessor under test.
        LumRasterFormat::ReaderHolder<LumRasterFormat::IImageReader> rows(LumRasterFormat::TIFFReaderFactory(&stream));
        // The delivered rows hold colour samples only, which is what Expected takes: 2400 * 3 =
        // 7200 bytes for 8-bit RGB at width 2400.
        ASSERT_EQ(rows->RowBytes(), width * colour * bytes);
        std::vector<unsigned char> row(rows->RowBytes());
        std::uint64_t wrong = 0;
        for (std::uint32_t y = 0; y < height; ++y) {
            ASSERT_TRUE(rows->ReadRow(row.data()));
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint64_t want = Expected(row, x, colour, bytes);
                // Differences are counted and checked once at the end, since a 2400 x 1200 image
                // has 2.88 million pixels.
                wrong += PixelAt(*whole, x, y) != want;
                // The condition repeats the bounds of the wrapping region, because asking the
                // accessor for a pixel outside them throws.
                if (y >= 37 && y <= height - 5 && (x >= width - 300 || x <= 250)) wrong += PixelAt(*wrapping, x, y) != want;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(RasterDatabaseReader, AGeneralReprojectionDatabaseIsReadFromItsPixelArchive) {
    TestRoot root;
    const UTF8String path(root.Temp() + "/world.grd");
    constexpr std::uint32_t kWidth = 300, kHeight = 150;  // two tiles across
    {
        PixelArchiveWriter writer(File::Open(path, File::kCreate), 16, 2, kWidth, kHeight, 256, 256);
        // Only tile row 0 is written: 150 rows fit in one tile of 256, while 300 columns need one
        // of 256 and one of 44.
        for (std::uint32_t column = 0; column < writer.TilesWide(); ++column) {
            const PixelArchive::Dimensions d = writer.TileDimensions(column, 0);
            std::vector<std::uint16_t> tile;
            for (std::uint32_t y = d.fY0; y < d.fY1; ++y)
                for (std::uint32_t x = d.fX0; x < d.fX1; ++x) {
                    // At most 299 * 100 + 149 = 30049, so the cast to 16 bits loses nothing and
                    // each pixel keeps its own value within a column. The second sample is the
                    // opaque alpha.
                    tile.push_back(static_cast<std::uint16_t>(x * 100 + y));
                    tile.push_back(65535);
                }
            // The length is in bytes, two per sample: 256 * 150 * 2 * 2 = 153600 for the first
            // tile.
            writer.WriteRows(tile.data(), static_cast<std::uint32_t>(tile.size() * 2), column, 0);
        }
        writer.Close();
    }
    GeneralReprojectionDatabases::SetOpener([&](const UTF8String& name) -> std::unique_ptr<IGeneralReprojectionDatabase> {
        // Null declines the name, after which the reader tries its other formats; `other` below
        // shows this by opening as a TIFF while the opener is installed.
        if (name.s != path.s) return nullptr;
        return std::make_unique<ArchiveDatabase>(name);
    });
    RasterDatabaseReader reader(path);
    RasterDatabaseReader other(UTF8String(kData + "grey8.tif"));
    // The opener is held globally and captures `path` by reference, so it is taken out before the
    // locals go. The reader was opened while it was installed and goes on working without it.
    GeneralReprojectionDatabases::SetOpener(nullptr);
    EXPECT_EQ(other.GetFormat().s, "TIFF");
    ASSERT_TRUE(reader.IsReadable());
    EXPECT_TRUE(reader.IsConformant());
    EXPECT_FALSE(reader.IsStandardImage());
    EXPECT_EQ(reader.GetFormat().s, "General Reprojection Database");
    EXPECT_EQ(reader.GetPixelsWide(), kWidth);
    EXPECT_EQ(reader.GetPixelsHigh(), kHeight);
    EXPECT_EQ(reader.GetBitsPerSample(), 16u);
    EXPECT_EQ(reader.GetSamplesPerPixel(), 2u);
    EXPECT_EQ(reader.GetColorSpace(), LumRasterFormat::kGrayscaleSpace);
    // A region across the right edge is copied in two pieces.
    const auto wrapping = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 250, 10, 20, 149, nullptr);
    // The columns are the ends of the region, both sides of the tile boundary at 255 and 256, and
    // both sides of the seam at 299 and 0. For x = 250, y = 10 the grey value is 25010, with the
    // alpha in the 16 bits above it.
    for (const std::uint32_t x : {250u, 255u, 256u, 299u, 0u, 20u})
        for (const std::uint32_t y : {10u, 149u})
            EXPECT_EQ(PixelAt(*wrapping, x, y), (std::uint64_t{65535} << 16) | static_cast<std::uint16_t>(x * 100 + y)) << x;
}

TEST(RasterDatabaseReader, TheRegisteredSelfTestsPass) {
    const TestRoot root;
    ExpectRegisteredSelfTestsPass({"TestRasterDatabaseReader", "TestMemoizedUnaryFunction"});
}

}  // namespace
