#pragma once
// What the export tests share: a document page with real page items (placed images, text, vector
// art, coloured polygons, groups) whose layers are drawn before a test exports them; a writer that
// keeps what it is given; the outside tools that read the written files; and a reference
// composition of a page from its layers, written from the rule, pixel by pixel.

#include "DrainedErrorQueue.h"
#include "ExceptionText.h"
#include "TestRoot.h"
#include "ToolRun.h"

#include "framework/tests/support/document/InertPageItem.h"
#include "framework/tests/support/document/RenderedItems.h"

#include "controller/export/DocumentOutput.h"
#include "controller/export/RasterExport.h"
#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/LumPageItemGroup.h"
#include "document/pageitems/PlacedImage.h"
#include "document/pageitems/TextPageItem.h"
#include "document/pageitems/VectorTestItem.h"
#include "document/threadrendered/RecordedArt.h"
#include "document/undo/ModelTransactionManager.h"
#include "document/model/ModelObjectFactory.h"
#include "tiles/image/SwappedTiledImage.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "LumRasterFormat/IImageWriter.h"
#include "LumRasterFormat/LumRasterFormat.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/files/FileAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace ExportTest {

inline const std::string kPlacedData = "framework/tests/document/pageitems/data/";

// A writer that keeps the attributes and rows it is given. It can refuse the resolution, the
// format, or the row numbered `refuseRow`, and run `onRow` before taking each row.
class KeepingWriter final : public LumRasterFormat::IImageWriter {
public:
    const char* FormatName() override { return "Keeping"; }
    bool SetFormat(LumRasterFormat::ColorSpace space_, std::uint32_t width_, std::uint32_t height_, std::uint32_t bits_,
                   std::uint32_t channels_, bool alpha_) override {
        space = space_;
        width = width_;
        height = height_;
        bits = bits_;
        channels = channels_;
        alpha = alpha_;
        return acceptFormat;
    }
    bool SetResolution(double x, double y, std::int32_t unit_) override {
        resolutionX = x;
        resolutionY = y;
        unit = unit_;
        return acceptResolution;
    }
    bool WriteRow(const void* row) override {
        if (onRow) onRow(static_cast<std::uint32_t>(rows.size()));
        if (rows.size() == refuseRow) return false;
        const auto* bytes = static_cast<const std::uint8_t*>(row);
        rows.emplace_back(bytes, bytes + RowBytes());
        return true;
    }
    std::uint32_t RowBytes() override { return (width * channels * bits + 7) / 8; }

    // Sample `c` of pixel (x, y) as written.
    std::uint32_t Sample(std::uint32_t x, std::uint32_t y, std::uint32_t c) const {
        const std::size_t i = std::size_t(x) * channels + c;
        if (bits == 8) return rows.at(y).at(i);
        std::uint16_t v;
        std::memcpy(&v, rows.at(y).data() + 2 * i, 2);
        return v;
    }

    bool acceptFormat = true;
    bool acceptResolution = true;
    std::size_t refuseRow = std::size_t(-1);
    std::function<void(std::uint32_t)> onRow;
    LumRasterFormat::ColorSpace space = LumRasterFormat::kGrayscaleSpace;
    std::uint32_t width = 0, height = 0, bits = 0, channels = 0;
    bool alpha = false;
    double resolutionX = 0, resolutionY = 0;
    std::int32_t unit = -1;
    std::vector<std::vector<std::uint8_t>> rows;
};

// A page item that hands over the layers a test gives it, as they are.
class LayerItem final : public InertPageItem {
public:
    static constexpr const char* kTypeName = "ExportTestLayers";

    Rect2 Bounds() override { return layers.empty() ? Rect2(0, 0, 0, 0) : layers.front().rect; }
    void RenderImage(LayerSink& sink) override {
        ++handedOver;
        for (const auto& layer : layers) sink.AddLayer(layer.rect, layer.image, layer.displayList);
    }
    void Write(PersistOStream&) override {}
    void Read(PersistIStream&) override {}

    std::vector<DocumentOutput::Entry> layers;
    int handedOver = 0;  // how often it was asked for its layers
};

// A new image of 8-bit RGBA (premultiplied) filled with one pixel.
inline std::shared_ptr<ITiledImage> Filled(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> rgba) {
    static const TiledImageFactory factory = MakeTemporaryTiledImageFactory();
    auto image = factory(1, 4, width, height);
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], rgba.data(), 4);
    TiledImageUtils::CopyTile(image, 0, 0, width, height, pixels.data(), std::int32_t(width * 4));
    return image;
}

// An 8-bit premultiplied RGBA image whose every pixel differs from its neighbours, so that a row
// or column read from the wrong place shows.
inline std::shared_ptr<ITiledImage> Patterned(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    static const TiledImageFactory factory = MakeTemporaryTiledImageFactory();
    auto image = factory(1, 4, width, height);
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (seed * 83492791u);
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
            const auto alpha = static_cast<std::uint8_t>(h >> 24);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(((h >> (8 * c)) & 255) * alpha / 255);
            p[3] = alpha;
        }
    TiledImageUtils::CopyTile(image, 0, 0, width, height, pixels.data(), std::int32_t(width * 4));
    return image;
}

// A recording that fills its whole `width` x `height` rectangle with one opaque colour, anchored
// on that rectangle.
inline std::shared_ptr<AnchoredDisplayList> FilledDrawing(double width, double height, float r, float g, float b) {
    auto list = RecordedArt::Record([&](const std::shared_ptr<IGraphicsPort>& port) {
        port->set_source_rgba(r, g, b, 1);
        port->move_to(0, 0);
        port->line_to(width, 0);
        port->line_to(width, height);
        port->line_to(0, height);
        port->fill();
    });
    return std::make_shared<AnchoredDisplayList>(list, Vector2(0, 0), Vector2(width, height));
}

// A new document with a page of the given size, and its items.
class ExportFixture : public DrainedErrorQueueAndPreferences {
protected:
    void SetUp() override {
        DrainedErrorQueueAndPreferences::SetUp();
        model = LumDocumentUtils::NewDocument(Vector2(100, 100));
    }

    void Commit(const std::function<void()>& changes) {
        ModelTransaction transaction(model);
        changes();
        transaction.Commit();
    }
    void SetPageSize(double width, double height) {
        Commit([&] { dynamic_cast<ILumDocument&>(*model->GetRoot()).SetSize(Vector2(width, height)); });
    }
    std::shared_ptr<ModelObject> TopGroup() const { return LumDocumentUtils::GetTopGroup(model); }

    // A new item of type T appended to `owner` (the top group when empty): the front-most item
    // is at position 0, so an appended item lies behind those before it.
    template <class T>
    std::shared_ptr<T> Add(std::shared_ptr<ModelObject> owner = {}) {
        auto item = ModelObjectFactory::Construct<T>(model, T::kTypeName);
        Commit([&] { item->SetOwner(owner ? owner : TopGroup()); });
        return item;
    }

    std::shared_ptr<ColoredPoly> Poly(std::uint32_t color, const Rect2& r, std::shared_ptr<ModelObject> owner = {}) {
        auto poly = Add<ColoredPoly>(owner);
        Commit([&] {
            poly->SetColor(color);
            poly->AddPoint(Vector2(r.x0, r.y0));
            poly->AddPoint(Vector2(r.x1, r.y0));
            poly->AddPoint(Vector2(r.x1, r.y1));
            poly->AddPoint(Vector2(r.x0, r.y1));
        });
        return poly;
    }

    std::shared_ptr<PlacedImage> Placed(const std::string& file, Vector2 origin, std::shared_ptr<ModelObject> owner = {}) {
        auto item = Add<PlacedImage>(owner);
        Commit([&] {
            item->AddLayer(UTF8String(kPlacedData + file));
            item->Translate(Vector2(origin.x - item->Origin().x, origin.y - item->Origin().y));
        });
        Drawn(*item);
        return item;
    }

    std::shared_ptr<TextPageItem> Text(const std::string& text, double size, Vector2 origin) {
        auto item = Add<TextPageItem>();
        Commit([&] {
            item->SetContent(UTF8String(text), UTF8String("DejaVuSans"), size, 0);
            item->Translate(Vector2(origin.x - item->Origin().x, origin.y - item->Origin().y));
        });
        Drawn(*item);
        return item;
    }

    // Vector art: a filled, half-transparent blue disc and a thick red diagonal over `bounds`
    // (drawn in the rectangle's own coordinates), placed on the page over the same rectangle.
    std::shared_ptr<VectorTestItem> Art(const Rect2& bounds) {
        auto list = RecordedArt::Record([&](const std::shared_ptr<IGraphicsPort>& port) {
            const double w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
            port->set_source_rgba(0, 0, 1, 1);
            port->begin_transparency_group(0.5f);
            port->circle(bounds.x0 + w / 2, bounds.y0 + h / 2, std::min(w, h) / 3);
            port->fill();
            port->end_transparency_group();
            port->set_source_rgba(1, 0, 0, 1);
            port->set_line_width(4);
            port->move_to(bounds.x0 + 2, bounds.y0 + 2);
            port->line_to(bounds.x1 - 2, bounds.y1 - 2);
            port->stroke();
        });
        auto item = Add<VectorTestItem>();
        Commit([&] {
            item->SetSource(list, bounds, 72);
            item->Translate(Vector2(bounds.x0 - item->Origin().x, bounds.y0 - item->Origin().y));
        });
        Drawn(*item);
        return item;
    }

    // Waits until the item's layers are drawn; fails the test after a minute.
    static void Drawn(ThreadRenderedImageItem& item) {
        if (!RenderedItems::DrawnWithin(item, std::chrono::minutes(1))) ADD_FAILURE() << "the item's layers were not drawn";
    }

    std::string TempPath(const std::string& name) const { return root.Temp() + "/" + name; }

    TestRoot root;
    std::shared_ptr<Model> model;
};

// The page at one pixel per point composed from its layers as the rule says, written here pixel
// by pixel: layers (which must already be one pixel a point, at whole-point positions, or 1 x 1
// images over whole-point rectangles) in list
// order over the background, in 16-bit premultiplied samples as the tile engine reads them:
// colour = below x (65535 - a) / 65535 + layer, alpha = a + below - below x a / 65535.
inline std::vector<std::uint16_t> ReferencePage(const std::vector<DocumentOutput::Entry>& entries, std::uint32_t width,
                                                std::uint32_t height, std::uint16_t background) {
    std::vector<std::uint16_t> page(std::size_t(width) * height * 4, background);
    for (const DocumentOutput::Entry& entry : entries) {
        if (!entry.image) continue;
        const auto& image = entry.image;
        // A 1 x 1 image (a coloured polygon) covers its whole rectangle.
        const bool uniform = image->Width() == 1 && image->Height() == 1;
        const std::uint32_t w = uniform ? std::uint32_t(entry.rect.x1 - entry.rect.x0) : image->Width();
        const std::uint32_t h = uniform ? std::uint32_t(entry.rect.y1 - entry.rect.y0) : image->Height();
        std::vector<std::uint16_t> pixels(std::size_t(image->Width()) * image->Height() * 4);
        TiledImageUtils::TransferRectSetC(image, 0, 0, image->Width(), image->Height(), pixels.data(),
                                          std::int32_t(image->Width() * 8));
        const auto left = static_cast<std::int64_t>(entry.rect.x0), top = static_cast<std::int64_t>(entry.rect.y0);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::int64_t px = left + x, py = top + y;
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                std::uint16_t* below = &page[(std::size_t(py) * width + px) * 4];
                const std::uint16_t* p = uniform ? pixels.data() : &pixels[(std::size_t(y) * w + x) * 4];
                const std::uint32_t a = p[3];
                const std::uint32_t d = below[3];
                // A colour above its alpha (not premultiplied) saturates rather than wraps.
                for (int c = 0; c < 3; ++c) below[c] = std::uint16_t(std::min(below[c] * (65535u - a) / 65535u + p[c], 65535u));
                below[3] = std::uint16_t(a + d - d * a / 65535u);
            }
    }
    return page;
}

// Writes the settings' export into `path` through the format's writer of the library.
inline void WriteRasterFile(const std::string& path, ExportDocument::RasterExportSettings settings,
                            std::int32_t compression = 0, std::uint32_t quality = 100) {
    auto adapter = std::make_shared<LumRasterFormatIOAdapter>(File::Open(UTF8String(path), File::kCreate));
    LumRasterFormat::IImageWriter* writer = nullptr;
    if (settings.format == ExportDocument::ExportFormat::kTIFF) {
        auto* tiff = LumRasterFormat::TIFFWriterFactory(adapter.get());
        ASSERT_TRUE(tiff->SetCompression(compression));
        writer = tiff;
    } else if (settings.format == ExportDocument::ExportFormat::kJPEG) {
        auto* jpeg = LumRasterFormat::JPEGWriterFactory(adapter.get());
        ASSERT_TRUE(jpeg->SetQuality(quality));
        writer = jpeg;
    } else {
        writer = LumRasterFormat::PhotoshopWriterFactory(adapter.get());
    }
    settings.writer = writer;
    EXPECT_EQ(TextOf([&] { ExportDocument::ExportAsRaster(settings); }), "no error");
    LumRasterFormat::DisposeReaderWriter(writer);
}

// The file's bands as GDAL reads them (no alpha undone), band-interleaved by pixel, at their depth.
inline std::vector<std::uint16_t> GdalPixels(const std::string& path, std::uint32_t bands, std::uint32_t bytes) {
    const std::string raw = path + ".raw";
    const ToolResult r = RunTool("gdal_translate -q -of ENVI -co INTERLEAVE=BIP '" + path + "' '" + raw + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream in(raw, std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint16_t> samples(data.size() / bytes);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = bytes == 1 ? data[i] : std::uint16_t(data[2 * i] | (data[2 * i + 1] << 8));
    (void)bands;
    return samples;
}

}  // namespace ExportTest
