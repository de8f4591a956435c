#pragma once
// Resampling a tiled image to another pixel size, one destination row at a time, so that neither
// image is ever held whole in memory.
//
// A source of at least 2 x 2 pixels is resampled bilinearly with 8-bit fixed-point weights:
// SpecialDecimation::ComputeGoodMapping maps each destination column and row to a source index i
// (at most size - 2) and a fraction f, the weight w = trunc(256 f); every sample (colour and alpha
// alike) is D = ((S[r][c+1] (256 - wx) + wx S[r][c]) wy + (S[r+1][c+1] (256 - wx) + wx S[r+1][c])
// (256 - wy)) >> 16. Weights within 0..256 keep D in range and colour within alpha; when the
// destination is larger than the source the first and last rows and columns extrapolate
// (weights outside 0..256), and D is then clamped to the sample's range and colour to its alpha.
// A source 1 pixel wide or high is resampled by nearest neighbour: destination pixel x takes
// source column trunc(x / new width x width), row y source row trunc(y / new height x height).

#include "tiles/image/SwappedTiledImage.h"

#include <cstdint>
#include <memory>

namespace TiledImageUtils {

// A new image made by `factory`, of the source's format and new width x new height, filled by
// resampling `source` (one progress step a destination row when `showProgress`). Errors:
// Formatting::Exception "Unsupported image attributes" for a source outside the four tile
// formats (before the factory is asked) and when the factory makes no image; the transfers'
// errors and cancel_exception pass through. A source without pixels leaves the new image as the
// factory made it.
std::shared_ptr<ITiledImage> ResampleTiledImage(TiledImageFactory factory, const std::shared_ptr<ITiledImage>& source,
                                                std::uint32_t newWidth, std::uint32_t newHeight, bool showProgress);

}  // namespace TiledImageUtils
