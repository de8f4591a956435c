/*
 * Saves a tiled image to a persist stream as a short header and a sequence of pixel blocks, and
 * builds an image back from it. WriteTiledImage pulls each block out with GetRect and writes it
 * uncoded; ReadTiledImage checks the header, has the factory make the image, then reads each
 * block, decodes it through Uncode if the header says so, and stores it with CopyTile. Blocks
 * carry no position or size of their own, so both loops must visit them in the same order and cut
 * the edges alike.
 */
#include "tiles/transfer/StoredTiledImage.h"

#include "tiles/transfer/TiledImageUtils.h"

#include "imaging/pixelformat/PixelConversions.h"
#include "runtime/formatting/Formatting.h"

#include <algorithm>
#include <bit>
#include <vector>

static_assert(std::endian::native == std::endian::little, "stored 16-bit samples are little-endian, as the tiles");

namespace TiledImageUtils {

namespace {

// Also written to the header, and the reader takes the block size from there, so streams with
// another block size stay readable.
constexpr std::uint16_t kBlockSide = 64;
// The writer's own largest block is far below this: 64 * 64 * 8 = 32768 bytes.
constexpr std::uint64_t kMaxBlockBytes = std::uint64_t{1} << 26;

[[noreturn]] void Unsupported() { throw Formatting::Exception("The image's attributes are not supported"); }

// Undoes the running differences over `values` samples, then interleaves the planes.
template <class Sample, unsigned SPP>
void Uncode(unsigned char* block, unsigned char* scratch, std::uint32_t pixels) {
    auto* values = reinterpret_cast<Sample*>(scratch);
    const std::size_t count = std::size_t{pixels} * SPP;
    // Must run upwards, since each step adds the value already restored before it. The cast wraps
    // the sum: bytes 250, 10, 252 become 250, 4, 0. The run does not restart between planes, so
    // the first value of sample 1 builds on the last of sample 0.
    for (std::size_t i = 1; i < count; ++i) values[i] = static_cast<Sample>(values[i] + values[i - 1]);
    PixelFormat::PlanarToInterleaved<Sample, SPP>(reinterpret_cast<Sample*>(block), values, pixels);
}

}  // namespace

void WriteTiledImage(const std::shared_ptr<ITiledImage>& image, PersistOStream& stream) {
    const std::uint32_t bytesPerSample = image->BitsPerSample() / 8, samples = image->SamplesPerPixel();
    const std::uint32_t width = image->Width(), height = image->Height();
    stream.WriteVersion(kStoredTiledImageVersion);
    stream.WriteUInt8(static_cast<std::uint8_t>(bytesPerSample));
    stream.WriteUInt8(static_cast<std::uint8_t>(samples));
    stream.WriteUInt32(width);
    stream.WriteUInt32(height);
    stream.WriteUInt8(0);
    stream.WriteUInt16(kBlockSide);
    stream.WriteUInt16(kBlockSide);
    if (FormatIndex(*image) < 0) return;
    const std::uint32_t pixelBytes = bytesPerSample * samples;
    std::vector<unsigned char> block(std::size_t{kBlockSide} * kBlockSide * pixelBytes);
    // The step is cut to what remains, so y0 ends exactly on height: 150 rows give 0, 64, 128 and
    // then 150. A plain + 64 could wrap around 32 bits for a height near the maximum and never
    // end.
    for (std::uint32_t y0 = 0; y0 < height; y0 += std::min<std::uint32_t>(kBlockSide, height - y0)) {
        const std::uint32_t h = std::min<std::uint32_t>(kBlockSide, height - y0);
        for (std::uint32_t x0 = 0; x0 < width; x0 += std::min<std::uint32_t>(kBlockSide, width - x0)) {
            const std::uint32_t w = std::min<std::uint32_t>(kBlockSide, width - x0);
            // Edge blocks are packed to their own width, without padding: at width 150 in four
            // 8-bit samples the last block has 22 pixels, or 88 bytes, a row.
            GetRect(image, x0, y0, w, h, block.data(), static_cast<std::int32_t>(w * pixelBytes));
            stream.WriteBytes(block.data(), std::size_t{w} * h * pixelBytes);
        }
    }
}

std::shared_ptr<ITiledImage> ReadTiledImage(TiledImageFactory factory, PersistIStream& stream) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kStoredTiledImageVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    std::uint8_t bytesPerSample = 0, samples = 0, coding = 0;
    std::uint32_t width = 0, height = 0;
    std::uint16_t blockWidth = 0, blockHeight = 0;
    stream.ReadUInt8(bytesPerSample).ReadUInt8(samples).ReadUInt32(width).ReadUInt32(height);
    stream.ReadUInt8(coding).ReadUInt16(blockWidth).ReadUInt16(blockHeight);

    const bool empty = width == 0 || height == 0;
    const bool knownFormat = (bytesPerSample == 1 || bytesPerSample == 2) && (samples == 2 || samples == 4);
    // A block side of 0 would leave the loops below stepping by 0 forever. An empty image has no
    // blocks, so there it is let through.
    if (!empty && (blockWidth == 0 || blockHeight == 0)) Unsupported();
    // The blocks hold exactly width x height pixels: a stream that cannot hold them is refused
    // before anything is made for them.
    if (!empty && knownFormat && std::uint64_t{width} * height * bytesPerSample * samples > stream.BytesAvailable())
        stream.RaiseReadPastEnd();

    std::shared_ptr<ITiledImage> image = factory(bytesPerSample, samples, width, height);
    factory = nullptr;
    if (!image) Unsupported();
    if (empty) return image;
    if (!knownFormat) Unsupported();

    const std::uint32_t pixelBytes = std::uint32_t{bytesPerSample} * samples;
    // Cutting the block to the image keeps the buffer small when the header names a larger one:
    // 1024 x 1024 blocks for a 100 x 50 image need room for 100 x 50 pixels.
    const std::uint32_t bw = std::min<std::uint32_t>(blockWidth, width), bh = std::min<std::uint32_t>(blockHeight, height);
    // The writer stores blocks of 64 x 64; a block beyond any sensible size (up to 32 GiB could
    // be claimed) is not allocated.
    if (std::uint64_t{bw} * bh * pixelBytes > kMaxBlockBytes) Unsupported();
    std::vector<unsigned char> block(std::size_t{bw} * bh * pixelBytes);
    std::vector<unsigned char> scratch(coding != 0 ? block.size() : 0);
    for (std::uint32_t y0 = 0; y0 < height; y0 += std::min<std::uint32_t>(bh, height - y0)) {
        const std::uint32_t h = std::min<std::uint32_t>(bh, height - y0);
        for (std::uint32_t x0 = 0; x0 < width; x0 += std::min<std::uint32_t>(bw, width - x0)) {
            const std::uint32_t w = std::min<std::uint32_t>(bw, width - x0);
            const std::uint32_t pixels = w * h;
            if (coding == 0) {
                stream.ReadBytes(block.data(), std::size_t{pixels} * pixelBytes);
            } else {
                // The differences take as many bytes as the plain samples, so the read length is
                // the same; they go to scratch because Uncode restores them there before
                // interleaving into block.
                stream.ReadBytes(scratch.data(), std::size_t{pixels} * pixelBytes);
                // Four bytes a pixel can be four 8-bit or two 16-bit samples, so only that size
                // needs bytesPerSample to decide; 2 and 8 each fit one format.
                switch (pixelBytes == 2 ? 0 : pixelBytes == 8 ? 3 : bytesPerSample == 1 ? 1 : 2) {
                case 0: Uncode<std::uint8_t, 2>(block.data(), scratch.data(), pixels); break;
                case 1: Uncode<std::uint8_t, 4>(block.data(), scratch.data(), pixels); break;
                case 2: Uncode<std::uint16_t, 2>(block.data(), scratch.data(), pixels); break;
                default: Uncode<std::uint16_t, 4>(block.data(), scratch.data(), pixels); break;
                }
            }
            CopyTile(image, x0, y0, w, h, block.data(), static_cast<std::int32_t>(w * pixelBytes));
        }
    }
    return image;
}

}  // namespace TiledImageUtils
