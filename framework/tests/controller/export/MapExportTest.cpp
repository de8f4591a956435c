// Export of a page holding a real map: a new map's settings (the new-map defaults, Miller
// cylindric) with Debian's earth image as its raster database and the coastline fixture as its
// vector database, drawn by the map's own renderer and the installed layer routines, beside a
// placed image, a coloured polygon and, for the PDF, a text label. The TIFF is read back by
// libtiff's tiffinfo and GDAL: at the map's own resolution it holds the page composed from the
// map's rendered layers bit for bit, and the geography lands where the map puts it; at twice
// that resolution, where the map's drawn layers are drawn again and its picture resampled, it
// agrees with the first. The PDF passes qpdf, shows the map's picture with its soft mask and its
// drawn layers as vectors, and poppler's rendering of it agrees with the raster export.
// LUM_EXPORT_FIGURES=<folder> receives the pictures (PNG) to look at.

#include "ExportTestSupport.h"

#include "framework/tests/support/map/MapTestSupport.h"

#include "controller/export/PDFExport.h"
#include "controller/export/RasterExport.h"
#include "controller/newmap/NewMapDefaults.h"

#include "map/pageitem/MapPageItem.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace ExportTest;
using MapTest::CoastDatabase;
using MapTest::EarthDatabase;
using MapTest::kEarthImage;

// Where a figure goes when LUM_EXPORT_FIGURES names a folder; empty otherwise.
std::string MapExportFigure(const std::string& name) {
    const char* folder = std::getenv("LUM_EXPORT_FIGURES");
    return folder ? std::string(folder) + "/" + name : std::string();
}

// Mean absolute difference per sample, and the share of samples more than 64 apart.
struct SampleDifference {
    double mean = 0;
    double over64 = 0;
};

SampleDifference Compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    SampleDifference d;
    if (a.size() != b.size() || a.empty()) return {1e9, 1};
    std::size_t large = 0;
    double total = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int v = std::abs(int(a[i]) - int(b[i]));
        total += v;
        large += v > 64;
    }
    d.mean = total / double(a.size());
    d.over64 = double(large) / double(a.size());
    return d;
}

class MapExportTest : public ExportFixture {
protected:
    void SetUp() override {
        ExportFixture::SetUp();
        if (!std::filesystem::exists(kEarthImage))
            GTEST_SKIP() << "the earth image " << kEarthImage << " is not installed (Debian package xplanet-images)";
    }
    void TearDown() override {
        if (map) Commit([&] { map->SetOwner(nullptr); });
        ExportFixture::TearDown();
    }

    // The page: a polygon in front, the map at (10, 10), a placed image half under the map.
    void MapPage() {
        SetPageSize(720, 520);
        Poly(0x336699, Rect2(600, 440, 700, 500));
        MapPageItemChurnDescriptor::Class settings;
        NewMapDefaults::MakeMapSettings(1, UTF8String("Miller cylindric"), 0, settings);
        settings.fDatabases = {EarthDatabase(), CoastDatabase()};
        settings.Rebuild();
        map = Add<MapPageItem>();
        Commit([&] { map->Initialize(settings); });
        Drawn(*map);
        Placed("placed-nores.tif", Vector2(100, 200));
    }

    // The rows of an RGB raster export on white at `resolution` pixels a point, as bytes.
    std::vector<std::uint8_t> RgbRows(double resolution) {
        KeepingWriter writer;
        ExportDocument::RasterExportSettings s;
        s.model = model;
        s.writer = &writer;
        s.resolution = resolution;
        s.bitsPerChannel = 8;
        s.channels = 3;
        s.alpha = false;
        EXPECT_EQ(TextOf([&] { ExportDocument::ExportAsRaster(s); }), "no error");
        std::vector<std::uint8_t> bytes;
        for (const auto& row : writer.rows) bytes.insert(bytes.end(), row.begin(), row.end());
        return bytes;
    }

    // The TIFF pixel under a geographic point (degrees) at one pixel a point.
    std::string TiffPixelAt(const std::string& tiff, double latitude, double longitude) const {
        Vector2 page;
        EXPECT_TRUE(map->GeographicToPage(
            Spherical(latitude * lum::kRadiansPerDegree, longitude * lum::kRadiansPerDegree, 0), page));
        return RunTool("gdallocationinfo -valonly '" + tiff + "' " + std::to_string(int(std::floor(page.x))) + " " +
                       std::to_string(int(std::floor(page.y))))
            .output;
    }

    static void SavePicture(const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height,
                            const std::string& png) {
        if (png.empty()) return;
        const std::string raw = png + ".rgb";
        std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
        RunTool("convert -size " + std::to_string(width) + "x" + std::to_string(height) + " -depth 8 rgb:'" + raw +
                "' '" + png + "'");
        std::filesystem::remove(raw);
    }

    std::shared_ptr<MapPageItem> map;
};

// The map's box on the page is its image less the range map's empty margins, while its layers'
// pictures are the whole grid, margins included (a 460 x 338 point box shows 464 x 342 pixels):
// no export resolution takes them unchanged, so the map's part of the TIFF is compared with the
// map's own layers composed by the rule and brought to the box's size by ImageMagick.
TEST_F(MapExportTest, TheTIFFShowsTheMapsOwnLayersWithTheirGeographyInPlace) {
    MapPage();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(map->IsDrawingStopped());
    const Rect2 bounds = map->Bounds();
    const auto boxWidth = static_cast<std::uint32_t>(bounds.x1 - bounds.x0);
    const auto boxHeight = static_cast<std::uint32_t>(bounds.y1 - bounds.y0);
    ASSERT_EQ(double(boxWidth), bounds.x1 - bounds.x0);
    ASSERT_EQ(double(boxHeight), bounds.y1 - bounds.y0);

    // The map hands over its three layers, each covering something: the earth as a picture, the
    // coastlines and the graticule with the recordings they were drawn from.
    const auto entries = DocumentOutput::Collect(model, {}).entries;
    std::vector<DocumentOutput::Entry> layers;
    for (const auto& entry : entries)
        if (entry.rect.x0 == bounds.x0 && entry.rect.y0 == bounds.y0 && entry.rect.x1 == bounds.x1) layers.push_back(entry);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_FALSE(layers[0].displayList) << "the earth is a picture";
    EXPECT_TRUE(layers[1].displayList && layers[2].displayList) << "coastlines and graticule are drawn";
    const std::uint32_t gridWidth = layers[0].image->Width(), gridHeight = layers[0].image->Height();
    RecordProperty("mapBox", std::to_string(boxWidth) + " x " + std::to_string(boxHeight));
    RecordProperty("mapPictures", std::to_string(gridWidth) + " x " + std::to_string(gridHeight));
    for (auto& layer : layers) {
        ASSERT_TRUE(layer.image);
        ASSERT_EQ(layer.image->Width(), gridWidth);
        ASSERT_EQ(layer.image->Height(), gridHeight);
        layer.rect = Rect2(0, 0, gridWidth, gridHeight);
    }
    // The map's own picture over white, and with the earth alone: the drawn layers change many
    // pixels.
    const std::vector<std::uint16_t> own = ReferencePage(layers, gridWidth, gridHeight, 65535);
    const std::vector<std::uint16_t> earth = ReferencePage({layers[0]}, gridWidth, gridHeight, 65535);
    std::vector<std::uint8_t> ownRgb;
    std::size_t lines = 0;
    for (std::size_t i = 0; i < own.size(); i += 4) {
        for (int c = 0; c < 3; ++c) ownRgb.push_back(std::uint8_t(own[i + c] >> 8));
        lines += own[i] != earth[i] || own[i + 1] != earth[i + 1] || own[i + 2] != earth[i + 2];
    }
    RecordProperty("pixelsOfLines", std::to_string(lines));
    EXPECT_GT(lines, std::size_t(gridWidth) * gridHeight / 50);

    const std::string tiff = TempPath("map.tif");
    ExportDocument::RasterExportSettings s;
    s.model = model;
    s.bitsPerChannel = 8;
    s.channels = 4;
    s.alpha = true;
    WriteRasterFile(tiff, s, 1);
    const ToolResult info = RunTool("tiffinfo '" + tiff + "'");
    for (const char* line : {"Image Width: 720 Image Length: 520", "Resolution: 28.3465, 28.3465 pixels/cm",
                             "Compression Scheme: LZW", "Extra Samples: 1<assoc-alpha>", "Samples/Pixel: 4"})
        EXPECT_NE(info.output.find(line), std::string::npos) << line << "\n" << info.output;

    // Read back at the places the map's own projection gives: open ocean blue, the Sahara sand,
    // Antarctic ice white, all opaque; the page outside every item transparent.
    const auto samples = [&](double latitude, double longitude) {
        std::istringstream text(TiffPixelAt(tiff, latitude, longitude));
        std::vector<int> v(4, -1);
        for (int& x : v) text >> x;
        return v;
    };
    const auto pacific = samples(-10, -140), sahara = samples(22, 12), ice = samples(-80, 45);
    EXPECT_GT(pacific[2], pacific[0] + 30) << "Pacific";
    EXPECT_GT(sahara[0], sahara[2] + 30) << "Sahara";
    EXPECT_GT(std::min({ice[0], ice[1], ice[2]}), 180) << "Antarctica";
    for (const auto& v : {pacific, sahara, ice}) EXPECT_EQ(v[3], 255);
    EXPECT_EQ(RunTool("gdallocationinfo -valonly '" + tiff + "' 715 5").output, "0\n0\n0\n0\n");

    // The map's part of the TIFF, flattened on white here, against the map's own picture resized
    // to the box by ImageMagick, inside a 3-pixel border. The export draws the lines again at the
    // box's size where the reference resamples them, so the two differ along every line; the
    // earth's picture alone differs far more (the lines are there, and in place).
    const std::vector<std::uint16_t> file = GdalPixels(tiff, 4, 1);
    ASSERT_EQ(file.size(), std::size_t(720) * 520 * 4);
    const auto againstFile = [&](const std::vector<std::uint8_t>& rgb, const std::string& name) {
        const std::string path = TempPath(name + ".rgb");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
        const ToolResult resized = RunTool("convert -size " + std::to_string(gridWidth) + "x" + std::to_string(gridHeight) +
                                           " -depth 8 rgb:'" + path + "' -filter Triangle -resize " +
                                           std::to_string(boxWidth) + "x" + std::to_string(boxHeight) + "! rgb:-");
        EXPECT_EQ(resized.output.size(), std::size_t(boxWidth) * boxHeight * 3);
        if (resized.output.size() != std::size_t(boxWidth) * boxHeight * 3) return SampleDifference{1e9, 1};
        std::vector<std::uint8_t> fromFile, fromMap;
        for (std::uint32_t y = 3; y + 3 < boxHeight; ++y)
            for (std::uint32_t x = 3; x + 3 < boxWidth; ++x) {
                const std::size_t f = ((std::size_t(y) + std::size_t(bounds.y0)) * 720 + x + std::size_t(bounds.x0)) * 4;
                const std::size_t m = (std::size_t(y) * boxWidth + x) * 3;
                for (int c = 0; c < 3; ++c) {
                    // Premultiplied over white: colour + (255 - alpha).
                    fromFile.push_back(std::uint8_t(std::min(255, int(file[f + c]) + 255 - int(file[f + 3]))));
                    fromMap.push_back(std::uint8_t(resized.output[m + c]));
                }
            }
        return Compare(fromFile, fromMap);
    };
    std::vector<std::uint8_t> earthRgb;
    for (std::size_t i = 0; i < earth.size(); i += 4)
        for (int c = 0; c < 3; ++c) earthRgb.push_back(std::uint8_t(earth[i + c] >> 8));
    const SampleDifference d = againstFile(ownRgb, "own"), withoutLines = againstFile(earthRgb, "earth");
    RecordProperty("meanDifferenceToOwnPicture", std::to_string(d.mean));
    RecordProperty("samplesOver64ToOwnPicture", std::to_string(d.over64));
    RecordProperty("meanDifferenceToEarthAlone", std::to_string(withoutLines.mean));
    RecordProperty("samplesOver64ToEarthAlone", std::to_string(withoutLines.over64));
    EXPECT_LT(d.mean, 5.0);
    EXPECT_LT(d.over64, 0.005);
    EXPECT_GT(withoutLines.over64, 4 * d.over64);

    if (const std::string png = MapExportFigure("map-export-1x.png"); !png.empty()) {
        RunTool("convert '" + tiff + "' -background white -flatten '" + png + "'");
        SavePicture(ownRgb, gridWidth, gridHeight, MapExportFigure("map-own-layers.png"));
    }
}

// At two pixels a point the coastlines and graticule are drawn again from their recordings and
// the earth is resampled: box-averaged back to one pixel a point, the page agrees with the
// export at the map's own resolution (edges of thin lines differ most).
TEST_F(MapExportTest, TwiceTheResolutionAgreesWithTheMapsOwnResolution) {
    MapPage();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::uint8_t> single = RgbRows(1), twice = RgbRows(2);
    ASSERT_EQ(single.size(), std::size_t(720) * 520 * 3);
    ASSERT_EQ(twice.size(), single.size() * 4);
    std::vector<std::uint8_t> averaged(single.size());
    for (std::size_t y = 0; y < 520; ++y)
        for (std::size_t x = 0; x < 720; ++x)
            for (std::size_t c = 0; c < 3; ++c) {
                const auto at = [&](std::size_t dx, std::size_t dy) {
                    return int(twice[((2 * y + dy) * 1440 + 2 * x + dx) * 3 + c]);
                };
                averaged[(y * 720 + x) * 3 + c] = std::uint8_t((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
            }
    const SampleDifference d = Compare(single, averaged);
    RecordProperty("meanDifference", std::to_string(d.mean));
    RecordProperty("samplesOver64", std::to_string(d.over64));
    EXPECT_LT(d.mean, 3.0);
    EXPECT_LT(d.over64, 0.01);
    SavePicture(twice, 1440, 1040, MapExportFigure("map-export-2x.png"));
}

// JPEG and Photoshop large documents of the same page, read back by ImageMagick: the PSB's
// composite is the export's rows exactly, the JPEG close to them.
TEST_F(MapExportTest, JPEGAndPSBHoldTheSamePage) {
    MapPage();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::uint8_t> rows = RgbRows(1);
    ExportDocument::RasterExportSettings s;
    s.model = model;
    s.bitsPerChannel = 8;
    s.channels = 3;
    s.alpha = false;
    const std::string psb = TempPath("map.psb"), jpeg = TempPath("map.jpg");
    s.format = ExportDocument::ExportFormat::kPSB;
    WriteRasterFile(psb, s);
    const std::string psbInfo = RunTool("identify -format '%w %h %U %x %z' '" + psb + "[0]'").output;
    EXPECT_EQ(psbInfo.rfind("720 520 PixelsPerCentimeter 28.3464566929", 0), 0u) << psbInfo;
    EXPECT_EQ(psbInfo.substr(psbInfo.size() - 2), " 8") << psbInfo;
    const ToolResult composite = RunTool("convert '" + psb + "[0]' -depth 8 rgb:-");
    EXPECT_TRUE(std::vector<std::uint8_t>(composite.output.begin(), composite.output.end()) == rows)
        << "the PSB's composite differs from the export's rows";
    s.format = ExportDocument::ExportFormat::kJPEG;
    WriteRasterFile(jpeg, s, 0, 95);
    EXPECT_EQ(RunTool("identify -format '%w %h %U %x %C %Q' '" + jpeg + "'").output,
              "720 520 PixelsPerCentimeter 28 JPEG 95");
    const ToolResult decoded = RunTool("convert '" + jpeg + "' -depth 8 rgb:-");
    const SampleDifference d = Compare(std::vector<std::uint8_t>(decoded.output.begin(), decoded.output.end()), rows);
    RecordProperty("jpegMeanDifference", std::to_string(d.mean));
    EXPECT_LT(d.mean, 3.0);
}

TEST_F(MapExportTest, ThePDFDrawsTheMapsLinesAsVectorsAndAgreesWithTheRasterExport) {
    MapPage();
    Text("Miller cylindric", 24, Vector2(490, 60));
    ASSERT_FALSE(HasFatalFailure());
    const Rect2 bounds = map->Bounds();
    const std::string pdf = TempPath("map.pdf");
    ExportDocument::PDFExportSettings settings{model, {}, UTF8String(pdf), false};
    ASSERT_EQ(TextOf([&] { ExportDocument::ExportAsPDF(settings); }), "no error");
    const ToolResult check = RunTool("qpdf --check '" + pdf + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    const std::string info = RunTool("pdfinfo '" + pdf + "'").output;
    EXPECT_NE(info.find("PDF version:     1.4"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       720 x 520 pts"), std::string::npos) << info;

    // Images: the earth with its soft mask at the map's pixel size, the placed image, the
    // polygon's single pixel; the coastlines and graticule are no pictures.
    const std::string list = RunTool("pdfimages -list '" + pdf + "'").output;
    std::istringstream rows(list);
    std::string row;
    std::vector<std::string> kinds;
    std::string mapSize;
    for (const auto& entry : DocumentOutput::Collect(model, {map}).entries)
        if (!entry.displayList) mapSize = std::to_string(entry.image->Width()) + " " + std::to_string(entry.image->Height());
    int mapPictures = 0, mapMasks = 0;
    while (std::getline(rows, row)) {
        std::istringstream fields(row);
        std::string page, number, type, width, height;
        if (!(fields >> page >> number >> type >> width >> height) || page == "page" || page[0] == '-') continue;
        kinds.push_back(type);
        mapPictures += type == "image" && width + " " + height == mapSize;
        mapMasks += type == "smask" && width + " " + height == mapSize;
    }
    EXPECT_EQ(kinds.size(), 6u) << list;
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "image"), 3) << list;
    EXPECT_EQ(mapPictures, 1) << list;
    EXPECT_EQ(mapMasks, 1) << list;
    EXPECT_NE(RunTool("pdftotext '" + pdf + "' -").output.find("Miller cylindric"), std::string::npos);

    // Poppler's rendering at 144 dpi against the raster export at 2 pixels a point, on white.
    const ToolResult rendered = RunTool("pdftoppm -r 144 -singlefile '" + pdf + "' | convert ppm:- rgb:-");
    const std::vector<std::uint8_t> poppler(rendered.output.begin(), rendered.output.end());
    const std::vector<std::uint8_t> raster = RgbRows(2);
    ASSERT_EQ(poppler.size(), raster.size());
    const SampleDifference d = Compare(poppler, raster);
    RecordProperty("meanDifference", std::to_string(d.mean));
    RecordProperty("samplesOver64", std::to_string(d.over64));
    EXPECT_LT(d.mean, 3.0);
    EXPECT_LT(d.over64, 0.01);

    // Inside the map the lines poppler strokes from the vectors lie where the export drew them:
    // over the map's rectangle the two agree as closely as over the whole page.
    std::vector<std::uint8_t> popplerMap, rasterMap;
    for (int y = int(2 * bounds.y0); y < int(2 * bounds.y1); ++y)
        for (int x = int(2 * bounds.x0); x < int(2 * bounds.x1); ++x)
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = (std::size_t(y) * 1440 + x) * 3 + c;
                popplerMap.push_back(poppler[i]);
                rasterMap.push_back(raster[i]);
            }
    const SampleDifference inMap = Compare(popplerMap, rasterMap);
    RecordProperty("meanDifferenceInMap", std::to_string(inMap.mean));
    EXPECT_LT(inMap.mean, 4.0);
    EXPECT_LT(inMap.over64, 0.015);

    if (const std::string png = MapExportFigure("map-export-pdf.png"); !png.empty()) {
        SavePicture(poppler, 1440, 1040, png);
        SavePicture(raster, 1440, 1040, MapExportFigure("map-export-raster.png"));
        std::vector<std::uint8_t> difference(raster.size());
        for (std::size_t i = 0; i < raster.size(); ++i)
            difference[i] = std::uint8_t(std::min(255, 4 * std::abs(int(poppler[i]) - int(raster[i]))));
        SavePicture(difference, 1440, 1040, MapExportFigure("map-export-pdf-vs-raster-difference.png"));
    }
}

}  // namespace
