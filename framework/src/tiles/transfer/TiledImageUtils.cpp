#include "tiles/transfer/TiledImageUtils.h"

#include "tiles/image/SwappedTiledImage.h"

#include "imaging/pixelformat/PixelConversions.h"
#include "imaging/pixelformat/PixelFormat.h"
#include "runtime/errors/Assertion.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/threads/Cancellation.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TiledImageUtils {

namespace {

// Whether `rows` runs of `bytes` bytes, `stride` apart, are all 0.
bool AllZero(const unsigned char* run, std::uint64_t rows, std::size_t bytes, std::int32_t stride) noexcept {
    for (std::uint64_t r = 0; r < rows; ++r, run += stride) {
        std::uint64_t any = 0;
        std::size_t i = 0;
        for (; i + 8 <= bytes; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, run + i, sizeof word);
            any |= word;
        }
        for (; i < bytes; ++i) any |= run[i];
        if (any != 0) return false;
    }
    return true;
}

// Tiles a read of a swapped image takes at once (see Transfer).
constexpr std::uint32_t kReadRun = 16;

// `clearStaysClear` (with a replacing kernel): the kernel turns a buffer pixel of zero bytes into
// a tile pixel of zero bytes, so that a whole tile replaced by such pixels can be kept as a blank
// tile of the backing file without a slot of the tile cache.
template <std::uint32_t PixelBytes>
void Transfer(ITiledImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
              unsigned char* buffer, std::int32_t cbotnr, std::uint32_t cbpp, RunKernel kernel, bool toImage, bool replaces,
              bool clearStaysClear) {
    const std::uint32_t tw = image.TileWidth(), th = image.TileHeight(), across = image.TilesAcross();
    const std::uint32_t tileRowBytes = tw * PixelBytes;
    const std::uint64_t right = std::uint64_t{x} + width, bottom = std::uint64_t{y} + height;
    const std::uint32_t firstColumn = x / tw, lastColumn = static_cast<std::uint32_t>((right - 1) / tw);
    // A swapped image's uniform tiles (blank ones above all) are read from their word and
    // replaced by one, without taking a slot of the tile cache for them; the tiles the cache
    // holds go the usual way.
    UniformTiles* const uniform = dynamic_cast<UniformTiles*>(&image);
    const bool storeClear = uniform != nullptr && toImage && replaces && clearStaysClear;
    alignas(8) unsigned char uniformTile[TileBackingFile::kTileBytes];
    bool uniformFilled = false;
    std::uint64_t uniformWord = 0;
    CheckCancelled();
    // The tile row's part of the rectangle in the tile of `column`, read or written by `kernel`.
    const auto run = [&](std::uint64_t row, std::uint32_t column, unsigned char* tile, std::uint64_t top, std::uint64_t end,
                         std::uint32_t pixels, unsigned char* bufferRun) {
        const std::uint64_t left = std::max<std::uint64_t>(x, std::uint64_t{column} * tw);
        unsigned char* tileRun = tile + (top - row * th) * tileRowBytes + (left - std::uint64_t{column} * tw) * PixelBytes;
        for (std::uint64_t py = top; py < end; ++py, tileRun += tileRowBytes, bufferRun += cbotnr) kernel(bufferRun, tileRun, pixels);
    };
    for (std::uint64_t row = y / th; row * th < bottom; ++row) {
        CheckCancelled();
        const std::uint64_t top = std::max<std::uint64_t>(y, row * th);
        const std::uint64_t end = std::min<std::uint64_t>((row + 1) * th, bottom);
        const auto pixelsIn = [&](std::uint32_t column) {
            const std::uint64_t left = std::max<std::uint64_t>(x, std::uint64_t{column} * tw);
            return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{column + 1} * tw, right) - left);
        };
        const auto bufferAt = [&](std::uint32_t column) {
            const std::uint64_t left = std::max<std::uint64_t>(x, std::uint64_t{column} * tw);
            return buffer + static_cast<std::int64_t>(top - y) * cbotnr + (left - x) * cbpp;
        };
        if (!toImage && uniform != nullptr) {
            // A read of a swapped image takes a run of the row's tiles that are ready (cached, or
            // one word in the file) at one taking of the cache's lock and lets go of them at
            // another: a few slots at a time, where eight threads reading tile by tile met at the
            // cache's lock at every tile. A tile that must be read in is taken alone.
            for (std::uint32_t column = firstColumn; column <= lastColumn;) {
                CheckCancelled();
                const auto index = static_cast<std::uint32_t>(column + row * across);
                void* tiles[kReadRun];
                std::uint64_t words[kReadRun];
                std::uint32_t got = uniform->GetTilesUnlessUniform(index, std::min(kReadRun, lastColumn + 1 - column), tiles, words);
                if (got == 0) {
                    tiles[0] = uniform->GetTileUnlessUniform(index, words[0]);
                    got = 1;
                }
                for (std::uint32_t i = 0; i < got; ++i, ++column) {
                    if (tiles[i] == nullptr && (!uniformFilled || words[i] != uniformWord)) {
                        TileBackingFile::FillWords(uniformTile, words[i]);
                        uniformFilled = true;
                        uniformWord = words[i];
                    }
                    run(row, column, tiles[i] != nullptr ? static_cast<unsigned char*>(tiles[i]) : uniformTile, top, end,
                        pixelsIn(column), bufferAt(column));
                }
                uniform->ReleaseTiles(tiles, got);
            }
            continue;
        }
        // Otherwise one tile locked at a time: however wide the rectangle, the transfer never
        // needs more than one slot of the tile cache.
        for (std::uint32_t column = firstColumn; column <= lastColumn; ++column) {
            CheckCancelled();
            const auto index = static_cast<std::uint32_t>(column + row * across);
            const std::uint32_t pixels = pixelsIn(column);
            const bool wholeTile = replaces && pixels == tw && top == row * th && end - top == th;
            unsigned char* const bufferRun = bufferAt(column);
            if (storeClear && wholeTile && AllZero(bufferRun, end - top, std::size_t{pixels} * cbpp, cbotnr)) {
                const TileUniform stored = uniform->StoreUniformTile(index, 0);
                if (stored == TileUniform::kChanged) image.MarkTileChanged(index);
                if (stored != TileUniform::kHeld) continue;
            }
            if (uniform != nullptr && wholeTile) {
                // The new tile is made aside and copied into its slot as it is taken: the slot is
                // not filled first, and the cache's lock is not held meanwhile.
                alignas(8) unsigned char made[TileBackingFile::kTileBytes];
                run(row, column, made, top, end, pixels, bufferRun);
                void* const copied = uniform->GetTileCopying(index, made);
                image.MarkTileChanged(index);
                image.ReleaseTile(copied);
                continue;
            }
            TileLock tile(image, index, wholeTile);
            run(row, column, tile.Pixels(), top, end, pixels, bufferRun);
            if (toImage) image.MarkTileChanged(index);
        }
    }
}

}  // namespace

namespace {

void TransferChecked(ITiledImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                     void* buffer, std::int32_t cbotnr, std::uint32_t cbpp, RunKernel kernel, bool toImage, bool replaces,
                     bool clearStaysClear) {
    if (std::uint64_t{x} + width > image.Width() || std::uint64_t{y} + height > image.Height())
        throw Formatting::Exception(
            Formatting::Printf("Error: TransferRectImpl (x=%u, y=%u, width=%u, height=%u, cbotnr=%d, cbpp=%u, d=%s) image "
                               "pixelsWide=%u pixelsHigh=%u",
                               x, y, width, height, cbotnr, cbpp, toImage ? "true" : "false", image.Width(), image.Height())
                .s.c_str());
    if (width == 0 || height == 0) return;
    auto* bytes = static_cast<unsigned char*>(buffer);
    switch (image.BitsPerPixel()) {
    case 8: return Transfer<1>(image, x, y, width, height, bytes, cbotnr, cbpp, kernel, toImage, replaces && toImage,
                                     clearStaysClear);
    case 16: return Transfer<2>(image, x, y, width, height, bytes, cbotnr, cbpp, kernel, toImage, replaces && toImage,
                                     clearStaysClear);
    case 32: return Transfer<4>(image, x, y, width, height, bytes, cbotnr, cbpp, kernel, toImage, replaces && toImage,
                                     clearStaysClear);
    case 64: return Transfer<8>(image, x, y, width, height, bytes, cbotnr, cbpp, kernel, toImage, replaces && toImage,
                                     clearStaysClear);
    default: AssertionFailed(__FILE__, __LINE__, "Unsupported format");
    }
}

}  // namespace

void TransferRectImpl(ITiledImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                      void* buffer, std::int32_t cbotnr, std::uint32_t cbpp, RunKernel kernel, bool toImage, bool replaces) {
    TransferChecked(image, x, y, width, height, buffer, cbotnr, cbpp, kernel, toImage, replaces, false);
}

int FormatIndex(const ITiledImage& image) {
    const std::uint32_t bytesPerSample = image.BitsPerSample() / 8, samples = image.SamplesPerPixel();
    if ((bytesPerSample != 1 && bytesPerSample != 2) || (samples != 2 && samples != 4)) {
        AssertionFailed(__FILE__, __LINE__, "Unsupported format");
        return -1;
    }
    return (samples == 4 ? 1 : 0) + (bytesPerSample == 2 ? 2 : 0);
}

namespace {

// The kernels of PixelConversions.h in the engine's (buffer, tile, pixels) form.
template <class Destination, class Source, void (*Kernel)(Destination*, const Source*, std::uint32_t) noexcept>
void ToBuffer(unsigned char* buffer, unsigned char* tile, std::uint32_t pixels) {
    Kernel(reinterpret_cast<Destination*>(buffer), reinterpret_cast<const Source*>(tile), pixels);
}

template <class Destination, class Source, void (*Kernel)(Destination*, const Source*, std::uint32_t) noexcept>
void ToTile(unsigned char* buffer, unsigned char* tile, std::uint32_t pixels) {
    Kernel(reinterpret_cast<Destination*>(tile), reinterpret_cast<const Source*>(buffer), pixels);
}

template <std::uint32_t PixelBytes>
void CopyToBuffer(unsigned char* buffer, unsigned char* tile, std::uint32_t pixels) {
    std::memcpy(buffer, tile, std::size_t{pixels} * PixelBytes);
}

#if defined(__SSE2__)
// The plain read of a rectangle too large to stay in the processor's caches: whole 16-byte
// blocks go to memory past the caches (no read of the destination lines first), as memcpy does
// for large copies; the rest as memcpy.
template <std::uint32_t PixelBytes>
void StreamToBuffer(unsigned char* buffer, unsigned char* tile, std::uint32_t pixels) {
    std::size_t bytes = std::size_t{pixels} * PixelBytes;
    while (bytes > 0 && reinterpret_cast<std::uintptr_t>(buffer) % 16 != 0) *buffer++ = *tile++, --bytes;
    for (; bytes >= 16; bytes -= 16, buffer += 16, tile += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(buffer), _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile)));
    std::memcpy(buffer, tile, bytes);
}

// PixelFormat::RGBA8ToBGRA8 for a rectangle too large for the caches: the same swap, with whole
// 16-byte blocks stored past the caches, so that the destination is not read first.
void StreamRGBA8ToBGRA8(unsigned char* buffer, unsigned char* tile, std::uint32_t pixels) {
    const auto misalignment = reinterpret_cast<std::uintptr_t>(buffer) % 16;
    if (misalignment % 4 != 0) return PixelFormat::RGBA8ToBGRA8(buffer, tile, pixels);
    const std::uint32_t lead = std::min<std::uint32_t>(pixels, static_cast<std::uint32_t>((16 - misalignment) % 16 / 4));
    PixelFormat::RGBA8ToBGRA8(buffer, tile, lead);
    buffer += 4 * lead, tile += 4 * lead, pixels -= lead;
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
    for (; pixels >= 4; pixels -= 4, buffer += 16, tile += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile));
        const __m128i swapped =
            _mm_or_si128(_mm_and_si128(w, keep), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(w, 16), low), _mm_slli_epi32(_mm_and_si128(w, low), 16)));
        _mm_stream_si128(reinterpret_cast<__m128i*>(buffer), swapped);
    }
    PixelFormat::RGBA8ToBGRA8(buffer, tile, pixels);
}
#endif

template <std::uint32_t PixelBytes>
void CopyToTile(unsigned char* buffer, unsigned char* tile, std::uint32_t pixels) {
    std::memcpy(tile, buffer, std::size_t{pixels} * PixelBytes);
}

using u8 = std::uint8_t;
using u16 = std::uint16_t;

// Sets in the order GA8, RGBA8, GA16, RGBA16.
constexpr RunKernel kGetRect[4] = {CopyToBuffer<2>, CopyToBuffer<4>, CopyToBuffer<4>, CopyToBuffer<8>};
#if defined(__SSE2__)
constexpr RunKernel kGetRectStreaming[4] = {StreamToBuffer<2>, StreamToBuffer<4>, StreamToBuffer<4>, StreamToBuffer<8>};
#endif
// Rectangles from this many bytes on are read past the caches.
constexpr std::uint64_t kStreamingBytes = std::uint64_t{16} << 20;
constexpr RunKernel kCopyTile[4] = {CopyToTile<2>, CopyToTile<4>, CopyToTile<4>, CopyToTile<8>};
constexpr RunKernel kSetA[4] = {ToBuffer<u8, u8, PixelFormat::GrayAlpha8ToBGRA8>, ToBuffer<u8, u8, PixelFormat::RGBA8ToBGRA8>,
                                ToBuffer<u8, u16, PixelFormat::GrayAlpha16ToBGRA8>, ToBuffer<u8, u16, PixelFormat::RGBA16ToBGRA8>};
#if defined(__SSE2__)
constexpr RunKernel kSetAStreaming[4] = {ToBuffer<u8, u8, PixelFormat::GrayAlpha8ToBGRA8>, StreamRGBA8ToBGRA8,
                                         ToBuffer<u8, u16, PixelFormat::GrayAlpha16ToBGRA8>,
                                         ToBuffer<u8, u16, PixelFormat::RGBA16ToBGRA8>};
#endif
constexpr RunKernel kSetB[4] = {ToBuffer<u8, u8, PixelFormat::GrayAlpha8ToBGRA8>, ToBuffer<u8, u8, PixelFormat::CopyRGBA8>,
                                ToBuffer<u8, u16, PixelFormat::GrayAlpha16ToBGRA8>, ToBuffer<u8, u16, PixelFormat::RGBA16ToRGBA8>};
constexpr RunKernel kSetC[4] = {ToBuffer<u16, u8, PixelFormat::GrayAlpha8ToRGBA16>, ToBuffer<u16, u8, PixelFormat::RGBA8ToRGBA16>,
                                ToBuffer<u16, u16, PixelFormat::GrayAlpha16ToRGBA16>, ToBuffer<u16, u16, PixelFormat::CopyRGBA16>};
constexpr RunKernel kFromBGRA8[4] = {ToTile<u8, u8, PixelFormat::BGRA8ToGrayAlpha8>, ToTile<u8, u8, PixelFormat::BGRA8ToRGBA8>,
                                     ToTile<u16, u8, PixelFormat::BGRA8ToGrayAlpha16>, ToTile<u16, u8, PixelFormat::BGRA8ToRGBA16>};
constexpr RunKernel kCompositeBGRA8[4] = {
    ToTile<u8, u8, PixelFormat::CompositeBGRA8OverGrayAlpha8>, ToTile<u8, u8, PixelFormat::CompositeBGRA8OverRGBA8>,
    ToTile<u16, u8, PixelFormat::CompositeBGRA8OverGrayAlpha16>, ToTile<u16, u8, PixelFormat::CompositeBGRA8OverRGBA16>};

constexpr std::uint32_t kPixelBytes[4] = {2, 4, 4, 8};

// `replaces`: the set's kernels write whole tile pixels without reading them, and turn a buffer
// pixel of zero bytes into a tile pixel of zero bytes (as the copies and the conversions from
// premultiplied BGRA8 do).
void Run(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
         const void* buffer, std::int32_t cbotnr, const RunKernel (&set)[4], std::uint32_t cbpp, bool toImage,
         bool replaces = false) {
    const int index = FormatIndex(*image);
    if (index < 0) return;
    TransferChecked(*image, x, y, width, height, const_cast<void*>(buffer), cbotnr, cbpp != 0 ? cbpp : kPixelBytes[index],
                    set[index], toImage, replaces, replaces);
}

}  // namespace

void CopyTile(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
              std::uint32_t height, const void* buffer, std::int32_t cbotnr) {
    Run(image, x, y, width, height, buffer, cbotnr, kCopyTile, 0, true, true);
}

void GetRect(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
             std::uint32_t height, void* buffer, std::int32_t cbotnr) {
#if defined(__SSE2__)
    if (std::uint64_t{width} * height * (image->BitsPerPixel() / 8) >= kStreamingBytes) {
        Run(image, x, y, width, height, buffer, cbotnr, kGetRectStreaming, 0, false);
        _mm_sfence();  // the streamed stores are seen before anything the caller does next
        return;
    }
#endif
    Run(image, x, y, width, height, buffer, cbotnr, kGetRect, 0, false);
}

void TransferRectSetA(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                      std::uint32_t height, void* buffer, std::int32_t cbotnr) {
#if defined(__SSE2__)
    if (std::uint64_t{width} * height * 4 >= kStreamingBytes) {
        Run(image, x, y, width, height, buffer, cbotnr, kSetAStreaming, 4, false);
        _mm_sfence();
        return;
    }
#endif
    Run(image, x, y, width, height, buffer, cbotnr, kSetA, 4, false);
}

void TransferRectSetB(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                      std::uint32_t height, void* buffer, std::int32_t cbotnr) {
    Run(image, x, y, width, height, buffer, cbotnr, kSetB, 4, false);
}

void TransferRectSetC(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                      std::uint32_t height, void* buffer, std::int32_t cbotnr) {
    Run(image, x, y, width, height, buffer, cbotnr, kSetC, 8, false);
}

void CopyTileOver(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                  std::uint32_t height, const void* buffer, std::int32_t cbotnr) {
    Run(image, x, y, width, height, buffer, cbotnr, kFromBGRA8, 4, true, true);
}

void CompositeTile(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                   std::uint32_t height, const void* buffer, std::int32_t cbotnr) {
    Run(image, x, y, width, height, buffer, cbotnr, kCompositeBGRA8, 4, true);
}

}  // namespace TiledImageUtils
