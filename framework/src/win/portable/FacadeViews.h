#pragma once
// The facade's views as its parts share them (never included by the Winelib shell): every view a
// window of the shell opened, and one painting pass over a view's page items into the pixels the
// window blits.

#include "win/portable/ShellFacade.h"

#include "graphics/cairo/CairoGraphicsPort.h"
#include "graphics/drawcontext/DrawContext.h"
#include "views/base/LumViewBase.h"
#include "views/drawcache/PixelSurface.h"

#include <cairo.h>

#include <cstdint>
#include <memory>

class LumDocumentView;

namespace ShellFacade {

struct DocumentViewParts;

// The model outlives its view, the host outlives the view it serves (members go in reverse
// order).
struct OpenedView {
    std::shared_ptr<Model> model;
    std::unique_ptr<IViewHost> host;
    std::shared_ptr<DocumentViewParts> parts;  // a document view's own state; null for a plain view
    std::unique_ptr<LumViewBase> view;
    LumDocumentView* documentView = nullptr;  // `view` when it is a document view
};

// The view the shell knows by that number; null for an unknown one.
OpenedView* FindView(ViewId view);
// Keeps the view and gives it its number.
ViewId AddView(OpenedView opened);
// The view's requests, passed on to the shell's window; a document view's busy decorations of a
// changed object are repainted first.
std::unique_ptr<IViewHost> MakeViewHost(const ViewHost& host, std::weak_ptr<DocumentViewParts> parts = {});
// The busy decorations repaint after a change of their object (the document view's part).
void RepaintDecorationsOf(DocumentViewParts& parts, const std::shared_ptr<ModelObject>& object, const ViewHost& host);

// One painting pass: a surface the size of the area (the area's top-left view pixel at its
// (0, 0)), cairo over it, and the drawing context the items draw with.
class PaintPass {
public:
    PaintPass(OpenedView& opened, const PaintRequest& request);
    ~PaintPass();
    PaintPass(const PaintPass&) = delete;
    PaintPass& operator=(const PaintPass&) = delete;

    // The item as it paints itself: a thread-rendered item from the view's caches of its
    // pictures, any other through the graphics port.
    void DrawItem(const std::shared_ptr<ModelObject>& object);
    // Direct pixel work on the surface goes between these.
    PixelSurface& BeginPixels();
    void EndPixels();
    cairo_t* Cairo() const { return fCairo; }
    const WinViews::RectI& Area() const { return fArea; }
    // Checks cairo's state and copies the surface out.
    void CopyOut(std::uint32_t* pixels);

private:
    OpenedView& fOpened;
    WinViews::RectI fArea;
    PixelSurface fSurface;
    cairo_surface_t* fTarget;
    cairo_t* fCairo;
    std::unique_ptr<CairoGraphicsPort> fPort;
    std::unique_ptr<DrawContext> fContext;
    SurfaceTarget fPictures;
};

// The core's rectangles of the shell's.
Rect2 CoreRect(const WinViews::RectD& r);
Rect2 CoreRect(const WinViews::RectI& r);
// The view rectangle of a document rectangle (both corners as DocumentToViewPixel rounds them).
WinViews::RectI ViewRectOf(const Rect2& document, const GraphicsMatrix& documentToView);
// Whether a document rectangle, through the matrix, meets the view area (edges included).
bool Meets(const Rect2& bounds, const GraphicsMatrix& documentToView, const WinViews::RectI& area);

}  // namespace ShellFacade
