/*
 * Fills a pen record through the source's virtual getters, so overriding getters decide the
 * values; its matrix is not read.
 */
#include "imaging/graphicsstate/GraphicsStateRaster.h"

#include "imaging/color/IColor.h"

GraphicsStateRaster::GraphicsStateRaster(const IGraphicsState& state) {
    fCurrentPoint = state.GetCurrentPoint();
    fPenColor = state.GetPenColor();
    fFillColor = state.GetFillColor();
    fLineWidth = state.GetLineWidth();
    fPenMode = state.GetPenMode();
    fStrokeAlignment = state.GetStrokeAlignment();
}
