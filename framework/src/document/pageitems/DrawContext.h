#pragma once
// What a page item reads of one drawing pass into a window: the device it draws on, a graphics
// port in place of a device context, and the matrix from document to view coordinates. The full
// draw context of the drawing passes (its rectangles, screen scale and builder) belongs with the
// graphics ports and is not built yet; this is the part page items need of it.

#include "numerics/geometry/GraphicsMatrix.h"

class IGraphicsPort;

struct DrawContext {
    // Drawn in view coordinates: the items map their points through the matrix themselves.
    IGraphicsPort* device = nullptr;
    GraphicsMatrix documentToViewMatrix;
};
