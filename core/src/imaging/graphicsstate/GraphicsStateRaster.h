#pragma once
// The records a graphics state is made of, as plain values that the image models save on their
// stacks: PenStateRaster is the pen record, GraphicsStateRaster the pen record with the
// user-to-device matrix S (IGraphicsState.h). Copies share the colour objects; they never clone
// them.

#include "imaging/graphicsstate/IGraphicsState.h"

#include <cstdint>
#include <memory>

class PenStateRaster {
public:
    // Current point (NaN, NaN), no colours, line width 1, pen mode 0, stroke alignment NaN.
    PenStateRaster() = default;
    // Copying and assigning take every pen field: the point, both colour shares, the line
    // width, the pen mode and the stroke alignment.

protected:
    Vector2 fCurrentPoint;
    std::shared_ptr<IColor> fPenColor;
    std::shared_ptr<IColor> fFillColor;
    double fLineWidth = 1;
    std::uint8_t fPenMode = 0;
    StrokeAlignment fStrokeAlignment;
};

// The matrix is a virtual base so that a class joining several graphics-state classes holds
// one S. Copying and assigning take the pen fields and all six matrix elements.
class GraphicsStateRaster : public PenStateRaster, public virtual GraphicsMatrix {
public:
    // A new pen record and S = (1, 0, 0, -1, 0, 0); the states made by CGraphicsState and the
    // image models go on to S = D.
    GraphicsStateRaster() noexcept : GraphicsMatrix(1, 0, 0, -1, 0, 0) {}
    // The pen record read from another state through its getters (current point, pen colour,
    // fill colour, line width, pen mode, stroke alignment); S is the identity.
    explicit GraphicsStateRaster(const IGraphicsState& state);
    GraphicsStateRaster(const GraphicsStateRaster&) = default;
    GraphicsStateRaster& operator=(const GraphicsStateRaster&) = default;
    ~GraphicsStateRaster() = default;

protected:
    GraphicsMatrix& Matrix() noexcept { return *this; }
    const GraphicsMatrix& Matrix() const noexcept { return *this; }
};
