// A whole map rendered by the real layer routines on the item's own renderer: the installed
// earth image as the raster layer, the coastline shapefile as the vector layer and the record's
// 30-degree graticule as the computed layer, composed as the page shows them (each layer's picture
// over the one below, on white) and compared with a reference picture made once
// (LUM_WRITE_FIXTURES=1 writes it anew). Each run writes its picture to the test temporary folder
// (map-render.png, its path in the test's properties) so that it can be looked at.

#include "framework/tests/support/map/MapTestSupport.h"

#include "framework/tests/support/document/RenderedItems.h"
#include "framework/tests/map/raster/RasterLayerTestSupport.h"

#include "map/pageitem/MapLayerNames.h"
#include "map/pageitem/MapPageItem.h"

#include "TestRoot.h"

#include "document/file/LumDocumentUtils.h"
#include "document/model/Model.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/LayerSink.h"
#include "document/undo/ModelTransactionManager.h"

#include "runtime/math/Constants.h"
#include "tiles/mipmap/TiledMipMappedImage.h"
#include "tiles/transfer/TiledImageUtils.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using RenderDescriptor = MapPageItemChurnDescriptor::Class;

// Pixels as RGB bytes, row by row.
struct RgbPicture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::array<int, 3> At(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t* p = &rgb[(std::size_t{y} * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// Composes the layers a page item hands over, bottom first, over opaque white; every layer must
// cover the same area at the same size.
class ComposingSink final : public LayerSink {
public:
    void AddLayer(const Rect2& area, std::shared_ptr<ITiledImage> picture, std::shared_ptr<AnchoredDisplayList>) override {
        const std::uint32_t w = picture->Width(), h = picture->Height();
        if (!fCanvas) {
            fArea = area;
            fCanvas = TiledMipMappedImages::Create(1, 4, w, h);
            ASSERT_TRUE(fCanvas);
            const std::vector<std::uint8_t> white(std::size_t{w} * h * 4, 255);
            fCanvas->SetRect(0, 0, w, h, white.data(), static_cast<std::int32_t>(w * 4));
        }
        ASSERT_EQ(w, fCanvas->GetLevelPixelsWide(0));
        ASSERT_EQ(h, fCanvas->GetLevelPixelsHigh(0));
        EXPECT_EQ(area.x0, fArea.x0);
        EXPECT_EQ(area.y1, fArea.y1);
        std::vector<std::uint8_t> bgra(std::size_t{w} * h * 4);
        TiledImageUtils::TransferRectSetA(picture, 0, 0, w, h, bgra.data(), static_cast<std::int32_t>(w * 4));
        std::size_t covered = 0;
        for (std::size_t i = 3; i < bgra.size(); i += 4) covered += bgra[i] != 0;
        coveredPixels.push_back(covered);
        TiledImageUtils::CompositeTile(fCanvas->GetBaseImage(), 0, 0, w, h, bgra.data(), static_cast<std::int32_t>(w * 4));
    }

    // The composed picture; opaque, so its premultiplied colour is its colour.
    RgbPicture Picture() const {
        RgbPicture out;
        if (!fCanvas) return out;
        out.width = fCanvas->GetLevelPixelsWide(0);
        out.height = fCanvas->GetLevelPixelsHigh(0);
        std::vector<std::uint8_t> rgba(std::size_t{out.width} * out.height * 4);
        fCanvas->GetRectRGBA8(0, 0, 0, out.width, out.height, rgba.data(), static_cast<std::int32_t>(out.width * 4));
        out.rgb.reserve(rgba.size() / 4 * 3);
        for (std::size_t i = 0; i < rgba.size(); i += 4) out.rgb.insert(out.rgb.end(), &rgba[i], &rgba[i + 3]);
        return out;
    }

    // Per layer, in the order handed over: the pixels it covers at all.
    std::vector<std::size_t> coveredPixels;

private:
    Rect2 fArea{};
    std::shared_ptr<ITiledMipMappedImage> fCanvas;
};

// PNG files of opaque RGB pixels, through cairo's writer and reader.
bool WriteRenderPng(const RgbPicture& picture, const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(picture.width),
                                                          static_cast<int>(picture.height));
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const auto [r, g, b] = picture.At(x, y);
            row[x] = 0xff000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
        }
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// Empty when the file cannot be read as a PNG.
RgbPicture ReadRenderPng(const std::string& path) {
    RgbPicture picture;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        picture.width = static_cast<std::uint32_t>(cairo_image_surface_get_width(surface));
        picture.height = static_cast<std::uint32_t>(cairo_image_surface_get_height(surface));
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (std::uint32_t y = 0; y < picture.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
            for (std::uint32_t x = 0; x < picture.width; ++x)
                picture.rgb.insert(picture.rgb.end(), {std::uint8_t(row[x] >> 16), std::uint8_t(row[x] >> 8), std::uint8_t(row[x])});
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

class RenderedMap : public testing::Test {
protected:
    void SetUp() override {
        model = LumDocumentUtils::NewDocument({});
        top = LumDocumentUtils::GetTopGroup(model);
    }
    void TearDown() override {
        if (item) Commit([&] { item->SetOwner(nullptr); });
    }
    void Commit(const std::function<void()>& changes) {
        ModelTransaction transaction(model);
        changes();
        transaction.Commit();
    }
    void Render(const RenderDescriptor& map) {
        item = ModelObjectFactory::Construct<MapPageItem>(model, MapPageItem::kTypeName);
        Commit([&] {
            item->SetOwner(top);
            item->Initialize(map);
        });
        ASSERT_TRUE(RenderedItems::DrawnWithin(*item, std::chrono::minutes(2))) << "the map's renderer did not end";
    }
    // The composed pixel under a geographic point (degrees) of the rendered map.
    std::array<int, 3> PixelAt(const RgbPicture& picture, double latitude, double longitude) const {
        Vector2 page;
        EXPECT_TRUE(item->GeographicToPage(Spherical(latitude * lum::kRadiansPerDegree, longitude * lum::kRadiansPerDegree, 0), page))
            << latitude << ", " << longitude;
        const Rect2 bounds = item->Bounds();
        const double x = (page.x - bounds.x0) / (bounds.x1 - bounds.x0) * picture.width;
        const double y = (page.y - bounds.y0) / (bounds.y1 - bounds.y0) * picture.height;
        return picture.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    }

    std::shared_ptr<Model> model;
    std::shared_ptr<ModelObject> top;
    std::shared_ptr<MapPageItem> item;
};

TEST_F(RenderedMap, TheEarthWithCoastlinesAndGraticuleMatchesTheReferencePicture) {
    if (!RasterLayerTest::HaveEarth())
        GTEST_SKIP() << "the earth image " << RasterLayerTest::kEarth << " is not installed (Debian package xplanet-images)";
    RenderDescriptor map = MapTest::Record("Miller cylindric", 1);
    map.fDatabases = {MapTest::EarthDatabase(), MapTest::CoastDatabase()};
    map.Rebuild();
    Render(map);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(item->IsDrawingStopped());

    ComposingSink sink;
    item->RenderImage(sink);
    // Raster, vector, computed, bottom up; each one drew something.
    ASSERT_EQ(sink.coveredPixels.size(), 3u);
    const RgbPicture rendered = sink.Picture();
    const std::size_t all = std::size_t{rendered.width} * rendered.height;
    RecordProperty("size", std::to_string(rendered.width) + " x " + std::to_string(rendered.height));
    EXPECT_GT(sink.coveredPixels[0], all * 9 / 10) << "the earth image covers the map";
    EXPECT_GT(sink.coveredPixels[1], all / 100) << "the coastlines";
    EXPECT_GT(sink.coveredPixels[2], all / 100) << "the graticule";
    const std::string written = testing::TempDir() + "map-render.png";
    EXPECT_TRUE(WriteRenderPng(rendered, written)) << written;
    RecordProperty("rendered", written);

    // Placed and the right way up, whatever the reference says: open ocean is blue, the Sahara
    // sand, the Antarctic ice white.
    const auto pacific = PixelAt(rendered, -10, -140), sahara = PixelAt(rendered, 22, 12), ice = PixelAt(rendered, -80, 45);
    EXPECT_GT(pacific[2], pacific[0] + 30) << "Pacific";
    EXPECT_GT(sahara[0], sahara[2] + 30) << "Sahara";
    EXPECT_GT(std::min({ice[0], ice[1], ice[2]}), 180) << "Antarctica";

    const std::string reference = std::string(LUM_TEST_DATA_DIR) + "/map-render.png";
    if (std::getenv("LUM_WRITE_FIXTURES")) {
        ASSERT_TRUE(WriteRenderPng(rendered, reference));
    }
    const RgbPicture expected = ReadRenderPng(reference);
    ASSERT_EQ(expected.width, rendered.width) << reference;
    ASSERT_EQ(expected.height, rendered.height) << reference;
    // Resampling and antialiasing may move a few levels between builds; a misplaced, flipped or
    // missing layer changes far more.
    constexpr int kLevels = 8;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < all; ++i) {
        bool differs = false;
        for (int c = 0; c < 3; ++c) differs |= std::abs(int(rendered.rgb[i * 3 + c]) - int(expected.rgb[i * 3 + c])) > kLevels;
        differing += differs;
    }
    RecordProperty("pixelsDifferingOver8Levels", std::to_string(differing));
    EXPECT_LE(differing, all / 200) << differing << " of " << all << " pixels differ by more than " << kLevels
                                    << " levels; the picture is " << written;
}

// A world whose colour tells where it is: 360 x 180 one-degree cells, red the low byte of the
// column, blue 64 times its high bit, green the row (north first).
std::uint32_t WhereColour(std::uint32_t x, std::uint32_t y) {
    return 0xff000000u | (x & 0xffu) | (y << 8) | ((x >> 8) * 64u) << 16;
}

// The map is as large on the page as its layer images at its resolution, so an export at that
// resolution uses them pixel for pixel, and a geographic point's page position falls on the layer
// pixel that shows that point (the layers once covered their whole grid, empty bands included,
// while the box left the bands out: 4 pixels too narrow across 720, the east edge 2 degrees off).
TEST_F(RenderedMap, ALayerPixelIsAPointOverTheResolutionAndAPointLandsOnThePixelShowingIt) {
    TestRoot root;
    const std::string world = root.Temp() + "/where.tif";
    WriteRGBATiff(world, 360, 180, WhereColour);
    RenderDescriptor map = MapTest::Record("Miller cylindric", 2, 1.5);
    map.fDatabases = {RasterLayerTest::Record(world)};
    map.fRenderQuality = 0;  // nearest source pixel, no sharpening: the colours stay exact
    map.Rebuild();
    ASSERT_NE(map.fRangeWidth, map.fWidth) << "the map has no empty bands to lose";
    Render(map);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(item->IsDrawingStopped());

    const ChurnEntry* raster = item->GetMapChurn()->FindEntry(UTF8String(MapLayerNames::kRaster));
    ASSERT_TRUE(raster && raster->HasImage());
    const auto image = raster->raster->GetImage();
    const std::uint32_t w = image->GetLevelPixelsWide(0), h = image->GetLevelPixelsHigh(0);
    const Rect2 bounds = item->Bounds();
    EXPECT_DOUBLE_EQ((bounds.x1 - bounds.x0) * map.fResolution, w);
    EXPECT_DOUBLE_EQ((bounds.y1 - bounds.y0) * map.fResolution, h);
    std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4);
    image->GetRectRGBA8(0, 0, 0, w, h, rgba.data(), static_cast<std::int32_t>(w * 4));

    for (const double latitude : {-75.0, -40.0, -0.5, 20.0, 65.0})
        for (const double longitude : {-179.0, -100.0, -0.5, 0.5, 33.0, 120.0, 179.0}) {
            Vector2 page;
            ASSERT_TRUE(item->GeographicToPage(
                Spherical(latitude * lum::kRadiansPerDegree, longitude * lum::kRadiansPerDegree, 0), page));
            // Pixel centres lie half a pixel in from the box's edges.
            const double px = (page.x - bounds.x0) * map.fResolution - 0.5, py = (page.y - bounds.y0) * map.fResolution - 0.5;
            const auto x = static_cast<std::uint32_t>(std::lround(px)), y = static_cast<std::uint32_t>(std::lround(py));
            ASSERT_LT(x, w);
            ASSERT_LT(y, h);
            const std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
            ASSERT_EQ(p[3], 255) << latitude << ", " << longitude;
            // The cell's centre, in degrees.
            const double shownLongitude = (p[0] | (p[2] / 64) << 8) - 180 + 0.5, shownLatitude = 90 - p[1] - 0.5;
            // A cell is a degree and a map pixel half of one: the point lies within the cell shown.
            EXPECT_LE(std::fabs(shownLongitude - longitude), 0.75) << latitude << ", " << longitude << " at pixel " << px;
            EXPECT_LE(std::fabs(shownLatitude - latitude), 0.75) << latitude << ", " << longitude << " at pixel " << py;
        }
}

}  // namespace
