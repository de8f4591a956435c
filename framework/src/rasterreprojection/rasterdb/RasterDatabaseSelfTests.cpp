// The built-in test of the raster database reader: a 6 x 3 RGBA TIFF written to a temporary
// file, opened, and read through plain, wrapping and filtered accessors.

#include "rasterreprojection/rasterdb/RasterDatabaseReader.h"

#include "tiles/filters/ImageFilter.h"

#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "imaging/adapters/ReaderHolder.h"
#include "runtime/files/Folders.h"
#include "runtime/selftest/UnitTests.h"

#include <bit>
#include <cstring>

namespace {

// The four bytes of v in the other order: the expected pixels are written most significant
// byte first.
std::uint32_t TestRGBAValue(std::uint32_t v) { return __builtin_bswap32(v); }

// Fit for 4-byte pixels only, as GetPixel would write 8 bytes for 16-bit RGBA; CheckTiff confirms
// the format before using it.
std::uint32_t PixelAt(const RasterDatabasePixelAccessor& accessor, std::uint32_t x, std::uint32_t y) {
    std::uint32_t pixel = 0;
    accessor.GetPixel(x, y, &pixel);
    return pixel;
}

// All pixels but one have four equal bytes, so byte order shows only in 0x60303030. On a
// little-endian machine it is stored as 30 30 30 60: colour 0x30 with alpha 0x60.
constexpr std::uint32_t kRows[3][6] = {
    {0x10101010, 0x20202020, 0x30303030, 0x40404040, 0, 0},
    {0x50505050, 0x60303030, 0x70707070, 0x80808080, 0, 0},
    {0x90909090, 0xa0a0a0a0, 0xb0b0b0b0, 0xc0c0c0c0, 0, 0},
};

// The writer is declared after the stream it writes to, so it is destroyed first. The 6 x 3 size
// is twice as wide as high, which the reader demands of a TIFF.
void WriteTiff(const std::shared_ptr<File::IFileAccess>& file) {
    LumRasterFormatIOAdapter io(file);
    LumRasterFormat::ReaderHolder<LumRasterFormat::ITIFFWriter> writer(LumRasterFormat::TIFFWriterFactory(&io));
    UNIT_TEST_CHECK(writer && writer->SetFormat(LumRasterFormat::kRGBSpace, 6, 3, 8, 4, true));
    for (const auto& row : kRows) UNIT_TEST_CHECK(writer->WriteRow(row));
}

void CheckTiff(const UTF8String& path) {
    RasterDatabaseReader reader(path);
    UNIT_TEST_CHECK(reader.IsReadable() && reader.IsConformant());
    UNIT_TEST_CHECK(reader.GetPixelsWide() == 6 && reader.GetPixelsHigh() == 3);
    UNIT_TEST_CHECK(reader.GetColorSpace() == LumRasterFormat::kRGBSpace && reader.HasAlpha());
    UNIT_TEST_CHECK(reader.GetBitsPerSample() == 8 && reader.GetSamplesPerPixel() == 4);
    UNIT_TEST_CHECK(reader.GetWest() == -180 && reader.GetNorth() == 90 && reader.GetEast() == 180 &&
                    reader.GetSouth() == -90);

    // Pixels are asked for by image column and row, although the copy itself starts at (1, 0).
    const auto plain = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 1, 0, 3, 1, nullptr);
    UNIT_TEST_CHECK(PixelAt(*plain, 1, 0) == TestRGBAValue(0x20202020));
    UNIT_TEST_CHECK(PixelAt(*plain, 3, 1) == TestRGBAValue(0x80808080));
    // West 2 and east 0 wrap over the right edge into a copy 5 columns wide, where image column 0
    // is the last one.
    const auto wrapping = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 2, 1, 0, 2, nullptr);
    UNIT_TEST_CHECK(PixelAt(*wrapping, 2, 1) == TestRGBAValue(0x70707070));
    UNIT_TEST_CHECK(PixelAt(*wrapping, 0, 2) == TestRGBAValue(0x90909090));

    // With every weight zero, alpha must come out as 0 too, not just the colours.
    const TiledImageUtils::Kernel3x3Filter nothing(0, 0, 0, 0, 0, 0, 0, 0, 0);
    const auto black = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 0, 3, 2, &nothing);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) UNIT_TEST_CHECK(PixelAt(*black, x, y) == 0);

    // The single weight takes each pixel's colour from its neighbour one column right and one row
    // down.
    const TiledImageUtils::Kernel3x3Filter belowRight(0, 0, 0, 0, 0, 0, 0, 0, 1);
    const auto shifted = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 0, 3, 2, &belowRight);
    // The neighbour (1, 1) has colour 0x30 at alpha 0x60, a ratio of one half. Applied to this
    // pixel's own alpha 0x10 that gives colour 0x08, hence bytes 08 08 08 10. In the checks that
    // follow the neighbour's ratio is one, so colour equals the pixel's own alpha.
    UNIT_TEST_CHECK(PixelAt(*shifted, 0, 0) == TestRGBAValue(0x08080810));
    UNIT_TEST_CHECK(PixelAt(*shifted, 1, 1) == TestRGBAValue(0x60606060));
    UNIT_TEST_CHECK(PixelAt(*shifted, 1, 0) == TestRGBAValue(0x20202020));
    UNIT_TEST_CHECK(PixelAt(*shifted, 2, 0) == TestRGBAValue(0x30303030));
    UNIT_TEST_CHECK(PixelAt(*shifted, 0, 1) == TestRGBAValue(0x50505050));
    UNIT_TEST_CHECK(PixelAt(*shifted, 2, 1) == TestRGBAValue(0x70707070));
    // The last column and row of the region have no neighbour below right inside the copy, and the
    // result is 0 with alpha included.
    for (std::uint32_t y = 0; y < 3; ++y) UNIT_TEST_CHECK(PixelAt(*shifted, 3, y) == 0);
    for (std::uint32_t x = 0; x < 4; ++x) UNIT_TEST_CHECK(PixelAt(*shifted, x, 2) == 0);
}

void TestRasterDatabaseReader() {
    UTF8String path;
    {
        // The inner scope drops this handle to the file before CheckTiff opens it again by name.
        const auto file = File::CreateTemp(File::GetTempFolder(), UTF8String("LumoraTestRasterDatabaseReaderTiff"));
        path = file->GetName();
        WriteTiff(file);
    }
    // Deletes the file on leaving the function, also when CheckTiff throws. It refers to path,
    // which is declared earlier and so outlives it.
    struct Remove {
        const UTF8String& path;
        ~Remove() {
            if (File::Exist(path)) File::Delete(path);
        }
    } remove{path};
    CheckTiff(path);
}

const UnitTests::Register kRegistration("TestRasterDatabaseReader", TestRasterDatabaseReader);

}  // namespace
