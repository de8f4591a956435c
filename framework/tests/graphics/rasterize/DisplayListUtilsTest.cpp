// Chunked rasterisation: the pool's shape and the cut of an image, pixels that do not depend on
// the cut or the number of workers, copy and composite, mirroring, failures and cancellation,
// the buffer pool, replay with an offset and the clipboard file.

#include "RasterizeSupport.h"

#include "graphics/logging/LoggingGraphicsPort.h"
#include "graphics/rasterize/DisplayListUtils.h"
#include "imaging/tiling/TiledImage.h"
#include "numerics/geometry/Rect2.h"
#include "tiles/image/SwappedTiledImage.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/threads/thread_base.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <boost/dynamic_bitset.hpp>

#include <atomic>
#include <functional>
#include <chrono>
#include <new>
#include <iterator>
#include <thread>

namespace {

using Shape = DisplayListUtils::PoolShape;
using Layout = DisplayListUtils::ChunkLayout;

constexpr std::uint64_t kMiB = 1048576;

TEST(ChunkBuffers, PoolShapeByCoresAndMemory) {
    constexpr std::uint64_t plenty = 24 * 1024 * kMiB;
    struct Row {
        unsigned cores;
        std::uint64_t memory;
        Shape shape;
    };
    const Row rows[] = {
        {1, plenty, {335544320, 1}},
        {2, plenty, {167772160, 2}},
        {8, plenty, {41943040, 8}},
        {32, plenty, {10485760, 32}},
        {33, plenty, {10485760, 32}},
        {48, plenty, {10485760, 32}},
        {0, plenty, {335544320, 1}},
        {8, 0, {41943040, 8}},  // memory unknown
        // Little memory: an eighth of it, in buffers of at least 10 MiB.
        {2, 1024 * kMiB, {67108864, 2}},
        {2, 256 * kMiB, {16777216, 2}},
        {2, 128 * kMiB, {10485760, 1}},
        {8, 512 * kMiB, {10485760, 6}},
        {1, 64 * kMiB, {10485760, 1}},
        {4, 2560 * kMiB, {83886080, 4}},
    };
    for (const Row& row : rows) EXPECT_EQ(DisplayListUtils::ShapeFor(row.cores, row.memory), row.shape) << row.cores << " cores";
}

TEST(ChunkBuffers, LayoutOfAnImage) {
    struct Row {
        std::uint32_t width, height, tileHeight;
        std::uint64_t chunkSize;
        Layout layout;
    };
    const Row rows[] = {
        {1000, 1000, 64, 41943040, {1000, 64}},         // one tile row, whatever the buffers
        {1000, 1000, 64, 10485760, {1000, 64}},
        {1000, 1000, 32, 335544320, {1000, 32}},
        {1000, 40, 64, 41943040, {1000, 40}},           // lower than a tile: the whole height
        {16384, 8192, 32, 335544320, {16384, 32}},
        {16384, 8192, 32, 10485760, {16384, 32}},
        {16384, 8192, 256, 10485760, {16384, 160}},     // as many rows as a buffer holds
        {40000, 1000, 32, 41943040, {20000, 32}},       // two columns of chunks, still one tile row
        {40000, 1000, 32, 335544320, {20000, 32}},
        {70000, 10, 32, 10485760, {23334, 10}},
        {70000, 100, 32, 10485760, {23334, 32}},
        {40000, 1000, 256, 10485760, {20000, 131}},     // as many rows of a column as a buffer holds
        {100, 100000, 32, 335544320, {100, 32}},
        {100, 100000, 65535, 335544320, {100, 32767}},  // no taller than cairo draws
        {1, 1, 32, 41943040, {1, 1}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DisplayListUtils::LayoutFor(row.width, row.height, row.tileHeight, row.chunkSize), row.layout)
            << row.width << " x " << row.height;
    EXPECT_THROW(DisplayListUtils::LayoutFor(2621441, 10, 32, 10485760), std::bad_alloc);
    EXPECT_NO_THROW(DisplayListUtils::LayoutFor(2621440, 10, 32, 10485760));
}

// Rasterises `list` over all of `target` on its own pool of `workers` with its own buffers.
void Rasterize(const std::shared_ptr<DisplayList>& list, Vector2 first, Vector2 second, const std::shared_ptr<ITiledImage>& target,
               bool replace, Shape shape, thread_pool& pool) {
    DisplayListUtils utils(shape);
    utils.RasterizeToTiledImage(std::make_shared<AnchoredDisplayList>(list, first, second), target, replace, &pool);
    EXPECT_EQ(utils.Pool().InUse(), 0u);
}

// The same, drawn as one chunk over the whole target (which the rasteriser no longer does for a
// target taller than a tile row): the reference the cuts are held to.
void RasterizeInOneChunk(const std::shared_ptr<DisplayList>& list, Vector2 first, Vector2 second,
                         const std::shared_ptr<ITiledImage>& target, bool replace) {
    const std::uint32_t width = target->Width(), height = target->Height();
    const GraphicsMatrix matrix =
        GraphicsMatrix::FromRects(Rect2(0, 0, second.x - first.x, second.y - first.y), Rect2(0, 0, width, height));
    std::vector<unsigned char> pixels(std::size_t{width} * height * 4, 0);
    DisplayListUtils::DrawChunk(list, nullptr, matrix, Vector2(-first.x, -first.y), 0, 0, width, height, pixels.data());
    const std::int32_t stride = static_cast<std::int32_t>(width * 4);
    if (replace)
        TiledImageUtils::CopyTileOver(target, 0, 0, width, height, pixels.data(), stride);
    else
        TiledImageUtils::CompositeTile(target, 0, 0, width, height, pixels.data(), stride);
}

// How far two images of the same size are apart: the bytes that differ and the largest
// difference of one byte.
struct Difference {
    std::size_t bytes = 0;
    int largest = 0;
};
Difference Compare(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& expected) {
    Difference difference;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != expected[i]) {
            ++difference.bytes;
            difference.largest = std::max(difference.largest, std::abs(int{got[i]} - int{expected[i]}));
        }
    return difference;
}

// Under the thread checker, whose point here is the workers drawing chunks side by side, each
// drawing is placed once (the placements taken in turn) and a cut's height is taken every third
// time; the chunks and the workers are the same in every case, and the other builds run every case.
#ifdef __SANITIZE_THREAD__
constexpr std::size_t kPlacementStride = 3;
constexpr std::uint32_t kCutStride = 3;
#else
constexpr std::size_t kPlacementStride = 1;
constexpr std::uint32_t kCutStride = 1;
#endif

// The pixels of a drawing do not depend on the number of workers. Between cuts cairo itself is
// not exact to the last bit: it computes a stroke's joins in the coordinates of the surface it
// draws on, and its rasteriser's coverage next to a crossing or a sharp vertex of an outline
// depends on where that surface ends, so that a few pixels in a hundred thousand may differ
// (mostly by a level). This drawing's fills and text happen to be exact.
TEST(ChunkedRasterization, OneChunkOrManyOnOneOrEightWorkersGiveTheSamePixels) {
    constexpr std::uint32_t W = 600, H = 420;
    struct Drawing {
        const char* name;
        unsigned kinds;
        double share;  // the largest share of bytes that may differ from the image drawn in one chunk
    };
    // Before strokes were handed to cairo with their curves flattened and text placed from its
    // exact origin, up to 0.6 % of a stroked drawing's bytes moved with the cut, some by a whole
    // dash or a glyph a pixel off.
    const Drawing drawings[] = {
        {"fills and text", kFills | kText, 0},
        {"groups", kFills | kGroups, 0.0001},
        {"solid strokes", kStrokes | kFills, 0.0001},
        {"everything", kAllKinds, 0.0001},
    };
    thread_pool one(1), eight(8);
    struct Placement {
        Vector2 first, second;
        bool replace;
    };
    const Placement placements[] = {
        {{0, 0}, {400, 300}, true},
        {{-13.25, 310}, {410.5, -7}, false},  // mirrored vertically, composited
        {{400, 0}, {0, 300}, true},           // mirrored horizontally
    };
    for (std::size_t d = 0; d < std::size(drawings); ++d) {
        const Drawing& drawing = drawings[d];
        const auto list = Record([&](IGraphicsPort& port) { RandomDrawing(port, 7, 400, 300, 300, drawing.kinds); });
        for (std::size_t p = d % kPlacementStride; p < std::size(placements); p += kPlacementStride) {
            const Placement& placement = placements[p];
            const Vector2 first = placement.first, second = placement.second;
            const bool replace = placement.replace;
            SCOPED_TRACE(testing::Message() << drawing.name << ", corners " << first.x << "," << first.y
                                            << (replace ? ", copied" : ", composited"));
            // Composited chunks go over a background that is not empty.
            const auto background = [&] {
                auto image = MakeImage(W, H);
                std::vector<std::uint8_t> grey(std::size_t{W} * H * 4, 0x40);
                TiledImageUtils::CopyTileOver(image, 0, 0, W, H, grey.data(), W * 4);
                return image;
            };
            const auto draw = [&](Shape shape, thread_pool& pool) {
                auto image = background();
                Rasterize(list, first, second, image, replace, shape, pool);
                return Pixels(image);
            };
            const auto whole = [&] {
                auto image = background();
                RasterizeInOneChunk(list, first, second, image, replace);
                return Pixels(image);
            }();
            const Shape shapes[] = {
                {2 * kMiB, 8},     // 14 chunks of 32 rows, a tile row each
                {W * 4 * 20, 32},  // 21 chunks of 20 rows, seams inside tiles
                {W * 4 * 13, 2},   // 33 chunks of 13 rows
            };
            for (const Shape shape : shapes) {
                SCOPED_TRACE(testing::Message() << shape.chunkSize << " bytes x " << shape.count);
                const auto onOne = draw(shape, one);
                EXPECT_TRUE(draw(shape, eight) == onOne) << "1 and 8 workers differ";
                const Difference difference = Compare(onOne, whole);
                if (drawing.share == 0) {
                    EXPECT_EQ(difference.largest, 0);
                }
                EXPECT_LE(double(difference.bytes), drawing.share * double(whole.size())) << difference.bytes << " bytes differ";
            }
        }
    }
}

// The same document gives the same pixels on every machine: the pool is shaped by the processor
// count (and memory), and the cut must not follow it. One drawing of anti-aliased strokes, dashes,
// curves, fills and groups whose ink crosses the tile rows, rasterised through the pools of 1, 2,
// 3, 8 and 32 processors, copied and composited, gives the same bytes through every one. (The cut
// used to be about height / buffers rows, so each pool drew through other seams.)
TEST(ChunkedRasterization, ThePoolsOfEveryProcessorCountGiveTheSameBytes) {
    constexpr std::uint32_t W = 500, H = 900;
    constexpr std::uint64_t plenty = 24 * 1024 * kMiB;
    const auto list = Record([&](IGraphicsPort& port) {
        RandomDrawing(port, 23, W, H, 400, kStrokes | kDashes | kFills | kGroups);
        // Long strokes with curves down through every tile row.
        port.set_defaults();
        for (int i = 0; i < 12; ++i) {
            port.set_source_rgba(0.9f, 0.2f + 0.05f * static_cast<float>(i), 0.1f, 0.7f);
            port.set_line_width(0.3f + 0.7f * static_cast<float>(i));
            port.move_to(20.3 + 40 * i, -5);
            for (int k = 1; k <= 9; ++k)
                port.curve_to(5.7 + 40 * i + 30 * (k % 2), 100.0 * k - 66.6, 41.1 + 40 * i - 30 * (k % 2), 100.0 * k - 33.3,
                              20.3 + 40 * i + 3.1 * k, 100.0 * k + 0.45);
            port.stroke();
        }
    });
    thread_pool pool(4);
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "copied" : "composited");
        const auto draw = [&](unsigned cores) {
            auto image = MakeImage(W, H);
            std::vector<std::uint8_t> grey(std::size_t{W} * H * 4, 0x40);
            TiledImageUtils::CopyTileOver(image, 0, 0, W, H, grey.data(), W * 4);
            Rasterize(list, {0, 0}, {W, H}, image, replace, DisplayListUtils::ShapeFor(cores, plenty), pool);
            return Pixels(image);
        };
        const auto onOne = draw(1);
        for (const unsigned cores : {2u, 3u, 8u, 32u}) {
            const Difference difference = Compare(draw(cores), onOne);
            EXPECT_EQ(difference.bytes, 0u) << cores << " processors against 1, largest difference " << difference.largest;
        }
    }
}

// The two ways a cut used to move whole pixels, each drawn over many cuts and compared with the
// image drawn in one chunk byte for byte: a stroke whose curve lies wholly above a band (cairo
// strokes such a curve as its chord, which turns the miter at its end and the outline of the
// next segment, down into the band), solid and dashed; and text whose baseline cairo's current
// point would round to exactly half a pixel (its glyphs then came a pixel higher or lower
// depending on the band's top).
TEST(ChunkedRasterization, NoCutMovesAStrokeAfterACurveOrAGlyph) {
    constexpr std::uint32_t W = 600, H = 420;  // drawings over (0, 0)-(400, 300): 1.5 x 1.4 pixels per unit
    struct Drawing {
        const char* name;
        std::function<void(IGraphicsPort&)> draw;
    };
    const auto curveThenLine = [](IGraphicsPort& port, const std::vector<float>& dashes) {
        port.set_defaults();
        port.set_dashes(dashes, 0);
        for (int i = 0; i < 12; ++i) {
            const double dx = 25.0 * (i % 6), dy = 100.0 * (i / 6) - 60;
            port.set_source_rgba(0.2f, 0.8f, 0.4f, 0.83f);
            port.set_line_width(0.5f + 0.5f * static_cast<float>(i));
            port.move_to(130.4 + dx, 100.9 + dy);
            port.curve_to(119.5 + dx, 96.8 + dy, 160.0 + dx, 131.3 + dy, 148.3 + dx, 123.1 + dy);
            port.line_to(158.4 + dx, 158.4 + dy);  // down through several bands
            port.line_to(166.8 + dx, 126.7 + dy);
            port.stroke();
        }
    };
    const Drawing drawings[] = {
        {"solid strokes after curves", [&](IGraphicsPort& port) { curveThenLine(port, {}); }},
        {"dashed strokes after curves", [&](IGraphicsPort& port) { curveThenLine(port, {3, 1.5f}); }},
        {"text on half pixels",
         [](IGraphicsPort& port) {
             port.set_defaults();
             port.set_source_rgba(0.1f, 0.1f, 0.4f, 1);
             port.set_font_face(UTF8String("DejaVuSans"));
             for (int i = 0; i < 24; ++i) {
                 // A baseline 0.0004 pixels above a half pixel, which 1/256 pixels round onto it.
                 const double y = (12 * i + 20.5 - 0.0004) / 1.4;
                 port.set_font_size(8 + (i % 5) * 4);
                 port.set_tracking(i % 3 == 0 ? 1.5f : 0);
                 port.show_text(3 + 7 * (i % 4), y, UTF8String("Cartography \u00c6r\u00f8 1569"));
             }
         }},
    };
    thread_pool pool(4);
    for (const Drawing& drawing : drawings) {
        SCOPED_TRACE(drawing.name);
        const auto list = Record(drawing.draw);
        const auto draw = [&](Shape shape) {
            auto image = MakeImage(W, H);
            Rasterize(list, {0, 0}, {400, 300}, image, true, shape, pool);
            return Pixels(image);
        };
        const auto whole = [&] {
            auto image = MakeImage(W, H);
            RasterizeInOneChunk(list, {0, 0}, {400, 300}, image, true);
            return Pixels(image);
        }();
        int inked = 0;
        for (std::size_t i = 3; i < whole.size(); i += 4) inked += whole[i] != 0;
        EXPECT_GT(inked, 3000);
        for (std::uint32_t rows = 3; rows < 80; rows += 2 * kCutStride) {
            const Difference difference = Compare(draw({std::uint64_t{W} * 4 * rows, 1}), whole);
            EXPECT_EQ(difference.bytes, 0u) << "chunks of at most " << rows << " rows, largest difference " << difference.largest;
        }
    }
}

// A part of the drawing rasterised alone, at the same scale and shifted by whole pixels, is the
// same part of the whole image: here across the column seam of an image too wide for one chunk,
// with the text that straddles the seam.
TEST(ChunkedRasterization, APartAloneEqualsThatPartOfTheWholeAcrossColumnChunks) {
    constexpr std::uint32_t W = 33000, H = 40;
    const auto list = Record([](IGraphicsPort& port) {
        port.set_defaults();
        port.set_tracking(0);
        std::mt19937 random(3);
        std::uniform_real_distribution<double> x(16000, 17000), y(-5, 45);
        for (int i = 0; i < 300; ++i) {
            port.set_source_rgba(0.1f * (i % 10), 0.5f, 0.9f, 0.7f);
            port.set_line_width(0.5f + (i % 5));
            port.move_to(x(random), y(random));
            port.line_to(x(random), y(random));
            port.curve_to(x(random), y(random), x(random), y(random), x(random), y(random));
            if (i % 3 == 0)
                port.fill();
            else
                port.stroke();
        }
        port.set_font_face(UTF8String("DejaVuSans"));
        port.set_font_size(14);
        port.show_text(16480.3, 30.7, UTF8String("across the seam"));
    });
    thread_pool pool(4);
    auto whole = MakeImage(W, H);
    ASSERT_EQ(DisplayListUtils::LayoutFor(W, H, whole->TileHeight(), W * 4 * 12).columnsPerChunk, 16500u);
    Rasterize(list, {0, 0}, {W, H}, whole, true, {W * 4 * 12, 4}, pool);
    auto part = MakeImage(1000, H);
    RasterizeInOneChunk(list, {16000, 0}, {17000, H}, part, true);
    const auto expected = Pixels(part);
    // Strokes and fills: a few levels apart at most where cairo clips the outlines (see above).
    const Difference difference = Compare(Pixels(whole, 16000, 0, 1000, H), expected);
    EXPECT_LE(difference.largest, 16);
    EXPECT_LE(difference.bytes, expected.size() / 100) << difference.bytes << " bytes differ";
    int inked = 0;
    for (std::size_t i = 3; i < expected.size(); i += 4) inked += expected[i] != 0;
    EXPECT_GT(inked, 5000);
}

// A drawing of an opaque red square, a half-transparent green one and nothing elsewhere, over a
// target that is opaque blue: replacing clears the empty parts, compositing keeps them.
TEST(ChunkedRasterization, CopyAndCompositeModes) {
    const auto list = Record([](IGraphicsPort& port) {
        port.set_defaults();
        port.set_source_rgba(1, 0, 0, 1);
        port.move_to(0, 0);
        port.line_to(10, 0);
        port.line_to(10, 10);
        port.line_to(0, 10);
        port.fill();
        port.set_source_rgba(0, 1, 0, 0.5f);
        port.move_to(20, 0);
        port.line_to(30, 0);
        port.line_to(30, 10);
        port.line_to(20, 10);
        port.fill();
    });
    thread_pool pool(2);
    for (const bool replace : {true, false}) {
        auto image = MakeImage(40, 10);
        std::vector<std::uint8_t> blue(40 * 10 * 4);
        for (std::size_t i = 0; i < blue.size(); i += 4) blue[i] = blue[i + 3] = 255;
        TiledImageUtils::CopyTileOver(image, 0, 0, 40, 10, blue.data(), 40 * 4);
        Rasterize(list, {0, 0}, {40, 10}, image, replace, {kMiB, 3}, pool);
        const auto pixels = Pixels(image);
        const auto at = [&](int x, int y) {
            const std::size_t i = (std::size_t(y) * 40 + x) * 4;
            return std::vector<int>{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};  // b g r a
        };
        EXPECT_EQ(at(5, 5), (std::vector<int>{0, 0, 255, 255}));
        if (replace) {
            EXPECT_EQ(at(25, 5), (std::vector<int>{0, 128, 0, 128}));
            EXPECT_EQ(at(35, 5), (std::vector<int>{0, 0, 0, 0}));
        } else {
            const std::vector<int> greenOverBlue = at(25, 5);
            EXPECT_NEAR(greenOverBlue[0], 127, 1);
            EXPECT_EQ(greenOverBlue[1], 128);
            EXPECT_EQ(greenOverBlue[2], 0);
            EXPECT_EQ(greenOverBlue[3], 255);
            EXPECT_EQ(at(35, 5), (std::vector<int>{255, 0, 0, 255}));
        }
    }
}

// A layer drawn mostly clear, as a map's coastline and graticule are: drawn into a swapped image,
// its clear tiles stay blank words of the backing file, unmarked, and only the tiles with ink take
// slots; every pixel is the one drawn into an image in memory, which has no such tiles.
TEST(ChunkedRasterization, TheClearTilesOfASwappedLayerStayBlankWords) {
    const auto list = Record([](IGraphicsPort& port) {
        port.set_defaults();
        port.set_source_rgba(0, 0, 0.5f, 1);
        port.set_line_width(1.5f);
        port.move_to(10, 20);
        port.curve_to(300, 40, 500, 900, 980, 950);
        port.stroke();
        port.move_to(700, 100);
        port.line_to(760, 100);
        port.line_to(730, 170);
        port.fill();
    });
    thread_pool pool(3);
    const std::uint32_t w = 1000, h = 1000;
    auto memory = MakeImage(w, h);
    Rasterize(list, {0, 0}, {1000, 1000}, memory, true, {kMiB, 3}, pool);
    auto swapped = MakeTemporaryTiledImageFactory()(1, 4, w, h);
    swapped->TakeChangedTiles();
    Rasterize(list, {0, 0}, {1000, 1000}, swapped, true, {kMiB, 3}, pool);
    const auto expected = Pixels(memory);
    ASSERT_EQ(Pixels(swapped), expected);
    const auto marked = swapped->TakeChangedTiles();
    const Layout layout = DisplayListUtils::LayoutFor(w, h, 32, kMiB);
    ASSERT_EQ(layout.columnsPerChunk, w);
    auto* uniform = dynamic_cast<UniformTiles*>(swapped.get());
    ASSERT_NE(uniform, nullptr);
    std::size_t inked = 0;
    for (std::uint32_t t = 0; t < swapped->TilesAcross() * swapped->TilesDown(); ++t) {
        const std::uint32_t x0 = t % swapped->TilesAcross() * 32, y0 = t / swapped->TilesAcross() * 32;
        bool ink = false;
        for (std::uint32_t y = y0; y < std::min(y0 + 32, h) && !ink; ++y)
            for (std::uint32_t x = x0; x < std::min(x0 + 32, w) && !ink; ++x)
                ink = expected[(std::size_t{y} * w + x) * 4 + 3] != 0;
        inked += ink;
        // Tiles that no chunk covers whole (the partial last column and row, and those a cut
        // between chunks crosses) are written as before.
        const bool edge = x0 + 32 > w || y0 + 32 > h || y0 / layout.rowsPerChunk != (y0 + 31) / layout.rowsPerChunk;
        std::uint64_t word = 1;
        EXPECT_EQ(marked->test(t), ink || edge) << "tile " << t;
        if (!ink && !edge) { EXPECT_TRUE(uniform->PeekUniformTile(t, word) && word == 0) << "tile " << t; }
    }
    EXPECT_GT(inked, 30u);
    EXPECT_LT(inked, marked->size() / 4);
}

// With y1 < y0 the drawing lands upside down, and its text stands upright: the ink of an "L"
// has its foot at the bottom either way.
TEST(ChunkedRasterization, AMirroredYAxisFlipsTheDrawingButNotItsText) {
    const auto list = Record([](IGraphicsPort& port) {
        port.set_defaults();
        port.set_tracking(0);
        port.move_to(0, 0);  // a bar along the list's y = 0..4
        port.line_to(100, 0);
        port.line_to(100, 4);
        port.line_to(0, 4);
        port.fill();
        port.set_font_face(UTF8String("DejaVuSans"));
        port.set_font_size(40);
        port.show_text(30, 50, UTF8String("L"));
    });
    thread_pool pool(2);
    for (const bool mirrored : {false, true}) {
        auto image = MakeImage(100, 100);
        Rasterize(list, {0, mirrored ? 100.0 : 0.0}, {100, mirrored ? 0.0 : 100.0}, image, true, {kMiB, 4}, pool);
        const auto pixels = Pixels(image);
        const auto alpha = [&](int x, int y) { return pixels[(std::size_t(y) * 100 + x) * 4 + 3]; };
        EXPECT_EQ(alpha(50, mirrored ? 98 : 1), 255) << "the bar";
        EXPECT_EQ(alpha(50, mirrored ? 1 : 98), 0);
        // The L's ink: its lowest inked row is wider than its highest.
        int top = -1, bottom = -1;
        for (int y = 10; y < 90; ++y)
            for (int x = 20; x < 80; ++x)
                if (alpha(x, y) > 128) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        ASSERT_GT(bottom, top);
        const auto inked = [&](int y) {
            int n = 0;
            for (int x = 20; x < 80; ++x) n += alpha(x, y) > 128;
            return n;
        };
        EXPECT_GT(inked(bottom), 2 * inked(top)) << (mirrored ? "mirrored" : "upright");
    }
}

TEST(ChunkedRasterization, ARowTooWideForABufferFailsBeforeDrawing) {
    const auto list = Record([](IGraphicsPort& port) { RandomDrawing(port, 1, 300, 10, 20); });
    auto image = MakeImage(300, 10);
    thread_pool pool(1);
    DisplayListUtils utils({1000, 2});
    EXPECT_THROW(utils.RasterizeToTiledImage(std::make_shared<AnchoredDisplayList>(list, Vector2(0, 0), Vector2(300, 10)), image,
                                             true, &pool),
                 std::bad_alloc);
    EXPECT_TRUE(image->TakeChangedTiles()->none());
    EXPECT_EQ(utils.Pool().Allocated(), 0u);
}

TEST(ChunkedRasterization, AnEmptyTargetDrawsNothing) {
    const auto list = Record([](IGraphicsPort& port) { RandomDrawing(port, 1, 10, 10, 5); });
    thread_pool pool(1);
    DisplayListUtils utils({kMiB, 2});
    for (auto [w, h] : {std::pair{0u, 10u}, std::pair{10u, 0u}}) {
        auto image = MakeImage(w, h);
        utils.RasterizeToTiledImage(std::make_shared<AnchoredDisplayList>(list, Vector2(0, 0), Vector2(10, 10)), image, true, &pool);
    }
    EXPECT_EQ(utils.Pool().Allocated(), 0u);
}

TEST(ChunkedRasterization, ACairoErrorInAChunkEndsTheRasterisation) {
    const auto list = Record([](IGraphicsPort& port) {
        port.set_defaults();
        port.set_dashes({0, 0}, 0);  // cairo refuses a dash pattern of zero length
        port.move_to(0, 0);
        port.line_to(10, 10);
        port.stroke();
    });
    UTF8String text;
    while (ErrorMessages::Pop(text)) {}
    thread_pool pool(2);
    DisplayListUtils utils({kMiB, 4});
    auto image = MakeImage(64, 256);
    EXPECT_THROW(utils.RasterizeToTiledImage(std::make_shared<AnchoredDisplayList>(list, Vector2(0, 0), Vector2(64, 256)), image,
                                             true, &pool),
                 cancel_exception);
    EXPECT_EQ(utils.Pool().InUse(), 0u);
    ASSERT_TRUE(ErrorMessages::Pop(text));
    EXPECT_EQ(text.s.rfind("Cairo error ", 0), 0u) << text.s;
}

// An image that holds every writer of a tile below its first tile row until the writer's task
// is cancelled, which happens when its job closes: the rasterisation cannot run ahead of a test
// however the threads are scheduled. A minute without that ends the hold, so that a job which
// never closes fails the test rather than hanging it.
class GatedImage final : public ITiledImage {
public:
    explicit GatedImage(std::shared_ptr<ITiledImage> image) : fImage(std::move(image)) {}

    // Whether a writer has come to the gate.
    bool Reached() const { return fReached.load(); }

    std::uint32_t BitsPerPixel() const override { return fImage->BitsPerPixel(); }
    std::uint32_t BitsPerSample() const override { return fImage->BitsPerSample(); }
    std::uint32_t SamplesPerPixel() const override { return fImage->SamplesPerPixel(); }
    std::uint32_t Width() const override { return fImage->Width(); }
    std::uint32_t Height() const override { return fImage->Height(); }
    std::uint32_t TileWidth() const override { return fImage->TileWidth(); }
    std::uint32_t TileHeight() const override { return fImage->TileHeight(); }
    std::uint32_t TilesAcross() const override { return fImage->TilesAcross(); }
    std::uint32_t TilesDown() const override { return fImage->TilesDown(); }
    void RetainTile(void* tile) override { fImage->RetainTile(tile); }
    void* GetTile(std::uint32_t index) override {
        Hold(index);
        return fImage->GetTile(index);
    }
    void* GetTileForOverwrite(std::uint32_t index) override {
        Hold(index);
        return fImage->GetTileForOverwrite(index);
    }
    void ReleaseTile(void* tile) override { fImage->ReleaseTile(tile); }
    void MarkTileChanged(std::uint32_t index) override { fImage->MarkTileChanged(index); }
    std::shared_ptr<ChangedTileSet> TakeChangedTiles() override { return fImage->TakeChangedTiles(); }

private:
    void Hold(std::uint32_t index) {
        if (index < fImage->TilesAcross()) return;
        fReached = true;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!CancelRequested() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::shared_ptr<ITiledImage> fImage;
    std::atomic<bool> fReached{false};
};

// Cancelling the rasterising thread closes its job: the chunk in hand finishes and no other
// starts. One worker draws the chunks in order (the waiter of a one-worker pool does not help),
// and the gate holds the second chunk until the job closes, so exactly two get through.
TEST(ChunkedRasterization, CancellingStopsWithinOneChunk) {
    constexpr std::uint32_t W = 64, H = 2048;
    const auto list = Record([](IGraphicsPort& port) { RandomDrawing(port, 11, W, H, 3000); });
    thread_pool pool(1);
    DisplayListUtils utils({kMiB, 32});  // 64 chunks of 32 rows
    auto image = MakeImage(W, H);
    auto gated = std::make_shared<GatedImage>(image);
    std::atomic<bool> cancelled{false};
    auto thread = MakeFunctionalThread([&] {
        try {
            utils.RasterizeToTiledImage(std::make_shared<AnchoredDisplayList>(list, Vector2(0, 0), Vector2(W, H)), gated, true, &pool);
        } catch (const cancel_exception&) {
            cancelled = true;
            throw;
        }
    });
    thread->Start();
    while (!gated->Reached()) std::this_thread::yield();
    thread->Cancel();
    thread->Join();
    const auto marks = image->TakeChangedTiles();
    int done = 0;
    for (std::uint32_t chunk = 0; chunk < 64; ++chunk)
        done += marks->test(std::size_t{chunk} * image->TilesAcross()) ? 1 : 0;  // the chunk's tile row
    EXPECT_TRUE(cancelled.load());
    EXPECT_EQ(thread->GetState(), thread_base::kCancelled);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(utils.Pool().InUse(), 0u);
}

TEST(ChunkBuffers, BuffersAreMadeWhenFirstNeededAndReusedLastInFirstOut) {
    DisplayListUtils::ChunkBufferPool pool;
    pool.Reserve(2, 4096);
    EXPECT_EQ(pool.Total(), 2u);
    EXPECT_EQ(pool.Allocated(), 0u);
    unsigned char* first = nullptr;
    unsigned char* second = nullptr;
    {
        DisplayListUtils::ChunkBufferPool::Lease a(pool);
        DisplayListUtils::ChunkBufferPool::Lease b(pool);
        first = a.get();
        second = b.get();
        EXPECT_EQ(pool.InUse(), 2u);
        EXPECT_EQ(pool.Allocated(), 2u);
    }  // b goes back first, then a
    EXPECT_EQ(pool.InUse(), 0u);
    {
        DisplayListUtils::ChunkBufferPool::Lease c(pool);
        EXPECT_EQ(c.get(), first);
        DisplayListUtils::ChunkBufferPool::Lease d(pool);
        EXPECT_EQ(d.get(), second);
    }
    EXPECT_EQ(pool.Allocated(), 2u);
    pool.Add(std::shared_ptr<unsigned char>(new unsigned char[16], std::default_delete<unsigned char[]>()));
    EXPECT_EQ(pool.Total(), 3u);
}

TEST(ChunkBuffers, AWaitForABufferEndsWhenTheWaiterIsCancelled) {
    DisplayListUtils::ChunkBufferPool pool;
    pool.Reserve(1, 64);
    DisplayListUtils::ChunkBufferPool::Lease held(pool);
    std::atomic<bool> waiting{false}, cancelled{false};
    auto thread = MakeFunctionalThread([&] {
        waiting = true;
        try {
            DisplayListUtils::ChunkBufferPool::Lease lease(pool);
        } catch (const cancel_exception&) {
            cancelled = true;
        }
    });
    thread->Start();
    while (!waiting) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    thread->Cancel();
    thread->Join();
    EXPECT_TRUE(cancelled.load());
    EXPECT_EQ(pool.InUse(), 1u);
}

TEST(DisplayListPlayback, PlayTranslatedShiftsEveryCoordinate) {
    const auto list = Record([](IGraphicsPort& port) {
        port.set_defaults();
        port.move_to(1, 2);
        port.line_to(3, 4);
        port.stroke();
        port.set_tracking(0);
        port.show_text(5, 6, UTF8String("x"));
    });
    auto log = std::make_shared<StringLogGraphicsPort>();
    DisplayListUtils::PlayTranslated(list, log, Vector2(10, -20));
    const std::string text = log->GetLog().s;
    EXPECT_NE(text.find("move_to (11.000000, -18.000000)"), std::string::npos) << text;
    EXPECT_NE(text.find("line_to (13.000000, -16.000000)"), std::string::npos) << text;
    EXPECT_NE(text.find("show_text (15.000000, -14.000000, \"x\")"), std::string::npos) << text;
}

TEST(ClipboardFile, EveryCallGivesTheSameFile) {
    const auto a = DisplayListUtils::ClipboardFile();
    const auto b = DisplayListUtils::ClipboardFile();
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a->GetName().s.find("lumclipboard"), std::string::npos);
}

TEST(ChunkBuffers, TheProcessWideUtilitiesFitThisMachine) {
    DisplayListUtils& utils = DisplayListUtils::Instance();
    EXPECT_EQ(&utils, &DisplayListUtils::Instance());
    EXPECT_GE(utils.ChunkSize(), DisplayListUtils::kSmallestBuffer);
    EXPECT_LE(utils.ChunkSize() * utils.Pool().Total(), DisplayListUtils::kBufferBudget);
}

}  // namespace
