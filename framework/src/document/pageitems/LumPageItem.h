#pragma once
// Page items: everything placed on a document's page. ILumPageItem is what views, tools, the
// document controller and the exporters measure, hit-test, move, draw and describe; LumPageItem
// joins it to ModelObject and supplies the defaults. Document coordinates are points (doubles);
// a rectangle's corners may come in either order.

#include "document/model/ModelObject.h"

#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Rect2.h"
#include "runtime/encoding/UTFString.h"

struct DrawContext;
class LayerSink;

class ILumPageItem {
public:
    virtual ~ILumPageItem() = default;
    // The item's extent.
    virtual Rect2 Bounds() = 0;
    // The area its drawing covers; views invalidate both rectangles when the item changes.
    virtual Rect2 DrawRect() = 0;
    virtual bool HitTest(Vector2 point) = 0;
    // Moves the item, recording the change first (inside a transaction).
    virtual void Translate(Vector2 offset) = 0;
    // Draws the item on the context's device (a graphics port; none: nothing is drawn), through
    // the context's document-to-view matrix.
    virtual void Draw(const DrawContext& context) = 0;
    // Hands each layer's rectangle, picture and recorded drawing to the export code's sink.
    virtual void RenderImage(LayerSink& sink) = 0;
    // The information palette's text while the pointer rests on the item.
    virtual UTF8String Description(Vector2 point, const GraphicsMatrix& viewMatrix) = 0;
    // True with the item's pixels per point when it has one.
    virtual bool GetResolution(double& pixelsPerPoint) = 0;
    // Discards the item's pictures and renders them again.
    virtual void Redraw() = 0;
};

class LumPageItem : public ModelObject, public ILumPageItem {
public:
    UTF8String Description(Vector2, const GraphicsMatrix&) override { return UTF8String(); }
    void Redraw() override {}
};

// `point` lies in `rect`, edges included, whatever the order of its corners.
inline bool RectContains(const Rect2& rect, Vector2 point) noexcept {
    return Between(rect.x0, point.x, rect.x1) && Between(rect.y0, point.y, rect.y1);
}
