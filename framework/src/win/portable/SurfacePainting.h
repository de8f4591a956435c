#pragma once
// Page items painted by the core into 32-bit premultiplied pixels, for the shell's windows (the
// view windows' offscreen pass, the dialogs' previews): a cairo port over the pixels, and the one
// rule by which an item is drawn into them. Core side only; UI thread only.

#include <cairo.h>

#include <functional>

class CairoGraphicsPort;
struct DrawContext;
class ModelObject;
class PixelSurface;
class ThreadRenderedImageItem;

namespace SurfacePainting {

// Runs `paint` with a cairo port over the surface's pixels and flushes the drawing into them;
// cairo's failure is thrown after the port is gone.
void WithCairo(PixelSurface& surface, const std::function<void(CairoGraphicsPort& port, cairo_surface_t* target)>& paint);

// Draws one page item: a thread-rendered item by `drawPictures`, which writes its pictures straight
// into the pixels (cairo's drawing flushed before, cairo told of the change after); any other
// through its own drawing into `context`. An object that is no page item draws nothing.
void DrawItem(ModelObject& object, const DrawContext& context, cairo_surface_t* target,
              const std::function<void(ThreadRenderedImageItem& item)>& drawPictures);

}  // namespace SurfacePainting
