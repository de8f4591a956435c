// Raster export into a writer that keeps its rows: the size limits, the pixel size, the writer's
// set-up, which image each layer uses, row composition with its clipping and background, the
// row conversions, and cancellation and failure of the thread.

#include "ExportTestSupport.h"

#include "controller/export/RasterExport.h"

#include "runtime/persist/Progress.h"
#include "runtime/threads/Cancellation.h"

#include <atomic>
#include <random>

namespace {

using namespace ExportTest;
using ExportDocument::ExportFormat;
using ExportDocument::RasterExportSettings;

class RasterExportTest : public ExportFixture {
protected:
    RasterExportSettings Settings(ExportFormat format = ExportFormat::kTIFF, std::uint32_t bits = 8,
                                  std::uint32_t channels = 3, bool alpha = false, double resolution = 1) {
        RasterExportSettings s;
        s.model = model;
        s.format = format;
        s.writer = &writer;
        s.resolution = resolution;
        s.bitsPerChannel = bits;
        s.channels = channels;
        s.alpha = alpha;
        return s;
    }
    // The samples of the written page that differ from `expected` (16-bit RGBA, row by row).
    std::size_t DifferingSamples(const std::vector<std::uint16_t>& expected, std::uint32_t width, std::uint32_t height) const {
        std::size_t differing = 0;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                for (std::uint32_t c = 0; c < 4; ++c)
                    differing += writer.Sample(x, y, c) != expected[(std::size_t(y) * width + x) * 4 + c];
        return differing;
    }

    KeepingWriter writer;
};

// Limits are tested on the size alone: a writer refusing the resolution shows that they passed.
struct SizeLimitCase {
    double width, height;
    ExportFormat format;
    std::uint32_t channels, bits;
    std::string expected;
};

TEST_F(RasterExportTest, SizeLimitsHoldTIFFAndJPEGToThirtyThousandPixelsAndTIFFTo199Gigabytes) {
    writer.acceptResolution = false;
    const std::string passed = "The image writer does not support the selected resolution";
    const std::string wide = "The result image would be 30001 pixels wide, which exceeds the TIFF/JPEG supported maximum "
                             "of 30,000 pixels.  Try Photoshop PSB export, which does not have this limit.";
    const std::string high = "The result image would be 30001 pixels high, which exceeds the TIFF/JPEG supported maximum "
                             "of 30,000 pixels.  Try Photoshop PSB export, which does not have this limit.";
    const std::string huge = "The result image would be 2.51 gigabytes, which exceeds the currently supported TIFF maximum "
                             "of 1.99 gigabytes.  Try Photoshop PSB export, which does not have this limit.";
    const SizeLimitCase cases[] = {
        {30000, 10, ExportFormat::kTIFF, 3, 8, passed},
        {30001, 10, ExportFormat::kTIFF, 3, 8, wide},
        {10, 30001, ExportFormat::kJPEG, 3, 8, high},
        {30001, 30001, ExportFormat::kPSB, 3, 8, passed},
        {30001, 10, ExportFormat::kPrinting, 3, 8, wide},        // the printing target is held to the side limit
        {30000, 30000, ExportFormat::kPrinting, 3, 8, passed},   // but not to the byte estimate
        {25000, 25000, ExportFormat::kTIFF, 3, 8, passed},    // 1.75 gigabytes
        {30000, 30000, ExportFormat::kTIFF, 3, 8, huge},
        {30000, 30000, ExportFormat::kJPEG, 3, 8, passed},    // JPEG has no byte limit
        {20000, 20000, ExportFormat::kTIFF, 3, 8, passed},    // 1.12
        {20000, 20000, ExportFormat::kTIFF, 4, 16, "The result image would be 2.98 gigabytes, which exceeds the currently supported "
                                 "TIFF maximum of 1.99 gigabytes.  Try Photoshop PSB export, which does not have this "
                                 "limit."},
    };
    for (const SizeLimitCase& c : cases) {
        SetPageSize(c.width, c.height);
        std::pair<std::uint32_t, std::uint32_t> size{0, 0};
        EXPECT_EQ(TextOf([&] { ExportDocument::ExportAsRaster(Settings(c.format, c.bits, c.channels), &size); }),
                  c.expected)
            << c.width << " x " << c.height << " format " << static_cast<int>(c.format);
        // The size is reported before the limits are tested.
        EXPECT_EQ(size, std::make_pair(std::uint32_t(c.width), std::uint32_t(c.height)));
    }
}

// The byte limit at its edge: the largest sample counts of each layout that stay within
// 1.99 x 2^30 bytes pass, the next ones up are refused, and the message's size reads above the
// limit it exceeds. JPEG, PSB and the printing target have no byte limit.
TEST_F(RasterExportTest, TheTIFFByteLimitLiesJustAbove199Gigabytes) {
    writer.acceptResolution = false;
    const std::string passed = "The image writer does not support the selected resolution";
    const std::string edge = "The result image would be 1.990000002 gigabytes, which exceeds the currently supported "
                             "TIFF maximum of 1.99 gigabytes.  Try Photoshop PSB export, which does not have this limit.";
    // The sample bytes of each row: 1.99 x 2^30 is 2,136,746,229.76.
    const SizeLimitCase cases[] = {
        {28801, 24730, ExportFormat::kTIFF, 3, 8, passed},   // 2,136,746,190
        {29336, 24279, ExportFormat::kTIFF, 3, 8, edge},     // 2,136,746,232
        {21941, 16231, ExportFormat::kTIFF, 3, 16, passed},  // 2,136,746,226, the largest of 6-byte pixels that passes
        {24279, 14668, ExportFormat::kTIFF, 3, 16, edge},    // 2,136,746,232
        {25406, 21026, ExportFormat::kTIFF, 4, 8, passed},   // 2,136,746,224
        {24279, 22002, ExportFormat::kTIFF, 4, 8, edge},     // 2,136,746,232
        {25406, 10513, ExportFormat::kTIFF, 4, 16, passed},  // 2,136,746,224, the largest of 8-byte pixels that passes
        {24279, 11001, ExportFormat::kTIFF, 4, 16, edge},    // 2,136,746,232
        {29336, 24279, ExportFormat::kJPEG, 3, 8, passed},   // JPEG
        {29336, 24279, ExportFormat::kPSB, 3, 8, passed},   // PSB
        {29336, 24279, ExportFormat::kPrinting, 3, 8, passed},  // printing
    };
    for (const SizeLimitCase& c : cases) {
        SetPageSize(c.width, c.height);
        EXPECT_EQ(TextOf([&] { ExportDocument::ExportAsRaster(Settings(c.format, c.bits, c.channels)); }), c.expected)
            << c.width << " x " << c.height << " x " << c.channels << " x " << c.bits << " bits, format " << static_cast<int>(c.format);
    }
}

TEST_F(RasterExportTest, PixelSizesRoundUpUnlessWhole) {
    writer.acceptResolution = false;
    const struct {
        double width, resolution;
        std::uint32_t pixels;
    } cases[] = {{300, 2, 600}, {300.0001, 2, 601}, {72, 300.0 / 72, 300}, {0.25, 1, 1}, {595, 1, 595}};
    for (const auto& c : cases) {
        SetPageSize(c.width, c.width);
        std::pair<std::uint32_t, std::uint32_t> size;
        TextOf([&] { ExportDocument::ExportAsRaster(Settings(ExportFormat::kTIFF, 8, 3, false, c.resolution), &size); });
        EXPECT_EQ(size.first, c.pixels) << c.width;
    }
    SetPageSize(0, 10);
    EXPECT_EQ(TextOf([&] { ExportDocument::ExportAsRaster(Settings()); }), "The export area is empty");
}

TEST_F(RasterExportTest, TheWriterGetsResolutionPerCentimetreAndTheFormat) {
    SetPageSize(20, 10);
    const struct {
        std::uint32_t channels;
        bool alpha;
        LumRasterFormat::ColorSpace space;
    } cases[] = {{1, false, LumRasterFormat::kGrayscaleSpace},
                 {2, true, LumRasterFormat::kGrayscaleSpace},
                 {3, false, LumRasterFormat::kRGBSpace},
                 {4, true, LumRasterFormat::kRGBSpace}};
    for (const auto& c : cases) {
        writer = KeepingWriter();
        ExportDocument::ExportAsRaster(Settings(ExportFormat::kTIFF, 16, c.channels, c.alpha, 300.0 / 72));
        EXPECT_NEAR(writer.resolutionX, 300 / 2.54, 1e-9);
        EXPECT_EQ(writer.resolutionY, writer.resolutionX);
        EXPECT_EQ(writer.unit, 2);
        EXPECT_EQ(writer.space, c.space);
        EXPECT_EQ(writer.width, 84u);
        EXPECT_EQ(writer.height, 42u);
        EXPECT_EQ(writer.bits, 16u);
        EXPECT_EQ(writer.channels, c.channels);
        EXPECT_EQ(writer.alpha, c.alpha);
        EXPECT_EQ(writer.rows.size(), 42u);
    }
    writer = KeepingWriter();
    writer.acceptFormat = false;
    EXPECT_EQ(TextOf([&] { ExportDocument::ExportAsRaster(Settings()); }),
              "The image writer does not support the selected combination of attributes");
    EXPECT_TRUE(writer.rows.empty());
}

TEST_F(RasterExportTest, RowsAreConvertedByBitsAndChannels) {
    // Left half pure red, right half uncovered.
    SetPageSize(4, 2);
    Poly(0xFF0000, Rect2(0, 0, 2, 2));
    struct Case {
        std::uint32_t bits, channels;
        bool alpha;
        std::vector<std::uint32_t> red, uncovered;
    };
    const Case cases[] = {
        {16, 4, true, {65535, 0, 0, 65535}, {0, 0, 0, 0}},
        {16, 3, false, {65535, 0, 0}, {65535, 65535, 65535}},
        {16, 2, true, {19711, 65535}, {0, 0}},
        {16, 1, false, {19711}, {65535}},
        {8, 4, true, {255, 0, 0, 255}, {0, 0, 0, 0}},
        {8, 3, false, {255, 0, 0}, {255, 255, 255}},
        {8, 2, true, {76, 255}, {0, 0}},
        {8, 1, false, {76}, {255}},
    };
    for (const Case& c : cases) {
        writer = KeepingWriter();
        ExportDocument::ExportAsRaster(Settings(ExportFormat::kTIFF, c.bits, c.channels, c.alpha));
        ASSERT_EQ(writer.rows.size(), 2u);
        for (std::uint32_t k = 0; k < c.channels; ++k) {
            EXPECT_EQ(writer.Sample(1, 1, k), c.red[k]) << c.bits << "/" << c.channels << " sample " << k;
            EXPECT_EQ(writer.Sample(3, 0, k), c.uncovered[k]) << c.bits << "/" << c.channels << " sample " << k;
        }
    }
    // An opaque background makes uncovered pixels opaque white even with alpha.
    writer = KeepingWriter();
    auto s = Settings(ExportFormat::kTIFF, 8, 4, true);
    s.opaqueBackground = true;
    ExportDocument::ExportAsRaster(s);
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(writer.Sample(3, 1, k), 255u);
    // Depths and channel counts without a conversion are refused.
    for (const auto& depth : {std::pair<std::uint32_t, std::uint32_t>{12, 3}, {8, 5}, {16, 0}}) {
        writer = KeepingWriter();
        EXPECT_EQ(TextOf([&] { ExportDocument::ExportAsRaster(Settings(ExportFormat::kTIFF, depth.first, depth.second, false)); }),
                  "Unsupported image attributes");
    }
}

TEST_F(RasterExportTest, EachLayerUsesItsImageOnlyWhenItHasTheExportSize) {
    // Green images, red drawings: the colour written shows which one a layer used.
    SetPageSize(40, 10);
    auto item = Add<LayerItem>();
    const std::array<std::uint8_t, 4> green{0, 255, 0, 255};
    item->layers = {
        {Rect2(0, 0, 10, 10), Filled(20, 20, green), FilledDrawing(5, 5, 1, 0, 0)},  // 20 x 20 at 2 px/pt: image
        {Rect2(10, 0, 20, 10), Filled(7, 7, green), FilledDrawing(5, 5, 1, 0, 0)},   // drawn again
        {Rect2(20, 0, 30, 10), Filled(1, 1, green), nullptr},                        // resampled
        {Rect2(30, 0, 40, 10), nullptr, FilledDrawing(3, 9, 1, 0, 0)},               // drawn
        {Rect2(0, 0, 40, 10), nullptr, nullptr},                                     // nothing
    };
    ExportDocument::ExportAsRaster(Settings(ExportFormat::kTIFF, 8, 3, false, 2));
    ASSERT_EQ(writer.rows.size(), 20u);
    const std::uint32_t expected[4][3] = {{0, 255, 0}, {255, 0, 0}, {0, 255, 0}, {255, 0, 0}};
    for (std::uint32_t layer = 0; layer < 4; ++layer)
        for (std::uint32_t x : {layer * 20, layer * 20 + 10, layer * 20 + 19})
            for (std::uint32_t y : {0u, 19u})
                for (std::uint32_t k = 0; k < 3; ++k)
                    EXPECT_EQ(writer.Sample(x, y, k), expected[layer][k]) << "layer " << layer << " x " << x << " y " << y;
}

TEST_F(RasterExportTest, ASelectionExportsItsBoundingRectangle) {
    SetPageSize(100, 100);
    auto red = Poly(0xFF0000, Rect2(10, 20, 30, 25));
    auto blue = Poly(0x0000FF, Rect2(40, 22, 50, 40));
    Poly(0x00FF00, Rect2(0, 0, 100, 100));  // not selected
    auto s = Settings(ExportFormat::kTIFF, 8, 4, true);
    s.pageItems = {red, blue};
    std::pair<std::uint32_t, std::uint32_t> size;
    ExportDocument::ExportAsRaster(s, &size);
    EXPECT_EQ(size, std::make_pair(40u, 20u));
    const struct {
        std::uint32_t x, y;
        std::array<std::uint32_t, 4> rgba;
    } pixels[] = {{0, 0, {255, 0, 0, 255}}, {19, 4, {255, 0, 0, 255}}, {20, 4, {0, 0, 0, 0}},
                  {30, 2, {0, 0, 255, 255}}, {39, 19, {0, 0, 255, 255}}, {0, 5, {0, 0, 0, 0}}};
    for (const auto& p : pixels)
        for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(writer.Sample(p.x, p.y, k), p.rgba[k]) << p.x << "," << p.y;
    // A selection whose items have nothing rendered has no area.
    auto blank = Add<TextPageItem>();
    s.pageItems = {blank};
    EXPECT_EQ(TextOf([&] { ExportDocument::ExportAsRaster(s); }), "The export area is empty");
}

// Random pages of random layers (whole-point places, partly off the page, premultiplied colours
// of any opacity) against the composition written out from the rule, sample for sample.
TEST_F(RasterExportTest, RandomLayersComposeAsTheRuleSays) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> side(1, 70), place(-40, 90), byte(0, 255), count(1, 12);
    std::size_t compared = 0;
    for (int page = 0; page < 60; ++page) {
        model = LumDocumentUtils::NewDocument(Vector2(100, 100));
        const std::uint32_t width = 30 + page % 50, height = 20 + (page * 7) % 60;
        SetPageSize(width, height);
        auto item = Add<LayerItem>();
        const int layers = count(random);
        for (int i = 0; i < layers; ++i) {
            const int w = side(random), h = side(random), x = place(random), y = place(random);
            const auto alpha = static_cast<std::uint8_t>(byte(random));
            std::array<std::uint8_t, 4> rgba{};
            for (int c = 0; c < 3; ++c) rgba[c] = static_cast<std::uint8_t>(byte(random) * alpha / 255);
            rgba[3] = alpha;
            item->layers.push_back({Rect2(x, y, x + w, y + h), Filled(w, h, rgba), nullptr});
        }
        const bool withAlpha = page % 2 == 0;
        writer = KeepingWriter();
        ExportDocument::ExportAsRaster(Settings(ExportFormat::kTIFF, 16, 4, withAlpha));
        // The walk hands the item's layers over in their order.
        const std::vector<std::uint16_t> expected =
            ReferencePage(DocumentOutput::Collect(model, {}).entries, width, height, withAlpha ? 0 : 65535);
        ASSERT_EQ(writer.rows.size(), height);
        EXPECT_EQ(DifferingSamples(expected, width, height), 0u) << "page " << page;
        compared += std::size_t(width) * height * 4;
    }
    RecordProperty("samplesCompared", std::to_string(compared));
}

// A page tall and wide enough to be composed in several bands of several tasks each (the last
// ones short), with layers that start and end inside bands and tasks and reach past the page:
// every sample as the rule says, the rows handed over in order.
TEST_F(RasterExportTest, ATallPageComposesBandByBandAsTheRuleSays) {
    const std::uint32_t width = 4096, height = 1100;
    SetPageSize(width, height);
    auto item = Add<LayerItem>();
    const struct {
        int x, y;
        std::uint32_t w, h;
    } layers[] = {{-200, 150, 3000, 901}, {2000, -37, 1500, 1200}, {0, 241, 4096, 303}, {4000, 1090, 300, 40}};
    std::uint32_t seed = 1;
    for (const auto& l : layers)
        item->layers.push_back({Rect2(l.x, l.y, l.x + double(l.w), l.y + double(l.h)), Patterned(l.w, l.h, seed++), nullptr});
    std::uint32_t nextRow = 0;
    bool inOrder = true;
    writer.onRow = [&](std::uint32_t row) { inOrder = inOrder && row == nextRow++; };
    ExportDocument::ExportAsRaster(Settings(ExportFormat::kTIFF, 16, 4, true));
    const std::vector<std::uint16_t> expected = ReferencePage(DocumentOutput::Collect(model, {}).entries, width, height, 0);
    ASSERT_EQ(writer.rows.size(), height);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(DifferingSamples(expected, width, height), 0u);
}

// A drawn layer is mostly wholly clear pixels, which composing passes over, and a map's image
// mostly opaque ones, which replace what lies under them: runs of both of every length, at a
// row's start, inside it and at its end, between single pixels and runs of others, among them
// pixels of alpha 0 whose colour is not 0 (which the rule still adds), over a patterned image:
// every sample as the rule says.
TEST_F(RasterExportTest, ClearRunsOfALayerLeaveWhatLiesUnderThemAsTheRuleSays) {
    const std::uint32_t width = 97, height = 40;
    SetPageSize(width, height);
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> run(0, 9), kind(0, 3), byte(0, 255);
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, 0);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width;) {
            const int k = kind(random);
            for (int n = k == 0 ? run(random) * (1 + int(y % 4) * 3) : run(random); n > 0 && x < width; --n, ++x) {
                std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
                if (k == 1) {
                    p[3] = static_cast<std::uint8_t>(byte(random));
                    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(byte(random) * p[3] / 255);
                } else if (k == 2) {
                    p[y % 3] = static_cast<std::uint8_t>(1 + byte(random) % 255);  // colour without alpha
                } else if (k == 3) {
                    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(byte(random));
                    p[3] = 255;
                }
            }
            if (k != 0) ++x;  // a clear pixel between runs of others
        }
    static const TiledImageFactory factory = MakeTemporaryTiledImageFactory();
    auto drawn = factory(1, 4, width, height);
    TiledImageUtils::CopyTile(drawn, 0, 0, width, height, pixels.data(), std::int32_t(width * 4));
    auto item = Add<LayerItem>();
    item->layers = {{Rect2(0, 0, width, height), Patterned(width, height, 7), nullptr},
                    {Rect2(0, 0, width, height), drawn, nullptr}};
    for (const bool withAlpha : {true, false}) {
        writer = KeepingWriter();
        ExportDocument::ExportAsRaster(Settings(ExportFormat::kTIFF, 16, 4, withAlpha));
        const std::vector<std::uint16_t> expected =
            ReferencePage(DocumentOutput::Collect(model, {}).entries, width, height, withAlpha ? 0 : 65535);
        ASSERT_EQ(writer.rows.size(), height);
        EXPECT_EQ(DifferingSamples(expected, width, height), 0u) << withAlpha;
    }
}

// Rows are composed a piece of 1024 columns at a time: layers that start and end inside a piece,
// at its edges and across them, on a page whose last piece is short, give every sample as the
// rule says.
TEST_F(RasterExportTest, LayersAcrossColumnPiecesComposeAsTheRuleSays) {
    const std::uint32_t width = 2085, height = 37;
    SetPageSize(width, height);
    auto item = Add<LayerItem>();
    const struct {
        int x, y;
        std::uint32_t w, h;
    } layers[] = {{-5, 3, 1100, 30}, {1020, 0, 9, 37}, {1024, 5, 1024, 20}, {2040, 10, 100, 10}, {1023, 30, 2, 2}};
    std::uint32_t seed = 11;
    for (const auto& l : layers)
        item->layers.push_back({Rect2(l.x, l.y, l.x + double(l.w), l.y + double(l.h)), Patterned(l.w, l.h, seed++), nullptr});
    ExportDocument::ExportAsRaster(Settings(ExportFormat::kTIFF, 16, 4, true));
    const std::vector<std::uint16_t> expected = ReferencePage(DocumentOutput::Collect(model, {}).entries, width, height, 0);
    ASSERT_EQ(writer.rows.size(), height);
    EXPECT_EQ(DifferingSamples(expected, width, height), 0u);
}

TEST(RowCompositor, LayersAreClippedToTheOutputAndLaterOnesLieOver) {
    KeepingWriter writer;
    ASSERT_TRUE(writer.SetFormat(LumRasterFormat::kRGBSpace, 6, 4, 8, 4, true));
    ExportDocument::RowCompositor rows(6, 4, 8, 4, &writer, 0, 0, 0, 0);
    rows.AddLayer(-3, -2, Filled(5, 4, {255, 0, 0, 255}));    // covers x 0..1, y 0..1
    rows.AddLayer(4, 3, Filled(9, 9, {0, 0, 255, 255}));      // covers x 4..5, y 3
    rows.AddLayer(1, 1, Filled(2, 1, {0, 128, 0, 128}));      // half green over red and empty
    rows.AddLayer(7, 0, Filled(2, 2, {255, 255, 255, 255}));  // right of the output
    rows.AddLayer(0, -5, Filled(2, 2, {255, 255, 255, 255})); // above it
    rows.WriteRows(false);
    ASSERT_EQ(writer.rows.size(), 4u);
    const struct {
        std::uint32_t x, y;
        std::array<std::uint32_t, 4> rgba;
    } pixels[] = {
        {0, 0, {255, 0, 0, 255}}, {1, 1, {127, 128, 0, 255}}, {2, 1, {0, 128, 0, 128}}, {2, 0, {0, 0, 0, 0}},
        {3, 3, {0, 0, 0, 0}},     {4, 3, {0, 0, 255, 255}},   {5, 3, {0, 0, 255, 255}}, {0, 2, {0, 0, 0, 0}},
    };
    for (const auto& p : pixels)
        for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(writer.Sample(p.x, p.y, k), p.rgba[k]) << p.x << "," << p.y;
}

TEST_F(RasterExportTest, ARefusedRowFailsTheExport) {
    SetPageSize(10, 10);
    writer.refuseRow = 3;
    EXPECT_EQ(TextOf([&] { ExportDocument::ExportAsRaster(Settings()); }), "Error writing image");
}

TEST_F(RasterExportTest, CancellingBetweenRowsEndsTheThreadUnfinished) {
    SetPageSize(10, 50);
    Poly(0xFF0000, Rect2(0, 0, 10, 50));
    ExportDocument::ExportAsRasterThread* running = nullptr;
    writer.onRow = [&](std::uint32_t row) {
        if (row == 5) running->Cancel();
    };
    ExportDocument::ExportAsRasterThread thread(Settings());
    running = &thread;
    thread.Start();
    thread.Join();
    EXPECT_FALSE(thread.IsFinished());
    EXPECT_EQ(thread.GetState(), thread_base::kCancelled);
    EXPECT_EQ(writer.rows.size(), 6u);

    writer = KeepingWriter();
    ExportDocument::ExportAsRasterThread whole(Settings());
    whole.Start();
    whole.Join();
    EXPECT_TRUE(whole.IsFinished());
    EXPECT_EQ(writer.rows.size(), 50u);
}

TEST_F(RasterExportTest, ProgressShowsExportingAndEveryRangeClosesAlsoOnFailure) {
    SetPageSize(10, 10);
    Poly(0xFF0000, Rect2(0, 0, 5, 5));  // resampled: a nested range of its own
    auto s = Settings();
    s.reportProgress = true;
    std::vector<std::string> messages;
    std::vector<double> fractions;
    writer.onRow = [&](std::uint32_t) {
        const Progress::PollResult polled = Progress::Poll(true);
        messages.push_back(polled.message.s);
        fractions.push_back(polled.fraction);
    };
    ExportDocument::ExportAsRaster(s);
    EXPECT_EQ(Progress::Innermost(), nullptr);
    ASSERT_EQ(messages.size(), 10u);
    for (const std::string& message : messages) EXPECT_EQ(message, "Exporting");
    // Writing rows is the second half of the outer range.
    EXPECT_GE(fractions.front(), 0.5);
    EXPECT_LT(fractions.front(), fractions.back());
    EXPECT_LE(fractions.back(), 1.0);

    writer = KeepingWriter();
    writer.refuseRow = 4;
    EXPECT_EQ(TextOf([&] { ExportDocument::ExportAsRaster(s); }), "Error writing image");
    EXPECT_EQ(Progress::Innermost(), nullptr);
}

TEST(UnsignedToString, DigitsOnly) {
    EXPECT_EQ(Formatting::UnsignedToString(0).s, "0");
    EXPECT_EQ(Formatting::UnsignedToString(30001).s, "30001");
    EXPECT_EQ(Formatting::UnsignedToString(4294967295u).s, "4294967295");
}

}  // namespace
