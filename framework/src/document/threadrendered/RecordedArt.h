#pragma once
// What the text and vector-art items share for their pictures: recording drawing calls into a
// display list through the optimizing port, the one-pixel-per-point image that holds a layer
// (8-bit premultiplied RGBA), and rasterising a recording into it.

#include "graphics/displaylist/AnchoredDisplayList.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/port/IGraphicsPort.h"

#include "numerics/geometry/Rect2.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace RecordedArt {

// A new list holding what `draw` made on the port it is given (set_defaults already called);
// errors of `draw` pass through and the recording is dropped.
std::shared_ptr<DisplayList> Record(const std::function<void(const std::shared_ptr<IGraphicsPort>&)>& draw);

// A new layer image of that format (TiledMipMappedImages::Create). A size of 0, or a format or
// size no image can hold: Formatting::Exception "Cannot create a layer image of ^1 x ^2 pixels".
std::shared_ptr<ITiledMipMappedImage> CreateLayerImage(std::uint32_t bytesPerSample, std::uint32_t samplesPerPixel,
                                                       std::int64_t pixelWidth, std::int64_t pixelHeight);
// The same with 1-byte samples, 4 to a pixel: the drawn items' format.
std::shared_ptr<ITiledMipMappedImage> CreateImage(std::int32_t pixelWidth, std::int32_t pixelHeight);

// The recording anchored on `bounds`: its first corner on the image's first pixel.
std::shared_ptr<AnchoredDisplayList> Anchor(std::shared_ptr<DisplayList> list, const Rect2& bounds);

// Draws `list` over the whole of the image's level 0, replacing its pixels; the rasteriser's
// errors (cancel_exception among them) pass through.
void Rasterize(const std::shared_ptr<AnchoredDisplayList>& list, const std::shared_ptr<ITiledMipMappedImage>& image);

// The pixel count for a side of `points` points at one pixel a point, halves to even, for art
// whose size comes from outside: not finite, negative, or above the largest document side
// (the special setting "document/max_linear_points"): Formatting::Exception "The art is too
// large: ^1 points (at most ^2)".
std::int32_t PixelsForPoints(double points);

}  // namespace RecordedArt
