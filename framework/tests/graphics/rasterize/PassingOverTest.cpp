// A chunk that passes over the paths its list's index shows cannot reach it draws exactly the
// pixels of a chunk that plays every path: over random drawings (strokes, dashes, fills, groups
// under transforms, text) and drawings made to put ink a pixel or two from the bands' edges,
// mirrored and shifted by fractions of a pixel, cut into bands of many heights.

#include "RasterizeSupport.h"

#include "graphics/displaylist/PathIndex.h"
#include "graphics/rasterize/DisplayListUtils.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <thread>

namespace {

constexpr std::uint32_t W = 300, H = 210;  // drawings over (0, 0)-(200, 150): 1.5 x 1.4 pixels per unit
constexpr std::uint32_t kBandRows[] = {7, 16, 29, 70};
constexpr std::uint64_t kChunkBytes = 64 * 32 * 4;  // 32 rows of a 64-pixel-wide image

// Wide strokes and fills whose ink ends close to whole and half pixels on either side, in zigzags
// with sharp miters, straight, rotated and scaled, with short paths run together, and paths in
// groups and between texts.
void EdgeDrawing(IGraphicsPort& port, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    port.set_defaults();
    port.set_font_face(UTF8String("DejaVuSans"));
    port.set_font_size(9);
    for (int shape = 0; shape < 120; ++shape) {
        const int kind = static_cast<int>(random() % 6);
        port.set_source_rgba(static_cast<float>(unit(random)), 0.5f, static_cast<float>(unit(random)), 0.9f);
        const float width = static_cast<float>(0.2 + 8 * unit(random));
        port.set_line_width(width);
        // A row whose ink's edge lands within a few pixels of the edge of a band (of the heights
        // the test cuts, in the unmirrored placement), on either side.
        const std::uint32_t rows = kBandRows[random() % std::size(kBandRows)];
        const double edge = rows * static_cast<double>(random() % (H / rows + 1));
        const double reach = (kind == 3 ? 0 : 0.7 * width) + (unit(random) - 0.5) * 5;
        const double y = (edge + (random() % 2 == 0 ? reach : -reach)) / 1.4;
        const double x = 200 * unit(random) - 20;
        if (kind == 5) port.begin_transparency_group(0.6f);
        if (kind == 4) {
            port.save();
            const double turn = 2 * lum::kPi * unit(random), scale = 0.5 + unit(random);
            port.transform(GraphicsMatrix(scale * std::cos(turn), scale * std::sin(turn), -scale * std::sin(turn),
                                          scale * std::cos(turn), x, y));
            port.move_to(0, 0);
        } else {
            port.move_to(x, y);
        }
        const double zig = kind == 1 ? 0.5 + 4 * unit(random) : 0;
        const int segments = 4 + static_cast<int>(random() % 20);
        for (int i = 1; i <= segments; ++i) {
            const double px = (kind == 4 ? 0 : x) + 3 * i, py = (kind == 4 ? 0 : y) + (i % 2 == 0 ? 0 : zig);
            if (kind == 2 && i % 3 == 0)
                port.curve_to(px - 2, py - 1.5, px - 1, py + 1.5, px, py);
            else
                port.line_to(px, py);
        }
        if (kind == 3)
            port.fill();
        else
            port.stroke();
        if (kind == 4) port.restore();
        if (kind == 5) port.end_transparency_group();
        if (shape % 17 == 0) port.show_text(x, y, UTF8String("Edge"));
    }
}

// The chunks here are drawn on this thread alone, so the thread checker adds nothing to what the
// other builds check over every case: under it each drawing is placed once, the placements taken
// in turn.
#ifdef __SANITIZE_THREAD__
constexpr std::size_t kPassingOverPlacementStride = 3;
#else
constexpr std::size_t kPassingOverPlacementStride = 1;
#endif

TEST(ChunkedRasterization, PassingOverPathsThatMissAChunkChangesNoPixel) {
    struct Drawing {
        const char* name;
        std::function<void(IGraphicsPort&)> draw;
    };
    const Drawing drawings[] = {
        {"random, everything", [](IGraphicsPort& port) { RandomDrawing(port, 11, 200, 150, 250); }},
        {"random, strokes and fills", [](IGraphicsPort& port) { RandomDrawing(port, 12, 200, 150, 250, kStrokes | kDashes | kFills); }},
        {"random, groups and text", [](IGraphicsPort& port) { RandomDrawing(port, 13, 200, 150, 250, kGroups | kText | kStrokes); }},
        {"edges 1", [](IGraphicsPort& port) { EdgeDrawing(port, 1); }},
        {"edges 2", [](IGraphicsPort& port) { EdgeDrawing(port, 2); }},
        {"edges 3", [](IGraphicsPort& port) { EdgeDrawing(port, 3); }},
    };
    struct Placement {
        Vector2 first, second;
    };
    const Placement placements[] = {
        {{0, 0}, {200, 150}},
        {{-3.3, 151.7}, {201.1, 0.2}},  // mirrored vertically, shifted by fractions of a pixel
        {{200, 0}, {0, 150}},           // mirrored horizontally
    };
    std::size_t passedOver = 0, spans = 0;
    for (std::size_t d = 0; d < std::size(drawings); ++d) {
        const Drawing& drawing = drawings[d];
        const auto list = Record(drawing.draw);
        const auto index = list->PathIndex();
        for (std::size_t p = d % kPassingOverPlacementStride; p < std::size(placements); p += kPassingOverPlacementStride) {
            const Placement& placement = placements[p];
            const Vector2 size(placement.second.x - placement.first.x, placement.second.y - placement.first.y);
            const GraphicsMatrix matrix = GraphicsMatrix::FromRects(Rect2(0, 0, size.x, size.y), Rect2(0, 0, W, H));
            const Vector2 offset(-placement.first.x, -placement.first.y);
            for (const std::uint32_t rows : kBandRows) {
                for (std::uint32_t y = 0; y < H; y += rows) {
                    const std::uint32_t height = std::min(rows, H - y);
                    SCOPED_TRACE(testing::Message() << drawing.name << ", corner " << placement.first.x << ","
                                                    << placement.first.y << ", rows " << y << " to " << y + height);
                    std::vector<std::uint8_t> all(std::size_t{W} * height * 4), some(all.size());
                    DisplayListUtils::DrawChunk(list, nullptr, matrix, offset, 0, y, W, height, all.data());
                    DisplayListUtils::DrawChunk(list, index.get(), matrix, offset, 0, y, W, height, some.data());
                    ASSERT_EQ(std::memcmp(all.data(), some.data(), all.size()), 0);
                    for (const auto& span : index->spans) {
                        ++spans;
                        passedOver += DisplayListUtils::MissesSurface(span, offset, matrix * GraphicsMatrix(1, 0, 0, 1, 0, -double(y)),
                                                                      W, height);
                    }
                }
            }
        }
    }
    // Most bands pass over most paths: the comparison above is about paths actually passed over.
    EXPECT_GT(passedOver, spans / 2);
}

// The bounds test of a chunk: a span is passed over only when it lies more than the margin
// outside the surface, on either side, with either axis mirrored; unsure values are drawn.
TEST(ChunkedRasterization, ASpanIsPassedOverOnlyBeyondTheMargin) {
    const GraphicsMatrix identity;
    const auto span = [](double minX, double minY, double maxX, double maxY) {
        return DisplayListPathIndex::Span{0, 1, minX, minY, maxX, maxY};
    };
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        DisplayListPathIndex::Span span;
        GraphicsMatrix matrix;
        bool misses;
    };
    const Case cases[] = {
        {span(10, 10, 20, 20), identity, false},
        {span(-30, 10, -4.01, 20), identity, true},   // left, beyond the margin of 4
        {span(-30, 10, -3.99, 20), identity, false},  // left, inside the margin
        {span(104.01, 10, 130, 20), identity, true},  // right of a 100-wide surface
        {span(103.99, 10, 130, 20), identity, false},
        {span(10, -30, 20, -4.5), identity, true},
        {span(10, 54.5, 20, 60), identity, true},     // below a 50-high surface
        {span(10, 53.5, 20, 60), identity, false},
        {span(-1000, -1000, 1000, 1000), identity, false},
        // Mirrored: y' = 50 - y, so y in [-10, -4.5] lands at [54.5, 60], below.
        {span(10, -10, 20, -4.5), GraphicsMatrix(1, 0, 0, -1, 0, 50), true},
        {span(10, 4.5, 20, 10), GraphicsMatrix(1, 0, 0, -1, 0, 50), false},
        {span(10, 10, inf, 20), identity, false},
        {span(nan, 10, 20, 20), identity, false},
        {span(200, 10, 300, 20), GraphicsMatrix(nan, 0, 0, 1, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayListUtils::MissesSurface(c.span, Vector2(0, 0), c.matrix, 100, 50), c.misses)
            << c.span.minX << "," << c.span.minY << " - " << c.span.maxX << "," << c.span.maxY;
    // The offset moves the span before the matrix applies.
    EXPECT_TRUE(DisplayListUtils::MissesSurface(span(10, 10, 20, 20), Vector2(-30, 0), identity, 100, 50));
    EXPECT_FALSE(DisplayListUtils::MissesSurface(span(10, 10, 20, 20), Vector2(-30, 0), GraphicsMatrix(1, 0, 0, 1, 30, 0), 100, 50));
}


// A list that is being written has no index; its rasterisation fails as its playback does, in
// the chunks: cancel_exception, with the list's refusal posted, and nothing drawn.
TEST(ChunkedRasterization, AListBeingWrittenFailsInItsChunksAsBefore) {
    const auto list = Record([](IGraphicsPort& port) { RandomDrawing(port, 5, 64, 64, 40); });
    UTF8String text;
    while (ErrorMessages::Pop(text)) {}
    thread_pool pool(2);
    DisplayListUtils utils({kChunkBytes, 2});
    auto image = MakeImage(64, 64);
    {
        DisplayList::WriteStream writing(*list);
        EXPECT_THROW(utils.RasterizeToTiledImage(std::make_shared<AnchoredDisplayList>(list, Vector2(0, 0), Vector2(64, 64)),
                                                 image, true, &pool),
                     cancel_exception);
    }
    EXPECT_EQ(utils.Pool().InUse(), 0u);
    ASSERT_TRUE(ErrorMessages::Pop(text));
    EXPECT_NE(text.s.find("outstanding write stream"), std::string::npos) << text.s;
    const auto pixels = Pixels(image);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), static_cast<std::ptrdiff_t>(pixels.size()));
}

// Rasterisations of one list on several threads at once: the first makes the list's index, the
// others wait for it and share it, and all draw the same pixels.
TEST(ChunkedRasterization, RasterisationsOfOneListAtOnceShareItsIndex) {
    const auto list = Record([](IGraphicsPort& port) { RandomDrawing(port, 21, 200, 150, 400); });
    constexpr int kThreads = 4;
    std::vector<std::vector<std::uint8_t>> pixels(kThreads);
    std::vector<std::shared_ptr<const DisplayListPathIndex>> indexes(kThreads);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                thread_pool pool(2);
                DisplayListUtils utils({std::uint64_t{W} * 4 * 30, 3});
                auto image = MakeImage(W, H);
                indexes[t] = list->PathIndex();
                utils.RasterizeToTiledImage(std::make_shared<AnchoredDisplayList>(list, Vector2(0, 0), Vector2(200, 150)), image,
                                            true, &pool);
                pixels[t] = Pixels(image);
            });
        for (std::thread& thread : threads) thread.join();
    }
    for (int t = 1; t < kThreads; ++t) {
        EXPECT_EQ(indexes[t], indexes[0]);
        EXPECT_TRUE(pixels[t] == pixels[0]) << t;
    }
    EXPECT_FALSE(indexes[0]->spans.empty());
}

}  // namespace
