/*
 * Turns the bit count and alpha flag that an image model reports at run time into one compile-time
 * WrapRaster instance, which looks up the pixel map by a type test and wraps it.
 */
#include "imaging/model/ImageModelTiling.h"

namespace ImageTiling {

std::shared_ptr<ITiledImage> MakeGenericWrapper(const std::shared_ptr<IImageModel>& image) {
    const unsigned bits = image->GetBitsPerPixel();
    const bool alpha = image->HasAlpha();
    // Past this test only 0 and the multiples of 8 up to 64 remain, so the default label is
    // reached by 0 alone; 12 fails on the remainder, 72 on the size.
    if (bits > 64 || bits % 8 != 0) throw Error(Error::kUnimplementedBitCount);
    switch (bits) {
        case 16: return alpha ? WrapRaster<16, 1>(image) : WrapRaster<16, 0>(image);
        case 24: return alpha ? WrapRaster<24, 1>(image) : WrapRaster<24, 0>(image);
        case 32: return alpha ? WrapRaster<32, 1>(image) : WrapRaster<32, 0>(image);
        case 40: return alpha ? WrapRaster<40, 1>(image) : WrapRaster<40, 0>(image);
        case 48: return alpha ? WrapRaster<48, 1>(image) : WrapRaster<48, 0>(image);
        case 56: return alpha ? WrapRaster<56, 1>(image) : WrapRaster<56, 0>(image);
        case 64: return alpha ? WrapRaster<64, 1>(image) : WrapRaster<64, 0>(image);
        case 8: return alpha ? WrapRaster<8, 1>(image) : WrapRaster<8, 0>(image);
        // 0 bits: no format of its own; the 8-bit view with alpha refuses it.
        default: return WrapRaster<8, 1>(image);
    }
}

}  // namespace ImageTiling
