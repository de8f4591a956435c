/*
 * Gathers the parts of a drawing pass one setter at a time and turns them into a plain value that
 * holds the given rectangles and matrix beside scaled copies of some of them. Each setter goes
 * through Store, which refuses a second value. The setters may be called in any order, since
 * nothing is checked across parts until Build. A Build that throws for an absent part can be
 * repeated once that part is set.
 */
#include "graphics/drawcontext/DrawContext.h"

#include <stdexcept>

namespace {

Rect2 Scaled(const Rect2& r, double k) {
    return Rect2(r.x0 * k, r.y0 * k, r.x1 * k, r.y1 * k);
}

// Scales the translation along with the linear part, so a point mapped by the result lands at k
// times the place m gives it. With k = 2, a point that m sends to (10, 30) goes to (20, 60).
GraphicsMatrix Scaled(const GraphicsMatrix& m, double k) {
    return GraphicsMatrix(m[0].x * k, m[0].y * k, m[1].x * k, m[1].y * k, m[2].x * k, m[2].y * k);
}

}  // namespace

// Presence is kept in a flag and not read from the value, so an all-zero rectangle or a device
// with a null port still counts as set.
template <class T>
DrawContextBuilder& DrawContextBuilder::Store(Part<T>& part, const T& value, const char* message) {
    if (part.set) throw std::runtime_error(message);
    part.value = value;
    part.set = true;
    return *this;
}

DrawContextBuilder& DrawContextBuilder::SetHDC(DrawDevice device) {
    return Store(fDevice, device, "Setting HDC twice in DrawContext");
}
DrawContextBuilder& DrawContextBuilder::SetDocumentSpace(const Rect2& rect) {
    return Store(fDocumentSpace, rect, "Setting documentSpace twice in DrawContext");
}
DrawContextBuilder& DrawContextBuilder::SetViewSpace(const Rect2& rect) {
    return Store(fViewSpace, rect, "Setting viewSpace twice in DrawContext");
}
DrawContextBuilder& DrawContextBuilder::SetViewRectNeedingDrawnDocumentSpace(const Rect2& rect) {
    return Store(fNeedingDrawnDocumentSpace, rect, "Setting fViewRectNeedingDrawnDocumentSpace twice in DrawContext");
}
DrawContextBuilder& DrawContextBuilder::SetViewRectNeedingDrawnViewSpace(const Rect2& rect) {
    return Store(fNeedingDrawnViewSpace, rect, "Setting viewRectNeedingDrawnViewSpace twice in DrawContext");
}
DrawContextBuilder& DrawContextBuilder::SetViewVisibleDocumentSpace(const Rect2& rect) {
    return Store(fVisibleDocumentSpace, rect, "Setting viewVisibleDocumentSpace twice in DrawContext");
}
DrawContextBuilder& DrawContextBuilder::SetViewVisibleViewSpace(const Rect2& rect) {
    return Store(fVisibleViewSpace, rect, "Setting viewVisibleViewSpace twice in DrawContext");
}
DrawContextBuilder& DrawContextBuilder::SetDocumentToViewMatrix(const GraphicsMatrix& matrix) {
    return Store(fDocumentToView, matrix, "Setting documentToViewMatrix twice in DrawContext");
}

DrawContext DrawContextBuilder::Build() const {
    // Comparing the two visible flags lets both or neither through and rejects one alone.
    if (!fDocumentSpace.set || !fViewSpace.set || !fNeedingDrawnDocumentSpace.set || !fNeedingDrawnViewSpace.set ||
        !fDocumentToView.set || fVisibleDocumentSpace.set != fVisibleViewSpace.set) {
        throw std::invalid_argument("Not a complete DrawContext specification");
    }
    DrawContext context;
    // Without a call to SetHDC this is the default DrawDevice, which tests false.
    context.device = fDevice.value;
    context.hasVisibleRects = fVisibleDocumentSpace.set;
    // The screen scale is asked for only with visible rectangles; otherwise k is 1 and the scaled
    // copies below equal their sources.
    context.screenScale = context.hasVisibleRects ? CoreUI::ResetScreenResolutionScale() : 1;
    const double k = context.screenScale;
    context.documentSpace = fDocumentSpace.value;
    context.viewSpace = fViewSpace.value;
    context.documentSpaceScaled = Scaled(fDocumentSpace.value, k);
    context.viewRectNeedingDrawnDocumentSpace = fNeedingDrawnDocumentSpace.value;
    context.viewRectNeedingDrawnViewSpace = fNeedingDrawnViewSpace.value;
    context.viewRectNeedingDrawnViewSpaceScaled = Scaled(fNeedingDrawnViewSpace.value, k);
    context.documentToViewMatrix = fDocumentToView.value;
    context.documentToViewMatrixScaled = Scaled(fDocumentToView.value, k);
    if (context.hasVisibleRects) {
        context.viewVisibleDocumentSpace = fVisibleDocumentSpace.value;
        context.viewVisibleViewSpace = fVisibleViewSpace.value;
        context.viewVisibleViewSpaceScaled = Scaled(fVisibleViewSpace.value, k);
    } else {
        context.viewVisibleDocumentSpace = context.viewVisibleViewSpace = context.viewVisibleViewSpaceScaled =
            Rect2(0, 0, 0, 0);
    }
    return context;
}
