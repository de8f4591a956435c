// A rendered map painted through the draw caches at twenty zoom factors, against the direct
// drawing of its full-size layers.

#include "views/drawcache/DrawCache.h"

#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/DrawContext.h"
#include "document/undo/ModelTransactionManager.h"
#include "map/pageitem/MapPageItem.h"

#include "framework/tests/support/map/MapTestSupport.h"
#include "framework/tests/support/document/RenderedItems.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The sinusoidal world at 4 pixels per degree (1440 pixels wide) with a 30-degree graticule and
// no databases: only the computed layer has lines.
MapPageItemChurnDescriptor::Class SinusoidalWorld() { return MapTest::Built("sinusoidal", 4); }

void FillWhite(PixelSurface& surface) {
    for (std::int32_t y = 0; y < surface.Height(); ++y)
        for (std::int32_t x = 0; x < surface.Width(); ++x) surface.Set(x, y, 0xFFFFFFFFu);
}

// Line art averages away where it is reduced and single pixels are picked in the direct drawing,
// so reductions are compared on average (at most 6 levels per channel; measured at most 4.0
// from 10 % on).
// Where both take whole pixels (100 % and more) the cached piece's corners are rounded apart
// from the item's, which may put a line's edge one pixel over: there the average is at most 1
// and at most 3 % of the pixels are more than 2 levels off (measured 0.7 and 2.6 %).
TEST(MapDrawing, ARenderedMapDrawsFromItsCacheAsItDrawsDirectly) {
    const auto model = LumDocumentUtils::NewDocument({});
    const auto map = ModelObjectFactory::Construct<MapPageItem>(model, MapPageItem::kTypeName);
    {
        ModelTransaction transaction(model);
        map->SetOwner(LumDocumentUtils::GetTopGroup(model));
        map->Initialize(SinusoidalWorld());
        transaction.Commit();
    }
    ASSERT_TRUE(RenderedItems::DrawnWithin(*map, std::chrono::minutes(2))) << "the map's renderer did not end";
    const Rect2 bounds = map->Bounds();
    const double zooms[] = {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.7,
                            0.8, 0.9, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 6.0};
    for (const double zoom : zooms) {
        // A 300 x 200 window onto the map's middle (or all of it when it is smaller).
        const double w = 300 / zoom, h = 200 / zoom;
        const Vector2 origin(std::max(bounds.x0, (bounds.x0 + bounds.x1 - w) / 2), std::max(bounds.y0, (bounds.y0 + bounds.y1 - h) / 2));
        DrawContext context;
        context.hasVisibleRects = true;
        context.documentToViewMatrixScaled = GraphicsMatrix(zoom, 0, 0, zoom, -origin.x * zoom, -origin.y * zoom);
        context.viewVisibleDocumentSpace = Rect2(origin.x, origin.y, origin.x + w, origin.y + h);
        DrawContext direct = context;
        direct.hasVisibleRects = false;
        PixelSurface cached(300, 200), plain(300, 200);
        FillWhite(cached);
        FillWhite(plain);
        SurfaceTarget cachedTarget(cached), plainTarget(plain);
        std::shared_ptr<ActualDrawCache> cache;
        ViewDrawing::DrawItem(*map, context, cachedTarget, cache);
        ViewDrawing::DrawItem(*map, direct, plainTarget, cache);
        const auto right = std::min<std::int32_t>(300, static_cast<std::int32_t>((bounds.x1 - origin.x) * zoom) - 1);
        const auto bottom = std::min<std::int32_t>(200, static_cast<std::int32_t>((bounds.y1 - origin.y) * zoom) - 1);
        double sum = 0;
        std::int64_t off = 0, count = 0;
        for (std::int32_t y = 1; y < bottom; ++y) {
            for (std::int32_t x = 1; x < right; ++x) {
                int worst = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int d = std::abs(static_cast<int>((cached.At(x, y) >> shift) & 0xFF) -
                                           static_cast<int>((plain.At(x, y) >> shift) & 0xFF));
                    sum += d;
                    worst = std::max(worst, d);
                }
                off += worst > 2;
                ++count;
            }
        }
        ASSERT_GT(count, 0) << zoom;
        const double mean = sum / (3.0 * count), offShare = static_cast<double>(off) / count;
        std::printf("zoom %.2f: mean %.3f, %.4f of pixels more than 2 off\n", zoom, mean, offShare);
        // At 5 % the direct drawing picks one image pixel in 400, so whether it hits the
        // graticule's one-pixel lines at all depends on where the window starts: moving the
        // window by half a screen pixel moved the mean between 2.5 and 8.3 (the cache's average
        // stays put). There the bound is the direct drawing's aliasing, not the cache's error.
        EXPECT_LE(mean, zoom < 0.1 ? 10.0 : 6.0) << "zoom " << zoom;
        if (zoom >= 1) {
            EXPECT_LE(mean, 1.0) << "zoom " << zoom;
            EXPECT_LE(offShare, 0.03) << "zoom " << zoom;
        }
    }
    ModelTransaction transaction(model);
    map->SetOwner(nullptr);
    transaction.Commit();
}

}  // namespace
