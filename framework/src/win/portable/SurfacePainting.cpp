/*
 * Lets cairo draw directly in a PixelSurface's memory, with no copy afterwards. WithCairo builds
 * the cairo objects and lends the port and target to a callback; DrawItem, given that target,
 * chooses between direct pixel writing and the item's own drawing.
 */
#include "win/portable/SurfacePainting.h"

#include "document/pageitems/LumPageItem.h"
#include "document/pageitems/ThreadRenderedImageItem.h"
#include "graphics/cairo/CairoGraphicsPort.h"
#include "graphics/cairo/CairoStatus.h"
#include "views/drawcache/PixelSurface.h"

void SurfacePainting::WithCairo(PixelSurface& surface,
                                const std::function<void(CairoGraphicsPort& port, cairo_surface_t* target)>& paint) {
    cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(surface.Pixels()),
                                                                  CAIRO_FORMAT_ARGB32, surface.Width(), surface.Height(),
                                                                  surface.RowBytes());
    cairo_t* cairo = cairo_create(target);
    const auto release = [&] {
        cairo_destroy(cairo);
        cairo_surface_destroy(target);
    };
    try {
        {
            // The inner block ends the port while its cairo context still exists, and before the
            // flush and the status check.
            CairoGraphicsPort port(cairo, false);
            paint(port, target);
        }
        cairo_surface_flush(target);
        // Cairo keeps a context's first error, so one check covers the whole drawing; thrown here,
        // it still passes through the release.
        CheckCairoStatus(cairo_status(cairo));
    } catch (...) {
        release();
        throw;
    }
    release();
}

void SurfacePainting::DrawItem(ModelObject& object, const DrawContext& context, cairo_surface_t* target,
                               const std::function<void(ThreadRenderedImageItem& item)>& drawPictures) {
    // Tested first, so an item of both kinds takes the picture path.
    if (auto* rendered = dynamic_cast<ThreadRenderedImageItem*>(&object)) {
        cairo_surface_flush(target);
        drawPictures(*rendered);
        cairo_surface_mark_dirty(target);
    } else if (auto* item = dynamic_cast<ILumPageItem*>(&object)) {
        item->Draw(context);
    }
}
