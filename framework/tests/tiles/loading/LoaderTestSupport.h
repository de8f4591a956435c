/*
 * Gives the loader tests an input whose samples can be computed and a way to find the same samples
 * in the output. FakeReader fills its rows from Sample, ImageFor makes a destination in the
 * loader's format, and Pixels with TileSample fetches a value to compare with Sample at the
 * matching source position. The reader's position is fNext, which SeekRow sets and ReadRow
 * advances. Alpha appears in the rows only after AcceptAlpha, since Channels, RowBytes and the row
 * layout follow acceptedAlpha.
 */
#pragma once
// What the loader's tests share: a reader of made-up rows, and the pixels of tile images.

#include "tiles/image/SwappedTiledImage.h"
#include "tiles/loading/LumRasterFormatLoader.h"

#include "../TileTestPixels.h"

#include "LumRasterFormat/LumRasterFormat.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace LoaderTestSupport {

using TileTestPixels::Bytes;
using LumRasterFormat::ColorSpace;

// An exception of a reader's own, which the loader must hand on as it is.
struct ReaderFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A reader of made-up rows: sample c of pixel (x, y) is Sample(x, y, c) at the reader's width.
class FakeReader final : public LumRasterFormat::IImageReader {
public:
    FakeReader(ColorSpace space, std::uint32_t bits, bool alpha, std::uint32_t width, std::uint32_t height)
        : fSpace(space), fBits(bits), fAlpha(alpha), fWidth(width), fHeight(height) {}

    // At 8 bits one step in x, y or c adds 7, 1 or 41 modulo 256, so swapped axes or channels show
    // up. For x = 7, y = 100, c = 0 the sum is 32934, which stays as it is at 16 bits and becomes
    // 166 at 8.
    static std::uint32_t Sample(std::uint32_t x, std::uint32_t y, std::uint32_t c, std::uint32_t bits) {
        const std::uint32_t v = x * 1031 + y * 257 + c * 9001 + 17;
        return bits == 16 ? v & 0xFFFF : v & 0xFF;
    }

    bool seekable = true;
    std::uint32_t failAt = UINT32_MAX;   // ReadRow returns false for this row
    std::uint32_t throwAt = UINT32_MAX;  // ReadRow throws ReaderFault for this row
    // Counts calls, including those that fail or throw.
    std::uint32_t reads = 0;
    std::vector<std::uint32_t> seeks;
    bool acceptedAlpha = false;
    // Runs before the row is produced, so it sees the image as the earlier rows left it.
    std::function<void(std::uint32_t row)> onRead;

    const char* FormatName() override { return "Fake"; }
    ColorSpace GetColorSpace() override { return fSpace; }
    std::uint32_t BitsPerChannel() override { return fBits; }
    std::uint32_t Channels() override { return LumRasterFormat::ColorSpaceChannels(fSpace) + (acceptedAlpha ? 1 : 0); }
    bool HasAlpha() override { return fAlpha; }
    // Stays false for a source without alpha, even though the loader asked.
    void AcceptAlpha() override { acceptedAlpha = fAlpha; }
    std::uint32_t Width() override { return fWidth; }
    std::uint32_t Height() override { return fHeight; }
    bool Resolution(double&, double&, std::int32_t&) override { return false; }
    std::uint32_t RowBytes() override { return (fWidth * Channels() * fBits + 7) / 8; }
    bool ReadRow(void* buffer) override {
        // The position moves on before any failure, so a failed row is not offered again.
        const std::uint32_t row = fNext++;
        ++reads;
        if (onRead) onRead(row);
        if (row == throwAt) throw ReaderFault("the fake reader's own fault at row " + std::to_string(row));
        if (row >= fHeight || row == failAt) return false;
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        const std::uint32_t channels = Channels();
        for (std::uint32_t x = 0; x < fWidth; ++x) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                const std::uint32_t v = Sample(x, row, c, fBits);
                if (fBits == 16) {
                    const auto s = static_cast<std::uint16_t>(v);
                    // Stored in the machine's own byte order, as TileSample reads it back; memcpy
                    // needs no aligned buffer.
                    std::memcpy(bytes + (std::size_t{x} * channels + c) * 2, &s, 2);
                } else if (fBits == 8) {
                    bytes[std::size_t{x} * channels + c] = static_cast<std::uint8_t>(v);
                }
            }
        }
        return true;
    }
    bool CanSeekRow() override { return seekable; }
    void SeekRow(std::uint32_t row) override {
        seeks.push_back(row);
        fNext = row;
    }

private:
    ColorSpace fSpace;
    std::uint32_t fBits;
    bool fAlpha;
    std::uint32_t fWidth, fHeight;
    std::uint32_t fNext = 0;
};

// Needs a loader whose IsOk holds, since the image takes its format from it.
inline std::shared_ptr<ITiledImage> ImageFor(const LumRasterFormatLoader& loader, std::uint32_t w, std::uint32_t h) {
    return MakeTemporaryTiledImageFactory()(loader.BytesPerSample(), loader.SamplesPerPixel(), w, h);
}

inline Bytes Pixels(const std::shared_ptr<ITiledImage>& image) { return TileTestPixels::Read(image); }

// Sample k of pixel (x, y) of a tile image.
inline std::uint32_t TileSample(const Bytes& pixels, std::uint32_t width, std::uint32_t samples, std::uint32_t bytes, std::uint32_t x,
                         std::uint32_t y, std::uint32_t k) {
    // For 16-bit grey with alpha, 30 wide, pixel (29, 49) starts at (49 * 30 + 29) * 2 * 2 = 5996.
    const std::size_t at = ((std::size_t{y} * width + x) * samples + k) * bytes;
    if (bytes == 1) return pixels[at];
    std::uint16_t v;
    std::memcpy(&v, &pixels[at], 2);
    return v;
}

// A file that cannot be opened gives an empty result and no exception, so callers check for that.
inline Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace LoaderTestSupport
