#include "imaging/tiling/ImageTiling.h"

namespace ImageTiling {

namespace {

struct TileSize {
    std::uint32_t width;
    std::uint32_t height;
};

// The tile geometry by bits per pixel; false for a depth without tiled images.
bool TileSizeFor(std::uint8_t bitsPerPixel, TileSize& size) noexcept {
    switch (bitsPerPixel) {
    case 8: size = {64, 64}; return true;
    case 16: size = {64, 32}; return true;
    case 24:
    case 32: size = {32, 32}; return true;
    case 40:
    case 48:
    case 56:
    case 64: size = {32, 16}; return true;
    default: return false;
    }
}

}  // namespace

template <unsigned N>
Ptr<N>::Ptr(std::uint32_t samplesPerPixel, std::shared_ptr<PixelMap<N>> map)
    : fMap(std::move(map)), fSamplesPerPixel(samplesPerPixel) {
    if (samplesPerPixel == 0) throw Error(Error::kUnimplementedBitCount);
    if (!fMap) throw Error(Error::kPointerNotAsClaimed);
}

GenericWrapper::GenericWrapper(PixelMapBase* map, std::uint8_t bitsPerPixel, std::uint8_t samplesPerPixel)
    : fMap(map), fBitsPerPixel(bitsPerPixel), fSamplesPerPixel(samplesPerPixel) {
    TileSize tile{};
    if (!TileSizeFor(bitsPerPixel, tile) || samplesPerPixel == 0) throw Error(Error::kUnimplementedBitCount);
    // A map of another depth would be read with the wrong tile geometry.
    if (map == nullptr || map->BitsPerPixel() != bitsPerPixel) throw Error(Error::kPointerNotAsClaimed);
    fWidth = map->Width();
    fHeight = map->Height();
    fTileWidth = tile.width;
    fTileHeight = tile.height;
    fTilesAcross = static_cast<std::uint32_t>(map->TilesAcross());
    fTilesDown = static_cast<std::uint32_t>(map->TilesDown());
}

GenericWrapper::GenericWrapper(std::shared_ptr<PixelMapBase> map, std::uint8_t bitsPerPixel,
                               std::uint8_t samplesPerPixel)
    : GenericWrapper(map.get(), bitsPerPixel, samplesPerPixel) {
    fShare = std::move(map);
}

std::shared_ptr<ITiledImage> MakeShared(GenericWrapper* wrapper) {
    // shared_ptr's constructor deletes the wrapper itself when its control block fails.
    return std::shared_ptr<ITiledImage>(wrapper);
}

template class Ptr<8>;
template class Ptr<16>;
template class Ptr<24>;
template class Ptr<32>;
template class Ptr<40>;
template class Ptr<48>;
template class Ptr<64>;

}  // namespace ImageTiling
