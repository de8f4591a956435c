/*
 * Paints the layers of an image item through cached pieces of mip levels, and patches those pieces
 * when tiles change. DrawItem picks a level per layer, then either reuses the slot's piece or has
 * RebuildLayerCache copy a new region; both ways lead to DrawLayerFromCache, which blends the
 * piece at its screen size. UpdateDrawCache paints nothing: it refills changed tiles in the same
 * slots and returns document rectangles to invalidate, so that a later DrawItem finds the pieces
 * current. The cache's change count links the two: on a mismatch DrawItem starts afresh and
 * UpdateDrawCache does not patch.
 */
#include "views/drawcache/DrawCache.h"

#include "document/churn/Churn.h"
#include "document/pageitems/DrawContext.h"
#include "document/pageitems/ThreadRenderedImageItem.h"
#include "graphics/displaylist/AnchoredDisplayList.h"

#include <algorithm>
#include <cmath>

namespace ViewDrawing {
namespace {

// Halves go up, below zero too: 2.5 gives 3 and -0.5 gives 0, where std::round would give -1.
std::int32_t RoundHalfUp(double v) { return static_cast<std::int32_t>(std::floor(v + 0.5)); }

Rect2 Normalized(const Rect2& r) {
    return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

// Level pixels of an item whose (normalized) bounds map onto (0, 0, width, height).
struct LevelMapping {
    Rect2 bounds;
    double sx, sy;
    Vector2 ToLevel(Vector2 p) const { return {(p.x - bounds.x0) * sx, (p.y - bounds.y0) * sy}; }
    Vector2 ToDocument(Vector2 p) const { return {p.x / sx + bounds.x0, p.y / sy + bounds.y0}; }
};

// Normalizing first keeps both scales positive, so bounds with swapped corners still map to level
// pixels that grow with the document coordinates.
LevelMapping MappingOf(const Rect2& bounds, double width, double height) {
    const Rect2 b = Normalized(bounds);
    return {b, width / (b.x1 - b.x0), height / (b.y1 - b.y0)};
}

// Points at the raster's own shared pointer instead of copying it; null marks an entry without an
// image, which the callers skip.
const std::shared_ptr<ITiledMipMappedImage>* LayerImage(const ChurnEntry& entry) {
    return entry.HasImage() ? &entry.raster->GetImage() : nullptr;
}

// The row distance is in bytes although the destination counts in 32-bit pixels. An empty
// rectangle never reaches the image.
void CopyLevel(ITiledMipMappedImage& image, std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t w,
               std::uint32_t h, std::uint32_t* destination, std::int32_t rowBytes) {
    if (w == 0 || h == 0) return;
    image.GetRectBGRA8(level, x, y, w, h, destination, rowBytes);
}

void DrawLayerFromCache(IDrawTarget& target, LayerDrawCache& cache, const Rect2& r) {
    const std::int32_t pw = cache.fPartPiece->Width(), ph = cache.fPartPiece->Height();
    const std::int32_t x = RoundHalfUp(r.x0), y = RoundHalfUp(r.y0);
    const std::int32_t w = RoundHalfUp(r.x1) - x, h = RoundHalfUp(r.y1) - y;
    // The decimated surface serves sizes from half the piece (rounded up) to just under the whole,
    // in both directions. For a piece of 100 x 80, a target of 60 x 48 uses it, while 100 x 80 and
    // 49 x 40 go to DrawScaledPiece and drop the surface, so UpdateDrawCache has nothing to keep
    // up to date there.
    if (w >= pw || h >= ph || w < (pw + 1) / 2 || h < (ph + 1) / 2) {
        cache.fDecimated.reset();
        DrawScaledPiece(target, x, y, w, h, *cache.fPartPiece);
        return;
    }
    const bool fits = cache.fDecimated && cache.fDecimated->Width() == w && cache.fDecimated->Height() == h;
    if (!fits) cache.fDecimated = std::make_unique<PixelSurface>(w, h);
    // A surface of the right size is still redone after a rebuild, since it then shows the former
    // piece. The whole piece is reduced here, which covers the pending dirty rectangles too and
    // allows clearing them.
    if (!fits || cache.fDecimatedStale) {
        SpecialDecimation::DecimateRegion(cache.fDecimated->Pixels(), cache.fDecimated->RowBytes(), w, h,
                                          cache.fPartPiece->Pixels(), cache.fPartPiece->RowBytes(), pw, ph);
        cache.fDecimatedStale = false;
        cache.fDirtyRects.clear();
    }
    target.AlphaBlend(x, y, w, h, *cache.fDecimated, 0, 0, w, h);
}

void RebuildLayerCache(IDrawTarget& target, ITiledMipMappedImage& image, std::shared_ptr<LayerDrawCache>& slot,
                       std::int32_t level, const Rect2& deviceRect, std::uint32_t x0, std::uint32_t y0,
                       std::uint32_t x1, std::uint32_t y1) {
    // Nothing to show, as when the item lies outside the visible area and its margin: both edges
    // were then clamped to the same value. The slot keeps what it held.
    if (x0 == x1 || y0 == y1) return;
    if (!slot) slot = std::make_shared<LayerDrawCache>();
    const auto w = static_cast<std::int32_t>(x1 - x0), h = static_cast<std::int32_t>(y1 - y0);
    // A surface of the same size is reused, because CopyLevel overwrites all of its pixels.
    if (!slot->fPartPiece || slot->fPartPiece->Width() != w || slot->fPartPiece->Height() != h)
        slot->fPartPiece = std::make_unique<PixelSurface>(w, h);
    CopyLevel(image, static_cast<std::uint32_t>(level), x0, y0, x1 - x0, y1 - y0, slot->fPartPiece->Pixels(),
              slot->fPartPiece->RowBytes());
    slot->fLevel = level;
    slot->fLeft = x0;
    slot->fTop = y0;
    slot->fRight = x1;
    slot->fBottom = y1;
    // The decimated surface may still have a fitting size, so only this flag makes
    // DrawLayerFromCache redo it. It must be set before the draw below.
    slot->fDecimatedStale = true;
    slot->fDirtyRects.clear();
    DrawLayerFromCache(target, *slot, deviceRect);
}

Rect2 DeviceRectOfRegion(const LevelMapping& m, const GraphicsMatrix& toDevice, double x0, double y0, double x1,
                         double y1) {
    return PixelBounds(Rect2(m.ToDocument({x0, y0}), m.ToDocument({x1, y1})), toDevice);
}

}  // namespace

Rect2 PixelBounds(const Rect2& rect, const GraphicsMatrix& documentToDevice) {
    const Vector2 a = GraphicsMatrix::Transform(rect.Corner0(), documentToDevice);
    const Vector2 b = GraphicsMatrix::Transform(rect.Corner1(), documentToDevice);
    const double x = std::nearbyint(std::min(a.x, b.x)), y = std::nearbyint(std::min(a.y, b.y));
    // The extent is rounded by itself and not as the difference of rounded edges, so the size does
    // not hang on the position. From 10.4 to 20.6 the origin becomes 10 and the width 10.2 becomes
    // 10, giving 10 to 20; rounding the far edge would give 21.
    const double w = std::nearbyint(std::fabs(b.x - a.x)), h = std::nearbyint(std::fabs(b.y - a.y));
    return {x, y, x + w, y + h};
}

void DrawScaledPiece(IDrawTarget& target, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     const PixelSurface& source) {
    std::int32_t sw = source.Width(), sh = source.Height();
    if (w <= 0 || h <= 0 || sw <= 1 || sh <= 1) return;
    // At equal size there is nothing to filter, and from double size in either direction the
    // target stretches the pixels itself. Enlargements below that still go through Decimate
    // further down.
    if ((w == sw && h == sh) || w >= 2 * sw || h >= 2 * sh) {
        target.AlphaBlend(x, y, w, h, source, 0, 0, sw, sh);
        return;
    }
    const PixelSurface* reduced = &source;
    std::unique_ptr<PixelSurface> halved;
    // Halving goes on while both directions are more than twice too large. A 1000 x 800 source for
    // 200 x 160 becomes 500 x 400, then 250 x 200; there 2 * 200 is no longer below 250, and
    // Decimate does the rest.
    if (2 * w < sw) {
        while (sh > 2 * h) {
            // Odd sizes round up, so a 5-pixel side becomes 3 and no side reaches zero.
            auto next = std::make_unique<PixelSurface>((sw + 1) / 2, (sh + 1) / 2);
            SpecialDecimation::DecimateRegion(next->Pixels(), next->RowBytes(), next->Width(), next->Height(),
                                              reduced->Pixels(), reduced->RowBytes(), sw, sh);
            // The former surface is what `reduced` points at, so it may be released only now,
            // after DecimateRegion has read it.
            halved = std::move(next);
            reduced = halved.get();
            sw = reduced->Width();
            sh = reduced->Height();
            if (!(2 * w < sw)) break;
        }
    }
    PixelSurface piece(w, h);
    const DeviceRect clip = target.ClipBox();
    // The clip box in the piece's own coordinates. With x = -30, w = 200 and a clip from 0 to 100,
    // columns 30 to 130 are computed. The rest of the piece stays transparent and the target clips
    // it away.
    const SpecialDecimation::Rect inside{std::max(clip.x0 - x, 0), std::max(clip.y0 - y, 0), std::min(clip.x1 - x, w),
                                         std::min(clip.y1 - y, h)};
    if (inside.x0 < inside.x1 && inside.y0 < inside.y1)
        SpecialDecimation::Decimate(piece.Pixels(), piece.RowBytes(), w, h, reduced->Pixels(), reduced->RowBytes(), sw,
                                    sh, {inside});
    target.AlphaBlend(x, y, w, h, piece, 0, 0, w, h);
}

void DrawLayersDirect(ThreadRenderedImageItem& item, const DrawContext& context, IDrawTarget& target) {
    const auto churn = item.GetChurn();
    if (!churn) return;
    const Rect2 bounds = item.Bounds();
    const Vector2 a = GraphicsMatrix::Transform(bounds.Corner0(), context.documentToViewMatrixScaled);
    const Vector2 b = GraphicsMatrix::Transform(bounds.Corner1(), context.documentToViewMatrixScaled);
    const auto x = static_cast<std::int32_t>(std::round(a.x)), y = static_cast<std::int32_t>(std::round(a.y));
    const auto w = static_cast<std::int32_t>(std::round(b.x)) - x, h = static_cast<std::int32_t>(std::round(b.y)) - y;
    const auto& entries = churn->Entries();
    // Counts down without letting the unsigned index wrap: the test comes before the decrement, so
    // the body sees size - 1 down to 0.
    for (std::size_t i = entries.size(); i-- > 0;) {
        const auto* image = LayerImage(entries[i]);
        if (!image) continue;
        const auto lw = (*image)->GetLevelPixelsWide(0), lh = (*image)->GetLevelPixelsHigh(0);
        PixelSurface whole(static_cast<std::int32_t>(lw), static_cast<std::int32_t>(lh));
        CopyLevel(**image, 0, 0, 0, lw, lh, whole.Pixels(), whole.RowBytes());
        target.AlphaBlend(x, y, w, h, whole, 0, 0, whole.Width(), whole.Height());
    }
}

void DrawItem(ThreadRenderedImageItem& item, const DrawContext& context, IDrawTarget& target,
              std::shared_ptr<ActualDrawCache>& cache) {
    const GraphicsMatrix& toDevice = context.documentToViewMatrixScaled;
    const Rect2 bounds = item.Bounds();
    const Rect2 p = PixelBounds(bounds, toDevice);
    const auto churn = item.GetChurn();
    if (!churn || churn->Entries().empty()) {
        target.FillBlack({RoundHalfUp(p.x0), RoundHalfUp(p.y0), RoundHalfUp(p.x1), RoundHalfUp(p.y1)});
        return;
    }
    if (!context.hasVisibleRects) {
        DrawLayersDirect(item, context, target);
        return;
    }
    const auto& entries = churn->Entries();
    // A new object is made instead of emptying the old one, so another holder of the former cache
    // keeps its pieces unchanged.
    if (!cache || cache->fChangeCount != churn->ChangeCount()) {
        cache = std::make_shared<ActualDrawCache>();
        cache->fChangeCount = churn->ChangeCount();
        cache->fLayers.resize(entries.size());
    }
    // The number of entries may have grown under the same change count; existing slots keep their
    // pieces and the added ones start out null.
    if (cache->fLayers.size() < entries.size()) cache->fLayers.resize(entries.size());
    const Rect2 b = Normalized(bounds);
    const Rect2 visible = Normalized(context.viewVisibleDocumentSpace);
    const double onScreenWidth = p.x1 - p.x0;
    for (std::size_t i = entries.size(); i-- > 0;) {
        const auto* imagePointer = LayerImage(entries[i]);
        if (!imagePointer) continue;
        ITiledMipMappedImage& image = **imagePointer;
        // Walks from the smallest level towards level 0 and stops at the first one wide enough.
        // With widths 4000, 2000, 1000 and 500 and 700 pixels on screen, 500 is too narrow and
        // level 2 (1000) is taken. If none suffices, level 0 is enlarged. The width alone decides.
        auto level = static_cast<std::int32_t>(image.GetLevelCount()) - 1;
        while (level > 0 && image.GetLevelPixelsWide(static_cast<std::uint32_t>(level)) < onScreenWidth) --level;
        const double W = image.GetLevelPixelsWide(static_cast<std::uint32_t>(level));
        const double H = image.GetLevelPixelsHigh(static_cast<std::uint32_t>(level));
        const LevelMapping m = MappingOf(bounds, W, H);
        // A reference into the cache, so that the slot RebuildLayerCache creates is stored there.
        auto& slot = cache->fLayers[i];
        if (slot && slot->fLevel == level) {
            const Rect2 v(std::max(b.x0, visible.x0), std::max(b.y0, visible.y0), std::min(b.x1, visible.x1),
                          std::min(b.y1, visible.y1));
            // The slack of 0.01 level pixel absorbs rounding in the mapping; without it a visible
            // edge lying exactly on the cached edge could force a needless rebuild.
            const Rect2 region(m.ToDocument({slot->fLeft - 0.01, slot->fTop - 0.01}),
                               m.ToDocument({slot->fRight + 0.01, slot->fBottom + 0.01}));
            if (RectContains(region, v.Corner0()) && RectContains(region, v.Corner1())) {
                DrawLayerFromCache(target, *slot,
                                   DeviceRectOfRegion(m, toDevice, slot->fLeft, slot->fTop, slot->fRight, slot->fBottom));
                continue;
            }
        }
        // For a visible width of 1000 the margin is 100. If the item spans 0 to 2000 on a level
        // 1000 wide and 200 to 1200 is visible, the region is 100 to 1300 in the document, or
        // level pixels 50 to 650.
        const double mx = (visible.x1 - visible.x0) / 10, my = (visible.y1 - visible.y0) / 10;
        const Vector2 c0 = m.ToLevel({visible.x0 - mx, visible.y0 - my});
        const Vector2 c1 = m.ToLevel({visible.x1 + mx, visible.y1 + my});
        const auto clampTo = [](double v, double top) {
            // Clamping comes before the cast, since a negative value has no unsigned counterpart.
            return static_cast<std::uint32_t>(std::clamp(std::nearbyint(v), 0.0, top));
        };
        const std::uint32_t x0 = clampTo(std::min(c0.x, c1.x), W), x1 = clampTo(std::max(c0.x, c1.x), W);
        const std::uint32_t y0 = clampTo(std::min(c0.y, c1.y), H), y1 = clampTo(std::max(c0.y, c1.y), H);
        RebuildLayerCache(target, image, slot, level, DeviceRectOfRegion(m, toDevice, x0, y0, x1, y1), x0, y0, x1, y1);
    }
}

std::vector<Rect2> UpdateDrawCache(ThreadRenderedImageItem& item, const IModelView::ChangedImageTiles& changes,
                                   const std::shared_ptr<ActualDrawCache>& cache) {
    std::vector<Rect2> result;
    const auto churn = item.GetChurn();
    const Rect2 bounds = item.Bounds();
    if (!cache || !churn || cache->fChangeCount != churn->ChangeCount()) {
        result.push_back(bounds);
        return result;
    }
    const auto& entries = churn->Entries();
    for (std::size_t i = entries.size(); i-- > 0;) {
        const auto* imagePointer = LayerImage(entries[i]);
        if (!imagePointer) continue;
        ITiledMipMappedImage& image = **imagePointer;
        // The conditional yields a shared pointer of its own, kept alive by the reference; it
        // names the same LayerDrawCache, so the writes below reach the cache.
        const auto& slot = i < cache->fLayers.size() ? cache->fLayers[i] : nullptr;
        // Tested before the changes are looked up, so a layer without a piece invalidates the
        // whole bounds even when `changes` does not mention it.
        if (!slot || slot->fLevel < 0 || !slot->fPartPiece) {
            result.push_back(bounds);
            continue;
        }
        const auto level = static_cast<std::uint32_t>(slot->fLevel);
        const LevelMapping m = MappingOf(bounds, image.GetLevelPixelsWide(level), image.GetLevelPixelsHigh(level));
        const auto found = changes.find(static_cast<std::uint32_t>(i));
        if (found == changes.end()) continue;
        const std::uint32_t l = slot->fLeft, t = slot->fTop, r = slot->fRight, bt = slot->fBottom;
        const auto tiles = image.GetNeedsPaintingRects(level, found->second, l, t, r - l, bt - t);
        bool any = false;
        for (const auto& tile : *tiles) {
            any = true;
            // The full tile is invalidated, including any part that juts out of the cached region;
            // the copy below is cut to the region.
            result.emplace_back(m.ToDocument({double(tile.x), double(tile.y)}),
                                m.ToDocument({double(tile.x + tile.width), double(tile.y + tile.height)}));
            // Intersects the tile with the region and shifts it to piece pixels. For a region from
            // 100 to 400 and a tile from 64 to 320, cx0 = 100 - 100 = 0 and cx1 = 320 - 100 = 220.
            // Taking the maximum before subtracting keeps the unsigned start from wrapping.
            const std::uint32_t cx0 = std::max(tile.x, l) - l, cy0 = std::max(tile.y, t) - t;
            const std::uint32_t cx1 = std::min(tile.x + tile.width, r) - l, cy1 = std::min(tile.y + tile.height, bt) - t;
            if (cx1 <= cx0 || cy1 <= cy0) continue;
            const std::int32_t stride = slot->fPartPiece->Width();
            // The rows lie as far apart as those of the whole piece, not of the tile: the pointer
            // advances in pixels, while the last argument is in bytes.
            CopyLevel(image, level, l + cx0, t + cy0, cx1 - cx0, cy1 - cy0,
                      slot->fPartPiece->Pixels() + static_cast<std::size_t>(cy0) * stride + cx0, stride * 4);
            slot->fDirtyRects.push_back({std::int32_t(cx0), std::int32_t(cy0), std::int32_t(cx1), std::int32_t(cy1)});
        }
        // Without a decimated surface the rectangles stay queued until a full reduction or a
        // rebuild clears them.
        if (any && slot->fDecimated) {
            std::vector<SpecialDecimation::Rect> targets;
            // Translates the dirty piece rectangles into target rectangles, so that Decimate
            // recomputes just those and the next draw can blend the surface as it is.
            SpecialDecimation::SetupMapping(targets, slot->fDirtyRects, slot->fDecimated->Width(),
                                            slot->fDecimated->Height(), slot->fPartPiece->Width(),
                                            slot->fPartPiece->Height());
            SpecialDecimation::Decimate(slot->fDecimated->Pixels(), slot->fDecimated->RowBytes(),
                                        slot->fDecimated->Width(), slot->fDecimated->Height(),
                                        slot->fPartPiece->Pixels(), slot->fPartPiece->RowBytes(),
                                        slot->fPartPiece->Width(), slot->fPartPiece->Height(), targets);
            slot->fDirtyRects.clear();
        }
    }
    return result;
}

}  // namespace ViewDrawing
