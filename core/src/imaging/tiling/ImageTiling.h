#pragma once
// In-memory tiled images over pixel stores:
// - ImageTiling::Ptr<N>, made by MakeForImage, shares ownership of a PixelMap<N> of a bit depth
//   known at compile time (N = 8, 16, 24, 32, 40, 48, 64);
// - ImageTiling::GenericWrapper views a pixel map whose depth is known only at run time; made
//   over a caller's map it owns nothing (the caller keeps the map alive while the view is
//   used), made over a shared map it keeps that share for its own life.
// Neither copies pixels; both report the pixel map's geometry and its changed marks, which live
// in the pixel map, so every view over one map shares them. Tiles never move or go while the
// map lives, so RetainTile and ReleaseTile do nothing.

#include "runtime/exceptions/CodedError.h"
#include "imaging/pixelmap/PixelMap.h"
#include "imaging/tiling/TiledImage.h"

#include <cstdint>
#include <exception>
#include <memory>

namespace ImageTiling {

class Error : public lum::CodedError<Error> {
public:
    enum : std::int32_t { kPointerNotAsClaimed = 0, kUnimplementedBitCount = 1, kEightBitPixelsWithAlpha = 2 };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kPointerNotAsClaimed, "ImageTiling::Error: pointerNotAsClaimed"},
        {kUnimplementedBitCount, "ImageTiling::Error: unimplementedBitCount"},
        {kEightBitPixelsWithAlpha, "ImageTiling::Error: eightBitPixelsWithAlpha"},
    };
    static constexpr const char* kUnknownText = "ImageTiling::Error: unknown error";
};

// The view of a PixelMap<N> with a fixed number of samples per pixel.
template <unsigned N>
class Ptr final : public ITiledImage {
    static_assert(N % 8 == 0 && N >= 8 && N <= 64 && N != 56, "no tiled image of this depth");

public:
    // Adds a share of `map`. Throws Error kUnimplementedBitCount for 0 samples per pixel (the
    // bits per sample would divide by zero) and kPointerNotAsClaimed for an empty map.
    Ptr(std::uint32_t samplesPerPixel, std::shared_ptr<PixelMap<N>> map);

    std::uint32_t BitsPerPixel() const override { return N; }
    std::uint32_t BitsPerSample() const override { return N / fSamplesPerPixel; }
    std::uint32_t SamplesPerPixel() const override { return fSamplesPerPixel; }
    std::uint32_t Width() const override { return fMap->Width(); }
    std::uint32_t Height() const override { return fMap->Height(); }
    std::uint32_t TileWidth() const override { return PixelMap<N>::kTileWidth; }
    std::uint32_t TileHeight() const override { return PixelMap<N>::kTileHeight; }
    std::uint32_t TilesAcross() const override { return static_cast<std::uint32_t>(fMap->TilesAcross()); }
    std::uint32_t TilesDown() const override { return static_cast<std::uint32_t>(fMap->TilesDown()); }
    void RetainTile(void*) override {}
    void* GetTile(std::uint32_t index) override { return fMap->Tile(index); }
    void ReleaseTile(void*) override {}
    void MarkTileChanged(std::uint32_t index) override { fMap->MarkTileChanged(index); }
    std::shared_ptr<ChangedTileSet> TakeChangedTiles() override { return fMap->TakeChangedTiles(); }

    const std::shared_ptr<PixelMap<N>>& Map() const noexcept { return fMap; }

private:
    std::shared_ptr<PixelMap<N>> fMap;
    std::uint32_t fSamplesPerPixel;
};

// A new Ptr<N> over `map` under a shared pointer. Image models pass N div their bits per
// sample; the layer code passes 4 for its 32-bit maps.
template <unsigned N>
std::shared_ptr<ITiledImage> MakeForImage(std::uint32_t samplesPerPixel, std::shared_ptr<PixelMap<N>> map) {
    return std::make_shared<Ptr<N>>(samplesPerPixel, std::move(map));
}

// The view of a pixel map of run-time depth. Bits per pixel 8, 16, 24, 32, 40, 48, 56 or 64
// (56 has no pixel map: it is accepted, and every map is refused for it). Tile geometry by the
// bits per pixel as in TiledImage.h; width, height and tile counts copied from the map.
class GenericWrapper final : public ITiledImage {
public:
    // Over a map the caller keeps alive. Throws Error kUnimplementedBitCount for bits per pixel
    // outside the list above or 0 samples per pixel (also with an empty map), then
    // kPointerNotAsClaimed for an empty map or one whose depth differs from the bits claimed.
    // Allocates nothing.
    GenericWrapper(PixelMapBase* map, std::uint8_t bitsPerPixel, std::uint8_t samplesPerPixel);
    // The same over a shared map; the view keeps the share for its life.
    GenericWrapper(std::shared_ptr<PixelMapBase> map, std::uint8_t bitsPerPixel, std::uint8_t samplesPerPixel);

    std::uint32_t BitsPerPixel() const override { return fBitsPerPixel; }
    std::uint32_t BitsPerSample() const override { return fBitsPerPixel / fSamplesPerPixel; }
    std::uint32_t SamplesPerPixel() const override { return fSamplesPerPixel; }
    std::uint32_t Width() const override { return fWidth; }
    std::uint32_t Height() const override { return fHeight; }
    std::uint32_t TileWidth() const override { return fTileWidth; }
    std::uint32_t TileHeight() const override { return fTileHeight; }
    std::uint32_t TilesAcross() const override { return fTilesAcross; }
    std::uint32_t TilesDown() const override { return fTilesDown; }
    void RetainTile(void*) override {}
    void* GetTile(std::uint32_t index) override { return fMap->Tile(index); }
    void ReleaseTile(void*) override {}
    void MarkTileChanged(std::uint32_t index) override { fMap->MarkTileChanged(index); }
    std::shared_ptr<ChangedTileSet> TakeChangedTiles() override { return fMap->TakeChangedTiles(); }

private:
    PixelMapBase* fMap;
    std::shared_ptr<PixelMapBase> fShare;
    std::uint8_t fBitsPerPixel;
    std::uint8_t fSamplesPerPixel;
    std::uint32_t fWidth;
    std::uint32_t fHeight;
    std::uint32_t fTileWidth;
    std::uint32_t fTileHeight;
    std::uint32_t fTilesAcross;
    std::uint32_t fTilesDown;
};

// Puts a new wrapper under a shared pointer that destroys it with the last holder; if the
// pointer's bookkeeping cannot be allocated the wrapper is destroyed and the failure passes on.
std::shared_ptr<ITiledImage> MakeShared(GenericWrapper* wrapper);

extern template class Ptr<8>;
extern template class Ptr<16>;
extern template class Ptr<24>;
extern template class Ptr<32>;
extern template class Ptr<40>;
extern template class Ptr<48>;
extern template class Ptr<64>;

}  // namespace ImageTiling
