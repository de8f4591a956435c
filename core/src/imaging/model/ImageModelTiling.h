#pragma once
// Tiled-image views of image models whose format is known only at run time, and the pixel map
// behind a model of a given format.
//
// A view made here keeps a share of the model's pixel map for its own life, so it stays
// readable after the model is gone; the pixels and changed marks are the map's, shared with the
// model's own tiled view and every other view of the map.

#include "imaging/model/ImageModelRaster.h"
#include "imaging/tiling/ImageTiling.h"

#include <memory>

namespace ImageTiling {

// The pixel map of a model that is an ImageModelRaster<Bits, Alpha> (a run-time type test); an
// empty pointer for any other model. Raises nothing.
template <unsigned Bits, unsigned Alpha>
std::shared_ptr<PixelMap<Bits>> FromTiledImage(const std::shared_ptr<IImageModel>& image) {
    const auto* model = dynamic_cast<const ImageModelRaster<Bits, Alpha>*>(image.get());
    return model != nullptr ? model->GetPixelMap() : nullptr;
}

// A GenericWrapper of Bits per pixel and the model's sample count over the pixel map that
// FromTiledImage<Bits, Alpha> finds, under a shared pointer. For Bits 8, 16, 24, 32, 40, 48,
// 56 and 64; no model has 56 bits, so that one, like any model of another class, throws
// Error kPointerNotAsClaimed.
template <unsigned Bits, unsigned Alpha>
std::shared_ptr<ITiledImage> WrapRaster(const std::shared_ptr<IImageModel>& image) {
    std::shared_ptr<PixelMapBase> map;
    if constexpr (Bits != 56) map = FromTiledImage<Bits, Alpha>(image);
    return MakeShared(new GenericWrapper(std::move(map), Bits, image->GetSampleCount()));
}

// The view of a model's pixels chosen by its GetBitsPerPixel and HasAlpha: Error
// kUnimplementedBitCount for bits per pixel above 64 or not a multiple of 8, and
// kPointerNotAsClaimed when the model is not the ImageModelRaster of the format it reports
// (0 and 56 bits included).
std::shared_ptr<ITiledImage> MakeGenericWrapper(const std::shared_ptr<IImageModel>& image);

}  // namespace ImageTiling
