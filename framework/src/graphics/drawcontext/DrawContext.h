#pragma once
// Where a page item draws when it paints itself into a window: the device, the document and view
// rectangles of the window, the part that needs drawing and the part that is visible (each in
// document and in view space) and the matrix from document to view coordinates. A plain value,
// made by DrawContextBuilder once every part has been given.

#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Rect2.h"
#include "runtime/appinfo/AppInfo.h"  // CoreUI::ResetScreenResolutionScale

class IGraphicsPort;

// The device a drawing pass paints on, where a window system would hand out a device context: a
// port drawing in view coordinates and the device's resolution. A null port is no device.
struct DrawDevice {
    IGraphicsPort* port = nullptr;
    double pixelsPerPoint = 1;

    explicit operator bool() const noexcept { return port != nullptr; }
};

struct DrawContext {
    DrawDevice device;  // may be no device
    bool hasVisibleRects = false;
    double screenScale = 1;
    Rect2 documentSpace;
    Rect2 viewSpace;
    Rect2 documentSpaceScaled;  // documentSpace times the screen scale
    Rect2 viewRectNeedingDrawnDocumentSpace;
    Rect2 viewRectNeedingDrawnViewSpace;
    Rect2 viewRectNeedingDrawnViewSpaceScaled;
    GraphicsMatrix documentToViewMatrix;
    GraphicsMatrix documentToViewMatrixScaled;  // all six elements times the screen scale
    Rect2 viewVisibleDocumentSpace;  // all zero without visible rectangles
    Rect2 viewVisibleViewSpace;
    Rect2 viewVisibleViewSpaceScaled;
};

// Collects the parts of a context, each exactly once. A setter for a part already set throws
// std::runtime_error "Setting <part> twice in DrawContext" and keeps the first value.
class DrawContextBuilder {
public:
    DrawContextBuilder() = default;

    DrawContextBuilder& SetHDC(DrawDevice device);
    DrawContextBuilder& SetDocumentSpace(const Rect2& rect);
    DrawContextBuilder& SetViewSpace(const Rect2& rect);
    DrawContextBuilder& SetViewRectNeedingDrawnDocumentSpace(const Rect2& rect);
    DrawContextBuilder& SetViewRectNeedingDrawnViewSpace(const Rect2& rect);
    DrawContextBuilder& SetViewVisibleDocumentSpace(const Rect2& rect);
    DrawContextBuilder& SetViewVisibleViewSpace(const Rect2& rect);
    DrawContextBuilder& SetDocumentToViewMatrix(const GraphicsMatrix& matrix);

    // The context. The device is optional; the two spaces, both rectangles needing drawn and the
    // matrix are required, and the two visible rectangles go together: otherwise
    // std::invalid_argument "Not a complete DrawContext specification". Without the visible
    // rectangles the scale is 1 and they are all zero. The builder is left as it was.
    DrawContext Build() const;

private:
    template <class T>
    struct Part {
        T value;
        bool set = false;
    };
    template <class T>
    DrawContextBuilder& Store(Part<T>& part, const T& value, const char* message);

    Part<DrawDevice> fDevice;
    Part<Rect2> fDocumentSpace, fViewSpace;
    Part<Rect2> fNeedingDrawnDocumentSpace, fNeedingDrawnViewSpace;
    Part<Rect2> fVisibleDocumentSpace, fVisibleViewSpace;
    Part<GraphicsMatrix> fDocumentToView;
};
