#include "imaging/color/IColorSpace.h"
#include "imaging/model/ImageModelRaster.h"

#include <algorithm>

namespace {

// Whether pixels of `bits` with alpha, packed and unpacked by the space's model, hold its
// colours: grey with alpha at 16 (8 + 8) or 32 (16 + 16) bits, three channels and alpha at 32
// (8 each) or 64 (16 each), CMYK and alpha at 40. Elsewhere packing stores 0, drops the alpha
// or disagrees with unpacking.
bool HoldsColorsOf(ColorModel model, unsigned bits) {
    switch (model.Code()) {
        case ColorModel::Gray: return bits == 16 || bits == 32;
        case ColorModel::RGB:
        case ColorModel::CIELab:
        case ColorModel::CIEXYZ: return bits == 32 || bits == 64;
        case ColorModel::CMYK: return bits == 40;
        default: return false;
    }
}

template <unsigned Bits>
std::shared_ptr<IImageModel> Make(std::uint32_t width, std::uint32_t height, std::shared_ptr<const IColorSpace> space,
                                  unsigned bitsPerSample, Vector2 unitVector, DistanceUnits unitLength) {
    return std::make_shared<ImageModelRaster<Bits, 1>>(width, height, std::move(space),
                                                       static_cast<std::uint8_t>(bitsPerSample), unitVector,
                                                       std::move(unitLength));
}

}  // namespace

std::shared_ptr<IImageModel> IImageModel::Create(std::uint32_t width, std::uint32_t height,
                                                 std::shared_ptr<const IColorSpace> space,
                                                 std::uint8_t bitsPerChannel, Vector2 unitVector,
                                                 DistanceUnits unitLength) {
    if (!space) throw ImageModelError(ImageModelError::kIncoherentColorModel);
    // One sample is always kept for alpha.
    const unsigned samples = space->ChannelCount() + 1u;
    const unsigned bits = std::clamp<unsigned>(bitsPerChannel, 8, 16);
    const unsigned bitsPerPixel = std::clamp((samples * bits + 7) / 8 * 8, 8u, 64u);
    const unsigned bitsPerSample = std::min(bits, bitsPerPixel / samples);
    // 56-bit pixels are stored in 64 bits.
    const unsigned stored = bitsPerPixel == 56 ? 64 : bitsPerPixel;
    if (!HoldsColorsOf(space->GetKind(), stored)) throw ImageModelError(ImageModelError::kIncoherentColorModel);
    // The selection by bits per pixel; the check above leaves only 16, 32, 40 and 64.
    switch (stored) {
        case 8: return Make<8>(width, height, std::move(space), bitsPerSample, unitVector, std::move(unitLength));
        case 16: return Make<16>(width, height, std::move(space), bitsPerSample, unitVector, std::move(unitLength));
        case 24: return Make<24>(width, height, std::move(space), bitsPerSample, unitVector, std::move(unitLength));
        case 32: return Make<32>(width, height, std::move(space), bitsPerSample, unitVector, std::move(unitLength));
        case 40: return Make<40>(width, height, std::move(space), bitsPerSample, unitVector, std::move(unitLength));
        case 48: return Make<48>(width, height, std::move(space), bitsPerSample, unitVector, std::move(unitLength));
        case 64: return Make<64>(width, height, std::move(space), bitsPerSample, unitVector, std::move(unitLength));
        default: throw ImageModelError(ImageModelError::kIllegalBitCount);
    }
}
