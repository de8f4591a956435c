#pragma once
// The raster layer of a map that shows its distortion: every pixel of the map's grid coloured by
// how much the projection distorts there, as the map's distortion specification asks.

#include "map/layers/LayerCoordinates.h"
#include "map/settings/MapDescriptor.h"

#include "reprojection/distortion/DistortionMap.h"

#include <cstdint>

class DistortionSpec;

namespace Render {

// The transfer functions of a specification, for a map of `pixelsPerDegree` (its fScale). With
// g the gradations and r(w) = (1 + sin(w/2)) / (1 - sin(w/2)) the axis ratio of maximum angular
// deformation w, each graded by g over the scale:
//   angular (0): linear between the angular bounds, or logarithmic in the axis ratio between
//                r(minimum) and r(maximum);
//   areal (1), scalar (3): linear between the bounds, or logarithmic relative to the minimum;
//   any other measure: the areal, angular and scalar logarithmic functions between the bounds,
//                without gradations.
// A non-zero mapping counts as logarithmic. DistortionMap::Error kBadParameter for bounds the
// functions refuse.
DistortionMap::ExpressionList DistortionTransferFunctions(const DistortionSpec& spec, double pixelsPerDegree);

// Draws the distortion map of `map` (the renderer's copy) into a new 32-bit RGB image of the
// range map's grid and hands it to `setImage` for `layerIndex` before any pixel is computed.
// Nothing without a range map, or when the extent is unusable (no image is handed over then).
// Errors: the transfer functions' DistortionMap::Error, before the image is handed over; the
// distortion map's errors and cancel_exception while it runs.
void DrawDistortionLayer(std::uint32_t layerIndex, const MapPageItemChurnDescriptor::Class& map,
                         SetRasterImageFunctor& setImage);

}  // namespace Render
