// The per-view draw caches: which level is read, when a cached piece is reused or rebuilt, how a
// worker's changed tiles reach the piece and its reduction, and the cached drawing of an item at
// twenty zoom factors against a direct drawing of its full-size layer.

#include "views/drawcache/DrawCache.h"

#include "ViewTestSupport.h"

#include "document/file/LumDocumentUtils.h"

#include "document/churn/Churn.h"
#include "document/pageitems/DrawContext.h"
#include "document/pageitems/ThreadRenderedImageItem.h"
#include "graphics/displaylist/AnchoredDisplayList.h"
#include "tiles/mipmap/TiledMipMappedImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using ViewTest::RecordingHost;

namespace {

// A churn whose entries are given, with no job.
class FixedChurn final : public Churn {
public:
    explicit FixedChurn(const std::shared_ptr<Churn>& predecessor = nullptr) : Churn(predecessor) {}
    void Poll() override {}
    void AbortRendering() override {}
    bool Update() override { return false; }
    void CancelRendering() override {}
    void Write(PersistOStream& stream) override { WriteBase(stream); }
    bool IsEntryComplete(std::size_t) override { return true; }
};

// 400 x 200 points at the page's origin.
class RenderedBox final : public BoxedRenderedItem {
public:
    RenderedBox() : BoxedRenderedItem(Vector2(0, 0), 400, 200) {}
    void RenderImage(LayerSink&) override {}

protected:
    bool IsOwnChurn(const Churn&) const override { return true; }
    std::shared_ptr<Churn> ReadChurn(PersistIStream&) override { return nullptr; }
};

constexpr std::uint32_t kWide = 2048, kHigh = 1024;

// Smooth colours (no detail finer than ~60 level-0 pixels), opaque.
std::uint32_t Smooth(std::uint32_t x, std::uint32_t y, double phase) {
    const auto r = static_cast<std::uint32_t>(128 + 100 * std::sin(x / 97.0 + phase));
    const auto g = static_cast<std::uint32_t>(128 + 100 * std::cos(y / 61.0));
    const auto b = static_cast<std::uint32_t>(128 + 100 * std::sin((x + y) / 150.0));
    return 0xFF000000u | (b << 16) | (g << 8) | r;  // R, G, B, A bytes in memory
}

void Paint(ITiledMipMappedImage& image, std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, double phase) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y) * w + x] = Smooth(x0 + x, y0 + y, phase);
    image.SetRect(x0, y0, w, h, pixels.data(), static_cast<std::int32_t>(w * 4));
    image.UpdateReducedLevels();
}

struct Scene {
    Scene() {
        image = TiledMipMappedImages::Create(1, 4, kWide, kHigh);
        Paint(*image, 0, 0, kWide, kHigh, 0);
        image->TakeNeedsPaintingTiles();
        auto churn = std::make_shared<FixedChurn>();
        ChurnEntry entry(UTF8String("raster"));
        entry.SetFirstPart(std::make_shared<PageItemLayerRasterPart>(image));
        churn->AddEntry(entry);
        item->SetChurn(churn);
    }
    std::shared_ptr<ITiledMipMappedImage> image;
    std::shared_ptr<RenderedBox> item = std::make_shared<RenderedBox>();
};

// Zoom `zoom` (device pixels per point), scrolled so that document point `origin` is at the
// device origin, showing `visibleWidth` x `visibleHeight` pixels.
DrawContext ContextAt(double zoom, Vector2 origin, double visibleWidth, double visibleHeight, bool visible = true) {
    DrawContext context;
    context.hasVisibleRects = visible;
    context.documentToViewMatrixScaled = GraphicsMatrix(zoom, 0, 0, zoom, -origin.x * zoom, -origin.y * zoom);
    if (visible)
        context.viewVisibleDocumentSpace =
            Rect2(origin.x, origin.y, origin.x + visibleWidth / zoom, origin.y + visibleHeight / zoom);
    return context;
}

TEST(DrawCache, TheSmallestLevelAtLeastAsWideAsTheItemOnScreenIsCached) {
    Scene scene;
    ASSERT_GE(scene.image->GetLevelCount(), 3u);
    struct Case {
        double zoom;
        std::int32_t level;
    };
    // The item is 400 points wide; levels are 2048, 1024, 512, ... pixels wide.
    for (const Case c : {Case{1.0, 2}, Case{1.28, 2}, Case{1.3, 1}, Case{2.56, 1}, Case{3, 0}, Case{10, 0}}) {
        PixelSurface surface(300, 200);
        SurfaceTarget target(surface);
        std::shared_ptr<ActualDrawCache> cache;
        ViewDrawing::DrawItem(*scene.item, ContextAt(c.zoom, Vector2(50, 20), 300, 200), target, cache);
        ASSERT_TRUE(cache && cache->fLayers.size() == 1 && cache->fLayers[0]) << c.zoom;
        EXPECT_EQ(cache->fLayers[0]->fLevel, c.level) << c.zoom;
    }
}

TEST(DrawCache, ScrollingWithinTheMarginReusesThePieceAndBeyondRebuildsIt) {
    Scene scene;
    PixelSurface surface(200, 100);
    SurfaceTarget target(surface);
    std::shared_ptr<ActualDrawCache> cache;
    const double zoom = 2;  // 100 x 50 points visible: margins of 10 and 5 points
    ViewDrawing::DrawItem(*scene.item, ContextAt(zoom, Vector2(100, 50), 200, 100), target, cache);
    const auto layer = cache->fLayers[0];
    const PixelSurface* piece = layer->fPartPiece.get();
    const auto region = std::array{layer->fLeft, layer->fTop, layer->fRight, layer->fBottom};
    // Level 1 (1024 wide, 2.56 pixels per point): the visible part plus a tenth each side.
    EXPECT_EQ(layer->fLevel, 1);
    EXPECT_EQ(region, (std::array<std::uint32_t, 4>{230, 115, 538, 269}));
    ViewDrawing::DrawItem(*scene.item, ContextAt(zoom, Vector2(109, 54), 200, 100), target, cache);
    EXPECT_EQ(cache->fLayers[0], layer);
    EXPECT_EQ(layer->fPartPiece.get(), piece);
    EXPECT_EQ((std::array{layer->fLeft, layer->fTop, layer->fRight, layer->fBottom}), region);
    ViewDrawing::DrawItem(*scene.item, ContextAt(zoom, Vector2(111, 50), 200, 100), target, cache);
    EXPECT_NE((std::array{layer->fLeft, layer->fTop, layer->fRight, layer->fBottom}), region);
    // A new churn (another change count) makes a new cache.
    auto next = std::make_shared<FixedChurn>(scene.item->GetChurn());
    ChurnEntry entry(UTF8String("raster"));
    entry.SetFirstPart(std::make_shared<PageItemLayerRasterPart>(scene.image));
    next->AddEntry(entry);
    scene.item->SetChurn(next);
    EXPECT_EQ(ViewDrawing::UpdateDrawCache(*scene.item, {}, cache).size(), 1u);
    const auto old = cache;
    ViewDrawing::DrawItem(*scene.item, ContextAt(zoom, Vector2(111, 50), 200, 100), target, cache);
    EXPECT_NE(cache, old);
}

TEST(DrawCache, OnlyChangedTilesInsideThePieceAreRefilledAndReduced) {
    Scene scene;
    // At 0.9 pixels per point the 512-pixel level is shown at 360 pixels: the decimated surface.
    PixelSurface surface(400, 200);
    SurfaceTarget target(surface);
    std::shared_ptr<ActualDrawCache> cache;
    const auto context = ContextAt(0.9, Vector2(0, 0), 180, 90);  // the top-left quarter visible
    ViewDrawing::DrawItem(*scene.item, context, target, cache);
    const auto layer = cache->fLayers[0];
    ASSERT_EQ(layer->fLevel, 2);
    ASSERT_TRUE(layer->fDecimated);
    const std::uint32_t l = layer->fLeft, t = layer->fTop, r = layer->fRight, b = layer->fBottom;
    // A change at the far corner of level 0 (outside the cached region): nothing to invalidate.
    Paint(*scene.image, kWide - 300, kHigh - 300, 300, 300, 1.0);
    IModelView::ChangedImageTiles changes{{0, scene.image->TakeNeedsPaintingTiles()}};
    EXPECT_TRUE(ViewDrawing::UpdateDrawCache(*scene.item, changes, cache).empty());
    // A change inside it: rectangles to invalidate, and the piece equals the level again.
    Paint(*scene.image, 100, 100, 200, 100, 2.0);
    changes = {{0, scene.image->TakeNeedsPaintingTiles()}};
    const auto rects = ViewDrawing::UpdateDrawCache(*scene.item, changes, cache);
    ASSERT_FALSE(rects.empty());
    for (const Rect2& rect : rects) EXPECT_TRUE(rect.Intersects(Rect2(25, 12.5, 75, 25)));
    PixelSurface fresh(static_cast<std::int32_t>(r - l), static_cast<std::int32_t>(b - t));
    scene.image->GetRectBGRA8(2, l, t, r - l, b - t, fresh.Pixels(), fresh.RowBytes());
    EXPECT_EQ(std::memcmp(fresh.Pixels(), layer->fPartPiece->Pixels(), static_cast<std::size_t>(fresh.RowBytes()) * fresh.Height()), 0);
    // The reduction was redone around the refilled rectangles only, and matches a full one.
    PixelSurface full(layer->fDecimated->Width(), layer->fDecimated->Height());
    SpecialDecimation::DecimateRegion(full.Pixels(), full.RowBytes(), full.Width(), full.Height(), fresh.Pixels(),
                                      fresh.RowBytes(), fresh.Width(), fresh.Height());
    EXPECT_EQ(std::memcmp(full.Pixels(), layer->fDecimated->Pixels(), static_cast<std::size_t>(full.RowBytes()) * full.Height()), 0);
    EXPECT_TRUE(layer->fDirtyRects.empty());
}

TEST(DrawCache, AViewKeepsItsCacheAndInvalidatesWhatWorkersChanged) {
    Scene scene;
    const auto model = LumDocumentUtils::NewDocument({});
    RecordingHost host;
    NavView view(model, &host);
    view.SetMatrices(GraphicsMatrix(2, 0, 0, 2, 0, 0), GraphicsMatrix(0.5, 0, 0, 0.5, 0, 0));
    PixelSurface surface(200, 100);
    SurfaceTarget target(surface);
    view.DrawThreadRenderedItem(scene.item, ContextAt(2, Vector2(0, 0), 200, 100), target);
    const auto cache = view.FindDrawCache(scene.item);
    ASSERT_TRUE(cache);
    Paint(*scene.image, 0, 0, 40, 40, 3.0);
    view.ImageRectsChanged(scene.item, {{0, scene.image->TakeNeedsPaintingTiles()}});
    // The changed tiles' document rectangles, in window pixels, widened by 3.
    ASSERT_FALSE(host.invalidated.empty());
    EXPECT_EQ(host.invalidated.front()[0], -3);
    EXPECT_EQ(host.invalidated.front()[1], -3);
    EXPECT_EQ(view.FindDrawCache(scene.item), cache);
    view.ReleaseDrawCache(scene.item);
    EXPECT_FALSE(view.FindDrawCache(scene.item));
    host.invalidated.clear();
    view.ImageRectsChanged(scene.item, {});  // no cache: the whole item
    ASSERT_EQ(host.invalidated.size(), 1u);
    EXPECT_EQ(host.invalidated[0], (std::array<std::int32_t, 4>{-3, -3, 803, 403}));
}

TEST(DrawCache, AnItemWithoutEntriesPaintsBlack) {
    RenderedBox empty;
    empty.SetChurn(std::make_shared<FixedChurn>());
    for (RenderedBox* item : {&empty, static_cast<RenderedBox*>(nullptr)}) {
        RenderedBox none;
        RenderedBox& drawn = item ? *item : none;
        PixelSurface surface(120, 80);
        SurfaceTarget target(surface);
        std::shared_ptr<ActualDrawCache> cache;
        ViewDrawing::DrawItem(drawn, ContextAt(0.25, Vector2(0, 0), 120, 80), target, cache);
        EXPECT_EQ(surface.At(0, 0), 0xFF000000u);
        EXPECT_EQ(surface.At(99, 49), 0xFF000000u);
        EXPECT_EQ(surface.At(100, 50), 0u);  // outside the item's 100 x 50 pixels
    }
}

TEST(DrawCache, ScaledPiecesFollowTheirSizeRules) {
    PixelSurface source(40, 20);
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 40; ++x) source.Set(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 6));
    struct Case {
        std::int32_t w, h;
        bool stretched;  // handed to the target's stretching rather than reduced first
    };
    for (const Case c : {Case{40, 20, false}, Case{80, 20, true}, Case{30, 15, false}, Case{10, 5, false}}) {
        PixelSurface surface(100, 60);
        SurfaceTarget target(surface);
        ViewDrawing::DrawScaledPiece(target, 0, 0, c.w, c.h, source);
        EXPECT_EQ(target.StretchedBlends(), c.stretched ? 1 : 0) << c.w;
        EXPECT_EQ(target.ExactBlends(), c.stretched ? 0 : 1) << c.w;
    }
    PixelSurface thin(1, 20), surface(10, 10);
    SurfaceTarget target(surface);
    ViewDrawing::DrawScaledPiece(target, 0, 0, 5, 5, thin);
    EXPECT_EQ(target.ExactBlends() + target.StretchedBlends(), 0);
}

// Cached drawing against the full-size layer stretched onto the item, at 20 zoom factors from
// 5 % to 400 %, each over a 240 x 160 window scrolled into the item. The reduced levels average
// where the direct drawing picks single pixels, so they agree to within a few levels per
// channel on this smooth picture: at most 24 anywhere; on average at most 2, or 5 where one
// screen pixel stands for more than two full-size pixels across (measured: 19 and 3.9 at 5 %,
// at most 6 and 1.8 elsewhere).
TEST(DrawCache, CachedDrawingMatchesDirectDrawingAtTwentyZooms) {
    Scene scene;
    const double zooms[] = {0.05, 0.08, 0.12, 0.2, 0.25, 0.33, 0.4, 0.5, 0.6, 0.75,
                            0.9, 1.0, 1.2, 1.5, 1.8, 2.0, 2.4, 3.0, 3.5, 4.0};
    for (const double zoom : zooms) {
        const Vector2 origin = zoom < 0.6 ? Vector2(0, 0) : Vector2(37, 21);
        PixelSurface cached(240, 160), direct(240, 160);
        SurfaceTarget cachedTarget(cached), directTarget(direct);
        std::shared_ptr<ActualDrawCache> cache;
        ViewDrawing::DrawItem(*scene.item, ContextAt(zoom, origin, 240, 160), cachedTarget, cache);
        ViewDrawing::DrawItem(*scene.item, ContextAt(zoom, origin, 240, 160, false), directTarget, cache);
        const auto w = std::min<std::int32_t>(240, static_cast<std::int32_t>((400 - origin.x) * zoom) - 1);
        const auto h = std::min<std::int32_t>(160, static_cast<std::int32_t>((200 - origin.y) * zoom) - 1);
        int worst = 0;
        double sum = 0;
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t x = 0; x < w; ++x) {
                for (int shift = 0; shift < 32; shift += 8) {
                    const int d = std::abs(static_cast<int>((cached.At(x, y) >> shift) & 0xFF) -
                                           static_cast<int>((direct.At(x, y) >> shift) & 0xFF));
                    worst = std::max(worst, d);
                    sum += d;
                }
            }
        }
        const double mean = sum / (4.0 * w * h);
        EXPECT_LE(worst, 24) << "zoom " << zoom;
        EXPECT_LE(mean, zoom * kWide / 400 < 0.5 ? 5.0 : 2.0) << "zoom " << zoom;
        std::printf("zoom %.2f: worst %d, mean %.3f over %d x %d\n", zoom, worst, mean, w, h);
    }
}

}  // namespace
