/*
 * Draws a page item into an off-screen surface that is exactly as large as its fitted rectangle,
 * then copies the pixels out. The rectangle's corner becomes the picture's offset in the window,
 * so the margins around the item are never held as pixels. The drawing context takes the item's
 * own bounds as its document space, so where the item lies on its page plays no part.
 */
#include "win/portable/dialogs/PagePreview.h"

#include "win/portable/SurfacePainting.h"

#include "document/pageitems/LumPageItem.h"
#include "document/pageitems/ThreadRenderedImageItem.h"
#include "graphics/cairo/CairoGraphicsPort.h"
#include "graphics/drawcontext/DrawContext.h"
#include "views/drawcache/DrawCache.h"
#include "views/drawcache/PixelSurface.h"

#include <cmath>
#include <cstring>
#include <thread>

// With a 100 x 100 window, a 200 x 100 item has r = 2 > 1 and gets {0, 25, 100, 75}; a 100 x 200
// item has r = 0.5 and gets {25, 0, 75, 100}. Equal aspects take the second way and fill the
// window.
WinForms::Rect WinForms::PreviewRect(double itemWidth, double itemHeight, int width, int height) {
    const double r = std::fabs(itemWidth) / std::fabs(itemHeight);
    const double w = width, h = height;
    if (r > w / h) {
        const int top = int(std::floor((h - w / r) * 0.5));
        return {0, top, width, top + int(std::round(w / r))};
    }
    const int left = int(std::floor((w - h * r) * 0.5));
    return {left, 0, left + int(std::round(h * r)), height};
}

WinForms::Picture WinForms::RenderPreview(const std::shared_ptr<ModelObject>& object, int width, int height,
                                          std::chrono::milliseconds patience) {
    auto* item = dynamic_cast<ILumPageItem*>(object.get());
    if (!item || width <= 0 || height <= 0) return {};
    if (auto* rendered = dynamic_cast<ThreadRenderedImageItem*>(object.get())) {
        // With no patience the deadline has already passed at the first test, so the loop never
        // sleeps.
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (rendered->IsDrawing() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Rect2 bounds = item->Bounds();
    // Written as negated comparisons so that NaN extents are refused too; `<= 0` would let them
    // through to the division in PreviewRect.
    if (!(bounds.x1 - bounds.x0 > 0) || !(bounds.y1 - bounds.y0 > 0)) return {};
    const Rect target = PreviewRect(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0, width, height);
    Picture picture;
    picture.x = target.left;
    picture.y = target.top;
    picture.width = target.right - target.left;
    picture.height = target.bottom - target.top;
    // A very thin item can round away: 1000 x 1 in a 100 x 100 window gives a height of round(0.1)
    // = 0.
    if (picture.width <= 0 || picture.height <= 0) return {};

    // The item's bounds onto the picture's own pixels.
    const Rect2 view(0, 0, picture.width, picture.height);
    PixelSurface surface(picture.width, picture.height);
    SurfacePainting::WithCairo(surface, [&](CairoGraphicsPort& port, cairo_surface_t* drawn) {
        const GraphicsMatrix toView = GraphicsMatrix::FromRects(bounds, view);
        const DrawContext context = DrawContextBuilder()
                                        .SetHDC(DrawDevice{&port, toView[0].x})
                                        .SetDocumentSpace(bounds)
                                        .SetViewSpace(view)
                                        .SetDocumentToViewMatrix(toView)
                                        .SetViewRectNeedingDrawnDocumentSpace(bounds)
                                        .SetViewRectNeedingDrawnViewSpace(view)
                                        .SetViewVisibleDocumentSpace(bounds)
                                        .SetViewVisibleViewSpace(view)
                                        .Build();
        SurfaceTarget into(surface);
        // Starts empty and lasts for this one drawing, so nothing is kept between previews.
        std::shared_ptr<ActualDrawCache> cache;
        SurfacePainting::DrawItem(*object, context, drawn,
                                  [&](ThreadRenderedImageItem& rendered) { ViewDrawing::DrawItem(rendered, context, into, cache); });
    });
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
    // One block of four bytes a pixel, which takes the surface's rows to follow each other without
    // padding.
    std::memcpy(picture.pixels.data(), surface.Pixels(), picture.pixels.size() * 4);
    return picture;
}
