#pragma once
// The per-view caches through which views paint thread-rendered items. A layer's image is a
// mip-mapped pyramid that may be far larger than the screen; for each layer a view keeps a piece
// of one level (the smallest level at least as wide as the item on screen) covering the visible
// part plus a margin of a tenth of the visible size on every side (the part piece), and that
// piece reduced to its on-screen size when it shrinks by a factor between 1 and 2 (the decimated
// surface). Scrolling within the margin reuses the piece; leaving it or changing the wanted level
// rebuilds it; a worker's progress refills only the changed tiles and re-reduces only those
// rectangles plus 3 pixels.
//
// Drawing needs the draw context's document-to-device matrix (documentToViewMatrixScaled) and
// its visible document rectangle; without visible rectangles each layer's level 0 is drawn
// whole, stretched onto the item. An item without a churn or without entries paints black.
// UI thread only; level sizes and pixels are read through the images' own locks.

#include "views/drawcache/PixelSurface.h"

#include "document/views/ModelViews.h"

#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Rect2.h"
#include "tiles/decimation/SpecialDecimation.h"

#include <cstdint>
#include <memory>
#include <vector>

struct DrawContext;
class ThreadRenderedImageItem;

// One layer's cache in one view.
struct LayerDrawCache {
    std::int32_t fLevel = -1;  // -1: nothing cached
    // The cached region in level pixels; right and bottom exclusive.
    std::uint32_t fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;
    std::unique_ptr<PixelSurface> fPartPiece;
    // The part piece reduced to the size last drawn; absent unless that size lay strictly
    // between half and the whole of the piece.
    std::unique_ptr<PixelSurface> fDecimated;
    // The part piece was rebuilt after fDecimated was made.
    bool fDecimatedStale = false;
    // Part-piece rectangles refilled since the last re-reduction into fDecimated. Kept per view
    // and layer, so that each view re-reduces what it refilled itself.
    std::vector<SpecialDecimation::Rect> fDirtyRects;
};

// One item's caches in one view: valid for one change count of the item's churn.
struct ActualDrawCache {
    std::uint64_t fChangeCount = 0;
    std::vector<std::shared_ptr<LayerDrawCache>> fLayers;  // one slot per churn entry
};

namespace ViewDrawing {

// The device rectangle of a document rectangle: both corners through `documentToDevice`, origin
// and extent each rounded to nearest with halves to even.
Rect2 PixelBounds(const Rect2& rect, const GraphicsMatrix& documentToDevice);

// Paints every layer of `item`, last entry first (so the first ends on top), through `cache`,
// which it may replace by a new one (the caller stores it back in the view).
void DrawItem(ThreadRenderedImageItem& item, const DrawContext& context, IDrawTarget& target,
              std::shared_ptr<ActualDrawCache>& cache);

// Every layer's level 0 stretched onto the item (contexts without visible rectangles).
void DrawLayersDirect(ThreadRenderedImageItem& item, const DrawContext& context, IDrawTarget& target);

// Refreshes the cached pieces that `changes` touch and returns the document rectangles the view
// must invalidate: the whole bounds when the cache is absent or of another change count, or for
// a layer it has no piece of; otherwise the changed tiles of the cached level that meet the
// cached region.
std::vector<Rect2> UpdateDrawCache(ThreadRenderedImageItem& item, const IModelView::ChangedImageTiles& changes,
                                   const std::shared_ptr<ActualDrawCache>& cache);

// Draws `source` (at least 2 x 2) onto (x, y, w, h): 1:1 or enlarged to twice or more through
// the target's stretching; otherwise reduced (halving first while the height is more than twice
// too large) into a surface of the target size, only within the target's clip box. Nothing for
// an empty target or a source under 2 pixels wide or high.
void DrawScaledPiece(IDrawTarget& target, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     const PixelSurface& source);

}  // namespace ViewDrawing
