// Raster export into real files, read back by the outside tools: libtiff's tiffinfo, ImageMagick's
// identify and GDAL confirm size, resolution and its unit, compression, alpha and pixel values;
// the TIFF's pixels equal the page composed from its layers, bit for bit.

#include "ExportTestSupport.h"

#include "controller/export/RasterExport.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using namespace ExportTest;
using ExportDocument::RasterExportSettings;

class RasterExportFilesTest : public ExportFixture {
protected:
    // A page whose layers all have one pixel a point at whole-point places: the export uses them
    // unchanged, so the file must hold exactly their composition.
    void ExactPage() {
        SetPageSize(300, 200);
        Poly(0x336699, Rect2(250, 150, 300, 200));                 // front
        Art(Rect2(100, 40, 220, 160));                             // half-transparent disc, red diagonal
        Placed("placed-nores.tif", Vector2(-40, 20));              // 600 x 300 pixels, runs off the page
        Poly(0xFFCC00, Rect2(0, 0, 120, 80));                      // back
    }

    RasterExportSettings Settings(ExportDocument::ExportFormat format, std::uint32_t bits, std::uint32_t channels, bool alpha,
                                  double resolution = 1) {
        RasterExportSettings s;
        s.model = model;
        s.format = format;
        s.resolution = resolution;
        s.bitsPerChannel = bits;
        s.channels = channels;
        s.alpha = alpha;
        return s;
    }
};

TEST_F(RasterExportFilesTest, TheTIFFHoldsThePageComposedFromItsLayersBitForBit) {
    ExactPage();
    const auto entries = DocumentOutput::Collect(model, {}).entries;
    ASSERT_EQ(entries.size(), 4u);
    const std::vector<std::uint16_t> page = ReferencePage(entries, 300, 200, 0);
    struct Case {
        std::uint32_t bits;
        std::int32_t compression;
    };
    for (const Case c : {Case{8, 1}, Case{16, 0}, Case{8, 2}}) {
        const std::string path = TempPath("exact.tif");
        WriteRasterFile(path, Settings(ExportDocument::ExportFormat::kTIFF, c.bits, 4, true), c.compression);
        const std::vector<std::uint16_t> file = GdalPixels(path, 4, c.bits / 8);
        ASSERT_EQ(file.size(), page.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < page.size(); ++i) differing += file[i] != (c.bits == 8 ? page[i] >> 8 : page[i]);
        EXPECT_EQ(differing, 0u) << c.bits << " bits, compression " << c.compression;
    }
}

// The rows the export hands a writer for these settings.
std::vector<std::uint8_t> KeptRows(RasterExportSettings settings) {
    KeepingWriter writer;
    settings.writer = &writer;
    ExportDocument::ExportAsRaster(settings);
    std::vector<std::uint8_t> bytes;
    for (const auto& row : writer.rows) bytes.insert(bytes.end(), row.begin(), row.end());
    return bytes;
}

std::vector<std::uint8_t> Bytes(const std::vector<std::uint16_t>& samples) {
    return std::vector<std::uint8_t>(samples.begin(), samples.end());
}

std::string Field(const std::string& text, const std::string& line) {
    return text.find(line) != std::string::npos ? line : text;
}

std::string WholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A page of many strips in several bands goes to the TIFF writer strip by strip, each strip
// composed and compressed by a task of the worker pool: the file is the one that the same rows
// make when a TIFF writer set up as the export sets it takes them one by one.
TEST_F(RasterExportFilesTest, TIFFStripsCompressedOnThePoolMakeTheFileThatRowsMake) {
    constexpr std::uint32_t kWidth = 4096, kHeight = 700;  // 21 rows a strip, 2 bands
    SetPageSize(kWidth, kHeight);
    auto item = Add<LayerItem>();
    item->layers = {{Rect2(-100, 30, 3900, 690), Patterned(4000, 660, 1), nullptr},
                    {Rect2(1000, -20, 2500, 500), Patterned(1500, 520, 2), nullptr}};
    const RasterExportSettings settings = Settings(ExportDocument::ExportFormat::kTIFF, 8, 3, false);
    const std::vector<std::uint8_t> rows = KeptRows(settings);
    ASSERT_EQ(rows.size(), std::size_t(kWidth) * 3 * kHeight);
    for (const std::int32_t compression : {1, 2}) {
        const std::string strips = TempPath("strips.tif"), byRows = TempPath("rows.tif");
        WriteRasterFile(strips, settings, compression);
        {
            auto adapter = std::make_shared<LumRasterFormatIOAdapter>(File::Open(UTF8String(byRows), File::kCreate));
            LumRasterFormat::ITIFFWriter* tiff = LumRasterFormat::TIFFWriterFactory(adapter.get());
            ASSERT_TRUE(tiff->SetCompression(compression));
            const double perCentimetre = 1.0 * 72 / 2.54;
            ASSERT_TRUE(tiff->SetResolution(perCentimetre, perCentimetre, LumRasterFormat::kPixelsPerCentimetre));
            ASSERT_TRUE(tiff->SetFormat(LumRasterFormat::kRGBSpace, kWidth, kHeight, 8, 3, false));
            for (std::uint32_t y = 0; y < kHeight; ++y) ASSERT_TRUE(tiff->WriteRow(rows.data() + std::size_t(y) * kWidth * 3));
            LumRasterFormat::DisposeReaderWriter(tiff);
        }
        const std::string a = WholeFile(strips), b = WholeFile(byRows);
        EXPECT_GT(a.size(), 100000u);
        EXPECT_TRUE(a == b) << "compression " << compression;
    }
}

TEST_F(RasterExportFilesTest, TIFFJPEGAndPSBAreReadBackByTheToolsAsTheyWereComposed) {
    // Text in front of the page whose layers are used unchanged, and a 16-bit grey image (at
    // 40 pixels a centimetre) that is resampled: 2 pixels a point.
    const std::string tiff = TempPath("page.tif"), jpeg = TempPath("page.jpg"), psb = TempPath("page.psb");
    Text("Lumora export", 18, Vector2(20, 150));
    Placed("placed-200x100-40dpcm-16bit.tif", Vector2(150, 5));
    ExactPage();

    const auto rgba = Settings(ExportDocument::ExportFormat::kTIFF, 8, 4, true, 2);
    WriteRasterFile(tiff, rgba, 1);
    const ToolResult info = RunTool("tiffinfo '" + tiff + "'");
    for (const char* line : {"Image Width: 600 Image Length: 400", "Resolution: 56.6929, 56.6929 pixels/cm",
                             "Bits/Sample: 8", "Compression Scheme: LZW", "Photometric Interpretation: RGB color",
                             "Extra Samples: 1<assoc-alpha>", "Samples/Pixel: 4"})
        EXPECT_EQ(Field(info.output, line), line);
    EXPECT_EQ(RunTool("identify -format '%w %h %U %C %z %[channels]' '" + tiff + "'").output,
              "600 400 PixelsPerCentimeter LZW 8 srgba");
    EXPECT_TRUE(Bytes(GdalPixels(tiff, 4, 1)) == KeptRows(rgba)) << "the TIFF's pixels differ from the composed rows";
    // The transparent corner the page's items leave (top right) is written as 0 in every channel.
    EXPECT_EQ(RunTool("gdallocationinfo -valonly '" + tiff + "' 590 10").output, "0\n0\n0\n0\n");

    const auto grey = Settings(ExportDocument::ExportFormat::kTIFF, 16, 1, false, 2);
    WriteRasterFile(tiff, grey, 0);
    const ToolResult greyInfo = RunTool("tiffinfo '" + tiff + "'");
    for (const char* line : {"Bits/Sample: 16", "Compression Scheme: None", "Photometric Interpretation: min-is-black"})
        EXPECT_EQ(Field(greyInfo.output, line), line);
    const std::vector<std::uint16_t> greyFile = GdalPixels(tiff, 1, 2);
    std::vector<std::uint8_t> greyBytes;
    for (std::uint16_t v : greyFile) {
        greyBytes.push_back(std::uint8_t(v));
        greyBytes.push_back(std::uint8_t(v >> 8));
    }
    EXPECT_TRUE(greyBytes == KeptRows(grey)) << "the 16-bit grey TIFF differs from the composed rows";
    // Without alpha the uncovered corner is white.
    EXPECT_EQ(RunTool("gdallocationinfo -valonly '" + tiff + "' 590 10").output, "65535\n");

    const auto rgb = Settings(ExportDocument::ExportFormat::kJPEG, 8, 3, false, 2);
    for (const auto& [quality, meanLimit] : {std::pair<std::uint32_t, double>{100, 2.0}, {60, 4.0}}) {
        WriteRasterFile(jpeg, rgb, 0, quality);
        // JFIF keeps its density in whole pixels a centimetre: 56.69 becomes 57.
        EXPECT_EQ(RunTool("identify -format '%w %h %U %x %C %Q' '" + jpeg + "'").output,
                  "600 400 PixelsPerCentimeter 57 JPEG " + std::to_string(quality));
        const std::vector<std::uint8_t> kept = KeptRows(rgb);
        const std::vector<std::uint16_t> decoded = GdalPixels(jpeg, 3, 1);
        ASSERT_EQ(decoded.size(), kept.size());
        double total = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) total += std::abs(int(decoded[i]) - int(kept[i]));
        EXPECT_LT(total / kept.size(), meanLimit) << "quality " << quality;
        RecordProperty("jpegMeanDifference" + std::to_string(quality), std::to_string(total / kept.size()));
    }

    const auto rgbPsb = Settings(ExportDocument::ExportFormat::kPSB, 8, 3, false, 2);
    WriteRasterFile(psb, rgbPsb);
    EXPECT_EQ(RunTool("identify -format '%w %h %U %x %z' '" + psb + "[0]'").output,
              "600 400 PixelsPerCentimeter 56.692913385826770423 8");
    const ToolResult composite = RunTool("convert '" + psb + "[0]' -depth 8 rgb:-");
    EXPECT_TRUE(std::vector<std::uint8_t>(composite.output.begin(), composite.output.end()) == KeptRows(rgbPsb))
        << "the PSB's composite differs from the composed rows";
}

TEST_F(RasterExportFilesTest, PureRedIsGrey19711In16BitsAnd76In8) {
    SetPageSize(30, 20);
    Poly(0xFF0000, Rect2(0, 0, 30, 20));
    const std::string tiff = TempPath("red.tif"), jpeg = TempPath("red.jpg"), psb = TempPath("red.psb");
    WriteRasterFile(tiff, Settings(ExportDocument::ExportFormat::kTIFF, 16, 1, false));
    EXPECT_EQ(RunTool("gdallocationinfo -valonly '" + tiff + "' 5 5").output, "19711\n");
    WriteRasterFile(tiff, Settings(ExportDocument::ExportFormat::kTIFF, 8, 2, true));
    EXPECT_EQ(RunTool("gdallocationinfo -valonly '" + tiff + "' 29 19").output, "76\n255\n");
    WriteRasterFile(jpeg, Settings(ExportDocument::ExportFormat::kJPEG, 8, 1, false));
    EXPECT_EQ(RunTool("gdallocationinfo -valonly '" + jpeg + "' 15 10").output, "76\n");
    WriteRasterFile(psb, Settings(ExportDocument::ExportFormat::kPSB, 16, 1, false));
    EXPECT_EQ(RunTool("convert '" + psb + "[0]' -format '%[fx:int(65535*p{3,3}.r+0.5)]' info:").output, "19711");
}

}  // namespace
